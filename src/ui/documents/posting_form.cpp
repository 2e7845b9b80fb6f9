/*
 * Fills and reads the widgets that the stock forms share: warehouse and location selectors, the
 * document number and the table of issue lines. Nothing is stored here; ids live in the entry data
 * of the combos, and read_issue_lines() collects the lines from the cell widgets when asked. A
 * place is set from the outside in: first the warehouse, whose change makes the form refill its
 * locations, then the location, and only then the item, because the item cells offer what the
 * chosen place holds. Entry 0 of a location selector stands for no location, and several functions
 * rely on that position.
 */
#include "ui/documents/posting_form.h"

#include "core/base/console.h"
#include "core/db/database.h"
#include "core/ledger/document_numbers.h"
#include "core/ledger/pick_lists.h"
#include "core/base/localization.h"
#include "core/ledger/posting.h"
#include "core/ledger/posting_checks.h"
#include "ui/widgets/prompts.h"
#include "ui/widgets/decimal_spin_box.h"
#include "ui/documents/item_cell.h"
#include "ui/widgets/date_field.h"
#include "ui/widgets/status_note.h"
#include "core/ledger/scan_lookup.h"

#include <algorithm>

#include <QComboBox>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace posting_form {

namespace {

// Row, level and bin are shown only together with a zone, and empty ones are skipped: code "A1"
// with zone "Z", row "2", no level and bin "5" gives "A1 (Z-2-5)".
QString location_text(const tarvo::LocationRecord& location)
{
    QString text = location.code;
    if (!location.zone.isEmpty()) {
        text += QStringLiteral(" (") + location.zone;
        for (const QString* value : {&location.row, &location.level, &location.bin}) {
            if (!value->isEmpty()) {
                text += QLatin1Char('-') + *value;
            }
        }
        text += QLatin1Char(')');
    }
    return text;
}

}  // namespace

// Entries are appended without clearing the selector first, so a second call on the same combo
// would list the warehouses twice.
void load_warehouses(QComboBox* combo, tarvo::Database& db, const tarvo::Localization& l10n)
{
    try {
        for (const tarvo::WarehouseRecord& warehouse : tarvo::list_warehouses(db)) {
            combo->addItem(warehouse.code + QStringLiteral(" - ") + warehouse.name, *warehouse.id);
        }
    } catch (const tarvo::DatabaseError& error) {
        // The selector keeps what it received.
        status_note::show_load_failure(combo, l10n, error);
    }
}

void load_locations(QComboBox* combo, tarvo::Database& db, const QVariant& wh_id, const tarvo::Localization& l10n)
{
    combo->clear();
    // Added before the read, so that entry 0 exists even when no warehouse is given or the read
    // fails. Its invalid value is what selected_location() turns into "none".
    combo->addItem(l10n.get(QStringLiteral("without_location")), QVariant());
    combo->setCurrentIndex(0);
    if (!wh_id.isValid()) {
        return;
    }
    try {
        for (const tarvo::LocationRecord& location : tarvo::list_warehouse_locations(db, wh_id.toLongLong())) {
            combo->addItem(location_text(location), *location.id);
        }
    } catch (const tarvo::DatabaseError& error) {
        // The selector keeps what it received.
        status_note::show_load_failure(combo, l10n, error);
    }
}

std::optional<qint64> selected_location(const QComboBox* combo)
{
    const QVariant value = combo->currentData();
    if (!value.isValid() || value.isNull()) {
        return std::nullopt;
    }
    return value.toLongLong();
}

QString document_date(const DateField* editor)
{
    return editor->date().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("T00:00:00");
}

QVariant trimmed_lot(const QString& text)
{
    // An invalid QVariant, not an empty string, stands for no lot, so "" and "   " give the same
    // result.
    const QString lot = text.trimmed();
    return lot.isEmpty() ? QVariant() : QVariant(lot);
}

