#pragma once
// The four key figures of the stock view. They never depend on the view's filters.

#include "core/valuation/stock_value.h"

#include <QString>

namespace tarvo {

class Database;

// Days ahead that the expiry key figure looks.
constexpr int EXPIRY_SOON_DAYS = 30;

struct StockKpis {
    // Σ remaining × unit cost over every layer that holds stock, per currency (a layer without
    // currency counts as the system currency; nothing is converted).
    MoneyByCurrency total_value;
    // The remaining value, per currency, of every item and warehouse that has not moved (no
    // receipt, no issue or transfer out) for more than DEAD_STOCK_THRESHOLD days.
    MoneyByCurrency dead_stock_value;
    // Items with min_qty > 0 whose stock on hand over all warehouses is below it (no stock
    // at all included): what the reorder list holds.
    int below_min_count = 0;
    // The remaining value, per currency, of the layers that have not expired yet but will
    // within EXPIRY_SOON_DAYS days.
    MoneyByCurrency expiring_soon_value;
};

// Throws DatabaseError.
StockKpis load_stock_kpis(Database& db);

}  // namespace tarvo
