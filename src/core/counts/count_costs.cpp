#include "core/counts/count_costs.h"

#include "core/db/database.h"
#include "core/db/settings.h"
#include "core/ledger/lot.h"
#include "core/ledger/stock_consumption.h"
#include "core/ledger/stock_queries.h"
#include "core/valuation/stock_value.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <tuple>

namespace tarvo {

namespace {

// The lot as the cost lookup compares it: empty for none (an empty text, which binds as one, not
// as NULL).
QString cost_lot(const QVariant& lot)
{
    return is_sql_null(lot) ? QStringLiteral("") : lot.toString();
}

using CostKey = std::tuple<qint64, std::optional<qint64>, QString>;

// "(?3, ?4), (?5, ?6)": `rows` rows of `width` numbered parameters each, numbered after the
// statement's own first `before`.
QString numbered_rows(std::size_t rows, int width, int before)
{
    QString text;
    int number = before;
    for (std::size_t r = 0; r < rows; ++r) {
        text += r == 0 ? QStringLiteral("(") : QStringLiteral(", (");
        for (int c = 0; c < width; ++c) {
            text += (c == 0 ? QStringLiteral("?") : QStringLiteral(", ?")) + QString::number(++number);
        }
        text += QLatin1Char(')');
    }
    return text;
}

// The weighted cost per key of the rows a lookup gives (key, currency, amount, quantity: one row
// per key, its oldest currency), where the layers weighed still hold something.
void add_weighted_costs(std::map<qint64, CountCost>& costs, Database& db, const QString& sql, const Params& params)
{
    db.for_each_row_view(sql, params, [&costs](const RowView& row) {
        if (row.real(3) > 0) {
            costs[row.integer(0)] = {average_cost(row.real(2), row.real(3)), row.text(1)};
        }
    });
}

// ?1 the system currency, ?2 the warehouse, then the places (key, item, location or NULL, lot or
// ""). Each place is a seek in the index of open layers (CROSS JOIN keeps the places the outer
// loop); per place the row of the currency of its oldest layer.
// clang-format off
#define TARVO_CURRENCY_OF(alias) "COALESCE(NULLIF(" alias ".currency, ''), ?1)"
const char* const COST_AT_PLACE =
    "WITH wanted(place, item_id, loc_id, lot) AS (VALUES %1) "
    "SELECT place, currency, amount, qty FROM ("
    " SELECT w.place AS place, " TARVO_CURRENCY_OF("sl") " AS currency, " TARVO_STOCK_VALUE("sl") " AS amount, "
    TARVO_REMAINING_SUM("sl") " AS qty, ROW_NUMBER() OVER (PARTITION BY w.place ORDER BY MIN(sl.date_in), "
    TARVO_CURRENCY_OF("sl") ") AS pick"
    " FROM wanted w CROSS JOIN stock_layers sl"
    " ON sl.item_id = w.item_id AND sl.wh_id = ?2 AND sl.loc_id IS w.loc_id"
    " AND CASE WHEN w.lot = '' THEN (sl.lot IS NULL OR sl.lot = '' OR sl.lot = 'None')"
    " ELSE sl.lot = w.lot END AND " TARVO_OPEN_LAYER("sl") " GROUP BY w.place, 2) ranked WHERE pick = 1";

// The same per item over all its open layers in the warehouse.
const char* const COST_IN_WAREHOUSE =
    "WITH wanted(item_id) AS (VALUES %1) "
    "SELECT item_id, currency, amount, qty FROM ("
    " SELECT w.item_id AS item_id, " TARVO_CURRENCY_OF("sl") " AS currency, " TARVO_STOCK_VALUE("sl") " AS amount, "
    TARVO_REMAINING_SUM("sl") " AS qty, ROW_NUMBER() OVER (PARTITION BY w.item_id ORDER BY MIN(sl.date_in), "
    TARVO_CURRENCY_OF("sl") ") AS pick"
    " FROM wanted w CROSS JOIN stock_layers sl"
    " ON sl.item_id = w.item_id AND sl.wh_id = ?2 AND " TARVO_OPEN_LAYER("sl") " GROUP BY w.item_id, 2) ranked"
    " WHERE pick = 1";
// clang-format on

// The last price paid for each item (?1 the system currency, the items after it); a count's own
// surplus is not a receipt.
const char* const LAST_RECEIPT_PRICE =
    "WITH wanted(item_id) AS (VALUES %1) "
    "SELECT w.item_id, dl.unit_price, COALESCE(NULLIF(dl.currency, ''), ?1) FROM wanted w "
    "CROSS JOIN doc_lines dl ON dl.id = (SELECT l.id FROM doc_lines l JOIN documents d ON d.id = l.doc_id "
    "WHERE l.item_id = w.item_id AND d.doc_type = 'ENTRY' AND d.source_count_id IS NULL "
    "ORDER BY d.date DESC, l.id DESC LIMIT 1)";

// Keys per lookup statement: few statements for a whole warehouse's count, with at most 4,002
// bound values, well within what either engine takes in one statement.
constexpr std::size_t COST_BATCH_KEYS = 1000;

// Runs a lookup once per batch of `count` keys: `bind` adds key i's values (`width` of them) to the
// statement's `head` parameters, `run` gets the batch's VALUES rows and all its parameters.
void for_batches(std::size_t count, int width, const Params& head,
                 const std::function<void(Params&, std::size_t)>& bind,
                 const std::function<void(const QString& rows, const Params& params)>& run)
{
    for (std::size_t start = 0; start < count; start += COST_BATCH_KEYS) {
        const std::size_t end = std::min(count, start + COST_BATCH_KEYS);
        Params params = head;
        for (std::size_t i = start; i < end; ++i) {
            bind(params, i);
        }
        run(numbered_rows(end - start, width, static_cast<int>(head.size())), params);
    }
}

}  // namespace

std::vector<CountCost> count_surplus_costs(Database& db, qint64 wh_id, const std::vector<CostPlace>& places)
{
    std::vector<CountCost> costs(places.size());
    if (places.empty()) {
        return costs;
    }
    const QString system_currency = get_system_currency(db);
    // Each place once.
    std::map<CostKey, qint64> known;
    std::vector<qint64> distinct_of;
    std::vector<const CostKey*> distinct;
    for (const CostPlace& place : places) {
        const auto [found, added] = known.emplace(CostKey{place.item_id, place.loc_id, cost_lot(place.lot)},
                                                  static_cast<qint64>(distinct.size()));
        if (added) {
            distinct.push_back(&found->first);
        }
        distinct_of.push_back(found->second);
    }
    std::map<qint64, CountCost> at_place;
    for_batches(
        distinct.size(), 4, {system_currency, wh_id},
        [&distinct](Params& params, std::size_t d) {
            const auto& [item, loc, lot] = *distinct[d];
            params << static_cast<qint64>(d) << item << (loc ? QVariant(*loc) : QVariant()) << lot;
        },
        [&](const QString& rows, const Params& params) {
            add_weighted_costs(at_place, db, QString::fromLatin1(COST_AT_PLACE).arg(rows), params);
        });

    std::set<qint64> unpriced;
    for (std::size_t d = 0; d < distinct.size(); ++d) {
        if (at_place.count(static_cast<qint64>(d)) == 0) {
            unpriced.insert(std::get<0>(*distinct[d]));
        }
    }
    const std::vector<qint64> unpriced_items(unpriced.begin(), unpriced.end());
    std::map<qint64, CountCost> in_warehouse;
    for_batches(
        unpriced_items.size(), 1, {system_currency, wh_id},
        [&unpriced_items](Params& params, std::size_t i) { params << unpriced_items[i]; },
        [&](const QString& rows, const Params& params) {
            add_weighted_costs(in_warehouse, db, QString::fromLatin1(COST_IN_WAREHOUSE).arg(rows), params);
        });
    std::vector<qint64> without_stock;
    for (const qint64 item : unpriced_items) {
        if (in_warehouse.count(item) == 0) {
            without_stock.push_back(item);
        }
    }
    std::map<qint64, CountCost> receipts;
    for_batches(
        without_stock.size(), 1, {system_currency},
        [&without_stock](Params& params, std::size_t i) { params << without_stock[i]; },
        [&](const QString& rows, const Params& params) {
            db.for_each_row_view(QString::fromLatin1(LAST_RECEIPT_PRICE).arg(rows), params,
                                 [&receipts](const RowView& row) {
                                     receipts[row.integer(0)] = {row.real(1), row.text(2)};
                                 });
        });

    for (std::size_t i = 0; i < places.size(); ++i) {
        const auto priced = at_place.find(distinct_of[i]);
        if (priced != at_place.end()) {
            costs[i] = priced->second;
            continue;
        }
        const qint64 item = places[i].item_id;
        if (const auto held = in_warehouse.find(item); held != in_warehouse.end()) {
            costs[i] = held->second;
        } else if (const auto paid = receipts.find(item); paid != receipts.end()) {
            costs[i] = paid->second;
        } else {
            costs[i] = {0, system_currency};
        }
    }
    return costs;
}

CountCost count_surplus_cost(Database& db, qint64 item_id, qint64 wh_id, std::optional<qint64> loc_id,
                             const QVariant& lot)
{
    return count_surplus_costs(db, wh_id, {{item_id, loc_id, lot}}).front();
}

std::vector<CountValue> count_variance_values(Database& db, qint64 wh_id, const std::vector<PlaceVariance>& variances)
{
    const auto fifo_place = [](const CostPlace& place) {
        return FifoPlace{place.item_id, place.loc_id.value_or(0), lot_key(place.lot)};
    };
    std::vector<FifoPlace> shortage_places;
    std::set<FifoPlace> listed;
    for (const PlaceVariance& v : variances) {
        if (v.variance < 0 && listed.insert(fifo_place(v.place)).second) {
            shortage_places.push_back(fifo_place(v.place));
        }
    }
    std::map<FifoPlace, std::vector<OpenLayer>> layers;
    if (!shortage_places.empty()) {
        layers = select_fifo_layers_of(db, wh_id, shortage_places);
    }
    std::optional<QString> system_currency;

    std::vector<CountValue> values(variances.size());
    // The variances valued at the surplus cost: surpluses whole, shortages for what no layer covers.
    std::vector<std::size_t> at_surplus_cost;
    std::vector<double> unfilled(variances.size(), 0.0);
    std::vector<bool> took(variances.size(), false);
    for (std::size_t i = 0; i < variances.size(); ++i) {
        const PlaceVariance& v = variances[i];
        if (v.variance >= 0) {
            at_surplus_cost.push_back(i);
            continue;
        }
        const ConsumptionPlan plan = plan_fifo_consumption(layers[fifo_place(v.place)], -v.variance);
        CountValue& value = values[i];
        for (const LayerTake& take : plan.takes) {
            value.value -= take.qty * take.unit_cost;
            // As an issue line does: the currency of the last layer taken from.
            if (is_sql_null(take.currency) || take.currency.toString().isEmpty()) {
                if (!system_currency) {
                    system_currency = get_system_currency(db);
                }
                value.currency = *system_currency;
            } else {
                value.currency = take.currency.toString();
            }
        }
        took[i] = !plan.takes.empty();
        if (plan.unfilled > 0 || plan.takes.empty()) {
            unfilled[i] = plan.unfilled;
            at_surplus_cost.push_back(i);
        }
    }
    std::vector<CostPlace> to_price;
    for (const std::size_t i : at_surplus_cost) {
        to_price.push_back(variances[i].place);
    }
    const std::vector<CountCost> costs = count_surplus_costs(db, wh_id, to_price);
    for (std::size_t j = 0; j < at_surplus_cost.size(); ++j) {
        const std::size_t i = at_surplus_cost[j];
        const CountCost& cost = costs[j];
        if (variances[i].variance >= 0) {
            values[i] = {variances[i].variance * cost.unit_cost, cost.currency};
            continue;
        }
        values[i].value -= unfilled[i] * cost.unit_cost;
        if (!took[i]) {
            values[i].currency = cost.currency;
        }
    }
    return values;
}

CountValue count_variance_value(Database& db, qint64 item_id, qint64 wh_id, std::optional<qint64> loc_id,
                                const QVariant& lot, double variance)
{
    return count_variance_values(db, wh_id, {{{item_id, loc_id, lot}, variance}}).front();
}

}  // namespace tarvo