std::optional<QString> settle_document_number(QWidget* parent, tarvo::Database& db, QLineEdit* field,
                                              const QString& doc_type, const tarvo::Localization& l10n)
{
    const QString typed = field->text().trimmed();
    // A free number is returned trimmed, while the field keeps its text. A taken one is replaced
    // only after the user agrees; declining leaves the field untouched, and the caller must not
    // post.
    if (!tarvo::document_number_exists(db, typed)) {
        return typed;
    }
    const QString proposed = tarvo::generate_unique_document_number(db, doc_type, typed);
    const QString text = tarvo::document_number_taken_text(typed, l10n) + QStringLiteral("\n\n")
                         + l10n.get(QStringLiteral("doc_use_new_number")).arg(proposed);
    if (!prompts::question(parent, l10n.get(QStringLiteral("doc_number_exists")), text)) {
        return std::nullopt;
    }
    field->setText(proposed);
    return proposed;
}

void set_up_issue_table(QTableWidget* table, const tarvo::Localization& l10n)
{
    table->setColumnCount(ISSUE_COLUMN_COUNT);
    // The labels follow the order of IssueColumn, so a new column has to be added in both places.
    table->setHorizontalHeaderLabels({l10n.get(QStringLiteral("item")), l10n.get(QStringLiteral("quantity")),
                                      l10n.get(QStringLiteral("doc_lot")), l10n.get(QStringLiteral("actions"))});
    table->horizontalHeader()->setSectionResizeMode(ISSUE_ITEM, QHeaderView::Stretch);
    table->verticalHeader()->setDefaultSectionSize(34);
}

IssueRow append_issue_line(QTableWidget* table, tarvo::Database& db, const std::vector<tarvo::ItemOffer>& offers,
                           const tarvo::Localization& l10n)
{
    IssueRow line;
    line.row = table->rowCount();
    table->insertRow(line.row);
    line.item = new ItemCell(db, l10n, table);
    line.item->set_choices(offers);
    table->setCellWidget(line.row, ISSUE_ITEM, line.item);
    // 0 means a quantity not entered yet; read_issue_lines() uses it to recognise a line that was
    // never filled.
    line.quantity = new DecimalSpinBox(0, 999999, table);
    line.quantity->set_blank_at_minimum(true);
    table->setCellWidget(line.row, ISSUE_QUANTITY, line.quantity);
    line.lot = new QComboBox(table);
    line.lot->setEditable(true);
    line.lot->setInsertPolicy(QComboBox::NoInsert);
    table->setCellWidget(line.row, ISSUE_LOT, line.lot);
    line.remove = new QPushButton(l10n.get(QStringLiteral("delete")), table);
    // Inside a dialog a push button is auto-default, and Enter in another field could then click
    // it and remove the line.
    line.remove->setAutoDefault(false);
    // Tab passes the button by, but a click still focuses it, which lets LineKeys take Delete
    // there as removing the line.
    line.remove->setFocusPolicy(Qt::ClickFocus);
    table->setCellWidget(line.row, ISSUE_ACTIONS, line.remove);

    // The lot list follows the chosen item: its lots at the place, the chosen entry's first.
    ItemCell* item = line.item;
    QComboBox* lot = line.lot;
    // The lot list is the connection's context, so the handler goes away with it. Clearing also
    // empties the edit field, so a lot typed for the previous item does not carry over to the new
    // one.
    QObject::connect(item, &ItemCell::choice_changed, lot, [item, lot] {
        lot->clear();
        const std::optional<qint64> chosen = item->item_id();
        if (!chosen) {
            return;
        }
        for (int entry = 0; entry < item->count(); ++entry) {
            const QString held = item->itemData(entry, ItemCell::LOT_ROLE).toString();
            // The offers hold one entry per item and lot, so those of other items are skipped:
            // with item 5 chosen, entries (5, A), (5, B) and (7, C) list A and B.
            if (item->itemData(entry).toLongLong() == *chosen && !held.isEmpty() && lot->findText(held) < 0) {
                lot->addItem(held);
            }
        }
        // Has to come after the loop: the first lot added to the empty list becomes current and
        // shows its text, which need not be the lot of the chosen entry.
        lot->setEditText(item->lot());
    });
    return line;
}

