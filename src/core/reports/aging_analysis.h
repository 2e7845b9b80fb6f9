#pragma once
// How old the stock on hand is: totals per age bucket, every open layer with its age; the
// dead-stock list is in dead_stock.h.

#include "core/base/page.h"
#include "core/reports/dead_stock.h"
#include "core/valuation/stock_value.h"

#include <QString>
#include <QVariant>
#include <map>
#include <optional>
#include <vector>

namespace tarvo {

class Database;

// Whole days of an age in days: truncated toward zero; a missing age counts as 0.
int whole_days(const QVariant& days);

// Index into AGING_BUCKETS of a whole-day age. Buckets are tried from the oldest to the
// youngest, both bounds included, so 365 lands in the open bucket; a negative age (a receipt
// dated in the future) lands in the youngest.
int aging_bucket_index(int days);

// "0-30", ..., "365+".
QString aging_bucket_key(int bucket_index);

// Quantities kept apart by unit of measure (kom, m, l ...): pieces and metres are never added.
using QuantityByUnit = std::map<QString, double>;

struct AgingBucketTotal {
    QString key;
    QuantityByUnit qty;
    MoneyByCurrency value;
};

// One open layer with its age.
struct AgingDetailRow {
    QString item_code;
    QString item_name;
    QString wh_name;
    QString loc_code;  // empty without a location
    QString lot;       // empty without a lot
    double qty = 0;
    double unit_cost = 0;
    QString currency;
    QString date_in;      // as stored
    QString expiry_date;  // as stored; empty when the layer has none
    QString uom;
    int days = 0;    // whole days
    int bucket = 0;  // index into AGING_BUCKETS
    qint64 layer_id = 0;

    double value() const { return qty * unit_cost; }
};

// A bucket's share of one currency's total value.
struct CurrencyShare {
    QString currency;
    double value = 0;
    double percent = 0;  // of that currency's total; 0 when the total is not positive
};

// One row of the summary: a bucket with its value and share per currency. Shares are listed
// for every currency of the report (system currency first), so a bucket without stock in a
// currency shows 0 there.
struct AgingSummaryRow {
    QString key;
    QuantityByUnit qty;
    std::vector<CurrencyShare> shares;
};

struct AgingReport {
    QString system_currency = QStringLiteral("RSD");
    std::vector<AgingBucketTotal> buckets;  // in the order of AGING_BUCKETS
    std::vector<AgingDetailRow> details;    // oldest receipt first
    // Per currency; values of different currencies are never added.
    MoneyByCurrency total_value() const;
    // Five rows in age order ("0-30", "31-90", "91-180", "181-365", "365+").
    std::vector<AgingSummaryRow> summary() const;
};

// Reads the open layers (of one warehouse, or all with wh_id 0) and totals them by bucket.
// Throws DatabaseError.
AgingReport compute_aging_report(Database& db, qint64 wh_id = 0);

// The same report without its detail rows: one pass over the open layers, no names looked up.
// Throws DatabaseError.
AgingReport compute_aging_summary(Database& db, qint64 wh_id = 0);

// Where a page of the detail rows starts: after the layer received at `date_in` with this id.
struct AgingDetailStart {
    QString date_in;
    qint64 layer_id = 0;
};
using AgingDetailPage = Page<AgingDetailRow, AgingDetailStart>;

// The report's detail rows, at most `limit` of them, in its order (oldest receipt first),
// after `after` (from the first without one). A page walks the receipt-date index of the open
// layers from where the last one ended and looks up the names of its own rows only, so its
// cost follows the page. Throws DatabaseError.
AgingDetailPage load_aging_detail_page(Database& db, qint64 wh_id, const std::optional<AgingDetailStart>& after,
                                       int limit);

}  // namespace tarvo
