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
struct ExitRequest;
struct ScanMatch;
}  // namespace tarvo

namespace posting_form {
struct IssueRow;
struct Preset;
}  // namespace posting_form

// The issue form: one EXIT document whose lines consume stock layers first in, first out.
// It opens with one empty line and the focus in its item.
class ExitDialog : public QDialog {
    Q_OBJECT
public:
    // Without a localization the form uses a Serbian one of its own.
    ExitDialog(tarvo::Database& db, tarvo::Localization* l10n = nullptr, QWidget* parent = nullptr);
    ~ExitDialog() override;

    void load_warehouses();
    void load_locations();
    // Appends an empty line and puts the focus in its item.
    void add_item_line();
    void save_exit();
    // The place and line of a stock row.
    void apply_preset(const posting_form::Preset& preset);

    QLineEdit* doc_no_input() const { return doc_no_input_; }
    DateField* date_input() const { return date_input_; }
    QComboBox* warehouse_combo() const { return warehouse_combo_; }
    QComboBox* location_combo() const { return location_combo_; }
    QComboBox* cost_method_combo() const { return cost_method_combo_; }
    QTableWidget* items_table() const { return items_table_; }
    QPlainTextEdit* note_input() const { return note_input_; }
    QLabel* stock_hint() const { return stock_hint_; }

private:
    void init_ui();
    posting_form::IssueRow append_line();
    void refresh_offers();
    bool take_label(ItemCell* cell, const tarvo::ScanMatch& match);
    tarvo::ExitRequest read_request() const;
    void _remove_exit_row(QPushButton* button);

    tarvo::Database& db_;
    tarvo::Localization& l10n_;

    QLineEdit* doc_no_input_ = nullptr;
    DateField* date_input_ = nullptr;
    QComboBox* warehouse_combo_ = nullptr;
    QComboBox* location_combo_ = nullptr;
    QComboBox* cost_method_combo_ = nullptr;
    QTableWidget* items_table_ = nullptr;
    QPlainTextEdit* note_input_ = nullptr;
    QLabel* stock_hint_ = nullptr;
    LineKeys* keys_ = nullptr;
};
