#include "ui/stock/stock_excel_export.h"

#include "core/db/database.h"
#include "core/exchange/excel_import_export.h"
#include "core/formats/xlsx_cells.h"
#include "core/formats/xlsx_writer.h"
#include "ui/widgets/prompts.h"
#include "ui/widgets/work_progress.h"

#include <QAbstractItemModel>

namespace {

QString choose_target(QWidget* parent)
{
    return prompts::save_file_name(parent, QStringLiteral("Izvezi u Excel"), QString(),
                                   QStringLiteral("Excel Files (*.xlsx)"));
}

void report_failure(QWidget* parent, const QString& reason)
{
    prompts::warning(parent, QStringLiteral("Greška"), QStringLiteral("Greška pri izvozu: ") + reason);
}

}  // namespace

void export_stock_table_to_excel(QWidget* parent, tarvo::Database& db)
{
    const QString path = choose_target(parent);
    if (path.isEmpty()) {
        return;
    }
    try {
        int written = 0;
        {
            WorkProgress progress(parent, QStringLiteral("Izvoz u Excel..."));
            written =
                tarvo::export_current_stock(db, path, [&](qint64 done, qint64 total) { progress.update(done, total); });
        }
        if (written == 0) {
            prompts::warning(parent, QStringLiteral("Upozorenje"), QStringLiteral("Nema podataka za izvoz!"));
            return;
        }
        prompts::information(parent, QStringLiteral("Uspeh"), QStringLiteral("Podaci su izveženi u Excel!"));
    } catch (const tarvo::Error& e) {
        report_failure(parent, e.message());
    }
}

void export_locations_to_excel(QWidget* parent, const QAbstractItemModel* model)
{
    const QString path = choose_target(parent);
    if (path.isEmpty()) {
        return;
    }
    const int rows = model != nullptr ? model->rowCount() : 0;
    if (rows == 0) {
        prompts::warning(parent, QStringLiteral("Upozorenje"), QStringLiteral("Nema podataka za izvoz!"));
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
            row << (c > 0 && !text.isEmpty() ? tarvo::shown_cell(text, tarvo::ColumnKind::Number) : QVariant(text));
        }
        values.push_back(row);
    }
    try {
        tarvo::write_xlsx(path, {QStringLiteral("Lokacija"), QStringLiteral("Količina"), QStringLiteral("Vrednost")},
                          values);
        prompts::information(parent, QStringLiteral("Uspeh"), QStringLiteral("Podaci su izveženi u Excel!"));
    } catch (const tarvo::Error& e) {
        report_failure(parent, e.message());
    }
}
