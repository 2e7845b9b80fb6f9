#include "core/counts/count_costs.h"

#include "core/db/database.h"
#include "core/db/settings.h"
#include "core/ledger/stock_consumption.h"
#include "core/ledger/stock_queries.h"
#include "core/valuation/stock_value.h"

namespace tarvo {

namespace {

// Weighted cost of the open layers the query selects, in the currency of the oldest of them.
std::optional<CountCost> weighted_open_cost(Database& db, const QString& conditions, const Params& params,
                                            const QString& system_currency)
{
    const Rows rows = db.execute_query(
        QStringLiteral("SELECT COALESCE(NULLIF(sl.currency, ''), ?) AS currency, " TARVO_STOCK_VALUE(
            "sl") " AS amount, " TARVO_REMAINING_SUM("sl") " AS qty, "
                                                           "MIN(sl.date_in) AS first_in FROM stock_layers sl "
                                                           "WHERE " TARVO_OPEN_LAYER("sl") " AND ")
            + conditions + QStringLiteral(" GROUP BY 1 ORDER BY first_in, 1 LIMIT 1"),
        Params{system_currency} + params);
    if (rows.empty() || rows.front().real(QStringLiteral("qty")) <= 0) {
        return std::nullopt;
    }
    const Row& row = rows.front();
    return CountCost{average_cost(row.real(QStringLiteral("amount")), row.real(QStringLiteral("qty"))),
                     row.text(QStringLiteral("currency"))};
}

}  // namespace

CountCost count_surplus_cost(Database& db, qint64 item_id, qint64 wh_id, std::optional<qint64> loc_id,
                             const QVariant& lot)
{
    const QString system_currency = get_system_currency(db);
    QString place = QStringLiteral("sl.item_id = ? AND sl.wh_id = ?");
    Params params{item_id, wh_id};
    if (loc_id) {
        place += QStringLiteral(" AND sl.loc_id = ?");
        params << *loc_id;
    } else {
        place += QStringLiteral(" AND sl.loc_id IS NULL");
    }
    if (is_sql_null(lot) || lot.toString().isEmpty()) {
        place += QStringLiteral(" AND (sl.lot IS NULL OR sl.lot = '' OR sl.lot = 'None')");
    } else {
        place += QStringLiteral(" AND sl.lot = ?");
        params << lot;
    }
    if (const auto at_place = weighted_open_cost(db, place, params, system_currency)) {
        return *at_place;
    }
    if (const auto in_warehouse = weighted_open_cost(db, QStringLiteral("sl.item_id = ? AND sl.wh_id = ?"),
                                                     {item_id, wh_id}, system_currency)) {
        return *in_warehouse;
    }
    // The last price paid; a count's own surplus is not a receipt.
    const Rows receipt = db.execute_query(
        QStringLiteral("SELECT dl.unit_price, COALESCE(NULLIF(dl.currency, ''), ?) AS currency FROM doc_lines dl "
                       "JOIN documents d ON d.id = dl.doc_id "
                       "WHERE dl.item_id = ? AND d.doc_type = 'ENTRY' AND d.source_count_id IS NULL "
                       "ORDER BY d.date DESC, dl.id DESC LIMIT 1"),
        {system_currency, item_id});
    if (!receipt.empty()) {
        return {receipt.front().real(QStringLiteral("unit_price")), receipt.front().text(QStringLiteral("currency"))};
    }
    return {0, system_currency};
}

CountValue count_variance_value(Database& db, qint64 item_id, qint64 wh_id, std::optional<qint64> loc_id,
                                const QVariant& lot, double variance)
{
    if (variance >= 0) {
        const CountCost cost = count_surplus_cost(db, item_id, wh_id, loc_id, lot);
        return {variance * cost.unit_cost, cost.currency};
    }
    const ConsumptionPlan plan = plan_fifo_consumption(select_fifo_layers(db, item_id, wh_id, loc_id, lot), -variance);
    CountValue value;
    for (const LayerTake& take : plan.takes) {
        value.value -= take.qty * take.unit_cost;
        // As an issue line does: the currency of the last layer taken from.
        value.currency = is_sql_null(take.currency) || take.currency.toString().isEmpty() ? get_system_currency(db)
                                                                                          : take.currency.toString();
    }
    if (plan.unfilled > 0 || plan.takes.empty()) {
        const CountCost cost = count_surplus_cost(db, item_id, wh_id, loc_id, lot);
        value.value -= plan.unfilled * cost.unit_cost;
        if (plan.takes.empty()) {
            value.currency = cost.currency;
        }
    }
    return value;
}

}  // namespace tarvo
