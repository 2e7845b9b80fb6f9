/*
 * Shows the movements of one stock selection in a table and writes the same selection to a
 * workbook or a PDF. The filter given to the constructor is the shared state: apply_range()
 * changes only its two days, and load() and both exports read from it. A typed range therefore
 * counts for an export only after it has been applied. Reading and writing errors end in a message
 * box, so the window stays open.
 */
#include "ui/history/stock_card_dialog.h"

#include "core/base/localization.h"
#include "core/base/rights.h"
#include "core/db/database.h"
#include "core/formats/pdf_canvas.h"
#include "core/history/stock_at_date.h"
#include "core/history/stock_card_export.h"
#include "ui/history/stock_card_model.h"
#include "ui/widgets/prompts.h"
#include "ui/widgets/work_progress.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

StockCardDialog::StockCardDialog(tarvo::Database& db, tarvo::Localization& l10n, const tarvo::StockCardFilter& filter,
                                 QWidget* parent)
    : QDialog(parent), db_(db), l10n_(l10n), filter_(filter)
{
    setWindowTitle(l10n_.get(QStringLiteral("hist_stock_card")));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(1100, 600);
    auto* layout = new QVBoxLayout(this);

    selection_label_ = new QLabel(this);
    selection_label_->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: bold; padding: 4px;"));
    layout->addWidget(selection_label_);

    auto* range = new QHBoxLayout();
    // The fields start from the days of the incoming filter, so what is shown agrees with the
    // first load.
    from_edit_ = new QLineEdit(filter_.from, this);
    to_edit_ = new QLineEdit(filter_.to, this);
    auto* apply_button = new QPushButton(l10n_.get(QStringLiteral("hist_apply")), this);
    range->addWidget(new QLabel(l10n_.get(QStringLiteral("hist_from")) + QLatin1Char(':'), this));
    range->addWidget(from_edit_);
    range->addWidget(new QLabel(l10n_.get(QStringLiteral("hist_to")) + QLatin1Char(':'), this));
    range->addWidget(to_edit_);
    range->addWidget(apply_button);
    range->addStretch();
    // Return in either field applies the whole range, the same as the button.
    for (QLineEdit* edit : {from_edit_, to_edit_}) {
        edit->setPlaceholderText(l10n_.get(QStringLiteral("hist_day_hint")));
        edit->setMaximumWidth(110);
        connect(edit, &QLineEdit::returnPressed, this, &StockCardDialog::apply_range);
    }
    export_button_ = new QPushButton(QStringLiteral("📊 ") + l10n_.get(QStringLiteral("export")), this);
    pdf_button_ = new QPushButton(l10n_.get(QStringLiteral("hist_pdf")), this);
    auto* close_button = new QPushButton(l10n_.get(QStringLiteral("close")), this);
    range->addWidget(export_button_);
    range->addWidget(pdf_button_);
    range->addWidget(close_button);
    layout->addLayout(range);

    model_ = new StockCardModel(l10n_, this);
    table_ = new QTableView(this);
    table_->setModel(model_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setAlternatingRowColors(true);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(table_);

    connect(apply_button, &QPushButton::clicked, this, &StockCardDialog::apply_range);
    connect(export_button_, &QPushButton::clicked, this, &StockCardDialog::export_to_excel);
    connect(pdf_button_, &QPushButton::clicked, this, &StockCardDialog::print_to_pdf);
    connect(close_button, &QPushButton::clicked, this, &QDialog::accept);
    // Covers a fetch whose failure the model reports by signal instead of by an exception. It is
    // connected before the first load() so that no such report is missed.
    connect(model_, &StockCardModel::fetch_failed, this, [this](const QString& message) {
        prompts::warning(this, l10n_.get(QStringLiteral("error")),
                         l10n_.get(QStringLiteral("error_loading")) + QStringLiteral(": ") + message);
    });
    // Comes last because load() needs the label, the model and the table to exist.
    load();
}

// Brings the heading and the table in line with filter_. Both steps read the database, so they
// share one handler; if the heading text fails, the model keeps the rows it had.
void StockCardDialog::load()
{
    try {
        selection_label_->setText(l10n_.get(QStringLiteral("hist_stock_card")) + QStringLiteral(": ")
                                  + tarvo::stock_card_selection_text(db_, filter_, l10n_));
        model_->load(db_, filter_);
        // Widths are fitted after the load, when there are rows to measure.
        table_->resizeColumnsToContents();
    } catch (const tarvo::DatabaseError& error) {
        prompts::warning(this, l10n_.get(QStringLiteral("error")),
                         l10n_.get(QStringLiteral("error_loading")) + QStringLiteral(": ")
                             + tarvo::refusal_text(error, tarvo::Right::Read, l10n_));
    }
}

// Takes over the typed range in two passes: both fields are checked first, and filter_ is changed
// only when both pass. With a good first day and a bad second one, nothing changes and the old
// card stays on screen.
void StockCardDialog::apply_range()
{
    for (QLineEdit* edit : {from_edit_, to_edit_}) {
        const QString day = edit->text().trimmed();
        // An empty field is allowed and is stored as an empty day.
        if (!day.isEmpty() && !tarvo::is_day_text(day)) {
            prompts::warning(this, l10n_.get(QStringLiteral("warning")),
                             l10n_.get(QStringLiteral("hist_bad_day")).arg(day));
            return;
        }
    }
    filter_.from = from_edit_->text().trimmed();
    filter_.to = to_edit_->text().trimmed();
    load();
}

// Writes the card of the applied filter through the database, not from the table, so it does not
// depend on how many pages the view has read.
void StockCardDialog::export_to_excel()
{
    const QString path =
        prompts::save_file_name(this, l10n_.get(QStringLiteral("export")), QString(),
                                l10n_.get(QStringLiteral("xlsx_excel_files")) + QStringLiteral(" (*.xlsx)"));
    // An empty path means no file was chosen, so it ends without a message.
    if (path.isEmpty()) {
        return;
    }
    try {
        {
            // The inner block ends the progress display before the success message opens; an
            // exception also leaves the block first, so the warning does not appear under it.
            WorkProgress progress(this, l10n_.get(QStringLiteral("xlsx_exporting")));
            tarvo::write_stock_card_workbook(db_, filter_, path);
        }
        prompts::information(this, l10n_.get(QStringLiteral("success")), l10n_.get(QStringLiteral("xlsx_exported")));
    } catch (const tarvo::Error& error) {
        prompts::warning(this, l10n_.get(QStringLiteral("error")),
                         l10n_.get(QStringLiteral("xlsx_export_error")) + QStringLiteral(": ") + error.message());
    }
}

// Follows the same steps as the workbook export, with the PDF built in memory and then saved.
void StockCardDialog::print_to_pdf()
{
    const QString path =
        prompts::save_file_name(this, l10n_.get(QStringLiteral("hist_pdf")), QString(),
                                l10n_.get(QStringLiteral("hist_pdf_files")) + QStringLiteral(" (*.pdf)"));
    if (path.isEmpty()) {
        return;
    }
    try {
        {
            WorkProgress progress(this, l10n_.get(QStringLiteral("hist_pdf")));
            // The PDF is generated completely before save_bytes() is called, so an error while
            // generating it leaves the chosen path untouched. The current time is passed in as the
            // time of the printout.
            tarvo::PdfCanvas::save_bytes(tarvo::generate_stock_card_pdf(db_, filter_, QDateTime::currentDateTime()),
                                         path);
        }
        prompts::information(this, l10n_.get(QStringLiteral("success")),
                             l10n_.get(QStringLiteral("hist_saved_to")).arg(path));
    } catch (const tarvo::Error& error) {
        prompts::warning(this, l10n_.get(QStringLiteral("error")),
                         l10n_.get(QStringLiteral("error_printing")) + QStringLiteral(": ") + error.message());
    }
}
