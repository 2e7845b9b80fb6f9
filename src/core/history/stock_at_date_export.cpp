/*
 * Loads the whole stock of a past day into memory and then writes it row by row to a workbook, so
 * the row count is known before the first row is written and serves as both progress total and
 * return value.
 */
#include "core/history/stock_at_date_export.h"

#include "core/formats/xlsx_cells.h"
#include "core/formats/xlsx_writer.h"
#include "core/history/stock_at_date.h"

namespace tarvo {

int export_stock_at(Database& db, const QString& day, const QString& path, const ExcelProgress& progress)
{
    if (progress) {
        progress(0, 0);
    }
    const std::vector<StockRow> rows = load_stock_rows_at(db, {}, day);
    if (rows.empty()) {
        return 0;
    }
    // Created after the empty check, so a day without stock returns 0 before a writer for path
    // exists.
    XlsxWriter writer(path);
    writer.add_sheet(DEFAULT_SHEET_NAME, current_stock_export_columns());
    const auto total = static_cast<qint64>(rows.size());
    qint64 done = 0;
    for (const StockRow& row : rows) {
        // In the order of current_stock_export_columns().
        writer.add_row(QVariantList{row.item_id, row.item_code, row.item_name, row.wh_id, row.wh_name,
                                    row.loc_id ? QVariant(*row.loc_id) : QVariant(),
                                    row.loc_code.isEmpty() ? QVariant() : QVariant(row.loc_code),
                                    row.lot.isEmpty() ? QVariant() : QVariant(row.lot),
                                    xlsx_number(row.qty, XLSX_QUANTITY_FORMAT),
                                    xlsx_number(row.avg_cost(), XLSX_MONEY_FORMAT), row.currency,
                                    stored_date_cell(row.first_date_in), stored_date_cell(row.last_date_in)});
        // done grows only when there is a callback; 2500 rows report 1000 and 2000, so the last
        // call can stay below total.
        if (progress && ++done % 1000 == 0) {
            progress(done, total);
        }
    }
    writer.finish();
    return static_cast<int>(rows.size());
}

}  // namespace tarvo
