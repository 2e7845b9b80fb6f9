#pragma once

#include "core/ledger/document_queries.h"
#include "ui/documents/posting_form.h"

#include <QWidget>
#include <functional>
#include <vector>

class DataFollower;
class DocumentsModel;
class PostingForms;
class RowButtonsDelegate;
class SearchPacer;
class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTimer;

namespace tarvo {
class Database;
class Localization;
}  // namespace tarvo

// The documents view: the list of stock documents with its type filter, the buttons that start
// new entries, exits and transfers, and per document viewing, PDF and deletion.
class DocumentsView : public QWidget {
    Q_OBJECT
public:
    DocumentsView(tarvo::Database& db, tarvo::Localization& l10n, QWidget* parent = nullptr);

    // Shows the list again from its first page; further pages follow as the user scrolls. The
    // view loads by itself when it is first shown.
    void load_all_documents();
    // Rows read per page (tests use small pages).
    void set_page_size(int rows) { page_size_ = rows; }

    void create_entry();
    void create_exit();
    void create_transfer();
    // Open a posting form modally; true when it posted (the list follows by the change events).
    // A preset fills the form from a stock row.
    bool open_entry_dialog(const posting_form::Preset* preset = nullptr);
    bool open_exit_dialog(const posting_form::Preset* preset = nullptr);
    bool open_transfer_dialog(const posting_form::Preset* preset = nullptr);

    void view_document(qint64 doc_id, const QString& doc_type);
    void print_document_pdf(qint64 doc_id, const QString& doc_type);
    void delete_document(qint64 doc_id, const QString& doc_type);
    void open_excel_dialog();

    // Sets the texts that follow the language again.
    void refresh_language();

    // Runs every modal dialog this view opens; tests replace the modal exec().
    using DialogRunner = std::function<int(QDialog&)>;
    void set_dialog_runner(DialogRunner runner);
    // The opener of the posting forms, shared with the views that start postings of their own.
    PostingForms* posting_forms() const { return forms_; }

    QComboBox* type_filter() const { return type_filter_; }
    // The search reads the list again (number, date, note, warehouse or type) at each keystroke
    // while the list reads quickly, else once the typing pauses; the timer runs while a search
    // waits.
    QLineEdit* search_field() const { return search_input_; }
    QTimer* search_timer() const;
    SearchPacer* search_pacer() const { return search_pacer_; }
    // The Delete key in the list: delete_document for the selected row.
    void delete_selected();
    // Ctrl+P: print_document_pdf for the selected row (nothing without one).
    void print_selected();
    QTableView* table() const { return table_; }
    DocumentsModel* model() const { return model_; }
    QLabel* title_label() const { return title_label_; }
    QPushButton* button(const QString& text) const;
    // The "Pregled", "PDF" and "🗑️" buttons drawn in every row's last column.
    enum RowAction { VIEW_ACTION, PDF_ACTION, DELETE_ACTION };
    RowButtonsDelegate* row_buttons() const { return row_buttons_; }

    // The "Dnevnik izmena" button: the window opens the change log.
    void request_change_log() { emit change_log_requested(); }

signals:
    // A document was posted or deleted from this view: the stock it moved is different now.
    void stock_changed();
    void change_log_requested();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void init_ui();
    int run_dialog(QDialog& dialog);
    // A header click: the list is read again in that column's order.
    void change_order(int column, Qt::SortOrder order);
    void run_row_action(int row, int action);
    // Draws the row buttons, or gives them their texts again in the current language.
    void set_up_row_buttons();

    tarvo::Database& db_;
    tarvo::Localization& l10n_;
    DialogRunner dialog_runner_;
    PostingForms* forms_ = nullptr;
    DataFollower* follower_ = nullptr;

    QLabel* title_label_ = nullptr;
    QLabel* type_label_ = nullptr;
    // The header buttons with the key of their text and the mark in front of it.
    struct HeaderButton {
        QPushButton* button;
        const char* key;
        const char* mark;
    };
    std::vector<HeaderButton> header_buttons_;
    QComboBox* type_filter_ = nullptr;
    QLineEdit* search_input_ = nullptr;
    SearchPacer* search_pacer_ = nullptr;
    QTableView* table_ = nullptr;
    DocumentsModel* model_ = nullptr;
    RowButtonsDelegate* row_buttons_ = nullptr;
    int page_size_ = 200;
    bool loaded_ = false;
    tarvo::DocumentOrder order_ = tarvo::DocumentOrder::Date;
    int shown_column_ = 0;  // the column of the order, set with the header
    bool descending_ = true;
};
