#pragma once
// Pieces the entry, exit and transfer forms share: the selectors of warehouses and locations,
// the document date as stored, and settling a document number that is already taken.

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>
#include <vector>

class QComboBox;
class QPushButton;
class QTableWidget;
class QDateEdit;
class QLineEdit;
class QWidget;

namespace tarvo {
class Database;
class Localization;
struct IssueLine;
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
// apply_place, then the preset's line appended to an issue table (its button removes it). The
// button's text is in the language of `l10n`, Serbian without one.
void apply_issue_preset(QComboBox* warehouses, QComboBox* locations, QTableWidget* lines, const Preset& preset,
                        const tarvo::Localization* l10n = nullptr);

// Every warehouse by code as "code - name" with its id; the first is selected. A failed read
// leaves what was added so far.
void load_warehouses(QComboBox* combo, tarvo::Database& db);

// "-- Bez lokacije --" (no value) first and selected, then the locations of the warehouse by
// code, shown with their zone, row, level and bin. A failed read leaves what was added so far.
void load_locations(QComboBox* combo, tarvo::Database& db, const QVariant& wh_id, const tarvo::Localization& l10n);

// The selected location, or none for "-- Bez lokacije --".
std::optional<qint64> selected_location(const QComboBox* combo);

// The chosen day at local midnight as stored by the forms: YYYY-MM-DDT00:00:00.
QString document_date(const QDateEdit* editor);

// A lot as the forms store it: trimmed, NULL when nothing is left.
QVariant trimmed_lot(const QString& text);

// The number to post under: the typed one when free; when taken, a new one offered in a
// question (and written into the field on Yes). Nothing when the user declines.
std::optional<QString> settle_document_number(QWidget* parent, tarvo::Database& db, QLineEdit* field,
                                              const QString& doc_type, const tarvo::Localization& l10n);

// Line tables of issues and transfers: "Artikal", "Količina", "Lot", "Akcije". The item is a
// fixed cell holding its id, the quantity a number editor (checked against the stock when
// posting), the lot the cell's text.
enum IssueColumn { ISSUE_ITEM, ISSUE_QUANTITY, ISSUE_LOT, ISSUE_ACTIONS, ISSUE_COLUMN_COUNT };
void set_up_issue_table(QTableWidget* table, const tarvo::Localization& l10n);
// Appends a line and returns its "Obriši" button for the form to connect.
QPushButton* append_issue_line(QTableWidget* table, const QString& item_text, qint64 item_id, double qty,
                               const QString& lot, const tarvo::Localization& l10n);
// The lines as posted: the item held with its cell, the quantity and the lot as shown now.
std::vector<tarvo::IssueLine> read_issue_lines(const QTableWidget* table);
// Removes the row whose cell in `column` holds `widget`; nothing when there is none.
void remove_row_of(QTableWidget* table, const QWidget* widget, int column);

}  // namespace posting_form

// Signals carry a preset that may be absent.
Q_DECLARE_METATYPE(std::optional<posting_form::Preset>)
