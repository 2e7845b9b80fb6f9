#include "core/reports/stock_kpis.h"

#include "core/base/config.h"
#include "core/db/database.h"
#include "core/db/settings.h"
#include "core/ledger/stock_queries.h"
#include "core/valuation/stock_value.h"

#include <QHash>
#include <QSet>
#include <utility>
#include <vector>

namespace tarvo {

namespace {

// The pairs of item and warehouse that hold stock and whose latest receipt, taken over all
// their layers (the consumed ones included), is older than the threshold. The latest open
// receipt, read from the partial index, rules most pairs out at once: first by its date text
// against a day before the threshold (cheap, and never rules out an idle pair), then by the
// exact age; only the rest look up the latest receipt of all their layers, one seek in the pair
// index each. In pair order.
const QString IDLE_PAIRS = QStringLiteral(
    "SELECT sl.item_id, sl.wh_id FROM stock_layers sl WHERE " TARVO_OPEN_LAYER(
        "sl") " GROUP BY sl.item_id, sl.wh_id"
              " HAVING MAX(sl.date_in) < date('now', ?2)"
              " AND julianday('now') - julianday(MAX(sl.date_in)) > ?1"
              " AND julianday('now') - julianday((SELECT MAX(b.date_in) FROM stock_layers b"
              "                                   WHERE b.item_id = sl.item_id AND b.wh_id = sl.wh_id)) > ?1"
              " ORDER BY sl.item_id, sl.wh_id");

// Every open layer once, in pair order, straight from the partial index.
const QString OPEN_LAYERS =
    QStringLiteral("SELECT sl.item_id, sl.wh_id, sl.currency, sl.qty_in - sl.qty_out, sl.unit_cost "
                   "FROM stock_layers sl WHERE " TARVO_OPEN_LAYER("sl") " ORDER BY sl.item_id, sl.wh_id");

using Pair = std::pair<qint64, qint64>;

}  // namespace

StockKpis load_stock_kpis(Database& db)
{
    const QString system_currency = get_system_currency(db);
    StockKpis kpis{MoneyByCurrency(system_currency), MoneyByCurrency(system_currency), 0};

    QHash<qint64, double> minimum;  // items with a minimum quantity
    db.for_each_row_view(QStringLiteral("SELECT id, min_qty FROM items WHERE min_qty > 0"), {},
                         [&minimum](const RowView& r) { minimum.insert(r.integer(0), r.real(1)); });
    std::vector<Pair> idle;
    const QString day_before_threshold = QStringLiteral("-%1 days").arg(DEAD_STOCK_THRESHOLD - 1);
    db.for_each_row_view(IDLE_PAIRS, {DEAD_STOCK_THRESHOLD, day_before_threshold},
                         [&idle](const RowView& r) { idle.emplace_back(r.integer(0), r.integer(1)); });

    // Both reads come in pair order: an idle pair is met by walking the two side by side. The
    // sums are kept per stored currency text and handed over once at the end.
    QHash<QString, double> total;
    QHash<QString, double> dead;
    QSet<qint64> below_min;
    auto next_idle = idle.cbegin();
    db.for_each_row_view(OPEN_LAYERS, {}, [&](const RowView& r) {
        const Pair pair{r.integer(0), r.integer(1)};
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
        const auto min_qty = minimum.constFind(pair.first);
        if (min_qty != minimum.cend() && remaining < *min_qty) {
            below_min.insert(pair.first);
        }
    });
    for (auto it = total.cbegin(); it != total.cend(); ++it) {
        kpis.total_value.add(it.key(), it.value());
    }
    for (auto it = dead.cbegin(); it != dead.cend(); ++it) {
        kpis.dead_stock_value.add(it.key(), it.value());
    }
    kpis.below_min_count = below_min.size();
    return kpis;
}

}  // namespace tarvo
