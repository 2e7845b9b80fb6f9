#include "core/reports/stock_movement.h"

#include "core/base/config.h"
#include "core/db/database.h"
#include "core/ledger/stock_queries.h"

#include <QDateTime>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace tarvo {

namespace {

// The later of two moments as SQL over the kept record's columns; NULL when neither is known.
#define TARVO_LATEST_MOVE(alias)                                                                                       \
    "CASE WHEN " alias ".issue_jd IS NULL OR " alias ".receipt_jd >= " alias ".issue_jd THEN " alias                   \
    ".receipt_jd ELSE " alias ".issue_jd END"

// A pair's moments straight from its layers and their consumption records.
const QString RECKON = QStringLiteral(
    "SELECT (SELECT MAX(julianday(b.date_in)) FROM stock_layers b WHERE b.item_id = ?1 AND b.wh_id = ?2), "
    "(SELECT MAX(julianday(d.date)) FROM stock_layers b CROSS JOIN stock_consumptions c ON c.layer_id = b.id "
    "CROSS JOIN doc_lines dl ON dl.id = c.line_id CROSS JOIN documents d ON d.id = dl.doc_id "
    "WHERE b.item_id = ?1 AND b.wh_id = ?2)");

struct Moments {
    std::optional<double> receipt;
    std::optional<double> issue;
};

std::optional<double> moment(const RowView& r, int column)
{
    return r.is_null(column) ? std::nullopt : std::optional<double>(r.real(column));
}

Moments reckon(Database& db, const ItemWarehouse& pair)
{
    Moments m;
    db.for_each_row_view(RECKON, {pair.first, pair.second}, [&m](const RowView& r) {
        m.receipt = moment(r, 0);
        m.issue = moment(r, 1);
    });
    return m;
}

std::optional<double> latest(const Moments& m)
{
    if (m.receipt && m.issue) {
        return std::max(*m.receipt, *m.issue);
    }
    return m.receipt ? m.receipt : m.issue;
}

double now_jd(Database& db)
{
    double now = 0;
    db.for_each_row_view(QStringLiteral("SELECT julianday('now')"), {}, [&now](const RowView& r) { now = r.real(0); });
    return now;
}

// The day of a moment, as SQLite writes it.
QString day_of(double jd)
{
    // Julian day 2440587.5 is 1970-01-01 00:00 UTC.
    const auto msecs = static_cast<qint64>(std::llround((jd - 2440587.5) * 86400000.0));
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC).date().toString(QStringLiteral("yyyy-MM-dd"));
}

PairMovement movement_of(const Moments& m, double now)
{
    PairMovement movement;
    if (m.receipt) {
        movement.last_receipt = day_of(*m.receipt);
    }
    if (m.issue) {
        movement.last_issue = day_of(*m.issue);
    }
    if (const std::optional<double> last = latest(m)) {
        movement.days_idle = now - *last;
    }
    return movement;
}

}  // namespace

namespace {

// The pairs of the kept record whose idle days the bucket (none: the threshold) admits, in pair
// order, stale ones reckoned again. Pairs that no longer hold stock are among them.
std::vector<IdlePair> recorded_idle_pairs(Database& db, qint64 wh_id, std::optional<int> bucket_index)
{
    const double now = now_jd(db);
    std::optional<AgingBucket> bucket;
    if (bucket_index) {
        bucket = AGING_BUCKETS.at(static_cast<std::size_t>(*bucket_index));
    }
    // One condition, in SQL for the kept record and in C++ for a stale pair reckoned again.
    const auto listed = [&bucket](double days) {
        if (!bucket) {
            return days > DEAD_STOCK_THRESHOLD;
        }
        const auto whole = static_cast<long long>(std::trunc(days));
        return whole >= bucket->from && (bucket->to == NO_UPPER_BOUND || whole <= bucket->to);
    };
    // The idle days are named in a subquery: a WHERE may not name an output column.
    QString sql = QStringLiteral("SELECT m.item_id, m.wh_id, m.stale, m.days FROM (SELECT p.item_id, p.wh_id, p.stale, "
                                 "?1 - (" TARVO_LATEST_MOVE("p") ") AS days FROM stock_pair_moves p) m "
                                                                 "WHERE (m.stale = 1 OR (m.days IS NOT NULL AND ");
    Params params{now};
    if (!bucket) {
        sql += QStringLiteral("m.days > ?2))");
        params << DEAD_STOCK_THRESHOLD;
    } else {
        // Whole days: truncated toward zero (a server's CAST alone would round).
        sql += QStringLiteral("CAST(trunc(m.days) AS INTEGER) >= ?2");
        params << bucket->from;
        if (bucket->to != NO_UPPER_BOUND) {
            sql += QStringLiteral(" AND CAST(trunc(m.days) AS INTEGER) <= ?3");
            params << bucket->to;
        }
        sql += QStringLiteral("))");
    }
    if (wh_id != 0) {
        sql += QStringLiteral(" AND m.wh_id = ?%1").arg(params.size() + 1);
        params << wh_id;
    }
    sql += QStringLiteral(" ORDER BY m.item_id, m.wh_id");
    std::vector<IdlePair> pairs;
    std::vector<std::size_t> stale;
    db.for_each_row_view(sql, params, [&pairs, &stale](const RowView& r) {
        if (r.integer(2) != 0) {
            stale.push_back(pairs.size());
        }
        pairs.push_back({{r.integer(0), r.integer(1)}, r.is_null(3) ? 0.0 : r.real(3)});
    });
    if (stale.empty()) {
        return pairs;
    }
    // A stale pair (its stock was given back or deleted since) is reckoned from its layers.
    std::vector<IdlePair> kept;
    kept.reserve(pairs.size());
    auto next_stale = stale.cbegin();
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        if (next_stale != stale.cend() && *next_stale == i) {
            ++next_stale;
            const std::optional<double> last = latest(reckon(db, pairs[i].pair));
            const double days = last ? now - *last : 0.0;
            if (!last || !listed(days)) {
                continue;
            }
            pairs[i].days_idle = days;
        }
        kept.push_back(pairs[i]);
    }
    return kept;
}

}  // namespace

