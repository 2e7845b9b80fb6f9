#pragma once
// The common shape of the items, warehouses and locations tabs: a header row (title, a
// stretch, the tab's buttons) above a list of records whose last column holds row buttons.

#include "ui/widgets/record_list_model.h"
#include "ui/widgets/row_buttons_delegate.h"

#include <QWidget>
#include <functional>

class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace tarvo {
class Database;
class DatabaseError;
class Localization;
}  // namespace tarvo

class MasterDataTab : public QWidget {
    Q_OBJECT
public:
    // Runs a modal dialog; tests replace it so that nothing blocks.
    using DialogRunner = std::function<int(QDialog&)>;
    void set_dialog_runner(DialogRunner runner) { dialog_runner_ = std::move(runner); }

    QTableView* table() const { return table_; }
    RecordListModel* model() const { return model_; }
    RowButtonsDelegate* row_buttons() const { return row_buttons_; }
    // The header button with exactly this text, or nullptr.
    QPushButton* header_button(const QString& text) const;
    // Filters the list as the user types (any column, ignoring case).
    QLineEdit* search_field() const { return search_input_; }
    // Sets every text of the tab again in the current language.
    virtual void retranslate_ui();
    // The Delete key in the list: the tab's own delete, with its question, for the selected row.
    void delete_selected();

signals:
    // Records changed in a way the stock view shows (names, codes, places).
    void stock_changed();
    // Warehouses were added, edited or deleted: the warehouse filters and the locations list
    // that shows warehouse names are out of date.
    void warehouses_changed();
    // The spreadsheet dialog of this table ("items", "warehouses", "locations") was asked for.
    void excel_dialog_requested(const QString& table);
    // Emptying this table was asked for; the asking and deleting happen above the tab.
    void delete_all_requested(const QString& table);

protected:
    // The title and the column headers are text keys, looked up again on every language switch.
    MasterDataTab(tarvo::Database& db, tarvo::Localization& l10n, const QString& title_key,
                  const QStringList& header_keys, QWidget* parent);

    // The button's text is the key's text after the prefix (an emoji, say).
    QPushButton* add_header_button(const QString& key, const std::function<void()>& action, bool danger = false,
                                   const QString& prefix = QString());
    // "Izvezi u Excel", "Uvezi iz Excel-a" (both the spreadsheet dialog of the table) and the red
    // delete-all button of the table.
    void add_table_buttons(const QString& table_name, const QString& delete_all_key);
    // Row buttons in the last column, their text and tooltip given as keys (a text that is no key,
    // an emoji, shows as it is); clicks arrive with the row's record id.
    void set_row_buttons(const QVector<RowButtonsDelegate::Button>& buttons, int max_width,
                         const std::function<void(qint64 id, int button)>& on_click);

    // What the Delete key does with the selected row's record id.
    void set_delete_action(std::function<void(qint64 id)> action) { delete_action_ = std::move(action); }

    int run_dialog(QDialog& dialog);
    // Puts the records into the list and fits the columns to what they show.
    void show_records(std::vector<RecordListModel::Record> records);
    // A failed delete: a refusal names the documents and counts that keep the record(s); any
    // other failure shows the engine's text.
    void report_delete_failure(const tarvo::DatabaseError& error);

    tarvo::Database& db_;
    tarvo::Localization& l10n_;

private:
    struct HeaderButton {
        QPushButton* button;
        QString key;
        QString prefix;
    };
    QVector<RowButtonsDelegate::Button> translated_row_buttons() const;

    QString title_key_;
    QStringList header_keys_;
    QVector<HeaderButton> header_buttons_;
    QVector<RowButtonsDelegate::Button> row_button_keys_;
    QLabel* title_label_ = nullptr;
    QWidget* header_ = nullptr;
    QLineEdit* search_input_ = nullptr;
    std::function<void(qint64)> delete_action_;
    QTableView* table_ = nullptr;
    RecordListModel* model_ = nullptr;
    RowButtonsDelegate* row_buttons_ = nullptr;
    DialogRunner dialog_runner_;
};
