/*
 * Lets the user pick a table and move its rows to or from an Excel workbook. Both export_data and
 * import_data first ask check_support, then take the table from the combo and a path from a file
 * prompt, and run the transfer under a progress display. The outcome goes both to the results box,
 * where it stays readable, and to a message box. Errors of the core type end in the same two
 * places, worded by the right the operation needs.
 */
#include "ui/exchange/excel_import_export_dialog.h"
#include "core/base/rights.h"

#include "core/base/localization.h"
#include "core/db/data_changes.h"
#include "core/db/database.h"
#include "core/exchange/excel_import_export.h"
#include "ui/widgets/prompts.h"
#include "ui/widgets/work_progress.h"

#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

// l10n_ is a reference, so a localization passed in must outlive the dialog.
ExcelImportExportDialog::ExcelImportExportDialog(tarvo::Database& db, const QString& table,
                                                 const tarvo::Localization* l10n, QWidget* parent)
    : QDialog(parent), db_(db), l10n_(l10n != nullptr ? *l10n : tarvo::serbian_localization())
{
    setWindowTitle(text("xlsx_dialog_title"));
    setMinimumWidth(700);
    setModal(true);
    auto* layout = new QVBoxLayout(this);

    auto* table_group = new QGroupBox(text("xlsx_choose_table"), this);
    auto* table_layout = new QHBoxLayout(table_group);
    table_layout->addWidget(new QLabel(text("xlsx_table") + QLatin1Char(':'), table_group));
    table_combo_ = new QComboBox(table_group);
    table_combo_->addItems(tarvo::excel_tables());
    // An empty or unknown name is passed over, which leaves the combo on its first table.
    if (tarvo::excel_tables().contains(table)) {
        table_combo_->setCurrentText(table);
    }
    table_layout->addWidget(table_combo_);
    table_layout->addStretch();
    layout->addWidget(table_group);

    auto* export_group = new QGroupBox(text("export"), this);
    auto* export_layout = new QHBoxLayout(export_group);
    export_button_ = new QPushButton(text("export"), export_group);
    connect(export_button_, &QPushButton::clicked, this, &ExcelImportExportDialog::export_data);
    export_layout->addWidget(export_button_);
    export_layout->addStretch();
    layout->addWidget(export_group);

    auto* import_group = new QGroupBox(text("import"), this);
    auto* import_layout = new QHBoxLayout(import_group);
    import_button_ = new QPushButton(text("xlsx_choose_file"), import_group);
    connect(import_button_, &QPushButton::clicked, this, &ExcelImportExportDialog::import_data);
    import_layout->addWidget(import_button_);
    import_layout->addWidget(new QLabel(text("xlsx_option") + QLatin1Char(':'), import_group));
    option_combo_ = new QComboBox(import_group);
    // The order of these two entries carries meaning: import_data reads index 1 as updating
    // existing rows, so adding new ones must stay at index 0.
    option_combo_->addItem(text("xlsx_add_new"));
    option_combo_->addItem(text("xlsx_update_existing"));
    option_combo_->setCurrentIndex(0);
    import_layout->addWidget(option_combo_);
    import_layout->addStretch();
    layout->addWidget(import_group);

    layout->addWidget(new QLabel(text("xlsx_results") + QLatin1Char(':'), this));
    results_text_ = new QTextEdit(this);
    results_text_->setReadOnly(true);
    results_text_->setMaximumHeight(150);
    layout->addWidget(results_text_);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    close_button_ = new QPushButton(text("close"), this);
    // Closing accepts the dialog whatever happened before, so its result code tells a caller
    // nothing about an export or import.
    connect(close_button_, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(close_button_);
    layout->addLayout(buttons);
}

ExcelImportExportDialog::~ExcelImportExportDialog() = default;

QString ExcelImportExportDialog::text(const char* key) const
{
    return l10n_.get(QLatin1String(key));
}

QString ExcelImportExportDialog::missing_support_text(const QString& reason)
{
    return tarvo::missing_support_text(reason);
}

// Shows the reason itself when workbooks cannot be handled, so the callers just return on false.
// They ask before the file prompt, sparing the user the choice of a file that could not be used.
bool ExcelImportExportDialog::check_support()
{
    const tarvo::SpreadsheetSupport& support = tarvo::spreadsheet_support();
    if (!support.available) {
        prompts::warning(this, text("error"), missing_support_text(support.reason));
    }
    return support.available;
}

void ExcelImportExportDialog::export_data()
{
    if (!check_support()) {
        return;
    }
    const QString table = table_combo_->currentText();
    // The proposed name joins the table name, "_export_" and the day as year, month and digits
    // without separators, so exports of one table sort by day.
    const QString proposed = table + QStringLiteral("_export_")
                             + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".xlsx");
    const QString path = prompts::save_file_name(this, text("xlsx_save_file"), proposed,
                                                 text("xlsx_excel_files") + QStringLiteral(" (*.xlsx);;")
                                                     + text("shell_all_files") + QStringLiteral(" (*.*)"));
    // An empty path means the prompt was cancelled; the results box keeps its earlier text.
    if (path.isEmpty()) {
        return;
    }
    try {
        QString written;
        // Filled by the exporter through the pointer passed last; it decides below between the
        // message for an empty table and the usual one.
        qint64 rows = 0;
        {
            // The inner block ends the progress display before a message box opens. If the export
            // throws, unwinding does the same before the handler runs.
            WorkProgress progress(this, text("xlsx_exporting"));
            written = tarvo::ExcelImportExport(db_).export_to_excel(
                table, path, [&](qint64 done, qint64 total) { progress.update(done, total); }, &rows);
        }
        if (rows == 0) {
            // An empty table still gives its columns: a template to fill for a first import.
            results_text_->setPlainText(text("xlsx_empty_result").arg(written));
            prompts::information(this, text("success"), text("xlsx_empty_exported").arg(written));
            return;
        }
        results_text_->setPlainText(text("xlsx_export_done").arg(written));
        prompts::information(this, text("success"), text("xlsx_exported_to").arg(written));
    } catch (const tarvo::Error& e) {
        // Exporting only reads, so a refusal is explained in terms of the read right.
        const QString reason = tarvo::refusal_text(e, tarvo::Right::Read, l10n_);
        results_text_->setPlainText(text("error") + QStringLiteral(": ") + reason);
        prompts::critical(this, text("error"), text("xlsx_export_error") + QStringLiteral(":\n") + reason);
    }
}