std::vector<IdlePair> load_idle_pairs(Database& db, qint64 wh_id, std::optional<int> bucket_index)
{
    const std::vector<IdlePair> recorded = recorded_idle_pairs(db, wh_id, bucket_index);
    if (recorded.empty()) {
        return recorded;
    }
    // Only those holding stock: the pairs of the open layers, read in the same order from their
    // partial index and walked side by side (cheaper than a probe per pair).
    QString sql = QStringLiteral("SELECT sl.item_id, sl.wh_id FROM stock_layers sl WHERE " TARVO_OPEN_LAYER("sl"));
    Params params;
    if (wh_id != 0) {
        sql += QStringLiteral(" AND +sl.wh_id = ?");
        params << wh_id;
    }
    sql += QStringLiteral(" GROUP BY sl.item_id, sl.wh_id ORDER BY sl.item_id, sl.wh_id");
    std::vector<IdlePair> holding;
    auto next = recorded.cbegin();
    db.for_each_row_view(sql, params, [&](const RowView& r) {
        const ItemWarehouse pair{r.integer(0), r.integer(1)};
        while (next != recorded.cend() && next->pair < pair) {
            ++next;
        }
        if (next != recorded.cend() && next->pair == pair) {
            holding.push_back(*next);
        }
    });
    return holding;
}

std::vector<ItemWarehouse> find_idle_pairs_unfiltered(Database& db)
{
    std::vector<ItemWarehouse> pairs;
    for (const IdlePair& idle : recorded_idle_pairs(db, 0, std::nullopt)) {
        pairs.push_back(idle.pair);
    }
    return pairs;
}

std::vector<ItemWarehouse> find_idle_pairs(Database& db, qint64 wh_id)
{
    std::vector<ItemWarehouse> pairs;
    for (const IdlePair& idle : load_idle_pairs(db, wh_id)) {
        pairs.push_back(idle.pair);
    }
    return pairs;
}

QHash<ItemWarehouse, PairMovement> load_pair_movements(Database& db, const std::vector<ItemWarehouse>& pairs)
{
    QHash<ItemWarehouse, PairMovement> movements;
    if (pairs.empty()) {
        return movements;
    }
    const double now = now_jd(db);
    // The kept record of many pairs in one statement each run (two parameters a pair); a stale or
    // missing pair is reckoned from its layers.
    constexpr std::size_t PAIRS_PER_STATEMENT = 400;
    QSet<ItemWarehouse> kept;
    for (std::size_t run = 0; run < pairs.size(); run += PAIRS_PER_STATEMENT) {
        const std::size_t run_end = std::min(run + PAIRS_PER_STATEMENT, pairs.size());
        QStringList tuples;
        Params params;
        for (std::size_t i = run; i < run_end; ++i) {
            tuples << QStringLiteral("(?, ?)");
            params << pairs[i].first << pairs[i].second;
        }
        db.for_each_row_view(QStringLiteral("WITH p(item_id, wh_id) AS (VALUES %1) SELECT m.item_id, m.wh_id, "
                                            "m.receipt_jd, m.issue_jd FROM p CROSS JOIN stock_pair_moves m ON "
                                            "m.item_id = p.item_id AND m.wh_id = p.wh_id WHERE m.stale = 0")
                                 .arg(tuples.join(QStringLiteral(", "))),
                             params, [&](const RowView& r) {
                                 const ItemWarehouse pair{r.integer(0), r.integer(1)};
                                 movements.insert(pair, movement_of(Moments{moment(r, 2), moment(r, 3)}, now));
                                 kept.insert(pair);
                             });
    }
    for (const ItemWarehouse& pair : pairs) {
        if (!kept.contains(pair) && !movements.contains(pair)) {
            movements.insert(pair, movement_of(reckon(db, pair), now));
        }
    }
    return movements;
}

PairMovement reckon_pair_movement(Database& db, const ItemWarehouse& pair)
{
    return movement_of(reckon(db, pair), now_jd(db));
}

}  // namespace tarvo
