/*
 * Turns changes to documents, counts and master rows, and operations on whole tables or the
 * database, into change log entries. The functions for documents, counts and master rows first
 * read the current state into a JSON snapshot, then derive a short description and the item codes
 * from it or from a further query. Everything ends in append_change, which stamps and stores the
 * entry. Because the snapshot is read at the time of the call, the moment of calling decides what
 * is recorded: after a creation or change, but before a deletion.
 */
#include "core/audit/audit_records.h"

#include "core/audit/change_log.h"
#include "core/audit/logged_document.h"
#include "core/db/database.h"

#include <QFileInfo>
#include <QJsonArray>

namespace tarvo {

namespace {

// SQL null stays JSON null, so a snapshot tells a missing value from empty text. Integers and
// doubles stay numbers; values of other types are stored as their text.
QJsonValue json_value(const QVariant& value)
{
    if (is_sql_null(value)) {
        return QJsonValue::Null;
    }
    switch (value.type()) {
    case QVariant::LongLong:
    case QVariant::Int:
        return QJsonValue(value.toLongLong());
    case QVariant::Double:
        return QJsonValue(value.toDouble());
    default:
        return QJsonValue(value.toString());
    }
}

// The master tables by name; nothing else reaches the SQL text.
const char* master_table(const QString& table)
{
    for (const char* known : {"items", "warehouses", "locations"}) {
        if (table == QLatin1String(known)) {
            return known;
        }
    }
    throw DatabaseError(QStringLiteral("unknown table: ") + table);
}

// Gives one code per line, so an item on two lines appears twice; append_change drops the repeats.
// A document without lines gives an empty list.
QStringList document_item_codes(const QJsonObject& document)
{
    QStringList codes;
    for (const QJsonValue& line : document.value(QStringLiteral("lines")).toArray()) {
        codes << line.toObject().value(QStringLiteral("item_code")).toString();
    }
    return codes;
}

// Shared by posting and deletion, which differ only in the kind. When the snapshot is empty no
// entry is written and no error raised, so a deletion has to be recorded while the document can
// still be read.
void record_document(Database& db, const QString& kind, qint64 doc_id)
{
    const QJsonObject document = document_snapshot(db, doc_id);
    if (document.isEmpty()) {
        return;
    }
    const QString doc_no = document.value(QStringLiteral("doc_no")).toString();
    append_change(db, {kind, document.value(QStringLiteral("doc_type")).toString() + QLatin1Char(' ') + doc_no, doc_no,
                       document_item_codes(document), document});
}

// Holds the count's header, the number of its lines and the numbers of the documents made from it.
// The counted lines themselves are not kept. The result is empty when there is no such count.
QJsonObject count_snapshot(Database& db, qint64 count_id)
{
    // The LEFT JOIN keeps a count whose warehouse row is gone; its warehouse code and name are
    // then null. The column aliases become the keys of the snapshot.
    const Rows rows = db.execute_query(
        QStringLiteral("SELECT c.id, c.doc_no, c.status, c.date_start, c.date_close, c.mode_blind, c.created_by, "
                       "w.code AS wh_code, w.name AS wh_name, "
                       "(SELECT COUNT(*) FROM inventory_lines l WHERE l.count_id = c.id) AS lines "
                       "FROM inventory_counts c LEFT JOIN warehouses w ON w.id = c.wh_id WHERE c.id = ?"),
        {count_id});
    if (rows.empty()) {
        return {};
    }
    QJsonObject snapshot;
    const Row& row = rows.front();
    for (const QString& column : row.columns()) {
        snapshot.insert(column, json_value(row.value(column)));
    }
    QJsonArray documents;
    db.for_each_row(QStringLiteral("SELECT doc_no FROM documents WHERE source_count_id = ? ORDER BY id"), {count_id},
                    [&documents](const Row& document) { documents.append(document.text(QStringLiteral("doc_no"))); });
    snapshot.insert(QStringLiteral("documents"), documents);
    return snapshot;
}

// Reads the codes from the count's lines, each once and in code order, since the snapshot holds
// only how many lines there are.
QStringList count_item_codes(Database& db, qint64 count_id)
{
    QStringList codes;
    db.for_each_row(QStringLiteral("SELECT DISTINCT i.code FROM inventory_lines l JOIN items i ON i.id = l.item_id "
                                   "WHERE l.count_id = ? ORDER BY i.code"),
                    {count_id}, [&codes](const Row& row) { codes << row.text(QStringLiteral("code")); });
    return codes;
}

// Like record_document, writes nothing when the count is not found. Both reads must therefore come
// before the count and its lines are deleted.
void record_count(Database& db, const QString& kind, qint64 count_id)
{
    const QJsonObject snapshot = count_snapshot(db, count_id);
    if (snapshot.isEmpty()) {
        return;
    }
    const QString doc_no = snapshot.value(QStringLiteral("doc_no")).toString();
    append_change(db, {kind, QStringLiteral("COUNT ") + doc_no, doc_no, count_item_codes(db, count_id), snapshot});
}

// Gives the table name and the code, such as "items A1" for item A1.
QString master_what(const QString& table, const QJsonObject& row)
{
    return table + QLatin1Char(' ') + row.value(QStringLiteral("code")).toString();
}

// Only a row of the items table has an item code to file the entry under. Warehouses and locations
// give an empty list, so their codes are not mistaken for item codes in a search.
QStringList master_items(const QString& table, const QJsonObject& row)
{
    return table == QLatin1String("items") ? QStringList{row.value(QStringLiteral("code")).toString()} : QStringList{};
}

}  // namespace

void record_posting(Database& db, qint64 doc_id)
{
    record_document(db, change_kind::POSTING, doc_id);
}

void record_document_deletion(Database& db, qint64 doc_id)
{
    record_document(db, change_kind::DOCUMENT_DELETED, doc_id);
}

// Adds two keys to the normal document snapshot: the number of the deleted document and the change
// in value. The description is the change text itself, not type and number as in record_document;
// the document's number is still kept in doc_no.
void record_document_recosted(Database& db, qint64 doc_id, const QString& because_of, const QString& change)
{
    QJsonObject document = document_snapshot(db, doc_id);
    if (document.isEmpty()) {
        return;
    }
    document.insert(QStringLiteral("because_deleted"), because_of);
    document.insert(QStringLiteral("value_change"), change);
    const QString doc_no = document.value(QStringLiteral("doc_no")).toString();
    append_change(db, {change_kind::DOCUMENT_RECOSTED, change, doc_no, document_item_codes(document), document});
}

void record_count_created(Database& db, qint64 count_id)
{
    record_count(db, change_kind::COUNT_CREATED, count_id);
}

void record_count_closed(Database& db, qint64 count_id)
{
    record_count(db, change_kind::COUNT_CLOSED, count_id);
}

void record_count_unlocked(Database& db, qint64 count_id)
{
    record_count(db, change_kind::COUNT_UNLOCKED, count_id);
}

void record_count_deleted(Database& db, qint64 count_id)
{
    record_count(db, change_kind::COUNT_DELETED, count_id);
}

// Selects every column, so one added to a master table later shows up in snapshots without a
// change here. The table name passes through master_table because it cannot be bound as a
// parameter; the id is bound.
QJsonObject master_snapshot(Database& db, const QString& table, qint64 id)
{
    const Rows rows =
        db.execute_query(QStringLiteral("SELECT * FROM %1 WHERE id = ?").arg(QLatin1String(master_table(table))), {id});
    QJsonObject snapshot;
    if (!rows.empty()) {
        for (const QString& column : rows.front().columns()) {
            snapshot.insert(column, json_value(rows.front().value(column)));
        }
    }
    return snapshot;
}

// The row must already be inserted, since it is read back here for the "after" part.
void record_master_created(Database& db, const QString& table, qint64 id)
{
    const QJsonObject row = master_snapshot(db, table, id);
    append_change(db, {change_kind::MASTER_CREATED, master_what(table, row), QString(), master_items(table, row),
                       QJsonObject{{QStringLiteral("table"), table}, {QStringLiteral("after"), row}}});
}

// Call it after the update: the new state is read here, while the old one has to be passed in
// because the database no longer holds it.
void record_master_changed(Database& db, const QString& table, qint64 id, const QJsonObject& before)
{
    const QJsonObject row = master_snapshot(db, table, id);
    QStringList items = master_items(table, before);
    // Both codes are listed, so an item renamed from A1 to B2 is found under either. If the code
    // did not change, append_change drops the repeat.
    items << master_items(table, row);
    append_change(db, {change_kind::MASTER_CHANGED, master_what(table, row), QString(), items,
                       QJsonObject{{QStringLiteral("table"), table},
                                   {QStringLiteral("before"), before},
                                   {QStringLiteral("after"), row}}});
}

// Must run before the row is deleted. The row is stored as "before" with no "after", the reverse
// of a creation.
void record_master_deleted(Database& db, const QString& table, qint64 id)
{
    const QJsonObject row = master_snapshot(db, table, id);
    append_change(db, {change_kind::MASTER_DELETED, master_what(table, row), QString(), master_items(table, row),
                       QJsonObject{{QStringLiteral("table"), table}, {QStringLiteral("before"), row}}});
}

// The description shows only the file's name, while the snapshot keeps the path as given: items
// from /data/new/list.xlsx reads "items list.xlsx".
void record_import(Database& db, const QString& table, const QString& file, int added, int updated, int refused)
{
    append_change(db, {change_kind::IMPORT,
                       table + QLatin1Char(' ') + QFileInfo(file).fileName(),
                       QString(),
                       {},
                       QJsonObject{{QStringLiteral("table"), table},
                                   {QStringLiteral("file"), file},
                                   {QStringLiteral("added"), added},
                                   {QStringLiteral("updated"), updated},
                                   {QStringLiteral("refused"), refused}}});
}

void record_restore(Database& db, const QString& backup_file, const QString& copy_aside)
{
    append_change(db,
                  {change_kind::RESTORE,
                   QFileInfo(backup_file).fileName(),
                   QString(),
                   {},
                   QJsonObject{{QStringLiteral("backup"), backup_file}, {QStringLiteral("copy_aside"), copy_aside}}});
}

void record_bulk_delete(Database& db, const QString& table, int rows)
{
    append_change(db, {change_kind::BULK_DELETE,
                       table,
                       QString(),
                       {},
                       QJsonObject{{QStringLiteral("table"), table}, {QStringLiteral("rows"), rows}}});
}

// The log is emptied first, so append_change finds no earlier entry and starts a new chain. Both
// steps share one transaction, so the log is not left empty without the entry that explains it.
void record_reset(Database& db)
{
    TransactionGuard transaction(db);
    db.execute_query(QStringLiteral("DELETE FROM change_log"));
    append_change(db, {change_kind::RESET, QStringLiteral("all data"), QString(), {}, QJsonObject{}});
    transaction.commit();
}

}  // namespace tarvo
