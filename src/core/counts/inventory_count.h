#pragma once
// Inventory counts and their lines: creation with automatic loading from the stock layers,
// the system-quantity snapshot of a line, the valued variance of a line, and the status changes.
// The correction posting and the deletion of a count live in count_correction.

#include "core/counts/count_line_values.h"
#include "core/db/database.h"
#include "core/db/row.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

namespace tarvo {

inline const QString COUNT_OPEN = QStringLiteral("OPEN");
inline const QString COUNT_CLOSED = QStringLiteral("CLOSED");

// Quantities are decimals of two places: differences are rounded to this step before they are
// compared or stored, and a difference of one step or less is counting noise, never posted.
constexpr double COUNT_QTY_STEP = 0.01;
double round_count_qty(double qty);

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
    // The system quantity the place has now by the count's rule (stock less what this count's
    // corrections did there), and whether it differs from the line's; only for open counts.
    double current_system_qty = 0;
    bool outdated = false;
};

// A line whose place's stock moved after its system quantity was taken.
struct OutdatedCountLine {
    qint64 line_id = 0;
    QString item_code;
    QString loc_code;  // empty without a location
    QString lot;       // empty without a lot
    double system_qty = 0;
    double now_qty = 0;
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

struct NewCountRequest {
    QString doc_no;  // trimmed by the caller
    qint64 wh_id = 0;
    QDate date;
    bool blind = false;
    bool load_stock = true;  // one line per item, location and lot in stock
    // When doc_no is taken at the moment of creation: false refuses with CountNumberTakenError,
    // true takes the first free "doc_no-2", "doc_no-3", ...
    bool new_number_if_taken = false;
};

// The count number is taken; message() is the program's own words.
class CountNumberTakenError : public DatabaseError {
public:
    explicit CountNumberTakenError(const QString& doc_no);
    const QString& doc_no() const { return doc_no_; }

private:
    QString doc_no_;
};

struct CreatedCount {
    qint64 id = 0;
    QString doc_no;  // as written: the request's, or the free one taken in its place
};

struct CountLineRequest {
    qint64 count_id = 0;
    std::optional<qint64> line_id;  // no value: a new line
    qint64 item_id = 0;
    std::optional<qint64> loc_id;
    QString lot;  // trimmed; empty = no lot
    double counted_qty = 0;
};

struct CountLineSave {
    enum class Outcome {
        Saved,         // `line_id` is the new or edited line
        Merged,        // the place was in the count: the quantity was added to `line_id`
        PlaceTaken,    // an edit moved a line onto another line's place (`line_id`); nothing changed
        CountMissing,  // nothing changed
    };
    Outcome outcome = Outcome::CountMissing;
    qint64 line_id = 0;
};

// Every count, newest start date first.
std::vector<CountSummary> load_counts(Database& db);
std::optional<CountHeader> get_count(Database& db, qint64 count_id);
// The count with exactly this number, or none.
std::optional<qint64> find_count_by_number(Database& db, const QString& doc_no);
// The count's lines whose item exists, in storage order.
std::vector<CountLineRow> load_count_lines(Database& db, qint64 count_id);
std::optional<CountLineRecord> get_count_line(Database& db, qint64 line_id);
int count_line_total(Database& db, qint64 count_id);

// Inserts the count and, when asked, its loaded lines, in one transaction. Returns the count id.
// Loaded lines of a blind count start uncounted; of a visible count, counted as the system says.
// The number is checked inside the same write transaction, so two processes never collide on it.
CreatedCount create_numbered_count(Database& db, const NewCountRequest& request);
qint64 create_count(Database& db, const NewCountRequest& request);

// The quantity in stock at exactly this place and lot (the strict lookup), summed.
double place_stock_quantity(Database& db, qint64 item_id, qint64 wh_id, std::optional<qint64> loc_id,
                            const QString& lot);

// The system quantity of a place for this count: the stock at exactly this item, warehouse,
// location and lot, less what this count's own correction documents did there. A posted
// correction thus never changes the system quantity of its own lines.
double count_system_quantity(Database& db, qint64 count_id, qint64 item_id, std::optional<qint64> loc_id,
                             const QString& lot);

// A place of the count's warehouse: item, location (0 for none), lot key ('' for none).
using CountPlaceKey = std::tuple<qint64, qint64, QString>;

// What this count's correction documents did to the stock at each place they touched (positive:
// brought in), rounded; read from the count's own documents at once.
std::map<CountPlaceKey, double> count_correction_effects(Database& db, qint64 count_id);
// The same at one place.
double count_correction_effect(Database& db, qint64 count_id, qint64 item_id, std::optional<qint64> loc_id,
                               const QString& lot);

// The line of the count at exactly this place, other than `except_line`.
std::optional<qint64> count_line_at(Database& db, qint64 count_id, qint64 item_id, std::optional<qint64> loc_id,
                                    const QString& lot, std::optional<qint64> except_line = std::nullopt);

// A place appears once per count. A new line for a place already in the count adds its
// quantity to that line; a new line elsewhere takes the place's system quantity; an edit that
// changes the item, location or lot takes the system quantity of the new place. The line's
// variance is recomputed. One transaction.
CountLineSave save_count_line(Database& db, const CountLineRequest& request);

// Sets the counted quantity of a place (not added), making the line when the place is not in
// the count yet. Returns the line id; nothing when the count no longer exists.
std::optional<qint64> set_counted_at_place(Database& db, qint64 count_id, qint64 item_id, std::optional<qint64> loc_id,
                                           const QString& lot, double counted_qty);

struct CountAtPlace {
    qint64 item_id = 0;
    std::optional<qint64> loc_id;
    QString lot;  // empty = no lot
    double counted_qty = 0;
};
// set_counted_at_place for many places in one transaction and a few statements, as if each were
// set in turn (a place given twice keeps the later quantity). Line ids in the order given.
std::vector<std::optional<qint64>> set_counted_at_places(Database& db, qint64 count_id,
                                                         const std::vector<CountAtPlace>& places);

// The lines whose system quantity differs from their place's now, in storage order.
std::vector<OutdatedCountLine> outdated_count_lines(Database& db, qint64 count_id);

// Reads the system quantity of the given lines again (all lines of the count when none are
// given) and recomputes their variances, in one transaction. Returns how many changed.
int refresh_count_lines(Database& db, qint64 count_id, const std::vector<qint64>& line_ids = {});

void delete_count_line(Database& db, qint64 line_id);

// Sets CLOSED with the closing time when the count exists and is not closed yet.
void mark_count_closed(Database& db, qint64 count_id);
// Sets OPEN and clears the closing time.
void reopen_count(Database& db, qint64 count_id);

// "A1 (Z2-N3)": the code, then the set parts of zone, row, level and bin.
QString count_location_text(const QString& code, const QVariant& zone, const QVariant& row, const QVariant& level,
                            const QVariant& bin);

}  // namespace tarvo
