/*
 * Lists idle stock in two steps: it ranks pairs of item and warehouse by idle days, then reads the
 * places of only the requested slice of that ranking. The other entry points all lead to the last
 * overload, which does the reading. Each SQL row carries its pair's rank, which leads back to the
 * idle days and movement dates. Rows that may hold several currencies are noted by index while
 * reading and split only at the end, when all rows are in place.
 */
#include "core/reports/dead_stock.h"

#include "core/base/config.h"
#include "core/db/database.h"
#include "core/db/sql_forms.h"
#include "core/ledger/currency_split.h"
#include "core/ledger/stock_queries.h"
#include "core/reports/aging_analysis.h"
#include "core/reports/stock_movement.h"
#include "core/valuation/stock_value.h"

#include <QStringList>
#include <algorithm>

namespace tarvo {

double DeadStockRow::avg_cost() const
{
    return average_cost(value, qty);
}

// For display only; the ranking compares the real days, so two rows showing the same number can
// still differ in order.
int DeadStockRow::whole_days_idle() const
{
    return whole_days(days_idle);
}

namespace {

// The pairs to list, the longest idle first (ties in pair order).
std::vector<IdlePair> ranked_pairs(Database& db, qint64 wh_id, std::optional<int> bucket_index)
{
    std::vector<IdlePair> ranked = load_idle_pairs(db, wh_id, bucket_index);
    // The sort must be stable: pages can come from rankings made in separate calls, and ties in a
    // changing order could repeat a pair on the next page or drop it.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const IdlePair& a, const IdlePair& b) { return a.days_idle > b.days_idle; });
    return ranked;
}

// The places of a run of ranked pairs with their names, in rank order and by location code and lot
// within a pair (no location or lot first); a place of several currencies is split afterwards.
// One statement per run of pairs, not one per pair.
QString page_places_sql(Database& db, int pairs)
{
    // One tuple of rank, item and warehouse per pair, so two pairs give six parameters. There must
    // be at least one pair, since VALUES without a row is not valid SQL; the caller's loop ensures
    // it.
    QStringList tuples;
    for (int i = 0; i < pairs; ++i) {
        tuples << QStringLiteral("(?, ?, ?)");
    }
    const auto one = [&db](const char* column) { return per_group(db, QLatin1String(column)); };
    // The reader takes the columns by number, so their order must not change: 0 is the rank, 1 to
    // 4 the names, 5 and 6 location and lot, 7 to 9 quantity, value and currency, 11 and 12 the
    // currency range. In SQLite, CROSS JOIN fixes the join order, so the few page pairs drive the
    // lookup of layers. The LEFT JOIN keeps stock without a location.
    return QStringLiteral(
               "WITH page(rank, item_id, wh_id) AS (VALUES %1) "
               "SELECT page.rank, %2, %3, %4, %5, sl.loc_id, sl.lot, "
               "" TARVO_REMAINING_SUM("sl") ", " TARVO_STOCK_VALUE(
                   "sl") ", %6, "
                         "MAX(sl.date_in), " TARVO_CURRENCY_RANGE(
                             "sl") " "
                                   "FROM page "
                                   "CROSS JOIN stock_layers sl ON sl.item_id = page.item_id AND sl.wh_id = page.wh_id "
                                   "AND " TARVO_OPEN_LAYER(
                                       "sl") " "
                                             "CROSS JOIN items i ON i.id = sl.item_id "
                                             "CROSS JOIN warehouses w ON w.id = sl.wh_id "
                                             "LEFT JOIN locations l ON l.id = sl.loc_id "
                                             "GROUP BY page.rank, sl.loc_id, sl.lot "
                                             "ORDER BY page.rank, %7 NULLS FIRST, sl.lot NULLS FIRST")
        .arg(tuples.join(QStringLiteral(", ")), one("i.code"), one("i.name"), one("w.name"), one("l.code"),
             one("sl.currency"), one("l.code"));
}

// Pairs per statement: three parameters each, well within SQLite's limit.
constexpr std::size_t PAIRS_PER_STATEMENT = 250;

}  // namespace

std::vector<DeadStockRow> get_dead_stock(Database& db, qint64 wh_id, std::optional<int> bucket_index)
{
    // A limit of 0 means no limit, so this returns the whole list as one page.
    return get_dead_stock_page(db, wh_id, bucket_index, 0, 0).rows;
}

DeadStockRanking rank_dead_stock(Database& db, qint64 wh_id, std::optional<int> bucket_index)
{
    DeadStockRanking ranking;
    for (const IdlePair& pair : ranked_pairs(db, wh_id, bucket_index)) {
        ranking.pairs.emplace_back(pair.pair, pair.days_idle);
    }
    return ranking;
}

DeadStockPage get_dead_stock_page(Database& db, qint64 wh_id, std::optional<int> bucket_index, int offset, int limit)
{
    // Ranks anew on each call; a caller that reads several pages can rank once and use the other
    // overload.
    return get_dead_stock_page(db, rank_dead_stock(db, wh_id, bucket_index), offset, limit);
}

DeadStockPage get_dead_stock_page(Database& db, const DeadStockRanking& ranking, int offset, int limit)
{
    std::vector<IdlePair> ranked;
    ranked.reserve(ranking.pairs.size());
    for (const auto& [pair, days] : ranking.pairs) {
        ranked.push_back({pair, days});
    }
    // Must come before the cast below, where a negative number would turn into a huge position. An
    // offset past the end is cut to the size and gives an empty page.
    offset = std::max(offset, 0);
    const std::size_t first = std::min(static_cast<std::size_t>(offset), ranked.size());
    // With 600 pairs, offset 500 and limit 200, first is 500 and end is 600. A limit of 0 or less
    // runs to the end.
    const std::size_t end =
        limit > 0 ? std::min(first + static_cast<std::size_t>(limit), ranked.size()) : ranked.size();

    // Only the page's pairs look up their dates and places.
    std::vector<ItemWarehouse> shown;
    for (std::size_t i = first; i < end; ++i) {
        shown.push_back(ranked[i].pair);
    }
    const QHash<ItemWarehouse, PairMovement> movements = load_pair_movements(db, shown);

    std::vector<DeadStockRow> result;
    std::vector<MixedRow> mixed;  // rows to split by currency
    // 600 pairs are read in runs of 250, 250 and 100. The runs follow the ranking, so appending
    // their rows keeps the whole list in order.
    for (std::size_t run = first; run < end; run += PAIRS_PER_STATEMENT) {
        const std::size_t run_end = std::min(run + PAIRS_PER_STATEMENT, end);
        Params params;
        for (std::size_t i = run; i < run_end; ++i) {
            // The rank sent is the index in the whole ranking, not in the run or the page, because
            // the row reader uses it to index ranked.
            params << static_cast<qint64>(i) << ranked[i].pair.first << ranked[i].pair.second;
        }
        db.for_each_row_view(page_places_sql(db, static_cast<int>(run_end - run)), params, [&](const RowView& row) {
            const IdlePair& ranked_pair = ranked[static_cast<std::size_t>(row.integer(0))];
            const ItemWarehouse& pair = ranked_pair.pair;
            const PairMovement movement = movements.value(pair);
            DeadStockRow r;
            r.item_id = pair.first;
            r.wh_id = pair.second;
            r.item_code = row.text(1);
            r.item_name = row.text(2);
            r.wh_name = row.text(3);
            r.loc_code = row.text(4);
            if (!row.is_null(5)) {
                r.loc_id = row.integer(5);
            }
            // The raw value keeps a NULL lot distinct from an empty one, a difference the text
            // below does not carry.
            r.stored_lot = row.value(6);
            r.lot = row.text(6);
            r.qty = row.real(7);
            r.value = row.real(8);
            r.currency = row.text(9);
            r.last_date_in = movement.last_receipt;
            r.last_issue = movement.last_issue;
            r.days_idle = ranked_pair.days_idle;
            if (may_mix_currencies(row.text(11), row.text(12))) {
                // result.size() is the index of the row about to be added, so this must stay
                // before the push_back. The key takes location and lot as raw values so that NULL
                // is kept.
                mixed.push_back({result.size(), PlaceKey{pair.first, pair.second, row.value(5), row.value(6)}});
            }
            result.push_back(std::move(r));
        });
    }
    DeadStockPage page;
    // Positions count pairs, not rows, so a page can hold more rows than its limit. With 120 pairs
    // and a limit of 50, next is 50, then 100, then unset.
    if (limit > 0 && end < ranked.size()) {
        page.next = static_cast<int>(end);
    }
    // Rare: a place bought in several currencies is listed once per currency; it stays idle
    // as a whole, so each part keeps the item's movement.
    page.rows =
        split_rows_by_currency(db, std::move(result), mixed, [](const DeadStockRow& whole, const CurrencyPart& part) {
            std::optional<DeadStockRow> row = whole;
            // Only these three fields differ between the parts; avg_cost() is computed from value
            // and quantity and so follows each part.
            row->qty = part.qty;
            row->value = part.value;
            row->currency = part.currency;
            return row;
        });
    return page;
}

}  // namespace tarvo
