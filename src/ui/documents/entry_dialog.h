#pragma once

#include <QDialog>
#include <memory>

class QComboBox;
class QLabel;
class DateField;
class LineKeys;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace tarvo {
class Database;
class Localization;
struct EntryRequest;
}  // namespace tarvo

// The receipt form: one ENTRY document, one line and one new stock layer per form line. It
// opens with one empty line and the focus in its item.
class EntryDialog : public QDialog {
    Q_OBJECT
public:
    // Without a localization the form uses a Serbian one of its own.
    EntryDialog(tarvo::Database& db, tarvo::Localization* l10n = nullptr, QWidget* parent = nullptr);
    ~EntryDialog() override;

    void load_warehouses();
    void load_locations();
    // Appends an empty line (no item, no quantity) and puts the focus in its item.
    void add_item_line();
    void save_entry();

    QLineEdit* doc_no_input() const { return doc_no_input_; }
    DateField* date_input() const { return date_input_; }
    QComboBox* warehouse_combo() const { return warehouse_combo_; }
    QComboBox* location_combo() const { return location_combo_; }
    QTableWidget* items_table() const { return items_table_; }
    QPlainTextEdit* note_input() const { return note_input_; }
    QPushButton* save_button() const { return save_button_; }
    QLabel* stock_hint() const { return stock_hint_; }

    enum Column { ITEM, QUANTITY, PRICE, CURRENCY, LOT, EXPIRY, ACTIONS, COLUMN_COUNT };

private:
    void init_ui();
    tarvo::EntryRequest read_request() const;
    // True when no line has price 0, or the user agrees to save such lines.
    bool confirm_zero_prices(const tarvo::EntryRequest& request);
    void _remove_entry_row(QPushButton* button);
    int append_line();
    void show_stock_of(qint64 item_id);

    tarvo::Database& db_;
    tarvo::Localization& l10n_;

    QLineEdit* doc_no_input_ = nullptr;
    DateField* date_input_ = nullptr;
    QComboBox* warehouse_combo_ = nullptr;
    QComboBox* location_combo_ = nullptr;
    QTableWidget* items_table_ = nullptr;
    QPlainTextEdit* note_input_ = nullptr;
    QPushButton* save_button_ = nullptr;
    QLabel* stock_hint_ = nullptr;
    LineKeys* keys_ = nullptr;
};
