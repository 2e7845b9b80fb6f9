#include "core/reports/aging_analysis.h"

#include "core/base/config.h"
#include "core/db/database.h"
#include "core/db/settings.h"
#include "core/ledger/currency_split.h"
#include "core/ledger/stock_queries.h"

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

AgingReport compute_aging_report(Database& db, qint64 wh_id)
{
    AgingReport report;
    report.system_currency = get_system_currency(db);
    for (std::size_t i = 0; i < AGING_BUCKETS.size(); ++i) {
        report.buckets.push_back({aging_bucket_key(static_cast<int>(i)), 0, MoneyByCurrency(report.system_currency)});
    }
    for_each_aging_layer(db, wh_id, [&report](const RowView& row) {
        AgingDetailRow detail;
        detail.item_code = row.text(1);
        detail.item_name = row.text(2);
        detail.wh_name = row.text(4);
        detail.loc_code = row.text(6);
        detail.lot = row.text(7);
        detail.qty = row.real(8);
        detail.unit_cost = row.real(9);
        detail.currency = row.text(10);
        detail.date_in = row.text(11);
        detail.days = whole_days(row.value(12));
        detail.bucket = aging_bucket_index(detail.days);

        AgingBucketTotal& bucket = report.buckets[static_cast<std::size_t>(detail.bucket)];
        bucket.qty += detail.qty;
        bucket.value.add(detail.currency, detail.value());
        report.details.push_back(std::move(detail));
    });
    return report;
}

int DeadStockRow::whole_days_idle() const
{
    return whole_days(days_idle);
}

std::vector<DeadStockRow> get_dead_stock(Database& db, qint64 wh_id, std::optional<int> bucket_index)
{
    // With the latest receipt as the only MIN/MAX aggregate, SQLite takes the bare currency
    // column from the layer that holds that latest date_in. The open layers are grouped and
    // filtered before the names are joined (the unary + keeps the warehouse filter off the
    // index that holds every layer of a warehouse, consumed ones included).
    QString sql = QStringLiteral(
        "WITH g AS (SELECT sl.item_id, sl.wh_id, sl.loc_id, sl.lot, SUM(sl.qty_in - sl.qty_out) AS "
        "qty, " TARVO_STOCK_VALUE("sl") " AS value, sl.currency AS currency, "
                                        "MAX(sl.date_in) AS last_date_in, COALESCE(julianday('now') - "
                                        "julianday(MAX(sl.date_in)), 0) AS days_idle, " TARVO_CURRENCY_RANGE(
                                            "sl") " "
                                                  "FROM stock_layers sl WHERE " TARVO_OPEN_LAYER("sl"));
    Params params;
    if (wh_id != 0) {
        sql += QStringLiteral(" AND +sl.wh_id = ?");
        params << wh_id;
    }
    sql += QStringLiteral(" GROUP BY sl.item_id, sl.wh_id, sl.loc_id, sl.lot");
    if (!bucket_index) {
        sql += QStringLiteral(" HAVING days_idle > ?");
        params << DEAD_STOCK_THRESHOLD;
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
    sql += QStringLiteral(
        ") SELECT i.code AS item_code, i.name AS item_name, w.name AS wh_name, l.code AS loc_code, g.lot, g.qty, "
        "g.value, g.currency, g.last_date_in, g.days_idle, g.cur_lo, g.cur_hi, g.item_id, g.wh_id, g.loc_id, "
        "g.lot "
        "FROM g "
        "CROSS JOIN items i ON i.id = g.item_id "
        "CROSS JOIN warehouses w ON w.id = g.wh_id "
        "LEFT JOIN locations l ON l.id = g.loc_id");
    sql += QStringLiteral(" ORDER BY g.days_idle DESC");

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
    // Rare: a place bought in several currencies is listed once per currency; it stays idle
    // as a whole, so each part keeps the place's latest receipt.
    return split_rows_by_currency(db, std::move(result), mixed,
                                  [](const DeadStockRow& whole, const CurrencyPart& part) {
                                      std::optional<DeadStockRow> row = whole;
                                      row->qty = part.qty;
                                      row->value = part.value;
                                      row->currency = part.currency;
                                      return row;
                                  });
}

}  // namespace tarvo
