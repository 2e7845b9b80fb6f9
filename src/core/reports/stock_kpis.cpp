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

// A pair of item and warehouse is dead stock when it holds stock and its latest receipt, taken
// over all its layers (the consumed ones included), is older than the threshold. Three reads
// decide it without walking any pair's history:

// 1. The pairs holding stock whose latest open receipt is older than the threshold, from the
// partial index of the open layers: the date text against a day before the threshold rules most
// out cheaply (it never rules out an old one), the exact age the rest. In pair order.
const QString OLD_OPEN_PAIRS =
    QStringLiteral("SELECT sl.item_id, sl.wh_id FROM stock_layers sl WHERE " TARVO_OPEN_LAYER(
        "sl") " GROUP BY sl.item_id, sl.wh_id"
              " HAVING MAX(sl.date_in) < date('now', ?2) AND julianday('now') - julianday(MAX(sl.date_in)) > ?1"
              " ORDER BY sl.item_id, sl.wh_id");

// 2. The pairs with any layer received since a day after the threshold: a range of the receipt
// date index, so its cost follows the recent receipts, not the length of the history. A pair not
// among them has no layer younger than the threshold.
const QString RECENT_PAIRS =
    QStringLiteral("SELECT b.item_id, b.wh_id FROM stock_layers b WHERE b.date_in >= date('now', ?)");

// 3. For an old pair that did receive recently (a layer since issued), the exact age of its
// latest receipt: one seek in the pair index.
const QString PAIR_AGE = QStringLiteral(
    "SELECT julianday('now') - julianday(MAX(b.date_in)) FROM stock_layers b WHERE b.item_id = ? AND b.wh_id = ?");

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
    {
        QSet<Pair> recent;
        db.for_each_row_view(RECENT_PAIRS, {QStringLiteral("-%1 days").arg(DEAD_STOCK_THRESHOLD + 1)},
                             [&recent](const RowView& r) {
                                 recent.insert({r.integer(0), r.integer(1)});
                             });
        std::vector<Pair> old_open;
        db.for_each_row_view(OLD_OPEN_PAIRS,
                             {DEAD_STOCK_THRESHOLD, QStringLiteral("-%1 days").arg(DEAD_STOCK_THRESHOLD - 1)},
                             [&old_open](const RowView& r) { old_open.emplace_back(r.integer(0), r.integer(1)); });
        for (const Pair& pair : old_open) {
            bool is_idle = !recent.contains(pair);
            if (!is_idle) {
                db.for_each_row_view(PAIR_AGE, {pair.first, pair.second}, [&is_idle](const RowView& r) {
                    is_idle = !r.is_null(0) && r.real(0) > DEAD_STOCK_THRESHOLD;
                });
            }
            if (is_idle) {
                idle.push_back(pair);
            }
        }
    }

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
