#include "core/reports/aging_analysis.h"

#include "core/base/config.h"
#include "core/db/database.h"
#include "core/db/settings.h"
#include "core/ledger/currency_split.h"
#include "core/ledger/stock_queries.h"

#include <algorithm>
#include <cmath>

namespace tarvo {

int whole_days(const QVariant& days)
{
    if (is_sql_null(days)) {
        return 0;
    }
    bool ok = false;
    const double value = days.toDouble(&ok);
    if (!ok || !std::isfinite(value)) {
        return 0;
    }
    return static_cast<int>(std::trunc(value));
}

int aging_bucket_index(int days)
{
    for (int i = static_cast<int>(AGING_BUCKETS.size()) - 1; i >= 0; --i) {
        const AgingBucket& bucket = AGING_BUCKETS[static_cast<std::size_t>(i)];
        if (days >= bucket.from && (bucket.to == NO_UPPER_BOUND || days <= bucket.to)) {
            return i;
        }
    }
    return 0;
}

QString aging_bucket_key(int bucket_index)
{
    const AgingBucket& bucket = AGING_BUCKETS.at(static_cast<std::size_t>(bucket_index));
    if (bucket.to == NO_UPPER_BOUND) {
        return QString::number(bucket.from) + QLatin1Char('+');
    }
    return QString::number(bucket.from) + QLatin1Char('-') + QString::number(bucket.to);
}

MoneyByCurrency AgingReport::total_value() const
{
    MoneyByCurrency total(system_currency);
    for (const AgingBucketTotal& bucket : buckets) {
        total += bucket.value;
    }
    return total;
}

std::vector<AgingSummaryRow> AgingReport::summary() const
{
    const auto totals = total_value().entries();
    std::vector<AgingSummaryRow> rows;
    rows.reserve(buckets.size());
    for (const AgingBucketTotal& bucket : buckets) {
        AgingSummaryRow row{bucket.key, bucket.qty, {}};
        for (const auto& [currency, total] : totals) {
            const double value = bucket.value.amount(currency);
            row.shares.push_back({currency, value, total > 0 ? value / total * 100.0 : 0.0});
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

namespace {

AgingReport empty_report(Database& db)
{
    AgingReport report;
    report.system_currency = get_system_currency(db);
    for (std::size_t i = 0; i < AGING_BUCKETS.size(); ++i) {
        report.buckets.push_back({aging_bucket_key(static_cast<int>(i)), 0, MoneyByCurrency(report.system_currency)});
    }
    return report;
}

// The open layers (of one warehouse with wh_id), optionally after a start, in receipt order,
// through the partial index of the open layers by receipt date; the names are looked up for the
// rows read only. Columns: layer id, item code, item name, warehouse name, location code, lot,
// remaining, unit cost, currency, receipt date, days since.
QString detail_sql(qint64 wh_id, const std::optional<AgingDetailStart>& after, int limit, Params& params)
{
    QString sql = QStringLiteral(
        "WITH page AS (SELECT sl.id, sl.item_id, sl.wh_id, sl.loc_id, sl.lot, sl.qty_in - sl.qty_out AS qty, "
        "sl.unit_cost, sl.currency, sl.date_in FROM stock_layers sl WHERE " TARVO_OPEN_LAYER("sl"));
    if (wh_id != 0) {
        sql += QStringLiteral(" AND +sl.wh_id = ?");  // not through the index of all the warehouse's layers
        params << wh_id;
    }
    if (after) {
        sql += QStringLiteral(" AND (sl.date_in, sl.id) > (?, ?)");
        params << after->date_in << after->layer_id;
    }
    sql += QStringLiteral(" ORDER BY sl.date_in, sl.id");
    if (limit > 0) {
        sql += QStringLiteral(" LIMIT ?");
        params << limit;
    }
    sql += QStringLiteral(
        ") SELECT p.id, i.code, i.name, w.name, l.code, p.lot, p.qty, p.unit_cost, p.currency, p.date_in, "
        "julianday('now') - julianday(p.date_in) "
        "FROM page p CROSS JOIN items i ON i.id = p.item_id CROSS JOIN warehouses w ON w.id = p.wh_id "
        "LEFT JOIN locations l ON l.id = p.loc_id ORDER BY p.date_in, p.id");
    return sql;
}

AgingDetailRow detail_row(const RowView& row)
{
    AgingDetailRow detail;
    detail.layer_id = row.integer(0);
    detail.item_code = row.text(1);
    detail.item_name = row.text(2);
    detail.wh_name = row.text(3);
    detail.loc_code = row.text(4);
    detail.lot = row.text(5);
    detail.qty = row.real(6);
    detail.unit_cost = row.real(7);
    detail.currency = row.text(8);
    detail.date_in = row.text(9);
    detail.days = whole_days(row.value(10));
    detail.bucket = aging_bucket_index(detail.days);
    return detail;
}

void add_to_bucket(AgingReport& report, int bucket, double qty, const QString& currency, double value)
{
    AgingBucketTotal& total = report.buckets[static_cast<std::size_t>(bucket)];
    total.qty += qty;
    total.value.add(currency, value);
}

}  // namespace

AgingReport compute_aging_report(Database& db, qint64 wh_id)
{
    AgingReport report = empty_report(db);
    Params params;
    db.for_each_row_view(detail_sql(wh_id, std::nullopt, 0, params), params, [&report](const RowView& row) {
        AgingDetailRow detail = detail_row(row);
        add_to_bucket(report, detail.bucket, detail.qty, detail.currency, detail.value());
        report.details.push_back(std::move(detail));
    });
    return report;
}

AgingReport compute_aging_summary(Database& db, qint64 wh_id)
{
    AgingReport report = empty_report(db);
    QString sql =
        QStringLiteral("SELECT sl.qty_in - sl.qty_out, sl.unit_cost, sl.currency, "
                       "julianday('now') - julianday(sl.date_in) FROM stock_layers sl WHERE " TARVO_OPEN_LAYER("sl"));
    Params params;
    if (wh_id != 0) {
        sql += QStringLiteral(" AND +sl.wh_id = ?");
        params << wh_id;
    }
    db.for_each_row_view(sql, params, [&report](const RowView& row) {
        const double qty = row.real(0);
        add_to_bucket(report, aging_bucket_index(whole_days(row.value(3))), qty, row.text(2), qty * row.real(1));
    });
    return report;
}

AgingDetailPage load_aging_detail_page(Database& db, qint64 wh_id, const std::optional<AgingDetailStart>& after,
                                       int limit)
{
    limit = std::max(limit, 1);
    AgingDetailPage page;
    Params params;
    db.for_each_row_view(detail_sql(wh_id, after, limit, params), params,
                         [&page](const RowView& row) { page.rows.push_back(detail_row(row)); });
    if (static_cast<int>(page.rows.size()) == limit) {
        page.next = AgingDetailStart{page.rows.back().date_in, page.rows.back().layer_id};
    }
    return page;
}

int DeadStockRow::whole_days_idle() const
{
    return whole_days(days_idle);
}

std::vector<DeadStockRow> get_dead_stock(Database& db, qint64 wh_id, std::optional<int> bucket_index)
{
    return get_dead_stock_page(db, wh_id, bucket_index, 0, 0).rows;
}

DeadStockPage get_dead_stock_page(Database& db, qint64 wh_id, std::optional<int> bucket_index, int offset, int limit)
{
    // First the page's places alone: the open layers grouped per place with only their latest
    // receipt, filtered, ordered and cut to the page (the unary + keeps the warehouse filter off
    // the index that holds every layer of a warehouse, consumed ones included). Then only those
    // places sum their layers, through the partial index, and look up their names. Ties keep a
    // fixed order so that pages neither repeat nor skip a place.
    QString sql = QStringLiteral("WITH k AS (SELECT sl.item_id, sl.wh_id, sl.loc_id, sl.lot, "
                                 "COALESCE(julianday('now') - julianday(MAX(sl.date_in)), 0) AS days_idle "
                                 "FROM stock_layers sl WHERE " TARVO_OPEN_LAYER("sl"));
    Params params;
    if (wh_id != 0) {
        sql += QStringLiteral(" AND +sl.wh_id = ?");
        params << wh_id;
    }
    sql += QStringLiteral(" GROUP BY sl.item_id, sl.wh_id, sl.loc_id, sl.lot");
    if (!bucket_index) {
        // The date text of the latest receipt against a day before the threshold rules most
        // fresh places out before their exact age is reckoned; it never rules out an idle one.
        sql += QStringLiteral(" HAVING MAX(sl.date_in) < date('now', ?) AND days_idle > ?");
        params << QStringLiteral("-%1 days").arg(DEAD_STOCK_THRESHOLD - 1) << DEAD_STOCK_THRESHOLD;
    } else {
        // Whole days: CAST truncates toward zero, as whole_days does.
        const AgingBucket& bucket = AGING_BUCKETS.at(static_cast<std::size_t>(*bucket_index));
        sql += QStringLiteral(" HAVING CAST(days_idle AS INTEGER) >= ?");
        params << bucket.from;
        if (bucket.to != NO_UPPER_BOUND) {
            sql += QStringLiteral(" AND CAST(days_idle AS INTEGER) <= ?");
            params << bucket.to;
        }
    }
    sql += QStringLiteral(" ORDER BY days_idle DESC, sl.item_id, sl.wh_id, sl.loc_id, sl.lot");
    if (limit > 0) {
        sql += QStringLiteral(" LIMIT ? OFFSET ?");
        params << limit << std::max(offset, 0);
    }
    sql += QStringLiteral(
        "), p AS (SELECT k.item_id, k.wh_id, k.loc_id, k.lot, k.days_idle, SUM(sl.qty_in - sl.qty_out) AS "
        "qty, " TARVO_STOCK_VALUE("sl") " AS value, sl.currency AS currency, MAX(sl.date_in) AS "
                                        "last_date_in, " TARVO_CURRENCY_RANGE(
                                            "sl") " FROM k CROSS JOIN stock_layers sl ON sl.item_id = k.item_id "
                                                  "AND sl.wh_id = k.wh_id AND sl.loc_id IS k.loc_id AND sl.lot IS "
                                                  "k.lot AND " TARVO_OPEN_LAYER(
                                                      "sl") " GROUP BY k.item_id, k.wh_id, k.loc_id, k.lot) "
                                                            "SELECT i.code AS item_code, i.name AS item_name, w.name "
                                                            "AS wh_name, l.code AS loc_code, p.lot, p.qty, "
                                                            "p.value, p.currency, p.last_date_in, p.days_idle, "
                                                            "p.cur_lo, p.cur_hi, p.item_id, p.wh_id, p.loc_id, "
                                                            "p.lot "
                                                            "FROM p "
                                                            "CROSS JOIN items i ON i.id = p.item_id "
                                                            "CROSS JOIN warehouses w ON w.id = p.wh_id "
                                                            "LEFT JOIN locations l ON l.id = p.loc_id "
                                                            "ORDER BY p.days_idle DESC, p.item_id, p.wh_id, p.loc_id, "
                                                            "p.lot");

    std::vector<DeadStockRow> result;
    std::vector<MixedRow> mixed;  // rows to split by currency
    db.for_each_row_view(sql, params, [&result, &mixed](const RowView& row) {
        DeadStockRow r;
        r.item_code = row.text(0);
        r.item_name = row.text(1);
        r.wh_name = row.text(2);
        r.loc_code = row.text(3);
        r.lot = row.text(4);
        r.qty = row.real(5);
        r.value = row.real(6);
        r.currency = row.text(7);
        r.last_date_in = row.text(8);
        r.days_idle = row.real(9);
        if (may_mix_currencies(row.text(10), row.text(11))) {
            mixed.push_back({result.size(), PlaceKey{row.integer(12), row.integer(13), row.value(14), row.value(15)}});
        }
        result.push_back(std::move(r));
    });
    DeadStockPage page;
    if (limit > 0 && static_cast<int>(result.size()) == limit) {
        page.next = std::max(offset, 0) + limit;
    }
    // Rare: a place bought in several currencies is listed once per currency; it stays idle
    // as a whole, so each part keeps the place's latest receipt.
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
