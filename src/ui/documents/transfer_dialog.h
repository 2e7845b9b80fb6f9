#pragma once

#include <QDialog>
#include <functional>
#include <memory>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace tarvo {
class Database;
class Localization;
}  // namespace tarvo

// The transfer form: one TRANSFER document moving stock between warehouses or locations; each
// source layer taken from becomes a destination layer with its own cost.
class TransferDialog : public QDialog {
    Q_OBJECT
public:
    // Without a localization the form uses a Serbian one of its own.
    TransferDialog(QWidget* parent, tarvo::Database& db, tarvo::Localization* l10n = nullptr);
    ~TransferDialog() override;

    void load_warehouses();
    void load_from_locations();
    void load_to_locations();
    void add_item_line();
    void save_transfer();

    // Runs the item picker; tests replace the modal exec().
    using DialogRunner = std::function<int(QDialog&)>;
    void set_dialog_runner(DialogRunner runner) { dialog_runner_ = std::move(runner); }

    QLineEdit* doc_no_input() const { return doc_no_input_; }
    QDateEdit* date_input() const { return date_input_; }
    QComboBox* from_warehouse_combo() const { return from_warehouse_combo_; }
    QComboBox* from_location_combo() const { return from_location_combo_; }
    QComboBox* to_warehouse_combo() const { return to_warehouse_combo_; }
    QComboBox* to_location_combo() const { return to_location_combo_; }
    QTableWidget* items_table() const { return items_table_; }
    QPlainTextEdit* note_input() const { return note_input_; }

private:
    void init_ui();
    void _remove_transfer_row(QPushButton* button);

    tarvo::Database& db_;
    tarvo::Localization& l10n_;
    DialogRunner dialog_runner_;

    QLineEdit* doc_no_input_ = nullptr;
    QDateEdit* date_input_ = nullptr;
    QComboBox* from_warehouse_combo_ = nullptr;
    QComboBox* from_location_combo_ = nullptr;
    QComboBox* to_warehouse_combo_ = nullptr;
    QComboBox* to_location_combo_ = nullptr;
    QTableWidget* items_table_ = nullptr;
    QPlainTextEdit* note_input_ = nullptr;
};
