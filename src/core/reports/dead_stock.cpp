#include "core/reports/dead_stock.h"

#include "core/base/config.h"
#include "core/db/database.h"
#include "core/ledger/currency_split.h"
#include "core/ledger/stock_queries.h"
#include "core/reports/aging_analysis.h"
#include "core/reports/stock_movement.h"
#include "core/valuation/stock_value.h"

#include <algorithm>

namespace tarvo {

double DeadStockRow::avg_cost() const
{
    return average_cost(value, qty);
}

int DeadStockRow::whole_days_idle() const
{
    return whole_days(days_idle);
}

namespace {

// The pairs to list, the longest idle first (ties in pair order).
std::vector<IdlePair> ranked_pairs(Database& db, qint64 wh_id, std::optional<int> bucket_index)
{
    std::vector<IdlePair> ranked = load_idle_pairs(db, wh_id, bucket_index);
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const IdlePair& a, const IdlePair& b) { return a.days_idle > b.days_idle; });
    return ranked;
}

// The places of one pair with their names, by location code and lot; the currency is that of the
// layer with the latest receipt.
const QString PAIR_PLACES = QStringLiteral(
    "SELECT i.code, i.name, w.name, l.code, sl.loc_id, sl.lot, " TARVO_REMAINING_SUM("sl") ", " TARVO_STOCK_VALUE(
        "sl") ", sl.currency, MAX(sl.date_in), " TARVO_CURRENCY_RANGE("sl") " FROM stock_layers sl "
              "CROSS JOIN items i ON i.id = sl.item_id CROSS JOIN warehouses w ON w.id = sl.wh_id "
              "LEFT JOIN locations l ON l.id = sl.loc_id "
              "WHERE sl.item_id = ? AND sl.wh_id = ? AND " TARVO_OPEN_LAYER("sl") " "
              "GROUP BY sl.loc_id, sl.lot ORDER BY l.code, sl.lot");

}  // namespace

std::vector<DeadStockRow> get_dead_stock(Database& db, qint64 wh_id, std::optional<int> bucket_index)
{
    return get_dead_stock_page(db, wh_id, bucket_index, 0, 0).rows;
}

DeadStockPage get_dead_stock_page(Database& db, qint64 wh_id, std::optional<int> bucket_index, int offset, int limit)
{
    const std::vector<IdlePair> ranked = ranked_pairs(db, wh_id, bucket_index);
    offset = std::max(offset, 0);
    const std::size_t first = std::min(static_cast<std::size_t>(offset), ranked.size());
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
    for (std::size_t i = first; i < end; ++i) {
        const ItemWarehouse& pair = ranked[i].pair;
        const PairMovement movement = movements.value(pair);
        db.for_each_row_view(PAIR_PLACES, {pair.first, pair.second}, [&](const RowView& row) {
            DeadStockRow r;
            r.item_id = pair.first;
            r.wh_id = pair.second;
            r.item_code = row.text(0);
            r.item_name = row.text(1);
            r.wh_name = row.text(2);
            r.loc_code = row.text(3);
            if (!row.is_null(4)) {
                r.loc_id = row.integer(4);
            }
            r.stored_lot = row.value(5);
            r.lot = row.text(5);
            r.qty = row.real(6);
            r.value = row.real(7);
            r.currency = row.text(8);
            r.last_date_in = movement.last_receipt;
            r.last_issue = movement.last_issue;
            r.days_idle = ranked[i].days_idle;
            if (may_mix_currencies(row.text(10), row.text(11))) {
                mixed.push_back({result.size(), PlaceKey{pair.first, pair.second, row.value(4), row.value(5)}});
            }
            result.push_back(std::move(r));
        });
    }
    DeadStockPage page;
    if (limit > 0 && end < ranked.size()) {
        page.next = static_cast<int>(end);
    }
    // Rare: a place bought in several currencies is listed once per currency; it stays idle
    // as a whole, so each part keeps the item's movement.
    page.rows =
        split_rows_by_currency(db, std::move(result), mixed, [](const DeadStockRow& whole, const CurrencyPart& part) {
            std::optional<DeadStockRow> row = whole;
            row->qty = part.qty;
            row->value = part.value;
            row->currency = part.currency;
            return row;
        });
    return page;
}

}  // namespace tarvo