void offer_issue_items(QTableWidget* table, const std::vector<tarvo::ItemOffer>& offers)
{
    for (int row = 0; row < table->rowCount(); ++row) {
        if (auto* item = qobject_cast<ItemCell*>(table->cellWidget(row, ISSUE_ITEM))) {
            item->set_choices(offers);
        }
    }
}

std::vector<tarvo::ItemOffer> read_stock_offers(QWidget* origin, tarvo::Database& db, const QVariant& wh_id,
                                                std::optional<qint64> loc_id, const tarvo::Localization& l10n)
{
    // No warehouse chosen is not a failure: nothing is offered and no message appears.
    if (!wh_id.isValid()) {
        return {};
    }
    try {
        return tarvo::stock_offers_at(db, wh_id.toLongLong(), loc_id);
    } catch (const tarvo::DatabaseError& error) {
        status_note::show_load_failure(origin, l10n, error);
        return {};
    }
}

void keep_stock_places(QComboBox* locations, tarvo::Database& db, const QVariant& wh_id)
{
    if (!wh_id.isValid()) {
        return;
    }
    tarvo::StockPlaces places;
    try {
        // Read before the selector is touched, so a failure leaves it complete.
        places = tarvo::stock_places(db, wh_id.toLongLong());
    } catch (const tarvo::DatabaseError& error) {
        // Every location stays offered; posting from one without stock is refused as usual.
        tarvo::console_line(QStringLiteral("Error reading the places that hold stock: ") + error.message());
        return;
    }
    // Removing the selected entry changes the current index. With signals blocked the form does
    // not hear of it, so the caller has to refresh whatever depends on the location.
    const bool blocked = locations->blockSignals(true);
    // Runs from the end because a removal shifts the later entries down: going upwards, removing
    // entry 2 would move entry 3 into its place and skip it. Stopping at 1 keeps the entry for no
    // location.
    for (int index = locations->count() - 1; index >= 1; --index) {
        const qint64 id = locations->itemData(index).toLongLong();
        if (std::find(places.locations.begin(), places.locations.end(), id) == places.locations.end()) {
            locations->removeItem(index);
        }
    }
    // Restores the earlier state instead of unblocking, so a caller's own blocking stays in force.
    locations->blockSignals(blocked);
}

bool other_lines_chosen(const QTableWidget* table, int column, const QWidget* except)
{
    for (int row = 0; row < table->rowCount(); ++row) {
        const auto* item = qobject_cast<const ItemCell*>(table->cellWidget(row, column));
        if (item != nullptr && item != except && item->item_id()) {
            return true;
        }
    }
    return false;
}

bool take_scan(QWidget* form, ItemCell* cell, const tarvo::ScanMatch& match, QComboBox* warehouses,
               QComboBox* locations, QTableWidget* table, int item_column, const tarvo::Localization& l10n)
{
    // Returns false, so that each refusal can report and leave the function in one statement.
    const auto refuse = [&](const QString& key) {
        QApplication::beep();
        status_note::show(form, l10n.get(key).arg(match.text));
        return false;
    };
    // A typed code or barcode names no place, so it goes straight to the choice of the item, as
    // does a label in a form without place selectors.
    if (match.from_label && warehouses != nullptr && locations != nullptr) {
        if (!match.wh_id || !match.location_known) {
            return refuse(QStringLiteral("kb_label_unknown_place"));
        }
        // Both locations are optional, so a label without a location matches a form set to none.
        const bool same_place =
            warehouses->currentData().toLongLong() == *match.wh_id && selected_location(locations) == match.loc_id;
        if (!same_place) {
            // Changing the place refills the items offered on every line, which could clear those
            // already chosen. The scanned cell is left out of the check, since its item is about
            // to be replaced anyway.
            if (other_lines_chosen(table, item_column, cell)) {
                return refuse(QStringLiteral("kb_label_other_place"));
            }
            const int wh_index = warehouses->findData(*match.wh_id);
            if (wh_index < 0) {
                return refuse(QStringLiteral("kb_label_unknown_place"));
            }
            // Refills the locations and the offered items.
            warehouses->setCurrentIndex(wh_index);
            // Looked up only after the warehouse has changed, because the earlier list belongs to
            // the previous warehouse. Index 0 is the entry for no location.
            const int loc_index = match.loc_id ? locations->findData(*match.loc_id) : 0;
            if (loc_index < 0) {
                return refuse(QStringLiteral("kb_not_offered"));
            }
            locations->setCurrentIndex(loc_index);
        }
    }
    if (!cell->choose(match.item_id, match.lot)) {
        return refuse(QStringLiteral("kb_not_offered"));
    }
    // choose() falls back to another lot of the item when the wanted one is not offered. With
    // label lot "B" and only lot "A" held, the entry for "A" gets chosen and has to be cleared
    // again. Entries that carry no lot data skip this check.
    if (match.from_label && cell->itemData(cell->currentIndex(), ItemCell::LOT_ROLE).isValid()
        && cell->lot() != match.lot) {
        // The place holds the item, but not under the label's lot.
        cell->setCurrentIndex(-1);
        return refuse(QStringLiteral("kb_not_offered"));
    }
    return true;
}

