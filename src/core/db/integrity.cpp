/*
 * Turns a storage-level scan of the database file and counting queries over the ledger tables into
 * a pass flag with English text. The two functions share no state, do not depend on each other's
 * order, and only read. Each catches DatabaseError and puts its message into the result, so a
 * check that could not run looks to the caller like one that failed. check_copy_of calls both on a
 * copy of the live database.
 */
#include "core/db/integrity.h"

#include "core/db/database.h"
#include "core/storage/storage_connection.h"

namespace tarvo {

std::pair<bool, QString> check_database_integrity(Database& db)
{
    try {
        // Only the first finding matters: none, or the first problem found.
        const QStringList problems = db.storage().integrity_problems(1);
        if (problems.isEmpty()) {
            return {true, QStringLiteral("Database integrity check passed")};
        }
        return {false, QStringLiteral("Database integrity check failed: ") + problems.front()};
    } catch (const DatabaseError& error) {
        return {false, QStringLiteral("Error checking database integrity: ") + error.message()};
    }
}

std::pair<bool, QStringList> check_foreign_keys(Database& db)
{
    try {
        // Inside the try, so that a DatabaseError raised while connecting also ends up as a failed
        // result.
        db.connect();
        QStringList messages;
        // The conditions are joined with OR in one count, so a layer that lacks both its item and
        // its warehouse still counts once. A NULL loc_id means the layer has no location and is
        // not an orphan; item and warehouse get no such exemption.
        const Rows layers = db.execute_query(QStringLiteral(
            "SELECT COUNT(*) FROM stock_layers sl "
            "WHERE NOT EXISTS (SELECT 1 FROM items i WHERE i.id = sl.item_id) "
            "OR NOT EXISTS (SELECT 1 FROM warehouses w WHERE w.id = sl.wh_id) "
            "OR (sl.loc_id IS NOT NULL AND NOT EXISTS (SELECT 1 FROM locations l WHERE l.id = sl.loc_id))"));
        const qint64 orphan_layers = layers.empty() ? 0 : layers.front().value(0).toLongLong();
        if (orphan_layers > 0) {
            messages << QStringLiteral("Found %1 orphan stock_layers records").arg(orphan_layers);
        }
        const Rows lines =
            db.execute_query(QStringLiteral("SELECT COUNT(*) FROM doc_lines dl "
                                            "WHERE NOT EXISTS (SELECT 1 FROM documents d WHERE d.id = dl.doc_id) "
                                            "OR NOT EXISTS (SELECT 1 FROM items i WHERE i.id = dl.item_id)"));
        const qint64 orphan_lines = lines.empty() ? 0 : lines.front().value(0).toLongLong();
        if (orphan_lines > 0) {
            messages << QStringLiteral("Found %1 orphan doc_lines records").arg(orphan_lines);
        }
        // The links a deletion follows back: a layer naming a document or line that is gone, or a
        // consumption record of a line or layer that is gone, can no longer be undone exactly.
        const Rows links = db.execute_query(QStringLiteral(
            "SELECT (SELECT COUNT(*) FROM stock_layers sl WHERE sl.source_doc_id IS NOT NULL "
            "  AND NOT EXISTS (SELECT 1 FROM documents d WHERE d.id = sl.source_doc_id)), "
            " (SELECT COUNT(*) FROM stock_layers sl WHERE sl.source_line_id IS NOT NULL "
            "  AND NOT EXISTS (SELECT 1 FROM doc_lines dl WHERE dl.id = sl.source_line_id)), "
            " (SELECT COUNT(*) FROM stock_consumptions sc WHERE NOT EXISTS (SELECT 1 FROM doc_lines dl "
            "  WHERE dl.id = sc.line_id) OR (sc.layer_id IS NOT NULL AND NOT EXISTS (SELECT 1 FROM stock_layers sl "
            "  WHERE sl.id = sc.layer_id)))"));
        // A SELECT of three scalar subqueries without FROM yields exactly one row, so front()
        // needs no guard. The values are read by position: reordering the subqueries means
        // changing these indexes too. A layer whose document and line are both gone is counted in
        // the first and in the second number, so the messages can add up to more than the number
        // of damaged layers.
        const qint64 missing_documents = links.front().value(0).toLongLong();
        const qint64 missing_lines = links.front().value(1).toLongLong();
        const qint64 orphan_records = links.front().value(2).toLongLong();
        if (missing_documents > 0) {
            messages
                << QStringLiteral("Found %1 stock_layers records linked to a missing document").arg(missing_documents);
        }
        if (missing_lines > 0) {
            messages
                << QStringLiteral("Found %1 stock_layers records linked to a missing document line").arg(missing_lines);
        }
        if (orphan_records > 0) {
            messages << QStringLiteral("Found %1 orphan stock_consumptions records").arg(orphan_records);
        }
        // The check passes only if none of the counts added a message.
        return {messages.isEmpty(), messages};
    } catch (const DatabaseError& error) {
        // Findings collected before the error are dropped: the result then holds just the error
        // text.
        return {false, {QStringLiteral("Error checking foreign keys: ") + error.message()}};
    }
}

}  // namespace tarvo
