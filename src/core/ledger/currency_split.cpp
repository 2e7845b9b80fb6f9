#include "core/ledger/currency_split.h"

#include "core/db/database.h"
#include "core/db/settings.h"
#include "core/ledger/stock_queries.h"
#include "core/valuation/stock_value.h"

namespace tarvo {

QString split_system_currency(Database& db)
{
    return get_system_currency(db);
}

std::vector<CurrencyPart> split_place_by_currency(Database& db, const PlaceKey& place, const QString& system_currency)
{
    // "IS ?" matches a NULL location or lot as well as a stored one, exactly as GROUP BY
    // told the places apart. The system currency first, then the others by their text.
    const QString sql = QStringLiteral(
        "SELECT cur, qty, value, first_in, last_in, days FROM (SELECT COALESCE(NULLIF(TRIM(sl.currency), ''), ?) AS "
        "cur, " TARVO_REMAINING_SUM("sl") " AS qty, " TARVO_STOCK_VALUE(
            "sl") " AS value, MIN(sl.date_in) AS first_in, "
                  "MAX(sl.date_in) AS last_in, julianday('now') - julianday(MIN(sl.date_in)) AS days "
                  "FROM stock_layers sl WHERE sl.item_id = ? AND sl.wh_id = ? "
                  "AND sl.loc_id IS ? AND sl.lot IS ? AND " TARVO_OPEN_LAYER("sl") " GROUP BY cur) parts "
                                                                                   "ORDER BY cur <> ?, cur");
    const Params params{system_currency, place.item_id, place.wh_id, place.loc_id, place.lot, system_currency};
    std::vector<CurrencyPart> parts;
    db.for_each_row_view(sql, params, [&parts](const RowView& r) {
        CurrencyPart part;
        part.currency = r.text(0);
        part.qty = r.real(1);
        part.value = r.real(2);
        part.first_date_in = r.text(3);
        part.last_date_in = r.text(4);
        if (!r.is_null(5)) {
            part.days_old = r.real(5);
        }
        parts.push_back(std::move(part));
    });
    return parts;
}

}  // namespace tarvo
