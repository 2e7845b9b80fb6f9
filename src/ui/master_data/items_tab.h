#pragma once
// The items tab of the master data view: the list of items and its operations.

#include "ui/master_data/master_data_tab.h"

class QAction;
class QMenu;

class ItemsTab : public MasterDataTab {
    Q_OBJECT
public:
    ItemsTab(tarvo::Database& db, tarvo::Localization& l10n, QWidget* parent = nullptr);

    void load_items();
    void add_new_item();
    void edit_item(qint64 item_id);
    void delete_item(qint64 item_id);
    // The small menu of a row's "Akcije" button: "Uredi" edits, "Obriši" deletes, "Kartica artikla"
    // opens the item's stock card.
    void show_item_actions(qint64 item_id);

    // Shows a menu and returns the chosen action (nullptr when none); tests replace it.
    using MenuRunner = std::function<QAction*(QMenu&)>;
    void set_menu_runner(MenuRunner runner) { menu_runner_ = std::move(runner); }

    // Headers in the current language (after a language switch).
    void retranslate_ui() override;

private:
    MenuRunner menu_runner_;
};
