/*
 * Reads the item's stock in one warehouse with a single query, grouped by place and currency, and
 * copies each group into one entry.
 */
#include "core/reports/stock_details.h"

#include "core/base/formatting.h"
#include "core/ledger/stock_queries.h"

namespace tarvo {

StockDetails load_stock_by_location(Database& db, qint64 item_id, qint64 wh_id)
{
    StockDetails details;
    const Rows rows = get_current_stock(db, item_id, wh_id, std::nullopt, StockGrouping::PlaceAndCurrency);
    if (!rows.empty()) {
        // Only the first group's date is used; the others do not affect the age.
        details.age_days = whole_days_since(rows.front().text(QStringLiteral("first_date_in")));
    }
    details.locations.reserve(rows.size());
    for (const Row& row : rows) {
        LocationStock place;
        // Stock without a location leaves the id unset instead of 0.
        if (!row.is_null(QStringLiteral("loc_id"))) {
            place.loc_id = row.integer(QStringLiteral("loc_id"));
        }
        place.loc_code = row.text(QStringLiteral("loc_code"));
        place.lot = row.text(QStringLiteral("lot"));
        place.qty = row.real(QStringLiteral("qty"));
        // Quantity times average cost gives back the group's total value, in its one currency.
        place.value = place.qty * row.real(QStringLiteral("avg_cost"));
        place.currency = row.text(QStringLiteral("currency"));
        details.locations.push_back(std::move(place));
    }
    return details;
}

}  // namespace tarvo
