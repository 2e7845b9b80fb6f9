#include "core/db/bulk_delete.h"

#include "core/db/database.h"

#include <initializer_list>

namespace tarvo {

namespace {

// Consumption records name their layer and line, so they go before either.
const char* const DELETE_ALL_CONSUMPTIONS = "DELETE FROM stock_consumptions";

void run_plan(Database& db, std::initializer_list<const char*> steps)
{
    TransactionGuard transaction(db);
    for (const char* step : steps) {
        db.execute_query(QString::fromLatin1(step));
    }
    transaction.commit();
}

}  // namespace

void delete_all_rows(Database& db, const QString& table)
{
    if (table == QLatin1String("items")) {
        // Every line names an item, so every document is left without lines: the headers go too.
        run_plan(db,
                 {DELETE_ALL_CONSUMPTIONS, "DELETE FROM stock_layers", "DELETE FROM doc_lines",
                  "DELETE FROM documents WHERE NOT EXISTS (SELECT 1 FROM doc_lines l WHERE l.doc_id = documents.id)",
                  "DELETE FROM items"});
    } else if (table == QLatin1String("warehouses")) {
        run_plan(db, {"DELETE FROM locations", DELETE_ALL_CONSUMPTIONS, "DELETE FROM stock_layers",
                      "DELETE FROM documents", "DELETE FROM warehouses"});
    } else if (table == QLatin1String("locations")) {
        run_plan(db, {"DELETE FROM stock_consumptions WHERE layer_id IN "
                      "(SELECT id FROM stock_layers WHERE loc_id IS NOT NULL)",
                      "DELETE FROM stock_layers WHERE loc_id IS NOT NULL", "DELETE FROM locations"});
    } else {
        throw DatabaseError(QStringLiteral("unknown table: ") + table);
    }
}

void reset_all_rows(Database& db)
{
    // Every referring row goes before the rows it refers to.
    run_plan(db,
             {"DELETE FROM inventory_lines", DELETE_ALL_CONSUMPTIONS, "DELETE FROM stock_layers",
              "DELETE FROM doc_lines", "DELETE FROM documents", "DELETE FROM inventory_counts", "DELETE FROM locations",
              "DELETE FROM items", "DELETE FROM warehouses", "DELETE FROM partners", "DELETE FROM users"});
}

}  // namespace tarvo
