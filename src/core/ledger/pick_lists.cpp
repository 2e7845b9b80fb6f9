/*
 * Answers short lookups of items, warehouses and locations through a single query each. The list
 * functions copy each row out of the database's row view into a vector. The lookups by code differ
 * only in their SQL and parameters and share one helper that turns no row into an empty optional.
 */
#include "core/ledger/pick_lists.h"

#include "core/db/database.h"

namespace tarvo {

namespace {

// Reads the column by the name id, so a query passed here must select one under that name. Rows
// after the first are ignored, so the query's own conditions have to make the match unique.
std::optional<qint64> first_id(Database& db, const QString& sql, const Params& params)
{
    const Rows rows = db.execute_query(sql, params);
    if (rows.empty()) {
        return std::nullopt;
    }
    return rows.front().integer(QStringLiteral("id"));
}

}  // namespace

std::vector<ItemPick> list_item_picks(Database& db)
{
    std::vector<ItemPick> items;
    db.for_each_row_view(QStringLiteral("SELECT id, code, name FROM items ORDER BY code"), {}, [&](const RowView& row) {
        items.push_back({row.integer(0), row.text(1), row.text(2)});
    });
    return items;
}

std::vector<LocationRecord> list_warehouse_locations(Database& db, qint64 wh_id)
{
    std::vector<LocationRecord> locations;
    db.for_each_row_view(
        QStringLiteral("SELECT id, wh_id, code, zone, row, level, bin FROM locations WHERE wh_id = ? ORDER BY code"),
        {wh_id}, [&](const RowView& row) {
            // The positions below follow the column order of the SELECT; change both together.
            LocationRecord location;
            location.id = row.integer(0);
            location.wh_id = row.integer(1);
            location.code = row.text(2);
            location.zone = row.text(3);
            location.row = row.text(4);
            location.level = row.text(5);
            location.bin = row.text(6);
            locations.push_back(std::move(location));
        });
    return locations;
}

std::optional<qint64> find_warehouse_id_by_code(Database& db, const QString& code)
{
    return first_id(db, QStringLiteral("SELECT id FROM warehouses WHERE code = ?"), {code});
}

std::optional<qint64> find_item_id_by_code(Database& db, const QString& code)
{
    return first_id(db, QStringLiteral("SELECT id FROM items WHERE code = ?"), {code});
}

std::optional<qint64> find_location_id_by_code(Database& db, qint64 wh_id, const QString& code)
{
    return first_id(db, QStringLiteral("SELECT id FROM locations WHERE wh_id = ? AND code = ?"), {wh_id, code});
}

}  // namespace tarvo
