#pragma once
// The master data view: a title over the items, warehouses and locations tabs.

#include <QWidget>

class ItemsTab;
class LocationsTab;
class QLabel;
class QTabWidget;
class WarehousesTab;

namespace tarvo {
class Database;
class Localization;
}  // namespace tarvo

class MasterDataView : public QWidget {
    Q_OBJECT
public:
    MasterDataView(tarvo::Database& db, tarvo::Localization& l10n, QWidget* parent = nullptr);

    ItemsTab* items_tab() const { return items_tab_; }
    WarehousesTab* warehouses_tab() const { return warehouses_tab_; }
    LocationsTab* locations_tab() const { return locations_tab_; }
    QTabWidget* tabs() const { return tabs_; }
    QLabel* title_label() const { return title_; }

    // The title, the tab titles and the items list's headers in the current language.
    void retranslate_ui();

signals:
    // The tabs' requests, passed on unchanged (see MasterDataTab).
    void stock_changed();
    void warehouses_changed();
    void excel_dialog_requested(const QString& table);
    void delete_all_requested(const QString& table);

private:
    tarvo::Localization& l10n_;
    QLabel* title_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    ItemsTab* items_tab_ = nullptr;
    WarehousesTab* warehouses_tab_ = nullptr;
    LocationsTab* locations_tab_ = nullptr;
};
