#pragma once
// The item cell of a form line: typing any part of a code, a name or a barcode offers the
// matching entries; Enter takes the highlighted entry, or the item whose code or barcode was
// typed, or the item and place of one of the program's labels (what a scanner types, ending
// in Enter). A text that names nothing says so and changes nothing. A new cell has no item.

#include "core/ledger/scan_lookup.h"

#include <QComboBox>
#include <functional>
#include <optional>
#include <vector>

namespace tarvo {
class Database;
class Localization;
}  // namespace tarvo

using ItemChoice = tarvo::ItemOffer;

class ItemCell : public QComboBox {
    Q_OBJECT
public:
    static constexpr int SEARCH_ROLE = Qt::UserRole + 10;
    static constexpr int LOT_ROLE = Qt::UserRole + 11;

    ItemCell(tarvo::Database& db, const tarvo::Localization& l10n, QWidget* parent = nullptr);

    // Replaces the entries; the chosen item (and lot) stays chosen when it is still offered.
    void set_choices(const std::vector<ItemChoice>& choices);
    // "code - name" of the chosen entry, its item and lot; nothing while no item is chosen.
    QString item_text() const;
    std::optional<qint64> item_id() const;
    QString lot() const;
    // Chooses the entry of this item (and lot, when one of that lot is offered); false if none.
    bool choose(qint64 item_id, const QString& lot = QString());

    // Decides what the scan of a label means for the form (its place, say); the default only
    // chooses the item. Returning false leaves the cell as it was.
    using ScanHandler = std::function<bool(ItemCell*, const tarvo::ScanMatch&)>;
    void set_scan_handler(ScanHandler handler) { scan_handler_ = std::move(handler); }

    // Takes what was typed, as Enter does, without moving on. True when an item is chosen.
    bool settle();
    bool has_open_completion() const;

signals:
    // An entry was taken by Enter (typed, completed or scanned): the line moves on.
    void taken();
    // The entry changed (or was cleared).
    void choice_changed();
    // Tab (or Shift+Tab) while entries were offered: the highlighted one is taken, if any.
    void tabbed(bool backwards);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void on_return();
    bool take_text(const QString& typed);
    void refuse(const QString& typed);

    tarvo::Database& db_;
    const tarvo::Localization& l10n_;
    ScanHandler scan_handler_;
    int index_at_return_ = -1;
    bool return_pending_ = false;
};
