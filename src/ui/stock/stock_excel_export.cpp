/*
 * Runs the two workbook exports of the stock view, from the file question to the closing message.
 * Both ask for a target first and stop silently when the path is empty. The stock export then has
 * the core read the database and write the file under a progress display, while the locations
 * export collects the cells of a table model and writes them itself. Each ends in one box: done,
 * no data, or the failure in words.
 */
#include "ui/stock/stock_excel_export.h"
#include "core/base/failure_words.h"

#include "core/db/database.h"
#include "core/exchange/excel_import_export.h"
#include "core/formats/xlsx_cells.h"
#include "core/history/stock_at_date_export.h"
#include "core/formats/xlsx_writer.h"
#include "ui/widgets/prompts.h"
#include "ui/widgets/work_progress.h"

#include <QAbstractItemModel>

namespace {

QString choose_target(QWidget* parent, const tarvo::Localization& l10n)
{
    return prompts::save_file_name(parent, l10n.get(QStringLiteral("export")), QString(),
                                   l10n.get(QStringLiteral("xlsx_excel_files")) + QStringLiteral(" (*.xlsx)"));
}

void report_failure(QWidget* parent, const tarvo::Localization& l10n, const tarvo::Error& failure)
{
    prompts::warning(parent, l10n.get(QStringLiteral("error")),
                     l10n.get(QStringLiteral("xlsx_export_error")) + QStringLiteral(": ")
                         + tarvo::failure_words(failure, l10n));
}

void report_no_data(QWidget* parent, const tarvo::Localization& l10n)
{
    prompts::warning(parent, l10n.get(QStringLiteral("warning")), l10n.get(QStringLiteral("xlsx_no_data")));
}

void report_done(QWidget* parent, const tarvo::Localization& l10n)
{
    prompts::information(parent, l10n.get(QStringLiteral("success")), l10n.get(QStringLiteral("xlsx_exported")));
}

}  // namespace

void export_stock_table_to_excel(QWidget* parent, tarvo::Database& db, const tarvo::Localization& l10n,
                                 const QString& day)
{
    const QString path = choose_target(parent, l10n);
    if (path.isEmpty()) {
        return;
    }
    try {
        // Declared outside the inner block because the count is needed after the progress display
        // has gone.
        int written = 0;
        {
            // The block ends the life of progress before a message box opens. An exception also
            // destroys it on the way to the catch.
            WorkProgress progress(parent, l10n.get(QStringLiteral("xlsx_exporting")));
            const auto step = [&](qint64 done, qint64 total) { progress.update(done, total); };
            // An empty day means the current stock; otherwise the day is handed on as text.
            written = day.isEmpty() ? tarvo::export_current_stock(db, path, step)
                                    : tarvo::export_stock_at(db, day, path, step);
        }
        if (written == 0) {
            report_no_data(parent, l10n);
            return;
        }
        report_done(parent, l10n);
    } catch (const tarvo::Error& e) {
        report_failure(parent, l10n, e);
    }
}

void export_locations_to_excel(QWidget* parent, const QAbstractItemModel* model, const tarvo::Localization& l10n)
{
    const QString path = choose_target(parent, l10n);
    if (path.isEmpty()) {
        return;
    }
    // A null model counts as an empty one.
    const int rows = model != nullptr ? model->rowCount() : 0;
    if (rows == 0) {
        report_no_data(parent, l10n);
        return;
    }
    constexpr int COLUMNS = 3;
    std::vector<QVariantList> values;
    values.reserve(static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r) {
        QVariantList row;
        for (int c = 0; c < COLUMNS; ++c) {
            // An absent cell is an empty text; the figures go out as numbers shown the same way.
            const QString text =
                c < model->columnCount() ? model->index(r, c).data(Qt::DisplayRole).toString() : QString("");
            // Column 0 stays text, so a location code made of digits, such as 007, is not turned
            // into a number. Quantity and value go through shown_cell unless they are empty.
            row << (c > 0 && !text.isEmpty() ? tarvo::shown_cell(text, tarvo::ColumnKind::Number) : QVariant(text));
        }
        values.push_back(row);
    }
    try {
        // These headings are fixed and do not follow l10n, unlike the messages around them.
        tarvo::write_xlsx(path, {QStringLiteral("Lokacija"), QStringLiteral("Količina"), QStringLiteral("Vrednost")},
                          values);
        report_done(parent, l10n);
    } catch (const tarvo::Error& e) {
        report_failure(parent, l10n, e);
    }
}
