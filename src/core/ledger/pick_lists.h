#pragma once
// What the windows offer to pick from (items, the locations of a warehouse) and what the command
// line names by code: short reads of the master data, so that no window or command writes a query
// of its own. Warehouses to pick from are list_warehouses (master_data.h).

#include "core/ledger/master_data.h"

#include <QString>
#include <optional>
#include <vector>

namespace tarvo {

class Database;

// One item as a pick list shows it ("CODE - Name").
struct ItemPick {
    qint64 id = 0;
    QString code;
    QString name;
};

// All reads throw DatabaseError.
// Every item, ordered by code.
std::vector<ItemPick> list_item_picks(Database& db);
// The locations of one warehouse, ordered by code; none for a warehouse that does not exist.
std::vector<LocationRecord> list_warehouse_locations(Database& db, qint64 wh_id);

// The record with exactly this code (codes are unique; the case counts), or none.
std::optional<qint64> find_warehouse_id_by_code(Database& db, const QString& code);
std::optional<qint64> find_item_id_by_code(Database& db, const QString& code);
// The location with this code in that warehouse (a code is unique within its warehouse only).
std::optional<qint64> find_location_id_by_code(Database& db, qint64 wh_id, const QString& code);

}  // namespace tarvo
