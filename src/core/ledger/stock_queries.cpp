#include "core/ledger/stock_queries.h"

#include "core/db/database.h"
#include "core/ledger/currency_split.h"
#include "core/valuation/stock_value.h"

#include <memory>

namespace tarvo {

namespace {

// Replaces each row whose place holds layers of several currencies by one row per currency.
Rows split_by_currency(Database& db, Rows rows)
{
    std::vector<MixedRow> mixed;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        if (may_mix_currencies(row.text(QStringLiteral("cur_lo")), row.text(QStringLiteral("cur_hi")))) {
            mixed.push_back({i, PlaceKey{row.integer(QStringLiteral("item_id")), row.integer(QStringLiteral("wh_id")),
                                         row.value(QStringLiteral("loc_id")), row.value(QStringLiteral("lot"))}});
        }
    }
    if (mixed.empty()) {
        return rows;
    }
    const auto columns = std::make_shared<const QStringList>(rows.front().columns());
    const auto position = [&columns](const char* name) { return columns->indexOf(QLatin1String(name)); };
    return split_rows_by_currency(db, std::move(rows), mixed, [&](const Row& whole, const CurrencyPart& part) {
        QVector<QVariant> values = whole.values();
        values[position("qty")] = part.qty;
        values[position("avg_cost")] = average_cost(part.value, part.qty);
        values[position("currency")] = part.currency;
        values[position("first_date_in")] = part.first_date_in;
        values[position("last_date_in")] = part.last_date_in;
        return std::optional<Row>(Row(columns, std::move(values)));
    });
}

}  // namespace

Rows get_current_stock(Database& db, qint64 item_id, qint64 wh_id, std::optional<qint64> loc_id, StockGrouping grouping)
{
    // Summed per place from the open layers before the names are joined (CROSS JOIN keeps
    // that order), so that the cost follows the stock on hand.
    QString sql = QStringLiteral(
        "WITH g AS (SELECT sl.item_id, sl.wh_id, sl.loc_id, sl.lot, SUM(sl.qty_in - sl.qty_out) AS "
        "qty, " TARVO_AVERAGE_COST("sl") " AS avg_cost, MIN(sl.currency) AS currency, "
                                         "MIN(sl.date_in) AS first_date_in, MAX(sl.date_in) AS last_date_in, "
                                         "MIN(sl.expiry_date) AS expiry_date, " TARVO_CURRENCY_RANGE(
                                             "sl") " FROM "
                                                   "stock_layers sl WHERE " TARVO_OPEN_LAYER("sl"));
    Params params;
    if (item_id != 0) {
        sql += QStringLiteral(" AND sl.item_id = ?");
        params << item_id;
    }
    // The unary + keeps these two filters off the indexes that hold every layer of a
    // warehouse or location, consumed ones included.
    if (wh_id != 0) {
        sql += QStringLiteral(" AND +sl.wh_id = ?");
        params << wh_id;
    }
    if (loc_id) {
        sql += QStringLiteral(" AND +sl.loc_id = ?");
        params << *loc_id;
    }
    sql += QStringLiteral(
        " GROUP BY sl.item_id, sl.wh_id, sl.loc_id, sl.lot) "
        "SELECT g.item_id, i.code AS item_code, i.name AS item_name, g.wh_id, w.name AS wh_name, g.loc_id, "
        "l.code AS loc_code, g.lot, g.qty, g.avg_cost, g.currency, g.first_date_in, g.last_date_in, g.expiry_date, "
        "g.cur_lo, "
        "g.cur_hi "
        "FROM g "
        "CROSS JOIN items i ON i.id = g.item_id "
        "CROSS JOIN warehouses w ON w.id = g.wh_id "
        "LEFT JOIN locations l ON l.id = g.loc_id");
    Rows rows = db.execute_query(sql, params);
    return grouping == StockGrouping::PlaceAndCurrency ? split_by_currency(db, std::move(rows)) : rows;
}

Rows get_current_stock_context(Database& db, qint64 item_id, qint64 wh_id, std::optional<qint64> loc_id,
                               const QVariant& lot)
{
    QString sql = QStringLiteral(
        "SELECT sl.item_id, sl.wh_id, sl.loc_id, sl.lot, SUM(sl.qty_in - sl.qty_out) AS qty, " TARVO_AVERAGE_COST(
            "sl") " AS avg_cost, MIN(sl.currency) AS currency "
                  "FROM stock_layers sl WHERE sl.item_id = ? AND sl.wh_id = ? AND " TARVO_OPEN_LAYER("sl"));
    Params params{item_id, wh_id};
    if (loc_id) {
        sql += QStringLiteral(" AND sl.loc_id = ?");
        params << *loc_id;
    } else {
        sql += QStringLiteral(" AND sl.loc_id IS NULL");
    }
    const QString trimmed = is_sql_null(lot) ? QString() : lot.toString().trimmed();
    if (trimmed.isEmpty()) {
        // Stored "no lot" comes in three forms; the comparison with None is case-sensitive.
        sql += QStringLiteral(" AND (sl.lot IS NULL OR sl.lot = '' OR sl.lot = 'None')");
    } else {
        sql += QStringLiteral(" AND sl.lot = ?");
        params << trimmed;
    }
    sql += QStringLiteral(" GROUP BY sl.item_id, sl.wh_id, sl.loc_id, sl.lot");
    return db.execute_query(sql, params);
}

namespace {

QString aging_analysis_sql(qint64 wh_id, Params& params)
{
    QString sql =
        QStringLiteral("SELECT sl.item_id, i.code AS item_code, i.name AS item_name, sl.wh_id, w.name AS wh_name, "
                       "sl.loc_id, l.code AS loc_code, sl.lot, (sl.qty_in - sl.qty_out) AS qty, sl.unit_cost, "
                       "sl.currency, sl.date_in, (julianday('now') - julianday(sl.date_in)) AS days_old "
                       "FROM stock_layers sl "
                       "JOIN items i ON i.id = sl.item_id "
                       "JOIN warehouses w ON w.id = sl.wh_id "
                       "LEFT JOIN locations l ON l.id = sl.loc_id "
                       "WHERE " TARVO_OPEN_LAYER("sl"));
    if (wh_id != 0) {
        sql += QStringLiteral(" AND +sl.wh_id = ?");  // not through the index of all the warehouse's layers
        params << wh_id;
    }
    // The unary + keeps SQLite from walking the date index over the whole history in order to
    // skip the sort: sorting the open layers is far cheaper.
    sql += QStringLiteral(" ORDER BY +sl.date_in, sl.id");
    return sql;
}

}  // namespace

Rows get_aging_analysis(Database& db, qint64 wh_id)
{
    Params params;
    const QString sql = aging_analysis_sql(wh_id, params);
    return db.execute_query(sql, params);
}

}  // namespace tarvo
