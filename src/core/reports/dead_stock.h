#pragma once
// The dead-stock list of the reports view: the places (item, warehouse, location, lot) that hold
// stock, listed by how long their item has not moved in their warehouse (see stock_movement.h).

#include "core/base/page.h"

#include <QString>
#include <QVariant>
#include <optional>
#include <utility>
#include <vector>

namespace tarvo {

class Database;

// One place that still holds stock, with the movement of its item in its warehouse.
struct DeadStockRow {
    qint64 item_id = 0;
    qint64 wh_id = 0;
    std::optional<qint64> loc_id;
    QVariant stored_lot;  // as stored (NULL for none)
    QString item_code;
    QString item_name;
    QString wh_name;
    QString loc_code;
    QString lot;
    double qty = 0;
    double value = 0;      // Σ remaining × unit cost of the place's layers
    QString currency;      // of the layer with the latest receipt
    QString last_date_in;  // the item's latest receipt into the warehouse, as stored
    QString last_issue;    // the item's latest issue or transfer out of the warehouse; empty when none
    double days_idle = 0;  // real days since the later of the two

    double avg_cost() const;
    int whole_days_idle() const;
};

// The places to list, the longest idle first. Without a bucket: the places of the items that
// have not moved in their warehouse for more than DEAD_STOCK_THRESHOLD real days (the same
// stock as the dead-stock key figure). With a bucket index: every place whose item's whole idle
// days lie within that bucket's bounds (fresh stock included). Throws DatabaseError.
std::vector<DeadStockRow> get_dead_stock(Database& db, qint64 wh_id = 0,
                                         std::optional<int> bucket_index = std::nullopt);

// The same list a page at a time: the items in warehouses from position `offset` on, at most
// `limit` of them, each with all its places (places split by currency make more rows); the
// next page starts at the next position. Only the page's places are read. Throws DatabaseError.
using DeadStockPage = Page<DeadStockRow, int>;
DeadStockPage get_dead_stock_page(Database& db, qint64 wh_id, std::optional<int> bucket_index, int offset, int limit);

// The order of the list (the items in warehouses to list, longest idle first), read once so that
// a list read page by page ranks only once; its pages as above. Throws DatabaseError.
struct DeadStockRanking {
    std::vector<std::pair<std::pair<qint64, qint64>, double>> pairs;  // (item, warehouse), idle days
};
DeadStockRanking rank_dead_stock(Database& db, qint64 wh_id, std::optional<int> bucket_index);
DeadStockPage get_dead_stock_page(Database& db, const DeadStockRanking& ranking, int offset, int limit);

}  // namespace tarvo
