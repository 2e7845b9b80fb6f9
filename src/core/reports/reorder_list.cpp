/*
 * Finds the items whose total stock is below their minimum and works out how much to order. One
 * query gives a row per item and warehouse; these are folded into one entry per item, and only
 * then is the total compared with the minimum. The small arithmetic functions share one tolerance,
 * so that rounding in summed quantities neither lists an item nor adds a package. Headers and row
 * values for the workbook are matched by position.
 */
#include "core/reports/reorder_list.h"

#include "core/base/formatting.h"
#include "core/db/database.h"
#include "core/db/sql_forms.h"
#include "core/formats/xlsx_writer.h"
#include "core/ledger/stock_queries.h"

#include <QRegularExpression>
#include <QStringList>
#include <cmath>

namespace tarvo {

namespace {

// Quantities closer than this count as equal; it absorbs the rounding of repeated sums.
constexpr double EPSILON = 1e-9;

}  // namespace

bool is_below_minimum(double on_hand, double min_qty)
{
    // A minimum of 0 or less means none is set. With a minimum of 10, a stock of 9.9999999999
    // counts as 10 and is not below.
    return min_qty > 0 && on_hand < min_qty - EPSILON;
}

double suggested_order_qty(double on_hand, double min_qty, double max_qty, double packaging)
{
    // A maximum under the minimum, including 0 for none, is ignored: minimum 10 and maximum 0 aim
    // at 10.
    const double target = max_qty >= min_qty ? max_qty : min_qty;
    const double need = target - on_hand;
    // Also covers stock already above the target, so the result is not negative.
    if (need <= EPSILON) {
        return 0;
    }
    if (packaging > 0) {
        // A need of 25 in packages of 12 gives 3 packages, or 36, which may go past the maximum.
        // The tolerance is taken off before rounding up, so a need of 24.000000001 gives 2
        // packages and not 3.
        return std::ceil(need / packaging - EPSILON) * packaging;
    }
    return need;
}

double packaging_size(const QString& standard_packaging)
{
    // Only a number at the start counts: "12 kom" gives 12, while "kutija 12" does not match and
    // gives 0.
    static const QRegularExpression leading(QStringLiteral("^\\s*(\\d+(?:[.,]\\d+)?)"));
    const QRegularExpressionMatch match = leading.match(standard_packaging);
    if (!match.hasMatch()) {
        return 0;
    }
    QString number = match.captured(1);
    number.replace(QLatin1Char(','), QLatin1Char('.'));
    const double size = number.toDouble();
    // A run of digits too long for a double must not reach the division as infinity; like a size
    // of 0 it means no package size.
    return std::isfinite(size) && size > 0 ? size : 0;
}

QHash<qint64, double> items_with_minimum(Database& db)
{
    QHash<qint64, double> minimum;
    db.for_each_row_view(QStringLiteral("SELECT id, min_qty FROM items WHERE min_qty > 0"), {},
                         [&minimum](const RowView& r) { minimum.insert(r.integer(0), r.real(1)); });
    return minimum;
}

QString ReorderRow::per_warehouse_text() const
{
    QStringList parts;
    for (const ReorderWarehouseQty& wh : per_warehouse) {
        parts << wh.wh_code + QStringLiteral(": ") + format_quantity(wh.qty);
    }
    return parts.join(QStringLiteral(", "));
}

std::vector<ReorderRow> load_reorder_list(Database& db)
{
    // The items with a minimum, each with its open layers summed per warehouse through the
    // partial index of the open layers (an item without stock keeps one row without warehouse).
    const QString warehouse_code = per_group(db, QStringLiteral("w.code"));
    // The open-layer condition belongs in the ON clause. In WHERE it would drop the items without
    // stock, which are the ones most in need of ordering.
    const QString sql =
        QStringLiteral("SELECT i.id, i.code, i.name, i.uom, i.min_qty, i.max_qty, i.standard_packaging, "
                       "%1, %2, SUM(sl.qty_in - sl.qty_out) FROM items i "
                       "LEFT JOIN stock_layers sl ON sl.item_id = i.id AND " TARVO_OPEN_LAYER(
                           "sl") " "
                                 "LEFT JOIN warehouses w ON w.id = sl.wh_id "
                                 "WHERE i.min_qty > 0 GROUP BY i.id, sl.wh_id ORDER BY i.code, %1")
            .arg(warehouse_code, per_group(db, QStringLiteral("w.name")));
    std::vector<ReorderRow> rows;
    db.for_each_row_view(sql, {}, [&rows](const RowView& r) {
        const qint64 item_id = r.integer(0);
        // A new entry starts when the item id changes, so the rows of one item must follow each
        // other. The ordering by item code provides that as long as no two items share a code.
        if (rows.empty() || rows.back().item_id != item_id) {
            ReorderRow row;
            row.item_id = item_id;
            row.item_code = r.text(1);
            row.item_name = r.text(2);
            row.uom = r.text(3);
            row.min_qty = r.real(4);
            row.max_qty = r.is_null(5) ? 0 : r.real(5);
            row.packaging = packaging_size(r.text(6));
            rows.push_back(std::move(row));
        }
        // The sum is NULL for an item without open layers; its entry stays, with 0 on hand and no
        // warehouses.
        if (!r.is_null(9)) {
            ReorderRow& row = rows.back();
            const double qty = r.real(9);
            row.on_hand += qty;
            row.per_warehouse.push_back({r.text(7), r.text(8), qty});
        }
    });
    // The check has to wait until all warehouses are added: with a minimum of 10, 6 in one and 5
    // in another make 11, so the item is not listed.
    std::vector<ReorderRow> below;
    for (ReorderRow& row : rows) {
        if (is_below_minimum(row.on_hand, row.min_qty)) {
            row.suggested = suggested_order_qty(row.on_hand, row.min_qty, row.max_qty, row.packaging);
            below.push_back(std::move(row));
        }
    }
    return below;
}

const QStringList& reorder_headers()
{
    static const QStringList names{
        QStringLiteral("Šifra"),     QStringLiteral("Naziv"),          QStringLiteral("JM"),
        QStringLiteral("Na stanju"), QStringLiteral("Po skladištima"), QStringLiteral("Minimum"),
        QStringLiteral("Maksimum"),  QStringLiteral("Pakovanje"),      QStringLiteral("Predlog za nabavku")};
    return names;
}

QVariantList reorder_values(const ReorderRow& row)
{
    // The order must match reorder_headers(). An unset maximum or package size is passed as an
    // empty value, so that it does not look like a real 0.
    return {row.item_code,
            row.item_name,
            row.uom,
            row.on_hand,
            row.per_warehouse_text(),
            row.min_qty,
            row.max_qty > 0 ? QVariant(row.max_qty) : QVariant(),
            row.packaging > 0 ? QVariant(row.packaging) : QVariant(),
            row.suggested};
}

void write_reorder_workbook(const QString& path, const std::vector<ReorderRow>& rows)
{
    std::vector<QVariantList> values;
    values.reserve(rows.size());
    for (const ReorderRow& row : rows) {
        values.push_back(reorder_values(row));
    }
    write_xlsx(path, reorder_headers(), values);
}

}  // namespace tarvo
