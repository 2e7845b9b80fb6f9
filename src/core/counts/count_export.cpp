#include "core/counts/count_export.h"

#include "core/counts/inventory_count.h"
#include "core/db/database.h"
#include "core/formats/xlsx_writer.h"

namespace tarvo {

int export_count_lines(Database& db, qint64 count_id, const QString& path)
{
    const std::vector<CountLineRow> lines = load_count_lines(db, count_id);
    XlsxWriter writer(path);
    writer.add_sheet(DEFAULT_SHEET_NAME, {QStringLiteral("Artikal"), QStringLiteral("Lokacija"), QStringLiteral("Lot"),
                                          QStringLiteral("Sistemska količina"), QStringLiteral("Zatečena količina"),
                                          QStringLiteral("Razlika"), QStringLiteral("Vrednost razlike")});
    for (const CountLineRow& line : lines) {
        const bool counted = line.counted_qty.has_value();
        writer.add_row(QVariantList{line.item_code + QStringLiteral(" - ") + line.item_name, line.loc_code,
                                    is_sql_null(line.lot) ? QString() : line.lot.toString(), line.system_qty,
                                    counted ? QVariant(*line.counted_qty) : QVariant(),
                                    counted ? QVariant(line.variance_qty) : QVariant(),
                                    counted ? QVariant(line.variance_value) : QVariant()});
    }
    writer.finish();
    return static_cast<int>(lines.size());
}

}  // namespace tarvo
