#include "core/reports/stock_kpis.h"

#include "core/base/config.h"
#include "core/db/database.h"
#include "core/db/settings.h"
#include "core/ledger/stock_queries.h"
#include "core/valuation/stock_value.h"

namespace tarvo {

namespace {

const QString TOTAL_BY_CURRENCY = QStringLiteral("SELECT sl.currency, " TARVO_STOCK_VALUE(
    "sl") " AS value "
          "FROM stock_layers sl WHERE " TARVO_OPEN_LAYER("sl") " GROUP BY sl.currency");

// A pair of item and warehouse is looked at only when it holds stock; its latest receipt is
// taken over all its layers, the consumed ones included, and its value is what its open layers
// still hold.
const QString DEAD_STOCK = QStringLiteral(
    "WITH held AS ("
    " SELECT sl.item_id, sl.wh_id FROM stock_layers sl WHERE " TARVO_OPEN_LAYER(
        "sl") " GROUP BY sl.item_id, sl.wh_id"
              " HAVING julianday('now') - julianday((SELECT MAX(b.date_in) FROM stock_layers b"
              "                                      WHERE b.item_id = sl.item_id AND b.wh_id = sl.wh_id)) > ?) "
              "SELECT sl.currency, " TARVO_STOCK_VALUE(
                  "sl") " AS value FROM held h JOIN stock_layers sl ON sl.item_id = h.item_id AND sl.wh_id = h.wh_id "
                        "WHERE " TARVO_OPEN_LAYER("sl") " GROUP BY sl.currency");

// Each layer is compared with the minimum on its own, not the item's total.
const QString BELOW_MINIMUM =
    QStringLiteral("SELECT COUNT(DISTINCT sl.item_id) AS items FROM stock_layers sl JOIN items i ON i.id = sl.item_id "
                   "WHERE " TARVO_OPEN_LAYER("sl") " AND i.min_qty > 0 AND (sl.qty_in - sl.qty_out) < i.min_qty");

}  // namespace

StockKpis load_stock_kpis(Database& db)
{
    const QString system_currency = get_system_currency(db);
    StockKpis kpis{MoneyByCurrency(system_currency), MoneyByCurrency(system_currency), 0};

    db.for_each_row(TOTAL_BY_CURRENCY, {}, [&](const Row& row) {
        kpis.total_value.add(row.text(QStringLiteral("currency")), row.real(QStringLiteral("value")));
    });
    db.for_each_row(DEAD_STOCK, {DEAD_STOCK_THRESHOLD}, [&](const Row& row) {
        kpis.dead_stock_value.add(row.text(QStringLiteral("currency")), row.real(QStringLiteral("value")));
    });

    const Rows below = db.execute_query(BELOW_MINIMUM);
    kpis.below_min_count = below.empty() ? 0 : static_cast<int>(below.front().integer(QStringLiteral("items")));
    return kpis;
}

}  // namespace tarvo
