/*
 * Exports a count to a one-sheet workbook, one row per stored line in the order load_count_lines
 * returns them, and returns the number of those lines. The header row and the values of each data
 * row match only by position.
 */
#include "core/counts/count_export.h"

#include "core/counts/inventory_count.h"
#include "core/db/database.h"
#include "core/formats/xlsx_cells.h"
#include "core/formats/xlsx_writer.h"

namespace tarvo {

int export_count_lines(Database& db, qint64 count_id, const QString& path)
{
    // Read before the writer exists, so a failed read throws before any writer is set up for the
    // path.
    const std::vector<CountLineRow> lines = load_count_lines(db, count_id);
    XlsxWriter writer(path);
    writer.add_sheet(DEFAULT_SHEET_NAME, {QStringLiteral("Artikal"), QStringLiteral("Lokacija"), QStringLiteral("Lot"),
                                          QStringLiteral("Sistemska količina"), QStringLiteral("Zatečena količina"),
                                          QStringLiteral("Razlika"), QStringLiteral("Vrednost razlike")});
    for (const CountLineRow& line : lines) {
        // A counted quantity of zero still counts as counted and is written as a number; only a
        // line with no quantity leaves its last three cells empty.
        const bool counted = line.counted_qty.has_value();
        // Numbers formatted as the count view shows them: two decimals, differences signed.
        writer.add_row(QVariantList{
            line.item_code + QStringLiteral(" - ") + line.item_name, line.loc_code,
            is_sql_null(line.lot) ? QString() : line.lot.toString(), xlsx_number(line.system_qty, XLSX_QUANTITY_FORMAT),
            counted ? xlsx_number(*line.counted_qty, XLSX_QUANTITY_FORMAT) : QVariant(),
            counted ? xlsx_number(line.variance_qty, XLSX_SIGNED_QUANTITY_FORMAT) : QVariant(),
            counted ? xlsx_number(line.variance_value, XLSX_SIGNED_QUANTITY_FORMAT) : QVariant()});
    }
    writer.finish();
    return static_cast<int>(lines.size());
}

}  // namespace tarvo
