/*
 * Keeps the change log as a chain in which each entry stores the hash of the one before it and a
 * hash of its own content. append_change builds and stores an entry, check_change_log recomputes
 * the chain from the first entry on, and the read functions return entries by filter or by id.
 * Writing and checking both go through change_hash, so the two agree only while an entry read back
 * yields exactly the text that was hashed. The order of the chain is the order of the ids.
 */
#include "core/audit/change_log.h"

#include "core/db/database.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

namespace tarvo {

namespace {

// Item codes are stored between bars so that one code is found whole, never as part of another.
QString joined_items(const QStringList& codes)
{
    if (codes.isEmpty()) {
        return QString(QLatin1String(""));
    }
    return QLatin1Char('|') + codes.join(QLatin1Char('|')) + QLatin1Char('|');
}

// Undoes joined_items: "|A1|B2|" gives A1 and B2, and the empty pieces outside the outer bars are
// skipped.
QStringList split_items(const QString& stored)
{
    return stored.split(QLatin1Char('|'), Qt::SkipEmptyParts);
}

// Must name each column that entry_from reads. Their order is free, since the fields are fetched
// by name.
const char* const ENTRY_COLUMNS = "id, at, who, kind, what, doc_no, items, snapshot, prev_hash, hash";

// check_change_log hashes the result again, so the hashed fields must come back exactly as they
// were stored.
ChangeLogEntry entry_from(const Row& row)
{
    ChangeLogEntry entry;
    entry.id = row.integer(QStringLiteral("id"));
    entry.at = row.text(QStringLiteral("at"));
    entry.who = row.text(QStringLiteral("who"));
    entry.kind = row.text(QStringLiteral("kind"));
    entry.what = row.text(QStringLiteral("what"));
    entry.doc_no = row.text(QStringLiteral("doc_no"));
    entry.items = split_items(row.text(QStringLiteral("items")));
    entry.snapshot = row.text(QStringLiteral("snapshot"));
    entry.prev_hash = row.text(QStringLiteral("prev_hash"));
    entry.hash = row.text(QStringLiteral("hash"));
    return entry;
}

}  // namespace

const QStringList& change_kinds()
{
    static const QStringList kinds{change_kind::POSTING,
                                   change_kind::DOCUMENT_DELETED,
                                   change_kind::DOCUMENT_RECOSTED,
                                   change_kind::COUNT_CREATED,
                                   change_kind::COUNT_CLOSED,
                                   change_kind::COUNT_UNLOCKED,
                                   change_kind::COUNT_DELETED,
                                   change_kind::MASTER_CREATED,
                                   change_kind::MASTER_CHANGED,
                                   change_kind::MASTER_DELETED,
                                   change_kind::IMPORT,
                                   change_kind::RESTORE,
                                   change_kind::BULK_DELETE,
                                   change_kind::RESET};
    return kinds;
}

// The hash covers the previous hash as well, which is what links the entries; the id is left out,
// as it is not known until the insert. Changing the order of the fields, the form of the item list
// or the compact JSON would make entries already stored fail the check.
QString change_hash(const ChangeLogEntry& entry)
{
    // A JSON array keeps the fields apart: no text of one field can pass for another's.
    const QJsonArray content{entry.at,       entry.who,      entry.kind,
                             entry.what,     entry.doc_no,   joined_items(entry.items),
                             entry.snapshot, entry.prev_hash};
    const QByteArray bytes = QJsonDocument(content).toJson(QJsonDocument::Compact);
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

qint64 append_change(Database& db, const NewChange& change)
{
    // Reading the last hash and inserting the entry that continues it belong in one transaction:
    // two entries built on the same last hash would break the chain.
    TransactionGuard transaction(db);
    ChangeLogEntry entry;
    // Local time in whole seconds, so several entries can share a time; the id decides their
    // order.
    entry.at = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    entry.who = db.author();
    entry.kind = change.kind;
    entry.what = change.what;
    entry.doc_no = change.doc_no;
    entry.items = change.items;
    // Done before hashing, so the hash is made from the same item list that is stored.
    entry.items.removeDuplicates();
    entry.snapshot = QString::fromUtf8(QJsonDocument(change.snapshot).toJson(QJsonDocument::Compact));
    const Rows last = db.execute_query(QStringLiteral("SELECT hash FROM change_log ORDER BY id DESC LIMIT 1"));
    // The value for a first entry must equal the one check_change_log starts from.
    entry.prev_hash = last.empty() ? QString(QLatin1String("")) : last.front().text(QStringLiteral("hash"));
    entry.hash = change_hash(entry);
    const qint64 id = db.execute_insert(
        QStringLiteral("INSERT INTO change_log (at, who, kind, what, doc_no, items, snapshot, prev_hash, hash) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {entry.at, entry.who, entry.kind, entry.what, entry.doc_no, joined_items(entry.items), entry.snapshot,
         entry.prev_hash, entry.hash});
    transaction.commit();
    return id;
}

// Makes two separate tests on each entry: whether it continues the one before, and whether its
// content still gives its stored hash. If entry 5 is removed, entry 6 fails the first; if only the
// text of entry 5 is altered, entry 5 fails the second. An entry can be listed for both.
std::vector<ChainProblem> check_change_log(Database& db)
{
    std::vector<ChainProblem> problems;
    QString previous = QString(QLatin1String(""));
    db.for_each_row(
        QStringLiteral("SELECT %1 FROM change_log ORDER BY id").arg(QLatin1String(ENTRY_COLUMNS)), {},
        [&](const Row& row) {
            const ChangeLogEntry entry = entry_from(row);
            if (entry.prev_hash != previous) {
                problems.push_back({entry.id, QStringLiteral("Dnevnik izmena: zapis %1 ne nastavlja lanac (zapis pre "
                                                             "njega je izmenjen ili uklonjen)")
                                                  .arg(entry.id)});
            }
            if (change_hash(entry) != entry.hash) {
                problems.push_back(
                    {entry.id, QStringLiteral("Dnevnik izmena: zapis %1 je izmenjen posle upisa").arg(entry.id)});
            }
            // Takes the stored hash, not the recomputed one, so an altered text is reported at its
            // own entry and not again at the next.
            previous = entry.hash;
        });
    return problems;
}

// Each filter that is set adds its condition and its parameter together, which keeps the
// placeholders and values in the same order.
std::vector<ChangeLogEntry> read_change_log(Database& db, const ChangeLogFilter& filter, qint64 after_id, int limit)
{
    QStringList where;
    Params params;
    if (!filter.from.trimmed().isEmpty()) {
        where << QStringLiteral("julianday(at) >= julianday(?)");
        params << filter.from.trimmed();
    }
    // The last day is included whole: with the 5th as the end, entries up to 23:59:59 on the 5th
    // match.
    if (!filter.to.trimmed().isEmpty()) {
        where << QStringLiteral("julianday(at) < julianday(?, '+1 day')");
        params << filter.to.trimmed();
    }
    if (!filter.kind.isEmpty()) {
        where << QStringLiteral("kind = ?");
        params << filter.kind;
    }
    // Searching with the bars included means that A1 does not find A10.
    if (!filter.item_code.trimmed().isEmpty()) {
        where << QStringLiteral("instr(items, ?) > 0");
        params << QLatin1Char('|') + filter.item_code.trimmed() + QLatin1Char('|');
    }
    // Part of a number is enough here, unlike the item code: 12 also finds 0123.
    if (!filter.doc_no.trimmed().isEmpty()) {
        where << QStringLiteral("instr(doc_no, ?) > 0");
        params << filter.doc_no.trimmed();
    }
    // Continues from the last id of the previous page. After id 40, newest first goes on with 39
    // and below, oldest first with 41 and above; 0 starts from the beginning.
    if (after_id > 0) {
        where << (filter.newest_first ? QStringLiteral("id < ?") : QStringLiteral("id > ?"));
        params << after_id;
    }
    QString sql = QStringLiteral("SELECT %1 FROM change_log").arg(QLatin1String(ENTRY_COLUMNS));
    if (!where.isEmpty()) {
        sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    }
    sql += filter.newest_first ? QStringLiteral(" ORDER BY id DESC") : QStringLiteral(" ORDER BY id");
    // A negative limit returns all matching entries, while 0 returns none.
    if (limit >= 0) {
        sql += QStringLiteral(" LIMIT %1").arg(limit);
    }
    std::vector<ChangeLogEntry> entries;
    db.for_each_row(sql, params, [&entries](const Row& row) { entries.push_back(entry_from(row)); });
    return entries;
}

std::optional<ChangeLogEntry> read_change_entry(Database& db, qint64 entry_id)
{
    const Rows rows = db.execute_query(
        QStringLiteral("SELECT %1 FROM change_log WHERE id = ?").arg(QLatin1String(ENTRY_COLUMNS)), {entry_id});
    if (rows.empty()) {
        return std::nullopt;
    }
    return entry_from(rows.front());
}

}  // namespace tarvo
