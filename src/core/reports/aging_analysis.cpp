/*
 * Sorts the open stock layers into age buckets and totals them by unit and by currency. The full
 * report and the detail pages share one query builder and one row reader, so their rows have the
 * same form and order; the summary runs a lighter query through the same day and bucket functions.
 * SQLite measures each age against the current time while reading, and the result is truncated and
 * classified here. Totals and shares are not stored but worked out from the buckets on each call.
 */
#include "core/reports/aging_analysis.h"

#include "core/base/config.h"
#include "core/db/database.h"
#include "core/db/settings.h"
#include "core/ledger/currency_split.h"
#include "core/ledger/stock_queries.h"

#include <QHash>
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
    // Unreadable and non-finite values count as 0 too, and must be caught before the cast, which
    // is undefined for them. An age of 30.9 becomes 30 and so still falls in 0-30.
    if (!ok || !std::isfinite(value)) {
        return 0;
    }
    return static_cast<int>(std::trunc(value));
}

int aging_bucket_index(int days)
{
    // The index is signed so that it can pass 0 and end the loop.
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
    // at() throws for an index out of range; a negative one turns into a huge unsigned number and
    // is refused as well.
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
            // A bucket worth 250 out of 1000 gets 25 percent; the test also prevents a division by
            // a zero total.
            row.shares.push_back({currency, value, total > 0 ? value / total * 100.0 : 0.0});
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

namespace {

// Adds every bucket up front, so that a bucket index is also a position in report.buckets and
// buckets without stock still show up in the summary.
AgingReport empty_report(Database& db)
{
    AgingReport report;
    report.system_currency = get_system_currency(db);
    for (std::size_t i = 0; i < AGING_BUCKETS.size(); ++i) {
        report.buckets.push_back({aging_bucket_key(static_cast<int>(i)), {}, MoneyByCurrency(report.system_currency)});
    }
    return report;
}

// The open layers (of one warehouse with wh_id), optionally after a start, in receipt order,
// through the partial index of the open layers by receipt date; the names are looked up for the
// rows read only. Columns: layer id, item code, item name, warehouse name, location code, lot,
// remaining, unit cost, currency, receipt date, days since, expiry date, unit.
QString detail_sql(qint64 wh_id, const std::optional<AgingDetailStart>& after, int limit, Params& params)
{
    // Values are appended to params in the order their placeholders appear: warehouse, start date,
    // start id, limit. A new condition must keep the two in step.
    QString sql = QStringLiteral(
        "WITH page AS (SELECT sl.id, sl.item_id, sl.wh_id, sl.loc_id, sl.lot, sl.qty_in - sl.qty_out AS qty, "
        "sl.unit_cost, sl.currency, sl.date_in, sl.expiry_date FROM stock_layers sl WHERE " TARVO_OPEN_LAYER("sl"));
    if (wh_id != 0) {
        sql += QStringLiteral(" AND +sl.wh_id = ?");  // not through the index of all the warehouse's layers
        params << wh_id;
    }
    if (after) {
        // Compares the date first and the id only on equal dates: after ('2026-01-05', 7) comes
        // ('2026-01-05', 8), then later dates. With the date alone, layers received on the same
        // date would be skipped or repeated at a page break.
        sql += QStringLiteral(" AND (sl.date_in, sl.id) > (?, ?)");
        params << after->date_in << after->layer_id;
    }
    sql += QStringLiteral(" ORDER BY sl.date_in, sl.id");
    if (limit > 0) {
        sql += QStringLiteral(" LIMIT ?");
        params << limit;
    }
    // CROSS JOIN makes SQLite read the page first and look up names from it, and the LEFT JOIN
    // keeps layers without a location. The order is stated again because SQL does not promise that
    // the inner one survives the joins.
    sql += QStringLiteral(
        ") SELECT p.id, i.code, i.name, w.name, l.code, p.lot, p.qty, p.unit_cost, p.currency, p.date_in, "
        "julianday('now') - julianday(p.date_in), p.expiry_date, i.uom "
        "FROM page p CROSS JOIN items i ON i.id = p.item_id CROSS JOIN warehouses w ON w.id = p.wh_id "
        "LEFT JOIN locations l ON l.id = p.loc_id ORDER BY p.date_in, p.id");
    return sql;
}

// Reads by position, so the numbers must follow the outer SELECT list of detail_sql.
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
    detail.expiry_date = row.text(11);
    detail.uom = row.text(12);
    detail.bucket = aging_bucket_index(detail.days);
    return detail;
}

// A unit seen for the first time starts at 0 in the map. The bucket index is not checked here and
// has to come from aging_bucket_index.
void add_to_bucket(AgingReport& report, int bucket, const QString& uom, double qty, const QString& currency,
                   double value)
{
    AgingBucketTotal& total = report.buckets[static_cast<std::size_t>(bucket)];
    total.qty[uom] += qty;
    total.value.add(currency, value);
}

}  // namespace

AgingReport compute_aging_report(Database& db, qint64 wh_id)
{
    AgingReport report = empty_report(db);
    Params params;
    db.for_each_row_view(detail_sql(wh_id, std::nullopt, 0, params), params, [&report](const RowView& row) {
        AgingDetailRow detail = detail_row(row);
        // Must come before the move below, after which the row's texts can no longer be relied on.
        add_to_bucket(report, detail.bucket, detail.uom, detail.qty, detail.currency, detail.value());
        report.details.push_back(std::move(detail));
    });
    return report;
}

AgingReport compute_aging_summary(Database& db, qint64 wh_id)
{
    AgingReport report = empty_report(db);
    // The units come from one read of the items, not from a lookup per layer.
    QHash<qint64, QString> units;
    db.for_each_row_view(QStringLiteral("SELECT id, uom FROM items"), {},
                         [&units](const RowView& row) { units.insert(row.integer(0), row.text(1)); });
    QString sql = QStringLiteral(
        "SELECT sl.qty_in - sl.qty_out, sl.unit_cost, sl.currency, "
        "julianday('now') - julianday(sl.date_in), sl.item_id FROM stock_layers sl WHERE " TARVO_OPEN_LAYER("sl"));
    Params params;
    if (wh_id != 0) {
        // The unary plus makes the column an expression, which SQLite does not look up in an index
        // on wh_id.
        sql += QStringLiteral(" AND +sl.wh_id = ?");
        params << wh_id;
    }
    db.for_each_row_view(sql, params, [&report, &units](const RowView& row) {
        const double qty = row.real(0);
        // The value is the same product as AgingDetailRow::value(); change both together, or the
        // two reports will show different totals.
        add_to_bucket(report, aging_bucket_index(whole_days(row.value(3))), units.value(row.integer(4)), qty,
                      row.text(2), qty * row.real(1));
    });
    return report;
}

AgingDetailPage load_aging_detail_page(Database& db, qint64 wh_id, const std::optional<AgingDetailStart>& after,
                                       int limit)
{
    // detail_sql takes 0 or less as no limit, which would read every layer into one page.
    limit = std::max(limit, 1);
    AgingDetailPage page;
    Params params;
    db.for_each_row_view(detail_sql(wh_id, after, limit, params), params,
                         [&page](const RowView& row) { page.rows.push_back(detail_row(row)); });
    // A full page may have more after it, a shorter one is the last. With 100 layers and a limit
    // of 50, the second page still gets a next start, and the third comes back empty without one.
    if (static_cast<int>(page.rows.size()) == limit) {
        page.next = AgingDetailStart{page.rows.back().date_in, page.rows.back().layer_id};
    }
    return page;
}

}  // namespace tarvo
