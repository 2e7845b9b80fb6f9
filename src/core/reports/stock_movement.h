#pragma once
// When stock last moved, and so what is dead stock: the stock of an item in a warehouse that has
// had no receipt and no issue or transfer out for more than DEAD_STOCK_THRESHOLD days. A receipt
// is the receipt date of any of the pair's layers (a layer moved here keeps the date it was first
// received); an issue is the date of a document that took stock from one of its layers. The
// moments come from the record the database keeps (stock_moves_schema.h). The key figure and the
// dead-stock list both come from here, so they always agree.

#include <QHash>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace tarvo {

class Database;

// An item in a warehouse: (item id, warehouse id).
using ItemWarehouse = std::pair<qint64, qint64>;

struct PairMovement {
    QString last_receipt;  // the day of the latest receipt ("2026-05-01"); empty when none
    QString last_issue;    // the day of the latest issue or transfer out; empty when none
    double days_idle = 0;  // real days since the later of the two (0 when neither can be read)
};

struct IdlePair {
    ItemWarehouse pair;
    double days_idle = 0;
};

// The pairs that hold stock (in one warehouse, or in every one with wh_id 0), in pair order,
// with their idle days. Without a bucket: those idle for more than the threshold. With an index
// into AGING_BUCKETS: those whose whole idle days lie within its bounds. Throws DatabaseError.
std::vector<IdlePair> load_idle_pairs(Database& db, qint64 wh_id = 0, std::optional<int> bucket_index = std::nullopt);

// The pairs of load_idle_pairs without a bucket: dead stock. Throws DatabaseError.
std::vector<ItemWarehouse> find_idle_pairs(Database& db, qint64 wh_id = 0);

// The same idle pairs of every warehouse, and also those idle ones that hold no stock any more,
// in pair order: for a reader that walks the open layers in pair order anyway. Throws DatabaseError.
std::vector<ItemWarehouse> find_idle_pairs_unfiltered(Database& db);

// The movement of each pair given. Throws DatabaseError.
QHash<ItemWarehouse, PairMovement> load_pair_movements(Database& db, const std::vector<ItemWarehouse>& pairs);

// The movement reckoned straight from the pair's layers and consumption records, without the
// kept record (which must agree with it). Throws DatabaseError.
PairMovement reckon_pair_movement(Database& db, const ItemWarehouse& pair);

}  // namespace tarvo
