#pragma once
// The stock card of an item: every movement in time order (what each document brought into or
// took from the item's layers) with the running quantity and the running value per currency.
// Read from the ledger itself: the layers a document created, and the consumption records of
// the lines that took from them, so the last running figures are what the layers hold now.

#include "core/base/page.h"
#include "core/valuation/stock_value.h"

#include <QString>
#include <optional>
#include <vector>

namespace tarvo {

class Database;

struct StockCardFilter {
    qint64 item_id = 0;
    qint64 wh_id = 0;  // 0 = every warehouse
    // Location: every one (any_location), or exactly loc_id (nullopt: stock without a location).
    bool any_location = true;
    std::optional<qint64> loc_id;
    // Lot: every one (nullopt), or exactly this lot ("" = no lot; NULL, '' and "None" are no lot).
    std::optional<QString> lot;
    QString from;  // YYYY-MM-DD, first day shown (what came before is the opening balance)
    QString to;    // YYYY-MM-DD, last day shown
};

struct StockMovement {
    QString date;       // of the document (of the layer's receipt when no document made it)
    qint64 doc_id = 0;  // 0: a layer no document made (older files)
    QString doc_no;
    QString doc_type;
    QString wh_code;
    QString wh_name;
    QString loc_code;
    QString lot;  // empty: no lot
    double qty_in = 0;
    double qty_out = 0;
    double unit_cost = 0;
    QString currency;  // as stored; empty counts as the system currency
    double value_in = 0;
    double value_out = 0;
    double running_qty = 0;
    MoneyByCurrency running_value;
};

// Where a page starts: how many movements lie before it and the running figures there.
struct StockCardPosition {
    qint64 offset = 0;
    double qty = 0;
    MoneyByCurrency value;
};

using StockCardPage = Page<StockMovement, StockCardPosition>;

// The running figures before the first day shown (zero without `from`).
StockCardPosition stock_card_opening(Database& db, const StockCardFilter& filter);
// One page of at most `size` movements from `start` (stock_card_opening for the first page).
StockCardPage load_stock_card_page(Database& db, const StockCardFilter& filter, const StockCardPosition& start,
                                   int size);
// Every movement of the selection. Throws DatabaseError.
std::vector<StockMovement> load_stock_card(Database& db, const StockCardFilter& filter);

// "1,234.50 RSD; 20.00 EUR": the running value as the card shows it.
QString money_text(const MoneyByCurrency& money);

}  // namespace tarvo
