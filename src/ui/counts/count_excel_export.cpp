/*
 * Writes a count's lines to an xlsx file: it looks up the count for the proposed file name, asks
 * where to save, then copies the rows of the lines model one by one. The rows come from the model
 * and not from the database, so the file holds what the model has at that moment. Each way out
 * reports to the user, except a cancelled file dialog, which ends silently.
 */
#include "ui/counts/count_excel_export.h"

#include "core/base/localization.h"
#include "core/counts/inventory_count.h"
#include "core/db/database.h"
#include "core/formats/xlsx_cells.h"
#include "core/formats/xlsx_writer.h"
#include "ui/counts/count_lines_model.h"
#include "ui/widgets/prompts.h"

#include <QDateTime>
#include <QProgressDialog>

namespace {

// Rows written between two progress updates of the export.
constexpr int EXPORT_PROGRESS_STEP = 500;

}  // namespace

void export_count_to_excel(tarvo::Database& db, const tarvo::Localization& l10n, qint64 count_id,
                           const CountLinesModel& lines, QWidget* parent)
{
    try {
        const std::optional<tarvo::CountHeader> header = tarvo::get_count(db, count_id);
        // The count can be gone from the database while its lines are still held by the model.
        if (!header) {
            prompts::warning(parent, l10n.get(QStringLiteral("warning")), l10n.get(QStringLiteral("count_not_found")));
            return;
        }
        // Number 12 on 1 March 2024 at 14:05:09 gives popis_12_20240301_140509.xlsx; the time
        // keeps repeated exports of one count apart.
        const QString proposed = QStringLiteral("popis_") + header->doc_no + QLatin1Char('_')
                                 + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"))
                                 + QStringLiteral(".xlsx");
        const QString path = prompts::save_file_name(parent, l10n.get(QStringLiteral("export")), proposed,
                                                     l10n.get(QStringLiteral("count_excel_filter")));
        // An empty path means that the user cancelled the dialog.
        if (path.isEmpty()) {
            return;
        }
        const int rows = lines.rowCount();
        // Tested before the writer is created, so a count without lines starts no workbook.
        if (rows == 0) {
            prompts::warning(parent, l10n.get(QStringLiteral("warning")),
                             l10n.get(QStringLiteral("count_no_export_data")));
            return;
        }
        // The null text for the cancel button leaves that button out, so the loop has no
        // cancellation to check.
        QProgressDialog progress(l10n.get(QStringLiteral("count_exporting")), QString(), 0, rows, parent);
        progress.setWindowModality(Qt::WindowModal);
        // In milliseconds: a short export finishes without the dialog flashing up.
        progress.setMinimumDuration(500);
        tarvo::XlsxWriter writer(path);
        // The workbook's column names are fixed, in every language: the same as the command line's
        // count export.
        writer.add_sheet(tarvo::DEFAULT_SHEET_NAME,
                         {QStringLiteral("Artikal"), QStringLiteral("Lokacija"), QStringLiteral("Lot"),
                          QStringLiteral("Sistemska količina"), QStringLiteral("Zatečena količina"),
                          QStringLiteral("Razlika"), QStringLiteral("Vrednost razlike")});
        // The seven values of a row must stay in the order of the seven captions above, as only
        // their position ties them together.
        for (int row = 0; row < rows; ++row) {
            // The system quantity goes out as the number the table carries, also in a blind count
            // and when it is zero; every figure is a number formatted as the table shows it, so
            // the columns add up.
            writer.add_row(QVariantList{
                lines.cell_text(row, CountLinesModel::Item), lines.cell_text(row, CountLinesModel::Location),
                lines.cell_text(row, CountLinesModel::Lot),
                tarvo::xlsx_number(lines.system_qty(row), tarvo::XLSX_QUANTITY_FORMAT),
                tarvo::xlsx_number(lines.box_value(row), tarvo::XLSX_QUANTITY_FORMAT),
                tarvo::shown_cell(lines.cell_text(row, CountLinesModel::Variance, true), tarvo::ColumnKind::Number),
                tarvo::shown_cell(lines.cell_text(row, CountLinesModel::VarianceValue, true),
                                  tarvo::ColumnKind::Number)});
            // For 1200 rows this updates at 0, 500 and 1000. In a modal dialog setValue also
            // processes events, which keeps the window painted but costs too much to do for each
            // row.
            if (row % EXPORT_PROGRESS_STEP == 0) {
                progress.setValue(row);
            }
        }
        writer.finish();
        // Reaching the maximum closes the dialog, so this waits until finish has returned and
        // comes before the message.
        progress.setValue(rows);
        prompts::information(parent, l10n.get(QStringLiteral("success")),
                             l10n.get(QStringLiteral("count_exported_to")).arg(path));
    } catch (const tarvo::Error& error) {
        // The progress dialog is local to the try block, so it is already gone when this message
        // opens.
        prompts::critical(parent, l10n.get(QStringLiteral("error")),
                          l10n.get(QStringLiteral("count_error_exporting")).arg(error.message()));
    }
}
