#include "core/reports/aging_export.h"

#include "core/reports/aging_table_texts.h"
#include "core/formats/xlsx_writer.h"

namespace tarvo {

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
        QVariantList values;
        for (int r = 0; r < table->row_count; ++r) {
            values.clear();
            for (int c = 0; c < table->header.size(); ++c) {
                const QString text = table->cell(r, c);
                values << (text.isEmpty() ? QVariant() : QVariant(text));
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
