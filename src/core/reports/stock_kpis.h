#pragma once
// The three key figures of the stock view. They never depend on the view's filters.

#include "core/valuation/stock_value.h"

#include <QString>

namespace tarvo {

class Database;

struct StockKpis {
    // Σ remaining × unit cost over every layer that holds stock, per currency (a layer without
    // currency counts as the system currency; nothing is converted).
    MoneyByCurrency total_value;
    // The remaining value, per currency, of every item and warehouse whose latest receipt is
    // older than DEAD_STOCK_THRESHOLD days.
    MoneyByCurrency dead_stock_value;
    // Items with min_qty > 0 that have a layer holding less than min_qty (but more than 0).
    int below_min_count = 0;
};

// Throws DatabaseError.
StockKpis load_stock_kpis(Database& db);

}  // namespace tarvo
