#pragma once
// Pieces the entry, exit and transfer forms share: the selectors of warehouses and locations,
// the document date as stored, and settling a document number that is already taken.

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QComboBox;
class DecimalSpinBox;
class ItemCell;
class QPushButton;
class QTableWidget;
class DateField;
class QLineEdit;
class QWidget;

namespace tarvo {
class Database;
class Localization;
struct IssueLine;
struct ItemOffer;
struct ScanMatch;
}  // namespace tarvo

namespace posting_form {

// What a form opened from a stock row starts with: its warehouse and location and, for exits
// and transfers, one line with its item, lot and quantity.
struct Preset {
    qint64 wh_id = 0;
    std::optional<qint64> loc_id;
    qint64 item_id = 0;
    QString item_text;
    QString lot;
    double qty = 0;
};

// Selects the preset's warehouse, then its location (or "-- Bez lokacije --").
void apply_place(QComboBox* warehouses, QComboBox* locations, const Preset& preset);
struct IssueRow;
// apply_place, then the preset's line made by `add_line` (the form's own, so that its keys and
// button work) and filled with the preset's item, lot and quantity.
void apply_issue_preset(QComboBox* warehouses, QComboBox* locations, QTableWidget* lines, const Preset& preset,
                        const std::function<IssueRow()>& add_line);

// Every warehouse by code as "code - name" with its id; the first is selected. A failed read
// leaves what was added so far and says why in the status bar.
void load_warehouses(QComboBox* combo, tarvo::Database& db, const tarvo::Localization& l10n);

// "-- Bez lokacije --" (no value) first and selected, then the locations of the warehouse by
// code, shown with their zone, row, level and bin. A failed read leaves what was added so far
// and says why in the status bar.
void load_locations(QComboBox* combo, tarvo::Database& db, const QVariant& wh_id, const tarvo::Localization& l10n);

// The selected location, or none for "-- Bez lokacije --".
std::optional<qint64> selected_location(const QComboBox* combo);

// The chosen day at local midnight as stored by the forms: YYYY-MM-DDT00:00:00.
QString document_date(const DateField* editor);

// A lot as the forms store it: trimmed, NULL when nothing is left.
QVariant trimmed_lot(const QString& text);

// The number to post under: the typed one when free; when taken, a new one offered in a
// question (and written into the field on Yes). Nothing when the user declines.
std::optional<QString> settle_document_number(QWidget* parent, tarvo::Database& db, QLineEdit* field,
                                              const QString& doc_type, const tarvo::Localization& l10n);

// Line tables of issues and transfers: "Artikal", "Količina", "Lot", "Akcije". The item cell
// offers what the source place holds (one entry per item and lot), the quantity starts empty,
// the lot lists the lots of the chosen item there and may be typed.
enum IssueColumn { ISSUE_ITEM, ISSUE_QUANTITY, ISSUE_LOT, ISSUE_ACTIONS, ISSUE_COLUMN_COUNT };
void set_up_issue_table(QTableWidget* table, const tarvo::Localization& l10n);
struct IssueRow {
    int row = 0;
    ItemCell* item = nullptr;
    DecimalSpinBox* quantity = nullptr;
    QComboBox* lot = nullptr;
    QPushButton* remove = nullptr;
};
// Appends an empty line offering `offers`; the form connects its button and watches its keys.
IssueRow append_issue_line(QTableWidget* table, tarvo::Database& db, const std::vector<tarvo::ItemOffer>& offers,
                           const tarvo::Localization& l10n);
// Offers new entries on every line (the source place changed); a chosen item no longer held
// there is cleared.
void offer_issue_items(QTableWidget* table, const std::vector<tarvo::ItemOffer>& offers);
// What the source place holds, as the item cells offer it; empty when it cannot be read, and
// the status bar of origin's window says why.
std::vector<tarvo::ItemOffer> read_stock_offers(QWidget* origin, tarvo::Database& db, const QVariant& wh_id,
                                                std::optional<qint64> loc_id, const tarvo::Localization& l10n);
// Leaves in a source location selector only the places that hold stock ("-- Bez lokacije --"
// stays first).
void keep_stock_places(QComboBox* locations, tarvo::Database& db, const QVariant& wh_id);
// True when some line other than `except` has an item chosen.
bool other_lines_chosen(const QTableWidget* table, int column, const QWidget* except);
// What a scan means for a line: a label's place becomes the form's (source) place when no other
// line holds an item, else it is refused; then the item (and the label's lot) is chosen in
// `cell`. Without place selectors only the item and lot count. Says why in the status bar when
// refused.
bool take_scan(QWidget* form, ItemCell* cell, const tarvo::ScanMatch& match, QComboBox* warehouses,
               QComboBox* locations, QTableWidget* table, int item_column, const tarvo::Localization& l10n);
// The lines as posted: the chosen item, the quantity and the lot as shown now. Lines with
// neither an item nor a quantity are left out.
std::vector<tarvo::IssueLine> read_issue_lines(const QTableWidget* table);
// Removes the row whose cell in `column` holds `widget`; nothing when there is none.
void remove_row_of(QTableWidget* table, const QWidget* widget, int column);

}  // namespace posting_form

// Signals carry a preset that may be absent.
Q_DECLARE_METATYPE(std::optional<posting_form::Preset>)
