/*
 * Copies the rows of the tables two storages share, either into an empty target or over one that
 * is emptied first. Both entry points run their work inside in_copy_transactions, so a thrown
 * error, cancellation included, is what undoes a half-done copy. The work first plans each table
 * against both schemas, then a Copier reads the source in chunks and writes them as multi-row
 * inserts. The target's foreign keys set the order: rows are written parents first and deleted
 * children first.
 */
#include "core/storage/content_copy.h"

#include "core/storage/storage_connection.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace tarvo {

namespace {

// A keyed read that returns fewer rows than this marks the end of its table, and cancellation is
// asked once per chunk.
constexpr int ROWS_PER_READ = 2000;
constexpr int ROWS_PER_INSERT = 250;
// SQLite binds at most 32766 values to one statement (a server allows more).
constexpr int MAX_BOUND_VALUES = 32766;

const QString SAVEPOINT = QStringLiteral("content_copy");

// Takes the name by value because replace() edits it in place. A quote inside the name is doubled:
// a"b becomes "a""b".
QString quoted(QString name)
{
    return QLatin1Char('"') + name.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

QString quoted_list(const QStringList& names)
{
    QStringList parts;
    for (const QString& name : names) {
        parts << quoted(name);
    }
    return parts.join(QStringLiteral(", "));
}

// For 3 this gives (?, ?, ?). It serves both as one row of an INSERT and as the right side of a
// key comparison.
QString placeholders(int count)
{
    QStringList marks;
    for (int i = 0; i < count; ++i) {
        marks << QStringLiteral("?");
    }
    return QLatin1Char('(') + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// The engines keep tables of their own beside the program's (SQLite's sequence table).
bool is_engine_table(const QString& name)
{
    return name.startsWith(QLatin1String("sqlite_")) || name.startsWith(QLatin1String("pg_"));
}

QStringList program_tables(StorageConnection& connection)
{
    QStringList tables;
    for (const QString& name : connection.table_names()) {
        if (!is_engine_table(name)) {
            tables << name;
        }
    }
    return tables;
}

// Each table after the ones it refers to (by `connection`'s foreign keys). The tables that
// neither refer nor are referred to come last: the database fills such records itself (its
// triggers keep them), so they are written when every table that fills them is in place.
QStringList parents_first(StorageConnection& connection, const QStringList& tables)
{
    // References to tables outside the list are ignored; otherwise a table could wait for a parent
    // that is not going to be placed.
    const QSet<QString> wanted(tables.begin(), tables.end());
    QHash<QString, QSet<QString>> parents;
    QSet<QString> connected;
    for (const QString& table : tables) {
        parents[table];
        for (const ForeignKeyColumn& key : connection.foreign_keys(table)) {
            // A table that refers to itself is written in id order: parents come first.
            if (key.table != table && wanted.contains(key.table)) {
                parents[table].insert(key.table);
                connected << table << key.table;
            }
        }
    }
    QStringList ordered;
    QSet<QString> placed;
    QStringList waiting = tables;
    // Sorting by name makes the result independent of the order of the list passed in, which
    // replace_content takes from an unordered set.
    std::sort(waiting.begin(), waiting.end());
    while (!waiting.isEmpty()) {
        bool moved = false;
        // Places the first table whose parents are all placed, then starts again from the front.
        // If a refers to b and c refers to a, the passes place b, a, c.
        for (int i = 0; i < waiting.size(); ++i) {
            const QString table = waiting.at(i);
            if (!connected.contains(table)) {
                continue;
            }
            const QSet<QString>& needs = parents.value(table);
            if (std::all_of(needs.begin(), needs.end(), [&](const QString& p) { return placed.contains(p); })) {
                ordered << table;
                placed << table;
                waiting.removeAt(i);
                moved = true;
                break;
            }
        }
        if (moved) {
            continue;
        }
        // Nothing could be placed, so the connected tables still waiting block each other. The
        // list may also name tables that merely depend on such a ring.
        QStringList cycle;
        for (const QString& table : waiting) {
            if (connected.contains(table)) {
                cycle << table;
            }
        }
        if (!cycle.isEmpty()) {
            throw DatabaseError(QStringLiteral("the tables %1 refer to each other; their rows cannot be copied one "
                                               "table after another")
                                    .arg(cycle.join(QStringLiteral(", "))),
                                ErrorKind::Engine);
        }
        ordered << waiting;  // the tables that stand alone
        waiting.clear();
    }
    return ordered;
}

// What one table's copy needs, worked out once from both schemas before rows are moved.
struct TablePlan {
    QString name;
    QStringList columns;  // those both sides have, in the source's order
    QVector<int> key;     // positions in `columns` of the primary key, in its order; empty: none
    QString first_read;   // the first chunk
    QString next_read;    // the chunks after a key
};

// A column only the source has is left out; one only the target has is not named in the insert, so
// the target's default applies to it.
TablePlan plan_table(StorageConnection& from, StorageConnection& to, const QString& table)
{
    TablePlan plan;
    plan.name = table;
    QSet<QString> target_columns;
    for (const TableColumn& column : to.table_columns(table)) {
        target_columns.insert(column.name);
    }
    std::vector<std::pair<int, QString>> key_columns;
    for (const TableColumn& column : from.table_columns(table)) {
        if (!target_columns.contains(column.name)) {
            continue;
        }
        // primary_key is the column's place within the key, counted from 1, and 0 outside it.
        // Columns a, b with the key (b, a) therefore give the positions {1, 0} after the sort
        // below.
        if (column.primary_key > 0) {
            key_columns.emplace_back(column.primary_key, column.name);
        }
        plan.columns << column.name;
    }
    std::sort(key_columns.begin(), key_columns.end());
    QStringList key_names;
    for (const auto& [position, name] : key_columns) {
        plan.key << plan.columns.indexOf(name);
        key_names << name;
    }
    const QString select = QStringLiteral("SELECT %1 FROM %2").arg(quoted_list(plan.columns), quoted(table));
    const QString limit = QStringLiteral(" LIMIT %1").arg(ROWS_PER_READ);
    if (key_names.isEmpty()) {
        // Without a key the rows come in one read, in no particular order.
        plan.first_read = select;
    } else {
        // Chunks continue after the last key read: each is found by the key's index.
        const QString order = QStringLiteral(" ORDER BY ") + quoted_list(key_names);
        plan.first_read = select + order + limit;
        // The row comparison works part by part: ("b", "a") > (?, ?) resumes in the middle of a
        // run of equal b values. It must list the columns in the same order as ORDER BY, or rows
        // would be skipped or read twice.
        plan.next_read =
            select + QStringLiteral(" WHERE (%1) > %2").arg(quoted_list(key_names), placeholders(key_names.size()))
            + order + limit;
    }
    return plan;
}

// Tables without a common column are dropped here, which also keeps the width that write_rows
// divides by above zero.
std::vector<TablePlan> plan_copy(StorageConnection& from, StorageConnection& to)
{
    std::vector<TablePlan> plans;
    for (const QString& table : copy_order(from, to)) {
        TablePlan plan = plan_table(from, to, table);
        if (!plan.columns.isEmpty()) {
            plans.push_back(std::move(plan));
        }
    }
    return plans;
}

// Gives 0 when the query returns no row.
qint64 single_integer(StorageConnection& connection, const QString& sql)
{
    qint64 value = 0;
    connection.run(sql, {}, [&](const RowSource& row) { value = row.integer(0); });
    return value;
}

bool holds_rows(StorageConnection& connection, const QString& table)
{
    bool found = false;
    connection.run(QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(quoted(table)), {},
                   [&](const RowSource&) { found = true; });
    return found;
}

// Carries out one copy inside transactions the caller has already opened. It keeps references to
// the connections and callbacks, so it must not outlive the call that made it; done_ is not reset,
// so one object serves one copy.
class Copier {
public:
    Copier(StorageConnection& from, StorageConnection& to, const RowProgress& progress, const CopyCancelled& cancelled)
        : from_(from), to_(to), progress_(progress), cancelled_(cancelled)
    {
    }

    void copy(const std::vector<TablePlan>& plans)
    {
        // The rows are counted before the first write so that progress has a fixed total; the
        // count and the later reads see the same state of the source.
        total_ = 0;
        for (const TablePlan& plan : plans) {
            total_ += single_integer(from_, QStringLiteral("SELECT COUNT(*) FROM %1").arg(quoted(plan.name)));
        }
        report();
        for (const TablePlan& plan : plans) {
            copy_table(plan);
        }
        // Rows written with their own ids do not move a server's id sequences. This call does, and
        // it must come after the last table and before the commit.
        to_.follow_bulk_write();
    }

    // An empty function means the copy cannot be cancelled. The throw passes through
    // in_copy_transactions, whose rollback is what makes the message true.
    void check_cancelled() const
    {
        if (cancelled_ && cancelled_()) {
            throw DatabaseError(QStringLiteral("the copy was cancelled; nothing was written"), ErrorKind::Interrupted);
        }
    }

private:
    void report() const
    {
        if (progress_) {
            progress_(done_, total_);
        }
    }

    // Alternates one read and its writes until the table ends. A table without a key is read
    // whole, so all its rows are held in memory at once.
    void copy_table(const TablePlan& plan)
    {
        // Rows already here were made by the triggers of the tables copied before this one; the
        // source's own rows take their place.
        to_.run(QStringLiteral("DELETE FROM %1").arg(quoted(plan.name)), {}, {});
        const int width = plan.columns.size();
        Params after;
        for (;;) {
            check_cancelled();
            // One flat list: column c of row r stands at r * width + c.
            QVariantList values;
            int rows = 0;
            from_.run(after.isEmpty() ? plan.first_read : plan.next_read, after, [&](const RowSource& row) {
                for (int i = 0; i < width; ++i) {
                    values << row.value(i);
                }
                ++rows;
            });
            write_rows(plan, values, rows);
            done_ += rows;
            report();
            // A table of exactly 4000 keyed rows takes three reads, of 2000, 2000 and 0 rows; the
            // empty one ends the loop, and write_rows does nothing for it.
            if (plan.key.isEmpty() || rows < ROWS_PER_READ) {
                return;
            }
            after.clear();
            // Start of the chunk's last row: with 2000 rows of 5 columns, 1999 * 5 = 9995. The key
            // values found there are where the next read continues.
            const int last = (rows - 1) * width;
            for (int position : plan.key) {
                after << values.at(last + position);
            }
        }
    }

    void write_rows(const TablePlan& plan, const QVariantList& values, int rows)
    {
        const int width = plan.columns.size();
        // Up to 131 columns the full 250 rows fit (131 * 250 = 32750); with 200 columns the limit
        // allows 32766 / 200 = 163.
        const int per_statement = std::max(1, std::min(ROWS_PER_INSERT, MAX_BOUND_VALUES / width));
        const QString head =
            QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(quoted(plan.name), quoted_list(plan.columns));
        const QString one_row = placeholders(width);
        // Full batches share one statement text, so a connection that keeps prepared statements by
        // their text, as PgConnection does, prepares it once; a shorter last batch has a text of
        // its own.
        for (int first = 0; first < rows; first += per_statement) {
            const int count = std::min(per_statement, rows - first);
            QStringList tuples;
            for (int i = 0; i < count; ++i) {
                tuples << one_row;
            }
            to_.run(head + tuples.join(QStringLiteral(", ")), values.mid(first * width, count * width), {});
        }
    }

    StorageConnection& from_;
    StorageConnection& to_;
    const RowProgress& progress_;
    const CopyCancelled& cancelled_;
    qint64 done_ = 0;
    qint64 total_ = 0;
};

// Runs `work` on one consistent state of `from` and inside one write transaction of `to`; on any
// failure `to` is rolled back to where it was.
template <typename Work>
void in_copy_transactions(StorageConnection& from, StorageConnection& to, Work work)
{
    // A transaction the caller already has open on the source is used as it is and left open.
    const bool own_read = !from.in_transaction();
    if (own_read) {
        from.begin_read();
    }
    try {
        if (to.in_transaction()) {
            // The savepoint limits the undo to this copy: what the caller wrote before it stays,
            // and the commit remains the caller's decision.
            to.savepoint(SAVEPOINT);
            try {
                work();
                to.release_savepoint(SAVEPOINT);
            } catch (...) {
                // The engine may have ended the caller's transaction itself; then nothing is left to undo.
                if (to.in_transaction()) {
                    to.rollback_to_savepoint(SAVEPOINT);
                    // Rolling back to a savepoint leaves it defined, so it is released as well.
                    to.release_savepoint(SAVEPOINT);
                }
                throw;
            }
        } else {
            // Outside the inner try, since no work has been done yet if this fails, but inside the
            // outer one, so that the source's read transaction is still ended.
            to.begin_write();
            try {
                work();
                to.commit();
            } catch (...) {
                to.rollback();
                throw;
            }
        }
    } catch (...) {
        if (own_read) {
            from.rollback();
        }
        throw;
    }
    if (own_read) {
        from.rollback();  // only read
    }
}

}  // namespace

// Follows the target's foreign keys, not the source's, because the rows have to satisfy them
// there.
QStringList copy_order(StorageConnection& from, StorageConnection& to)
{
    const QStringList target = program_tables(to);
    QStringList both;
    for (const QString& table : program_tables(from)) {
        if (target.contains(table)) {
            both << table;
        }
    }
    return parents_first(to, both);
}

void copy_content(StorageConnection& from, StorageConnection& to, const RowProgress& progress,
                  const CopyCancelled& cancelled)
{
    in_copy_transactions(from, to, [&] {
        const std::vector<TablePlan> plans = plan_copy(from, to);
        for (const TablePlan& plan : plans) {
            // Every table is checked before the first write. Copier empties each table before
            // filling it, so without this check existing rows would be deleted.
            if (holds_rows(to, plan.name)) {
                throw DatabaseError(QStringLiteral("the target database already holds data (table %1); nothing was "
                                                   "copied")
                                        .arg(plan.name),
                                    ErrorKind::RuleRefused);
            }
        }
        Copier(from, to, progress, cancelled).copy(plans);
    });
}

void replace_content(StorageConnection& from, StorageConnection& to, const RowProgress& progress,
                     const CopyCancelled& cancelled)
{
    in_copy_transactions(from, to, [&] {
        const std::vector<TablePlan> plans = plan_copy(from, to);
        // Emptied: the tables copied into, and the target's tables that refer to them (they
        // would keep rows pointing at nothing), children first.
        QSet<QString> emptied;
        for (const TablePlan& plan : plans) {
            emptied.insert(plan.name);
        }
        const QStringList target = program_tables(to);
        // Repeats until a pass adds nothing, since a table added late can draw in one already
        // passed. With lines referring to orders and orders to customers, visiting lines first
        // adds orders in one pass and lines in the next. Tables added here that are not in the
        // plans are emptied without being refilled by the copy.
        for (bool grew = true; grew;) {
            grew = false;
            for (const QString& table : target) {
                if (emptied.contains(table)) {
                    continue;
                }
                for (const ForeignKeyColumn& key : to.foreign_keys(table)) {
                    if (emptied.contains(key.table)) {
                        emptied.insert(table);
                        grew = true;
                        break;
                    }
                }
            }
        }
        const QStringList order = parents_first(to, QStringList(emptied.begin(), emptied.end()));
        Copier copier(from, to, progress, cancelled);
        // Walks the parents-first order backwards, so referring rows go before the rows they refer
        // to.
        for (auto table = order.crbegin(); table != order.crend(); ++table) {
            copier.check_cancelled();
            to.run(QStringLiteral("DELETE FROM %1").arg(quoted(*table)), {}, {});
        }
        copier.copy(plans);
    });
}

}  // namespace tarvo
