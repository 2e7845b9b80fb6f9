#pragma once

#include <QDialog>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class DateField;
class ItemCell;
class LineKeys;

namespace tarvo {
class Database;
class Localization;
struct ScanMatch;
}  // namespace tarvo

namespace posting_form {
struct IssueRow;
struct Preset;
}  // namespace posting_form

// The transfer form: one TRANSFER document moving stock between warehouses or locations; each
// source layer taken from becomes a destination layer with its own cost. It opens with one
// empty line and the focus in its item.
class TransferDialog : public QDialog {
    Q_OBJECT
public:
    // Without a localization the form uses a Serbian one of its own.
    TransferDialog(tarvo::Database& db, tarvo::Localization* l10n = nullptr, QWidget* parent = nullptr);
    ~TransferDialog() override;

    void load_warehouses();
    void load_from_locations();
    void load_to_locations();
    // Appends an empty line and puts the focus in its item.
    void add_item_line();
    void save_transfer();
    // The source place and line of a stock row.
    void apply_preset(const posting_form::Preset& preset);

    QLineEdit* doc_no_input() const { return doc_no_input_; }
    DateField* date_input() const { return date_input_; }
    QComboBox* from_warehouse_combo() const { return from_warehouse_combo_; }
    QComboBox* from_location_combo() const { return from_location_combo_; }
    QComboBox* to_warehouse_combo() const { return to_warehouse_combo_; }
    QComboBox* to_location_combo() const { return to_location_combo_; }
    QTableWidget* items_table() const { return items_table_; }
    QPlainTextEdit* note_input() const { return note_input_; }
    QLabel* stock_hint() const { return stock_hint_; }

private:
    void init_ui();
    posting_form::IssueRow append_line();
    void refresh_offers();
    void _remove_transfer_row(QPushButton* button);

    tarvo::Database& db_;
    tarvo::Localization& l10n_;

    QLineEdit* doc_no_input_ = nullptr;
    DateField* date_input_ = nullptr;
    QComboBox* from_warehouse_combo_ = nullptr;
    QComboBox* from_location_combo_ = nullptr;
    QComboBox* to_warehouse_combo_ = nullptr;
    QComboBox* to_location_combo_ = nullptr;
    QTableWidget* items_table_ = nullptr;
    QPlainTextEdit* note_input_ = nullptr;
    QLabel* stock_hint_ = nullptr;
    LineKeys* keys_ = nullptr;
};
