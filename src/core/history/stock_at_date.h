#pragma once
// The stock as it stood at the end of a past day, in the rows of the stock view.
//
// The rule: a layer belongs to the stock of day D when the document that created it is dated
// on or before D (a layer no document made: its receipt date); it then holds its quantity in
// less what the consumption records of lines of documents dated on or before D took from it.
// Dates are compared as moments (julianday), so D ends at midnight after it whatever the form
// of the stored text. The ledger is what posting the documents in their order leaves, so for
// documents posted in date order this is exactly what posting only those dated up to D leaves.

#include "core/reports/stock_table.h"

#include <QString>
#include <optional>
#include <vector>

namespace tarvo {

class Database;

// The rows in the stock view's order and grouping (item, warehouse, location, stored lot,
// currency), with the view's filters; ages and last receipts are taken at the end of the day.
// day: YYYY-MM-DD. Throws DatabaseError (also for a day that is not a date).
std::vector<StockRow> load_stock_rows_at(Database& db, const StockFilter& filter, const QString& day);

// One page of them, whole items at a time, after the item with code `after`.
StockPage load_stock_page_at(Database& db, const StockFilter& filter, const QString& day,
                             const std::optional<QString>& after, int size);

// True for a YYYY-MM-DD text that names a day.
bool is_day_text(const QString& day);

}  // namespace tarvo
