/*
 * Shows the reorder list in a read-only table and writes it to a workbook or a PDF. The
 * constructor builds the widgets and ends with load_list, which fills rows_ from the database and
 * then sets the count, the table and the button states from it. Both output methods take their
 * data from rows_, not from the table or a new query, so a file holds what was last loaded. A
 * tarvo::Error ends in a message box and leaves the dialog open.
 */
#include "ui/reports/reorder_dialog.h"

#include "core/base/error.h"
#include "core/base/formatting.h"
#include "core/base/localization.h"
#include "core/printing/reorder_pdf.h"
#include "ui/widgets/prompts.h"

#include <QDate>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The shown header of each column, as text keys.
constexpr const char* HEADER_KEYS[] = {"code",
                                       "name",
                                       "reorder_uom",
                                       "reorder_on_hand",
                                       "reorder_per_warehouse",
                                       "reorder_minimum",
                                       "reorder_maximum",
                                       "reorder_packaging",
                                       "reorder_suggested"};
// Nine columns, counted from the keys. load_list sizes its array of cells with this and fills it
// in the same order, so a new key needs a cell at the same position, and the column numbers 1, 3
// and 5 used below may shift.
constexpr int COLUMNS = static_cast<int>(std::size(HEADER_KEYS));

// Leaves the cell blank unless the value is positive: 0 gives an empty string, 12 gives the
// formatted quantity. Used for the maximum and the packaging, so that an unset value is not shown
// as a zero.
QString optional_quantity(double value)
{
    return value > 0 ? tarvo::format_quantity(value) : QString();
}

}  // namespace

ReorderDialog::ReorderDialog(tarvo::Database& db, const tarvo::Localization& l10n, QWidget* parent)
    : QDialog(parent), db_(db), l10n_(l10n)
{
    setWindowTitle(l10n_.get(QStringLiteral("reorder_title")));
    setMinimumSize(900, 500);
    auto* layout = new QVBoxLayout(this);
    count_label_ = new QLabel(this);
    layout->addWidget(count_label_);
    table_ = new QTableWidget(0, COLUMNS, this);
    QStringList headers;
    for (const char* key : HEADER_KEYS) {
        headers << l10n_.get(QLatin1String(key));
    }
    table_->setHorizontalHeaderLabels(headers);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setAlternatingRowColors(true);
    table_->verticalHeader()->setVisible(false);
    // The name column takes the spare width.
    table_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    layout->addWidget(table_);

    auto* buttons = new QHBoxLayout();
    export_button_ = new QPushButton(QStringLiteral("📊 ") + l10n_.get(QStringLiteral("export")), this);
    print_button_ = new QPushButton(QStringLiteral("🖨️ ") + l10n_.get(QStringLiteral("reorder_print")), this);
    auto* close_button = new QPushButton(l10n_.get(QStringLiteral("close")), this);
    buttons->addWidget(export_button_);
    buttons->addWidget(print_button_);
    buttons->addStretch();
    buttons->addWidget(close_button);
    layout->addLayout(buttons);
    connect(export_button_, &QPushButton::clicked, this, &ReorderDialog::export_to_excel);
    connect(print_button_, &QPushButton::clicked, this, &ReorderDialog::print_pdf);
    connect(close_button, &QPushButton::clicked, this, &QDialog::accept);
    // Has to come last: load_list writes to the label, the table and both output buttons created
    // above.
    load_list();
}

void ReorderDialog::load_list()
{
    try {
        rows_ = tarvo::load_reorder_list(db_);
    } catch (const tarvo::Error& error) {
        // An earlier list is dropped on failure, so the code below shows a count of 0, an empty
        // table and disabled output buttons instead of stale rows.
        rows_.clear();
        prompts::critical(this, l10n_.get(QStringLiteral("error")), error.message());
    }
    count_label_->setText(l10n_.get(QStringLiteral("reorder_count")).arg(rows_.size()));
    // Also cuts off surplus rows when a reload returns fewer items than before.
    table_->setRowCount(static_cast<int>(rows_.size()));
    for (int r = 0; r < static_cast<int>(rows_.size()); ++r) {
        const tarvo::ReorderRow& row = rows_[static_cast<std::size_t>(r)];
        const QString cells[COLUMNS] = {row.item_code,
                                        row.item_name,
                                        row.uom,
                                        tarvo::format_quantity(row.on_hand),
                                        row.per_warehouse_text(),
                                        tarvo::format_quantity(row.min_qty),
                                        optional_quantity(row.max_qty),
                                        optional_quantity(row.packaging),
                                        tarvo::format_quantity(row.suggested)};
        for (int c = 0; c < COLUMNS; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // Right-aligns the single quantities: on hand (3), then minimum, maximum, packaging
            // and suggested (5 to 8). Column 4 holds the per-warehouse text and keeps the default
            // alignment, like code, name and unit.
            if (c == 3 || c >= 5) {
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            }
            // The table takes ownership of the item and deletes the one it replaces.
            table_->setItem(r, c, item);
        }
    }
    table_->resizeColumnsToContents();
    table_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    // Only the buttons guard against an empty list; export_to_excel and print_pdf do not check for
    // one themselves.
    const bool any = !rows_.empty();
    export_button_->setEnabled(any);
    print_button_->setEnabled(any);
}

void ReorderDialog::export_to_excel()
{
    // The proposed file lies in the process's current directory and carries today's date: on 5
    // March 2025 it is narucivanje_20250305.xlsx.
    const QString proposed =
        QDir::current().filePath(QStringLiteral("narucivanje_")
                                 + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".xlsx"));
    const QString path = prompts::save_file_name(this, l10n_.get(QStringLiteral("export")), proposed,
                                                 l10n_.get(QStringLiteral("count_excel_filter")));
    // An empty path means no file was chosen: nothing is written and no message appears.
    if (path.isEmpty()) {
        return;
    }
    try {
        tarvo::write_reorder_workbook(path, rows_);
        prompts::information(this, l10n_.get(QStringLiteral("success")),
                             l10n_.get(QStringLiteral("count_exported_to")).arg(path));
    } catch (const tarvo::Error& error) {
        prompts::critical(this, l10n_.get(QStringLiteral("error")),
                          l10n_.get(QStringLiteral("count_error_exporting")).arg(error.message()));
    }
}

// Same steps as export_to_excel, but the rows go to the PDF writer and the outcome has its own
// texts.
void ReorderDialog::print_pdf()
{
    const QString proposed =
        QDir::current().filePath(QStringLiteral("narucivanje_")
                                 + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".pdf"));
    const QString path = prompts::save_file_name(this, l10n_.get(QStringLiteral("reorder_print")), proposed,
                                                 l10n_.get(QStringLiteral("doc_pdf_filter")));
    if (path.isEmpty()) {
        return;
    }
    try {
        tarvo::write_reorder_pdf(rows_, path);
        prompts::information(this, l10n_.get(QStringLiteral("success")),
                             l10n_.get(QStringLiteral("reorder_pdf_saved")).arg(path));
    } catch (const tarvo::Error& error) {
        prompts::critical(this, l10n_.get(QStringLiteral("error")),
                          l10n_.get(QStringLiteral("reorder_pdf_error")).arg(error.message()));
    }
}
