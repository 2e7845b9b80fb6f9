#pragma once
// The change log: every recorded change with when, who, what kind and what, filtered by day
// range, kind, item and document; a posted or deleted document opens and prints from its entry,
// and the chain of hashes can be checked.

#include "core/audit/change_log.h"

#include <QDialog>
#include <functional>

class ChangeLogModel;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;

namespace tarvo {
class Database;
class Localization;
}  // namespace tarvo

class ChangeLogDialog : public QDialog {
    Q_OBJECT
public:
    ChangeLogDialog(tarvo::Database& db, tarvo::Localization& l10n, QWidget* parent = nullptr);

    // Tests run the dialogs this one opens through this (default: exec()).
    using DialogRunner = std::function<int(QDialog&)>;
    void set_dialog_runner(DialogRunner runner) { dialog_runner_ = std::move(runner); }

    void apply_filters();
    // The document the selected entry keeps, in the document viewer.
    void open_selected_document();
    void print_selected_document();
    void check_chain();
    void export_to_excel();

    QLineEdit* from_edit() const { return from_edit_; }
    QLineEdit* to_edit() const { return to_edit_; }
    QComboBox* kind_filter() const { return kind_filter_; }
    QLineEdit* item_edit() const { return item_edit_; }
    QLineEdit* document_edit() const { return document_edit_; }
    QTableView* table() const { return table_; }
    ChangeLogModel* model() const { return model_; }

private:
    const tarvo::ChangeLogEntry* selected_entry();

    tarvo::Database& db_;
    tarvo::Localization& l10n_;
    DialogRunner dialog_runner_;

    QLineEdit* from_edit_ = nullptr;
    QLineEdit* to_edit_ = nullptr;
    QComboBox* kind_filter_ = nullptr;
    QLineEdit* item_edit_ = nullptr;
    QLineEdit* document_edit_ = nullptr;
    QTableView* table_ = nullptr;
    ChangeLogModel* model_ = nullptr;
};
