#include "core/reports/stock_kpis.h"

#include "core/base/config.h"
#include "core/db/database.h"
#include "core/db/settings.h"
#include "core/ledger/currency_split.h"
#include "core/ledger/stock_queries.h"
#include "core/valuation/stock_value.h"

#include <QHash>
#include <QSet>
#include <utility>
#include <vector>

namespace tarvo {

namespace {

// A pair of item and warehouse is dead stock when it holds stock and its latest receipt, taken
// over all its layers (the consumed ones included), is older than the threshold.

// Every pair holding stock, in one pass over the partial index of the open layers: its value,
// its currency range (a pair of several currencies is summed per currency apart), its smallest
// layer (for the minimum), and whether its newest open receipt is old (the date text against a
// day before the threshold rules most pairs out cheaply, never an old one; the exact age the
// rest).
const QString OPEN_PAIRS =
    QStringLiteral("SELECT sl.item_id, sl.wh_id, " TARVO_STOCK_VALUE("sl") ", sl.currency, " TARVO_CURRENCY_RANGE(
        "sl") ", MIN(sl.qty_in - sl.qty_out), "
              "MAX(sl.date_in) < date('now', ?2) AND julianday('now') - julianday(MAX(sl.date_in)) > ?1 "
              "FROM stock_layers sl WHERE " TARVO_OPEN_LAYER("sl") " GROUP BY sl.item_id, sl.wh_id");

// A pair of several currencies, summed per currency.
const QString PAIR_BY_CURRENCY = QStringLiteral(
    "SELECT sl.currency, " TARVO_STOCK_VALUE("sl") " FROM stock_layers sl WHERE sl.item_id = ? AND "
                                                   "sl.wh_id = ? AND " TARVO_OPEN_LAYER("sl") " GROUP BY sl.currency");

// The pairs with any layer received since a day after the threshold: a range of the receipt
// date index, so its cost follows the recent receipts, not the length of the history. A pair not
// among them has no layer younger than the threshold.
const QString RECENT_PAIRS =
    QStringLiteral("SELECT b.item_id, b.wh_id FROM stock_layers b WHERE b.date_in >= date('now', ?)");

// For a pair with old open stock that did receive lately (a layer since issued), the exact age of
// its latest receipt: one seek in the pair index.
const QString PAIR_AGE = QStringLiteral(
    "SELECT julianday('now') - julianday(MAX(b.date_in)) FROM stock_layers b WHERE b.item_id = ? AND b.wh_id = ?");

using Pair = std::pair<qint64, qint64>;

}  // namespace

StockKpis load_stock_kpis(Database& db)
{
    const QString system_currency = get_system_currency(db);
    StockKpis kpis{MoneyByCurrency(system_currency), MoneyByCurrency(system_currency), 0};

    QHash<qint64, double> minimum;  // items with a minimum quantity
    db.for_each_row_view(QStringLiteral("SELECT id, min_qty FROM items WHERE min_qty > 0"), {},
                         [&minimum](const RowView& r) { minimum.insert(r.integer(0), r.real(1)); });
    QSet<Pair> recent;
    db.for_each_row_view(RECENT_PAIRS, {QStringLiteral("-%1 days").arg(DEAD_STOCK_THRESHOLD + 1)},
                         [&recent](const RowView& r) {
                             recent.insert({r.integer(0), r.integer(1)});
                         });

    // Sums per stored currency text, handed over once at the end.
    QHash<QString, double> total;
    QHash<QString, double> dead;
    QSet<qint64> below_min;
    // Pairs that need one more read, done after the pass: several currencies to sum apart, or
    // the age of the latest receipt to look up.
    struct Later {
        Pair pair;
        bool mixed = false;
        bool old_open = false;
        QString currency;
        double value = 0;
    };
    std::vector<Later> later;
    db.for_each_row_view(OPEN_PAIRS, {DEAD_STOCK_THRESHOLD, QStringLiteral("-%1 days").arg(DEAD_STOCK_THRESHOLD - 1)},
                         [&](const RowView& r) {
                             const Pair pair{r.integer(0), r.integer(1)};
                             const auto min_qty = minimum.constFind(pair.first);
                             if (min_qty != minimum.cend() && r.real(6) < *min_qty) {
                                 below_min.insert(pair.first);
                             }
                             const bool mixed = may_mix_currencies(r.text(4), r.text(5));
                             const bool old_open = r.integer(7) != 0;
                             if (mixed || (old_open && recent.contains(pair))) {
                                 later.push_back({pair, mixed, old_open, r.text(3), r.real(2)});
                                 return;
                             }
                             total[r.text(3)] += r.real(2);
                             if (old_open) {
                                 dead[r.text(3)] += r.real(2);
                             }
                         });
    for (const Later& p : later) {
        bool idle = p.old_open;
        if (idle && recent.contains(p.pair)) {
            db.for_each_row_view(PAIR_AGE, {p.pair.first, p.pair.second}, [&idle](const RowView& r) {
                idle = !r.is_null(0) && r.real(0) > DEAD_STOCK_THRESHOLD;
            });
        }
        std::vector<std::pair<QString, double>> amounts{{p.currency, p.value}};
        if (p.mixed) {
            amounts.clear();
            db.for_each_row_view(PAIR_BY_CURRENCY, {p.pair.first, p.pair.second},
                                 [&amounts](const RowView& r) { amounts.emplace_back(r.text(0), r.real(1)); });
        }
        for (const auto& [currency, value] : amounts) {
            total[currency] += value;
            if (idle) {
                dead[currency] += value;
            }
        }
    }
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
