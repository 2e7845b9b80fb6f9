#pragma once
// The three key figures of the stock view. They never depend on the view's filters.

#include <QString>

namespace tarvo {

class Database;

struct StockKpis {
    // Remaining quantity x unit cost over every layer that holds stock, all currencies added
    // up as they are (no conversion).
    double total_value = 0;
    // Remaining quantity x average cost of every item and warehouse whose latest receipt is
    // older than DEAD_STOCK_THRESHOLD days.
    double dead_stock_value = 0;
    // Items with min_qty > 0 that have a layer holding less than min_qty (but more than 0).
    int below_min_count = 0;
    // Currency code of the two money figures: the only currency of the stock when there is
    // exactly one (a layer without currency counts as the system currency), else the system
    // currency.
    QString currency;
};

// Throws DatabaseError.
StockKpis load_stock_kpis(Database& db);

}  // namespace tarvo
