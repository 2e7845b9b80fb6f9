#pragma once
// The stock of one item in one warehouse, place by place, for the stock view's details box.

#include <QString>
#include <optional>
#include <vector>

namespace tarvo {

class Database;

struct LocationStock {
    std::optional<qint64> loc_id;
    QString loc_code;  // empty for stock without a location
    QString lot;
    double qty = 0;
    double value = 0;  // Σ remaining × unit cost
    QString currency;  // empty when the layers have none
};

struct StockDetails {
    // Whole days since the earliest receipt of the first group; none when there is no stock.
    std::optional<int> age_days;
    // One entry per location and stored lot (the same location can come once per lot).
    std::vector<LocationStock> locations;
};

// Reads the current stock of the item in the warehouse once. Throws DatabaseError.
StockDetails load_stock_by_location(Database& db, qint64 item_id, qint64 wh_id);

}  // namespace tarvo
