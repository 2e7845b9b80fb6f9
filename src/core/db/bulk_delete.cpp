#include "core/db/bulk_delete.h"

#include "core/audit/audit_records.h"
#include "core/db/database.h"
#include "core/db/record_usage.h"
#include "core/db/stock_moves_schema.h"

#include <initializer_list>

namespace tarvo {

namespace {

// Consumption records name their layer and line, so they go before either.
const char* const DELETE_ALL_CONSUMPTIONS = "DELETE FROM stock_consumptions";

// The check of what keeps the table's rows runs in the plan's own transaction, so nothing can
// come to refer to them between the check and the delete.
void run_plan(Database& db, std::initializer_list<const char*> steps, const RecordKind* keeps = nullptr)
{
    TransactionGuard transaction(db);
    if (keeps != nullptr) {
        ensure_all_unused(db, *keeps);
    }
    // The record of when stock last moved would be marked row by row; it is made again from
    // what is left instead.
    clear_stock_moves(db);
    for (const char* step : steps) {
        db.execute_query(QString::fromLatin1(step));
    }
    refill_stock_moves(db);
    transaction.commit();
}

}  // namespace

void delete_all_rows(Database& db, const QString& table)
{
    TransactionGuard transaction(db);
    // The table name is checked against the fixed names below before anything is deleted.
    const bool known =
        table == QLatin1String("items") || table == QLatin1String("warehouses") || table == QLatin1String("locations");
    const int rows =
        known ? static_cast<int>(
            db.execute_query(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).front().value(0).toLongLong())
              : 0;
    if (table == QLatin1String("items")) {
        static const RecordKind kind = RecordKind::Item;
        // Every line names an item, so every document is left without lines: the headers go too.
        run_plan(db,
                 {DELETE_ALL_CONSUMPTIONS, "DELETE FROM stock_layers", "DELETE FROM doc_lines",
                  "DELETE FROM documents WHERE NOT EXISTS (SELECT 1 FROM doc_lines l WHERE l.doc_id = documents.id)",
                  "DELETE FROM items"},
                 &kind);
    } else if (table == QLatin1String("warehouses")) {
        // Documents without lines name only the warehouse and go with it; any other is kept and refuses.
        static const RecordKind kind = RecordKind::Warehouse;
        run_plan(db,
                 {"DELETE FROM locations", DELETE_ALL_CONSUMPTIONS, "DELETE FROM stock_layers", "DELETE FROM documents",
                  "DELETE FROM warehouses"},
                 &kind);
    } else if (table == QLatin1String("locations")) {
        static const RecordKind kind = RecordKind::Location;
        run_plan(db,
                 {"DELETE FROM stock_consumptions WHERE layer_id IN "
                  "(SELECT id FROM stock_layers WHERE loc_id IS NOT NULL)",
                  "DELETE FROM stock_layers WHERE loc_id IS NOT NULL", "DELETE FROM locations"},
                 &kind);
    } else {
        throw DatabaseError(QStringLiteral("unknown table: ") + table);
    }
    record_bulk_delete(db, table, rows);
    transaction.commit();
}

void reset_all_rows(Database& db)
{
    // Every referring row goes before the rows it refers to. The log keeps one entry: the reset.
    TransactionGuard transaction(db);
    run_plan(db,
             {"DELETE FROM inventory_lines", DELETE_ALL_CONSUMPTIONS, "DELETE FROM stock_layers",
              "DELETE FROM doc_lines", "DELETE FROM documents", "DELETE FROM inventory_counts", "DELETE FROM locations",
              "DELETE FROM items", "DELETE FROM warehouses", "DELETE FROM partners", "DELETE FROM users"});
    record_reset(db);
    transaction.commit();
}

}  // namespace tarvo
