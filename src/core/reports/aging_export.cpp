#include "core/reports/aging_export.h"

#include "core/reports/aging_table_texts.h"
#include "core/formats/xlsx_cells.h"
#include "core/formats/xlsx_writer.h"

namespace tarvo {

namespace {

// Figures go out as numbers and days as dates, formatted as the view shows them, so that the
// workbook can be summed and sorted.
ColumnKind column_kind(const QString& header)
{
    static const QStringList numbers{QStringLiteral("Količina"),   QStringLiteral("Cena"),
                                     QStringLiteral("Vrednost"),   QStringLiteral("Procenat"),
                                     QStringLiteral("Dana staro"), QStringLiteral("Dana bez kretanja")};
    static const QStringList dates{QStringLiteral("Datum ulaza"), QStringLiteral("Poslednji ulaz")};
    if (numbers.contains(header)) {
        return ColumnKind::Number;
    }
    return dates.contains(header) ? ColumnKind::Date : ColumnKind::Text;
}

}  // namespace

void write_aging_workbook(const QString& path, const ShownTable& summary, const ShownTable& detail,
                          const ShownTable& dead_stock, const std::function<void(int, int)>& progress)
{
    const std::pair<const QString*, const ShownTable*> sheets[] = {
        {&AGING_SUMMARY_SHEET, &summary}, {&AGING_DETAIL_SHEET, &detail}, {&AGING_DEAD_STOCK_SHEET, &dead_stock}};
    int total = 0;
    for (const auto& sheet : sheets) {
        total += sheet.second->row_count;
    }

    XlsxWriter writer(path);
    int done = 0;
    for (const auto& [name, table] : sheets) {
        if (table->row_count <= 0) {
            continue;
        }
        writer.add_sheet(*name, table->header);
        std::vector<ColumnKind> kinds;
        for (const QString& header : table->header) {
            kinds.push_back(column_kind(header));
        }
        QVariantList values;
        for (int r = 0; r < table->row_count; ++r) {
            values.clear();
            for (int c = 0; c < table->header.size(); ++c) {
                values << shown_cell(table->cell(r, c), kinds[static_cast<std::size_t>(c)]);
            }
            writer.add_row(values);
            if (progress && (++done % 1000 == 0)) {
                progress(done, total);
            }
        }
    }
    writer.finish();
    if (progress) {
        progress(total, total);
    }
}

void write_aging_report(Database& db, qint64 wh_id, const QString& path)
{
    const AgingReport report = compute_aging_report(db, wh_id);
    const std::vector<AgingSummaryRow> summary_rows = report.summary();
    const std::vector<DeadStockRow> dead_rows = get_dead_stock(db, wh_id);
    const auto count = [](const auto& rows) { return static_cast<int>(rows.size()); };
    const ShownTable summary{aging_summary_headers(), count(summary_rows), [&summary_rows](int row, int column) {
                                 return aging_summary_cells(summary_rows[static_cast<size_t>(row)]).value(column);
                             }};
    const ShownTable detail{aging_detail_headers(), count(report.details), [&report](int row, int column) {
                                return aging_detail_cell(report.details[static_cast<size_t>(row)], column);
                            }};
    const ShownTable dead{dead_stock_headers(), count(dead_rows), [&dead_rows](int row, int column) {
                              return dead_stock_cell(dead_rows[static_cast<size_t>(row)], column);
                          }};
    write_aging_workbook(path, summary, detail, dead);
}

}  // namespace tarvo
