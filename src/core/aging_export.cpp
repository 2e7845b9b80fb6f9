/*
 * Writes the three aging tables into one workbook, a sheet for each table that has rows, and
 * reports progress against the row total of all three.
 */
#include "core/aging_export.h"

#include "core/xlsx_writer.h"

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
        // A table without rows gets no sheet, not even a header.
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
            // With 2500 rows, progress is called at 1000 and 2000, then with 2500 once the file is
            // finished.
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

}  // namespace tarvo
