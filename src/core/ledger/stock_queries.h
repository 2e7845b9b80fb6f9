#pragma once
// The read side of the stock ledger: current stock is always the sum of what the layers still
// hold, never a stored total.

#include "core/db/row.h"

#include <optional>

namespace tarvo {

class Database;

// The one way to say "this layer still holds stock". Written as a comparison of the two
// columns (not as a difference) so that an index restricted to open layers can serve it.
#define TARVO_OPEN_LAYER(alias) alias ".qty_out < " alias ".qty_in"

// How current stock is grouped: by place (what can be picked and moved), or by place and
// currency (what a value may be shown for: money of different currencies is never added).
enum class StockGrouping { Place, PlaceAndCurrency };

// One row per item, warehouse, location and stored lot of the open layers (and per currency
// when asked), with item_code, item_name, wh_name, loc_code, qty, avg_cost (Σ remaining × unit
// cost ÷ qty), currency, first_date_in, last_date_in, expiry_date (the earliest of its layers).
// item_id and wh_id of 0 mean "any"; a missing loc_id means every location and none.
Rows get_current_stock(Database& db, qint64 item_id = 0, qint64 wh_id = 0, std::optional<qint64> loc_id = std::nullopt,
                       StockGrouping grouping = StockGrouping::Place);

// The strict form for one exact place and lot: loc_id nullopt means "layers without a
// location"; an invalid or blank lot means "no lot" (NULL, '' or 'None' as stored).
Rows get_current_stock_context(Database& db, qint64 item_id, qint64 wh_id, std::optional<qint64> loc_id,
                               const QVariant& lot);

// Every open layer with its age in days (days_old, fractional, from SQLite's clock), oldest
// first; wh_id 0 means every warehouse.
Rows get_aging_analysis(Database& db, qint64 wh_id = 0);

}  // namespace tarvo
