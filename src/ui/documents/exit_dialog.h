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
struct ExitRequest;
}  // namespace tarvo

// The issue form: one EXIT document whose lines consume stock layers first in, first out.
class ExitDialog : public QDialog {
    Q_OBJECT
public:
    // Without a localization the form uses a Serbian one of its own.
    ExitDialog(QWidget* parent, tarvo::Database& db, tarvo::Localization* l10n = nullptr);
    ~ExitDialog() override;

    void load_warehouses();
    void load_locations();
    void add_item_line();
    void save_exit();

    // Runs the item picker; tests replace the modal exec().
    using DialogRunner = std::function<int(QDialog&)>;
    void set_dialog_runner(DialogRunner runner) { dialog_runner_ = std::move(runner); }

    QLineEdit* doc_no_input() const { return doc_no_input_; }
    QDateEdit* date_input() const { return date_input_; }
    QComboBox* warehouse_combo() const { return warehouse_combo_; }
    QComboBox* location_combo() const { return location_combo_; }
    QComboBox* cost_method_combo() const { return cost_method_combo_; }
    QTableWidget* items_table() const { return items_table_; }
    QPlainTextEdit* note_input() const { return note_input_; }

private:
    void init_ui();
    tarvo::ExitRequest read_request() const;
    void _remove_exit_row(QPushButton* button);

    tarvo::Database& db_;
    tarvo::Localization& l10n_;
    DialogRunner dialog_runner_;

    QLineEdit* doc_no_input_ = nullptr;
    QDateEdit* date_input_ = nullptr;
    QComboBox* warehouse_combo_ = nullptr;
    QComboBox* location_combo_ = nullptr;
    QComboBox* cost_method_combo_ = nullptr;
    QTableWidget* items_table_ = nullptr;
    QPlainTextEdit* note_input_ = nullptr;
};
