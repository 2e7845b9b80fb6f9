#include "core/reports/stock_kpis.h"

#include "core/base/config.h"
#include "core/db/database.h"
#include "core/db/settings.h"
#include "core/ledger/stock_queries.h"

#include <QSet>

namespace tarvo {

namespace {

const QString TOTAL_BY_CURRENCY =
    QStringLiteral("SELECT sl.currency, SUM((sl.qty_in - sl.qty_out) * sl.unit_cost) AS value "
                   "FROM stock_layers sl WHERE " TARVO_OPEN_LAYER("sl") " GROUP BY sl.currency");

// A pair of item and warehouse is looked at only when it holds stock; its latest receipt and
// its average cost are then taken over all its layers, the consumed ones included.
const QString DEAD_STOCK = QStringLiteral(
    "WITH held AS ("
    " SELECT sl.item_id, sl.wh_id, SUM(sl.qty_in - sl.qty_out) AS remaining"
    " FROM stock_layers sl WHERE " TARVO_OPEN_LAYER(
        "sl") " GROUP BY sl.item_id, sl.wh_id) "
              "SELECT COALESCE(SUM(h.remaining * (SELECT AVG(a.unit_cost) FROM stock_layers a"
              "                                   WHERE a.item_id = h.item_id AND a.wh_id = h.wh_id)), 0) AS value "
              "FROM held h "
              "WHERE h.remaining > 0 AND julianday('now') - julianday((SELECT MAX(b.date_in) FROM stock_layers b"
              "                                   WHERE b.item_id = h.item_id AND b.wh_id = h.wh_id)) > ?");

// Each layer is compared with the minimum on its own, not the item's total.
const QString BELOW_MINIMUM =
    QStringLiteral("SELECT COUNT(DISTINCT sl.item_id) AS items FROM stock_layers sl JOIN items i ON i.id = sl.item_id "
                   "WHERE " TARVO_OPEN_LAYER("sl") " AND i.min_qty > 0 AND (sl.qty_in - sl.qty_out) < i.min_qty");

}  // namespace

StockKpis load_stock_kpis(Database& db)
{
    StockKpis kpis;
    const QString system_currency = get_system_currency(db);

    QSet<QString> currencies;
    db.for_each_row(TOTAL_BY_CURRENCY, {}, [&](const Row& row) {
        kpis.total_value += row.real(QStringLiteral("value"));
        const QVariant code = row.value(0);
        currencies.insert(is_sql_null(code) ? system_currency : code.toString());
    });
    kpis.currency = currencies.size() == 1 ? *currencies.cbegin() : system_currency;

    const Rows dead = db.execute_query(DEAD_STOCK, {DEAD_STOCK_THRESHOLD});
    kpis.dead_stock_value = dead.empty() ? 0.0 : dead.front().real(QStringLiteral("value"));

    const Rows below = db.execute_query(BELOW_MINIMUM);
    kpis.below_min_count = below.empty() ? 0 : static_cast<int>(below.front().integer(QStringLiteral("items")));
    return kpis;
}

}  // namespace tarvo
