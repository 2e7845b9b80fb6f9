#pragma once
// Inventory counts and their lines: creation with automatic loading from the stock layers,
// the system-quantity snapshot of a line, the valued variance of a line, and the status changes.
// The correction posting and the deletion of a count live in count_correction.

#include "core/db/row.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

namespace tarvo {

class Database;

inline const QString COUNT_OPEN = QStringLiteral("OPEN");
inline const QString COUNT_CLOSED = QStringLiteral("CLOSED");

// One entry of the count list.
struct CountSummary {
    qint64 id = 0;
    QString doc_no;
    QString status;
    QString date_start;
};

struct CountHeader {
    qint64 id = 0;
    QString doc_no;
    qint64 wh_id = 0;
    QString status;
    QString date_start;
    QVariant date_close;
    bool mode_blind = false;
};

// One line as the lines table shows it.
struct CountLineRow {
    qint64 id = 0;
    qint64 item_id = 0;
    QString item_code;
    QString item_name;
    std::optional<qint64> loc_id;
    QString loc_code;  // empty without a location
    QVariant lot;      // as stored (invalid = no value)
    double system_qty = 0;
    std::optional<double> counted_qty;
    double variance_qty = 0;
    double variance_value = 0;
};

// One stored line, as the line dialog edits it.
struct CountLineRecord {
    qint64 id = 0;
    qint64 count_id = 0;
    qint64 item_id = 0;
    std::optional<qint64> loc_id;
    QVariant lot;
    double system_qty = 0;
    std::optional<double> counted_qty;
};

struct LineVariance {
    double variance = 0;
    double value = 0;
};

struct NewCountRequest {
    QString doc_no;  // trimmed by the caller
    qint64 wh_id = 0;
    QDate date;
    bool blind = false;
    bool load_stock = true;  // one line per item, location and lot in stock
};

struct CountLineRequest {
    qint64 count_id = 0;
    std::optional<qint64> line_id;  // no value: a new line
    qint64 item_id = 0;
    std::optional<qint64> loc_id;
    QString lot;  // trimmed; empty = no lot
    double counted_qty = 0;
};

// Every count, newest start date first.
std::vector<CountSummary> load_counts(Database& db);
std::optional<CountHeader> get_count(Database& db, qint64 count_id);
// The count's lines whose item exists, in storage order.
std::vector<CountLineRow> load_count_lines(Database& db, qint64 count_id);
std::optional<CountLineRecord> get_count_line(Database& db, qint64 line_id);
int count_line_total(Database& db, qint64 count_id);

// Inserts the count and, when asked, its loaded lines, in one transaction. Returns the count id.
qint64 create_count(Database& db, const NewCountRequest& request);

// The quantity in stock at exactly this place and lot (the strict lookup), summed.
double place_stock_quantity(Database& db, qint64 item_id, qint64 wh_id, std::optional<qint64> loc_id,
                            const QString& lot);

// Stores a new line with the stock snapshot as its system quantity, or updates an existing
// line's item, place and counted quantity while its snapshot stays. Each statement commits on
// its own. Returns the line id, or no value when the count no longer exists.
std::optional<qint64> save_count_line(Database& db, const CountLineRequest& request);
void delete_count_line(Database& db, qint64 line_id);

// Mean unit cost of the open layers of the item in the warehouse at the place (and, when
// with_lot, the lot: an empty lot means the layers without lot); when that is missing or zero,
// the mean over all open layers of the item in the warehouse; else 0.
double count_unit_cost(Database& db, qint64 item_id, qint64 wh_id, std::optional<qint64> loc_id, const QString& lot,
                       bool with_lot);

// Recomputes and stores one line's variance (counted - system) and its value. counted_qty with
// no value uses the stored counted quantity. A missing line or any failure is written to the
// console and gives (0, 0).
LineVariance recalc_count_line(Database& db, qint64 line_id, std::optional<double> counted_qty);

struct CountedLine {
    qint64 line_id = 0;
    double counted_qty = 0;
};
// recalc_count_line for many lines, written in one transaction (one sync instead of one per
// line). Results in the order given.
std::vector<LineVariance> recalc_count_lines(Database& db, const std::vector<CountedLine>& lines);

// Sets CLOSED with the closing time when the count exists and is not closed yet.
void mark_count_closed(Database& db, qint64 count_id);
// Sets OPEN and clears the closing time.
void reopen_count(Database& db, qint64 count_id);

// "A1 (Z2-N3)": the code, then the set parts of zone, row, level and bin.
QString count_location_text(const QString& code, const QVariant& zone, const QVariant& row, const QVariant& level,
                            const QVariant& bin);

}  // namespace tarvo
