#pragma once
// What the change log records of each kind of change: one function per kind, called by the core
// operation inside its own transaction, so that a change and its entry are kept or undone together.
// Each reads what it records from the database, so call it while the rows are still there
// (after a posting is written, before a deletion removes them). All throw DatabaseError.

#include <QJsonObject>
#include <QString>

namespace tarvo {

class Database;

void record_posting(Database& db, qint64 doc_id);
// Keeps the document's header and lines, so that it can still be opened and printed.
void record_document_deletion(Database& db, qint64 doc_id);
// A later document that took its stock again when an earlier one was deleted: its lines as
// they are now, with the deleted document's number and the value before and after.
void record_document_recosted(Database& db, qint64 doc_id, const QString& because_of, const QString& change);

void record_count_created(Database& db, qint64 count_id);
void record_count_closed(Database& db, qint64 count_id);
void record_count_unlocked(Database& db, qint64 count_id);
void record_count_deleted(Database& db, qint64 count_id);

// table: "items", "warehouses" or "locations".
void record_master_created(Database& db, const QString& table, qint64 id);
// before: master_snapshot of the row taken before the change.
void record_master_changed(Database& db, const QString& table, qint64 id, const QJsonObject& before);
void record_master_deleted(Database& db, const QString& table, qint64 id);
// The row as it stands (every column), empty when there is none.
QJsonObject master_snapshot(Database& db, const QString& table, qint64 id);

void record_import(Database& db, const QString& table, const QString& file, int added, int updated, int refused);
void record_restore(Database& db, const QString& backup_file, const QString& copy_aside);
void record_bulk_delete(Database& db, const QString& table, int rows);
// Empties the log and writes the one entry that says who reset the data and when.
void record_reset(Database& db);

}  // namespace tarvo
