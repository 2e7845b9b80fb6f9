#include "core/reports/stock_table.h"

#include "core/db/database.h"
#include "core/ledger/currency_split.h"
#include "core/ledger/stock_queries.h"
#include "core/valuation/stock_value.h"

#include <limits>

namespace tarvo {

namespace {

struct AgeClass {
    const char* key;
    double above;    // the age must be greater than this
    double at_most;  // and not greater than this
};
constexpr double ANY_AGE = std::numeric_limits<double>::infinity();
const AgeClass AGE_CLASSES[] = {
    {"0-30", -ANY_AGE, 30}, {"31-90", 30, 90}, {"91-180", 90, 180}, {"181-365", 180, 365}, {"365+", 365, ANY_AGE},
};

}  // namespace

bool age_class_contains(const QString& age_class, std::optional<double> days_old)
{
    for (const AgeClass& c : AGE_CLASSES) {
        if (age_class == QLatin1String(c.key)) {
            return days_old && *days_old > c.above && *days_old <= c.at_most;
        }
    }
    return true;
}

std::vector<StockRow> load_stock_rows(Database& db, const StockFilter& filter)
{
    // The open layers are summed per place first (the partial index holds them in group
    // order), and only the groups are joined to their item, warehouse and location: the cost
    // follows the stock on hand, not the history, and each name is looked up once per group
    // (CROSS JOIN keeps the groups as the outer loop whatever the planner guesses).
    QString sql =
        QStringLiteral("WITH g AS (SELECT sl.item_id, sl.wh_id, sl.loc_id, sl.lot, SUM(sl.qty_in - sl.qty_out) AS "
                       "qty, " TARVO_STOCK_VALUE(
                           "sl") " AS value, sl.currency AS currency, "
                                 "MIN(sl.date_in) AS first_in, MAX(sl.date_in) AS last_in, " TARVO_CURRENCY_RANGE(
                                     "sl") " FROM "
                                           "stock_layers sl WHERE " TARVO_OPEN_LAYER("sl"));
    Params params;
    if (filter.wh_id != 0) {
        // Not through the index of all the warehouse's layers: the open ones are far fewer.
        sql += QStringLiteral(" AND +sl.wh_id = ?");
        params << filter.wh_id;
    }
    sql += QStringLiteral(
        " GROUP BY sl.item_id, sl.wh_id, sl.loc_id, sl.lot) "
        "SELECT g.item_id, g.wh_id, g.loc_id, i.code, i.name, i.type, w.name, l.code, g.lot, g.qty, g.value, "
        "g.currency, g.first_in, g.last_in, julianday('now') - julianday(g.first_in), g.cur_lo, g.cur_hi "
        "FROM g "
        "CROSS JOIN items i ON i.id = g.item_id "
        "CROSS JOIN warehouses w ON w.id = g.wh_id "
        "LEFT JOIN locations l ON l.id = g.loc_id "
        "WHERE 1");
    const QString search = filter.search.trimmed();
    if (!search.isEmpty()) {
        sql += QStringLiteral(" AND (i.code LIKE '%' || ? || '%' OR i.name LIKE '%' || ? || '%'"
                              " OR l.code LIKE '%' || ? || '%' OR g.lot LIKE '%' || ? || '%')");
        params << search << search << search << search;
    }
    if (!filter.item_type.isEmpty()) {
        sql += QStringLiteral(" AND i.type = ?");
        params << filter.item_type;
    }
    if (filter.pallet_only) {
        sql += QStringLiteral(" AND i.pallet_flag = 1");
    }
    if (filter.bulk_only) {
        sql += QStringLiteral(" AND i.bulk_flag = 1");
    }
    sql += QStringLiteral(" ORDER BY i.code, w.name, l.code, g.lot");

    std::vector<StockRow> rows;
    std::vector<MixedRow> mixed;  // rows to split by currency
    db.for_each_row_view(sql, params, [&](const RowView& r) {
        StockRow row;
        if (!r.is_null(14)) {
            row.days_old = r.real(14);
        }
        // A place to be split is filtered by the age of each of its parts below.
        const bool mixes = may_mix_currencies(r.text(15), r.text(16));
        if (!mixes && !age_class_contains(filter.age_class, row.days_old)) {
            return;
        }
        row.item_id = r.integer(0);
        row.wh_id = r.integer(1);
        if (!r.is_null(2)) {
            row.loc_id = r.integer(2);
        }
        row.item_code = r.text(3);
        row.item_name = r.text(4);
        row.item_type = r.text(5);
        row.wh_name = r.text(6);
        row.loc_code = r.text(7);
        row.lot = r.text(8);
        row.qty = r.real(9);
        row.value = r.real(10);
        row.currency = r.text(11);
        row.first_date_in = r.text(12);
        row.last_date_in = r.text(13);
        if (mixes) {
            mixed.push_back({rows.size(), PlaceKey{row.item_id, row.wh_id, r.value(2), r.value(8)}});
        }
        rows.push_back(std::move(row));
    });
    // Rare: a place bought in several currencies becomes one row per currency, each with the
    // age of its own layers.
    return split_rows_by_currency(db, std::move(rows), mixed,
                                  [&filter](const StockRow& whole, const CurrencyPart& part) {
                                      std::optional<StockRow> row = whole;
                                      row->qty = part.qty;
                                      row->value = part.value;
                                      row->currency = part.currency;
                                      row->first_date_in = part.first_date_in;
                                      row->last_date_in = part.last_date_in;
                                      row->days_old = part.days_old;
                                      if (!age_class_contains(filter.age_class, row->days_old)) {
                                          row.reset();
                                      }
                                      return row;
                                  });
}

}  // namespace tarvo
