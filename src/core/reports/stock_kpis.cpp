#include "core/reports/stock_kpis.h"

#include "core/db/database.h"
#include "core/db/settings.h"
#include "core/ledger/stock_queries.h"
#include "core/reports/expiry.h"
#include "core/reports/reorder_list.h"
#include "core/reports/stock_movement.h"
#include "core/valuation/stock_value.h"

#include <QHash>

namespace tarvo {

namespace {

// Every open layer once, in pair order, straight from the partial index.
const QString OPEN_LAYERS =
    QStringLiteral("SELECT sl.item_id, sl.wh_id, sl.currency, sl.qty_in - sl.qty_out, sl.unit_cost "
                   "FROM stock_layers sl WHERE " TARVO_OPEN_LAYER("sl") " ORDER BY sl.item_id, sl.wh_id");

}  // namespace

StockKpis load_stock_kpis(Database& db)
{
    const QString system_currency = get_system_currency(db);
    StockKpis kpis{MoneyByCurrency(system_currency), MoneyByCurrency(system_currency), 0,
                   MoneyByCurrency(system_currency)};

    // Idle pairs without stock never meet an open layer below.
    const std::vector<ItemWarehouse> idle = find_idle_pairs_unfiltered(db);
    // The items with a minimum, each with what all warehouses hold of it.
    QHash<qint64, double> minimum = items_with_minimum(db);
    QHash<qint64, double> on_hand;
    on_hand.reserve(minimum.size());

    // Both reads come in pair order: an idle pair is met by walking the two side by side. The
    // sums are kept per stored currency text and handed over once at the end.
    QHash<QString, double> total;
    QHash<QString, double> dead;
    auto next_idle = idle.cbegin();
    db.for_each_row_view(OPEN_LAYERS, {}, [&](const RowView& r) {
        const ItemWarehouse pair{r.integer(0), r.integer(1)};
        const QString currency = r.text(2);
        const double remaining = r.real(3);
        const double value = remaining * r.real(4);
        total[currency] += value;
        while (next_idle != idle.cend() && *next_idle < pair) {
            ++next_idle;
        }
        if (next_idle != idle.cend() && *next_idle == pair) {
            dead[currency] += value;
        }
        if (minimum.contains(pair.first)) {
            on_hand[pair.first] += remaining;
        }
    });
    for (auto it = total.cbegin(); it != total.cend(); ++it) {
        kpis.total_value.add(it.key(), it.value());
    }
    for (auto it = dead.cbegin(); it != dead.cend(); ++it) {
        kpis.dead_stock_value.add(it.key(), it.value());
    }
    for (auto it = minimum.cbegin(); it != minimum.cend(); ++it) {
        if (is_below_minimum(on_hand.value(it.key(), 0.0), it.value())) {
            ++kpis.below_min_count;
        }
    }
    kpis.expiring_soon_value = expiring_value(db, EXPIRY_SOON_DAYS);
    return kpis;
}

}  // namespace tarvo
