#pragma once
// Undoing a stock document: its stock effect, then its lines and the document itself.

#include <QString>

namespace tarvo {

class Database;

struct ReversalResult {
    bool ok = false;
    QString message;
    // Refused because later documents used the stock this one brought in.
    bool stock_used_later = false;
};

// Reverses one document inside the caller's transaction; it never begins, commits or rolls
// back. On a false result the caller must roll back (what was changed before the failure is
// still in the transaction). Messages: "Document {id} not found", "Document {id} reversed
// successfully", "Error reversing document: {failure}".
//
// Consumed quantities go back exactly as recorded per line and layer; lines without records
// (older files, imported rows) fall back to the layers that name them, and such a line whose
// quantity cannot be given back whole refuses the reversal. An entry or transfer whose created
// layers were consumed since is refused, naming the later documents ("Error reversing
// document: the stock of this document was used by a later document: IZ-1 (delete it
// first)"), on every file whether or not it has the layers' foreign keys.
ReversalResult reverse_document(Database& db, qint64 doc_id);

struct DocumentDeletion {
    enum class Status { Deleted, NotFound, Failed };
    Status status = Status::Failed;
    QString message;  // the failure's text when Failed
};

// Deletes one document with its stock effect in one transaction. A CORRECTION that carries an
// inventory count first takes with it the other documents of that count. doc_type is the type
// the caller shows (it names the document in the failure texts).
DocumentDeletion delete_document(Database& db, qint64 doc_id, const QString& doc_type);

}  // namespace tarvo
