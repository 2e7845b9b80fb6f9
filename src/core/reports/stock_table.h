#pragma once
// The rows of the stock view: one per item, warehouse, location and stored lot of the layers
// that still hold stock, with the view's filters applied.

#include "core/base/page.h"
#include "core/valuation/stock_value.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace tarvo {

class Database;

// Age classes of the filter, by their data texts: "0-30", "31-90", "91-180", "181-365", "365+".
struct StockFilter {
    // Trimmed here; matched with LIKE (so % and _ act as wildcards) against code, name, location
    // and lot, and exactly against the barcode; a label's code shows exactly its stock.
    QString search;
    qint64 wh_id = 0;   // 0 = every warehouse
    QString item_type;  // empty = every type
    bool pallet_only = false;
    bool bulk_only = false;
    QString age_class;  // empty = every age
    // Expiry classes by their data texts (expiry.h): "expired", "30", "90"; empty = every place.
    QString expiry_class;
};

struct StockRow {
    qint64 item_id = 0;
    qint64 wh_id = 0;
    std::optional<qint64> loc_id;
    QString item_code;
    QString item_name;
    QString item_type;
    QString wh_name;
    QString loc_code;  // empty without a location
    QString lot;       // the stored lot; empty when it has none
    double qty = 0;
    double value = 0;  // Σ remaining × unit cost of the group's layers
    QString currency;  // of one of the group's layers; empty when it has none
    QString first_date_in;
    QString last_date_in;
    QString expiry_date;  // the earliest expiry of the group's layers, as stored; empty for none
    // Fractional days since the earliest receipt (SQLite's clock); none when the date is unreadable.
    std::optional<double> days_old;

    double avg_cost() const { return average_cost(value, qty); }
};

// The groups ordered by item code, warehouse name and location code (no location first), then
// lot. Throws DatabaseError.
std::vector<StockRow> load_stock_rows(Database& db, const StockFilter& filter);

// One page of the same rows in the same order. A page holds whole items: every place of each
// of its items; the next page starts after the code of its last item.
using StockPage = Page<StockRow, QString>;

// The page after the item with code `after` (from the first item without one), of about
// `size` places (more when one item alone holds more). It reads the items in code order and
// only the open layers of those it shows, so its cost follows the page, not the stock on hand
// nor the history. Throws DatabaseError.
StockPage load_stock_page(Database& db, const StockFilter& filter, const std::optional<QString>& after, int size);

// The columns the stock table can be ordered by, as the view shows them.
enum class StockOrder { Item, Type, Warehouse, Location, Lot, Quantity, Value, Age, LastMovement, Expiry };

struct StockSort {
    StockOrder column = StockOrder::Item;
    bool descending = false;
    // For the type: the type codes in the order their shown names sort (an unlisted type last).
    QStringList type_order;
};

// A page of the rows in the sort's order; a page starts after a number of rows.
using SortedStockPage = Page<StockRow, int>;

// The page of about `size` places after the first `offset` in the sort's order, sorted by the
// database: the places are summed from the open layers (so the cost follows the stock on hand,
// not the history) and only the page's rows come back. Texts sort ignoring the case of Latin
// letters, places without a location or lot first; equal values keep the usual order (item code,
// warehouse, location, lot). Places held in several currencies (rare) are split after their
// place was sorted. Throws DatabaseError.
SortedStockPage load_sorted_stock_page(Database& db, const StockFilter& filter, const StockSort& sort, int offset,
                                       int size);

// True when a group of that fractional age belongs to the age class (an empty or unknown
// class admits every age). "0-30" is at most 30 days; each further class starts just above
// the end of the one before. An unknown age belongs to no class.
bool age_class_contains(const QString& age_class, std::optional<double> days_old);

}  // namespace tarvo