std::vector<tarvo::IssueLine> read_issue_lines(const QTableWidget* table)
{
    std::vector<tarvo::IssueLine> lines;
    for (int row = 0; row < table->rowCount(); ++row) {
        const auto* item = qobject_cast<const ItemCell*>(table->cellWidget(row, ISSUE_ITEM));
        const auto* quantity = qobject_cast<const QDoubleSpinBox*>(table->cellWidget(row, ISSUE_QUANTITY));
        const auto* lot = qobject_cast<const QComboBox*>(table->cellWidget(row, ISSUE_LOT));
        tarvo::IssueLine line;
        line.item_id = item != nullptr ? item->item_id().value_or(0) : 0;
        line.qty = quantity != nullptr ? quantity->value() : 0.0;
        // Only a line lacking both is dropped, even if a lot was typed in it. One with just a
        // quantity is returned with item 0, and one with just an item with quantity 0.
        if (line.item_id == 0 && line.qty == 0) {
            continue;  // a line added and never filled
        }
        // The edit text is read, not the selected entry, so a lot that is not in the list counts
        // too.
        line.lot = trimmed_lot(lot != nullptr ? lot->currentText() : QString());
        lines.push_back(line);
    }
    return lines;
}

void remove_row_of(QTableWidget* table, const QWidget* widget, int column)
{
    // The row is searched by widget at the time of the call, because row numbers shift whenever an
    // earlier line is removed.
    for (int row = 0; row < table->rowCount(); ++row) {
        if (table->cellWidget(row, column) == widget) {
            table->removeRow(row);
            return;
        }
    }
}

}  // namespace posting_form

namespace posting_form {

void apply_place(QComboBox* warehouses, QComboBox* locations, const Preset& preset)
{
    const int wh_index = warehouses->findData(preset.wh_id);
    // An unknown warehouse leaves both selectors as they are. A location missing from the list
    // leaves the new warehouse with whatever location its refill selected.
    if (wh_index < 0) {
        return;
    }
    // The form refills its locations when the warehouse changes.
    warehouses->setCurrentIndex(wh_index);
    const int loc_index = preset.loc_id ? locations->findData(*preset.loc_id) : 0;
    if (loc_index >= 0) {
        locations->setCurrentIndex(loc_index);
    }
}

void apply_issue_preset(QComboBox* warehouses, QComboBox* locations, QTableWidget* lines, const Preset& preset,
                        const std::function<IssueRow()>& add_line)
{
    apply_place(warehouses, locations, preset);
    // A preset without an item sets just the place and adds no line.
    if (preset.item_id == 0) {
        return;
    }
    // Added after the place is set, so that the new line offers what that place holds.
    const IssueRow line = add_line();
    line.item->choose(preset.item_id, preset.lot);
    // Set after choose(), whose change of entry clears and refills the lot list and would wipe a
    // text set earlier. The preset's lot is shown even when the item was not offered.
    line.lot->setEditText(preset.lot);
    line.quantity->setValue(preset.qty);
    Q_UNUSED(lines);
}

}  // namespace posting_form
