#pragma once
// Undoing a stock document: its stock effect, then its lines and the document itself, leaving
// the ledger as if it had never been posted (later issues of the same stock take it again; see
// document_undo.h).

#include "core/ledger/document_undo.h"

#include <QString>
#include <vector>

namespace tarvo {

class Database;

struct ReversalResult {
    bool ok = false;
    QString message;
    // Refused because later documents used the stock and nothing else covers them, or because
    // stock an earlier version wrote cannot be given back exactly.
    bool stock_used_later = false;
    ErrorKind kind = ErrorKind::RuleRefused;  // of the failure, when not ok
    std::vector<CostChange> cost_changes;     // later documents whose value changed
};

// Reverses one document inside the caller's transaction; it never begins, commits or rolls
// back. On a false result the caller must roll back (what was changed before the failure is
// still in the transaction). Messages: "Document {id} not found", "Document {id} reversed
// successfully", "Error reversing document: {failure}" (a refusal names the later documents:
// "... the stock of this document was used by a later document: IZ-1 (delete it first)").
ReversalResult reverse_document(Database& db, qint64 doc_id);

struct DocumentDeletion {
    enum class Status { Deleted, NotFound, Failed };
    Status status = Status::Failed;
    QString message;                          // the failure's text when Failed
    ErrorKind kind = ErrorKind::RuleRefused;  // and its kind
    bool refused = false;                     // Failed because the ledger cannot do without the document
    std::vector<CostChange> cost_changes;     // later documents whose value changed (or would)
};

// Deletes one document with its stock effect in one transaction. A CORRECTION that carries an
// inventory count first takes with it the other documents of that count. doc_type is the type
// the caller shows (it names the document in the failure texts).
DocumentDeletion delete_document(Database& db, qint64 doc_id, const QString& doc_type);

// What delete_document would do, without doing it: the same work in a transaction that is
// always rolled back. The question before a deletion names the documents it would re-price.
DocumentDeletion preview_document_deletion(Database& db, qint64 doc_id, const QString& doc_type);

}  // namespace tarvo
