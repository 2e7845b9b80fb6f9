/*
 * Deletes a stock document, with the documents its inventory count posted, as one unit, or
 * rehearses that deletion to learn which later documents it would re-price. One routine opens the
 * transaction, gathers the ids, reverses them in order and merges the cost changes; a flag then
 * chooses commit or rollback. A single reversal reports database failures in its result instead of
 * letting them escape, so the surrounding routine throws again to leave its transaction
 * uncommitted.
 */
#include "core/ledger/reversal.h"

#include "core/audit/audit_records.h"
#include "core/db/database.h"

#include <algorithm>

namespace tarvo {

namespace {

// Keeps one entry per doc_id. If one reversal leaves document 7 with an after of 120 and the next
// with 90, the single entry ends at 90 and its other fields stay those of the first change.
void append(std::vector<CostChange>& all, const std::vector<CostChange>& more)
{
    for (const CostChange& change : more) {
        auto same =
            std::find_if(all.begin(), all.end(), [&](const CostChange& c) { return c.doc_id == change.doc_id; });
        if (same == all.end()) {
            all.push_back(change);
        } else {
            same->after = change.after;  // re-priced again by a later reversal of the same deletion
        }
    }
}

DocumentDeletion run_deletion(Database& db, qint64 doc_id, const QString& doc_type, bool keep)
{
    DocumentDeletion deletion;
    try {
        // Inside the try: a server that refuses this user any write refuses the begin already.
        TransactionGuard transaction(db);
        const Rows documents =
            db.execute_query(QStringLiteral("SELECT id, source_count_id FROM documents WHERE id = ?"), {doc_id});
        if (documents.empty()) {
            transaction.rollback();
            deletion.status = DocumentDeletion::Status::NotFound;
            return deletion;
        }
        // Filled before the first reversal, because reversing removes rows that the query reads.
        // If correction 10 shares its count with 11 and 12, the order is 12, 11 and, after the
        // loop, 10.
        std::vector<std::pair<qint64, QString>> to_reverse;  // (id, type), in the order of reversal
        if (doc_type == QLatin1String("CORRECTION")) {
            const QVariant count_id = documents.front().value(QStringLiteral("source_count_id"));
            if (!is_sql_null(count_id)) {
                // The documents that the same inventory count posted go with the correction.
                db.for_each_row(
                    QStringLiteral("SELECT id, doc_type FROM documents WHERE source_count_id = ? AND id != ? "
                                   "ORDER BY id DESC"),
                    {count_id, doc_id}, [&to_reverse](const Row& row) {
                        to_reverse.emplace_back(row.integer(QStringLiteral("id")),
                                                row.text(QStringLiteral("doc_type")));
                    });
            }
        }
        for (const auto& [id, type] : to_reverse) {
            const ReversalResult result = reverse_document(db, id);
            if (!result.ok) {
                // Set before the throw: the handler below fills in only the message and kind and
                // leaves this flag as it is.
                deletion.refused = result.stock_used_later;
                throw DatabaseError(
                    QStringLiteral("Failed to reverse related %1 document: %2").arg(type, result.message), result.kind);
            }
            append(deletion.cost_changes, result.cost_changes);
        }
        const ReversalResult result = reverse_document(db, doc_id);
        if (!result.ok) {
            deletion.refused = result.stock_used_later;
            throw DatabaseError(QStringLiteral("Failed to reverse %1 document: %2").arg(doc_type, result.message),
                                result.kind);
        }
        append(deletion.cost_changes, result.cost_changes);
        if (keep) {
            transaction.commit();
        } else {
            // The rehearsal has done the full work by here, so cost_changes stays filled and the
            // status still becomes Deleted, although nothing is kept.
            transaction.rollback();
        }
        deletion.status = DocumentDeletion::Status::Deleted;
    } catch (const DatabaseError& error) {
        // The guard rolls the whole deletion back; the failure is the result.
        deletion.status = DocumentDeletion::Status::Failed;
        deletion.message = error.message();
        deletion.kind = error.kind();
        // These re-pricings went with the rollback, so the caller must not see them as done.
        deletion.cost_changes.clear();
    }
    return deletion;
}

}  // namespace

ReversalResult reverse_document(Database& db, qint64 doc_id)
{
    ReversalResult result;
    try {
        const Rows found = db.execute_query(QStringLiteral("SELECT doc_no FROM documents WHERE id = ?"), {doc_id});
        if (found.empty()) {
            result.message = QStringLiteral("Document %1 not found").arg(doc_id);
            return result;
        }
        // Read ahead of undo_document, which removes the row; the audit entries of the re-priced
        // documents still need this number to name the cause.
        const QString doc_no = found.front().text(QStringLiteral("doc_no"));
        record_document_deletion(db, doc_id);
        result.cost_changes = undo_document(db, doc_id);
        for (const CostChange& change : result.cost_changes) {
            record_document_recosted(db, change.doc_id, doc_no, cost_change_text(change));
        }
        result.ok = true;
        result.message = QStringLiteral("Document %1 reversed successfully").arg(doc_id);
    } catch (const StockUsedLaterError& error) {
        result.message = QStringLiteral("Error reversing document: ") + error.message();
        // The kind keeps its default RuleRefused here, whereas the general handler passes on the
        // kind of the error.
        result.stock_used_later = true;
    } catch (const DatabaseError& error) {
        result.message = QStringLiteral("Error reversing document: ") + error.message();
        result.kind = error.kind();
    }
    return result;
}

DocumentDeletion delete_document(Database& db, qint64 doc_id, const QString& doc_type)
{
    return run_deletion(db, doc_id, doc_type, true);
}

DocumentDeletion preview_document_deletion(Database& db, qint64 doc_id, const QString& doc_type)
{
    return run_deletion(db, doc_id, doc_type, false);
}

}  // namespace tarvo
