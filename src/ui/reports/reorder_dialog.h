#pragma once
// The reorder list: every item below its minimum over all warehouses, with what to order;
// written to a workbook or a printable PDF.

#include "core/reports/reorder_list.h"

#include <QDialog>
#include <vector>

class QLabel;
class QPushButton;
class QTableWidget;

namespace tarvo {
class Database;
class Localization;
}  // namespace tarvo

class ReorderDialog : public QDialog {
    Q_OBJECT
public:
    // `db` and `l10n` must outlive the dialog. The list is read at once.
    ReorderDialog(tarvo::Database& db, const tarvo::Localization& l10n, QWidget* parent = nullptr);

    void load_list();
    void export_to_excel();
    void print_pdf();

    const std::vector<tarvo::ReorderRow>& rows() const { return rows_; }
    QTableWidget* table() const { return table_; }
    QLabel* count_label() const { return count_label_; }
    QPushButton* export_button() const { return export_button_; }
    QPushButton* print_button() const { return print_button_; }

private:
    tarvo::Database& db_;
    const tarvo::Localization& l10n_;
    std::vector<tarvo::ReorderRow> rows_;
    QLabel* count_label_ = nullptr;
    QTableWidget* table_ = nullptr;
    QPushButton* export_button_ = nullptr;
    QPushButton* print_button_ = nullptr;
};