void ExcelImportExportDialog::import_data()
{
    if (!check_support()) {
        return;
    }
    const QString table = table_combo_->currentText();
    const bool update_existing = option_combo_->currentIndex() == 1;
    // Importing offers .xls files as well, while the export prompt names only .xlsx.
    const QString path = prompts::open_file_name(this, text("xlsx_choose_file"), QDir::currentPath(),
                                                 text("xlsx_excel_files") + QStringLiteral(" (*.xlsx *.xls);;")
                                                     + text("shell_all_files") + QStringLiteral(" (*.*)"));
    if (path.isEmpty()) {
        return;
    }
    try {
        tarvo::ImportResult result;
        {
            // held is declared after progress and so is destroyed first; both are gone before the
            // summary appears, also when the import throws.
            WorkProgress progress(this, text("xlsx_importing"));
            // An import commits in steps: the views reload once, when it is done.
            const tarvo::HeldChanges held(db_.change_events());
            result = tarvo::ExcelImportExport(db_).import_from_excel(
                table, path, update_existing, [&](qint64 done, qint64 total) { progress.update(done, total); }, l10n_);
        }
        // Refused rows do not throw: they come back in result.errors next to what was imported, so
        // one summary covers a full and a partial import. Only an error that stops the import
        // reaches the handler below.
        const QString summary = tarvo::import_summary(result, l10n_);
        results_text_->setPlainText(summary);
        // The title says at once whether rows were refused.
        if (result.errors.isEmpty()) {
            prompts::information(this, text("success"), summary);
        } else {
            prompts::warning(this, text("xlsx_import_refused_title"), summary);
        }
    } catch (const tarvo::Error& e) {
        // The right an import needs depends on the table, unlike the fixed read right of an
        // export.
        const QString reason = tarvo::refusal_text(e, tarvo::import_right(table), l10n_);
        results_text_->setPlainText(text("error") + QStringLiteral(": ") + reason);
        prompts::critical(this, text("error"), text("xlsx_import_error") + QStringLiteral(":\n") + reason);
    }
}
