#pragma once
// The change log: one row per change of the data, with when, who, what kind, what it touched and
// a snapshot of it. Each row carries the hash of its own content and of the row before it, so an
// entry changed or removed by hand breaks the chain and the check names where.

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace tarvo {

class Database;

// The kinds of change, as stored.
namespace change_kind {
inline const QString POSTING = QStringLiteral("POSTING");
inline const QString DOCUMENT_DELETED = QStringLiteral("DOCUMENT_DELETED");
// A later document whose issues took their stock again after an earlier one was deleted.
inline const QString DOCUMENT_RECOSTED = QStringLiteral("DOCUMENT_RECOSTED");
inline const QString COUNT_CREATED = QStringLiteral("COUNT_CREATED");
inline const QString COUNT_CLOSED = QStringLiteral("COUNT_CLOSED");
inline const QString COUNT_UNLOCKED = QStringLiteral("COUNT_UNLOCKED");
inline const QString COUNT_DELETED = QStringLiteral("COUNT_DELETED");
inline const QString MASTER_CREATED = QStringLiteral("MASTER_CREATED");
inline const QString MASTER_CHANGED = QStringLiteral("MASTER_CHANGED");
inline const QString MASTER_DELETED = QStringLiteral("MASTER_DELETED");
inline const QString IMPORT = QStringLiteral("IMPORT");
inline const QString RESTORE = QStringLiteral("RESTORE");
inline const QString BULK_DELETE = QStringLiteral("BULK_DELETE");
inline const QString RESET = QStringLiteral("RESET");
}  // namespace change_kind

// Every kind in the order the log view offers them.
const QStringList& change_kinds();

struct ChangeLogEntry {
    qint64 id = 0;
    QString at;  // local time, YYYY-MM-DDTHH:MM:SS
    QString who;
    QString kind;
    QString what;
    QString doc_no;     // the document or count the change is about, else empty
    QStringList items;  // codes of the items it touched
    QString snapshot;   // compact JSON
    QString prev_hash;  // hash of the entry before (empty for the first)
    QString hash;       // SHA-256 of this entry's content and prev_hash, hex
};

struct NewChange {
    QString kind;
    QString what;
    QString doc_no;
    QStringList items;
    QJsonObject snapshot;
};

// Appends one entry signed with the current user, inside the caller's transaction (a nested one
// of its own otherwise). Returns its id. Throws DatabaseError.
qint64 append_change(Database& db, const NewChange& change);

// The hash an entry must carry: SHA-256 over its content and prev_hash.
QString change_hash(const ChangeLogEntry& entry);

struct ChainProblem {
    qint64 entry_id = 0;
    QString text;
};

// Walks the log in order: every entry's hash must match its content, and its prev_hash the hash
// of the entry before it. Empty when the chain is whole.
std::vector<ChainProblem> check_change_log(Database& db);

struct ChangeLogFilter {
    QString from;       // YYYY-MM-DD, the first day shown; empty: no limit
    QString to;         // YYYY-MM-DD, the last day shown
    QString kind;       // one of change_kinds(), empty: every kind
    QString item_code;  // exact code of an item the change touched
    QString doc_no;     // part of the document or count number
    bool newest_first = true;
};

// One page of the log after the entry `after_id` (in the filter's order; 0: from the start).
std::vector<ChangeLogEntry> read_change_log(Database& db, const ChangeLogFilter& filter, qint64 after_id = 0,
                                            int limit = -1);
std::optional<ChangeLogEntry> read_change_entry(Database& db, qint64 entry_id);

}  // namespace tarvo
