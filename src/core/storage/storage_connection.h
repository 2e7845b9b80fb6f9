#pragma once
// The one door between the core and a database engine: statements, transactions, what the schema
// holds, copies and checks. `Database` (core/db) builds the program's rules of use on top of it
// (counted transactions, change events); an engine implements it in a folder of its own, the only
// code that talks to the engine's library.

#include "core/db/row.h"
#include "core/storage/row_source.h"
#include "core/storage/storage_error.h"

#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace tarvo {

// Stands among the tables a statement wrote when it made or dropped part of the schema.
inline QString schema_mark()
{
    return QStringLiteral("<schema>");
}

struct TableColumn {
    QString name;
    QString type;
    bool not_null = false;
    QVariant default_value;  // as written in the schema; invalid when none
    int primary_key = 0;     // position in the primary key, 0 when not part of it
};

struct ForeignKeyColumn {
    QString column;
    QString table;      // the table it refers to
    QString to_column;  // empty: that table's primary key
};

struct SchemaObject {
    QString type;  // "table", "index", "trigger", "view"
    QString name;
    QString table;
    QString sql;  // the statement that made it, as stored
};

enum class StorageEngine {
    Sqlite,      // one file on this computer
    PostgreSql,  // a server shared by several workstations
};

// A location names a server database when it is a libpq URI (postgresql://… or postgres://…);
// anything else is a file path.
bool is_server_location(const QString& location);

enum class StorageAccess {
    Create,     // read and write; a missing file is made
    ReadWrite,  // read and write an existing file
    ReadOnly,
};

class StorageConnection {
public:
    virtual ~StorageConnection() = default;

    virtual QString location() const = 0;
    virtual StorageEngine engine() const = 0;
    // Who is writing, as the engine knows it: the server's user; empty for a file.
    virtual QString engine_user() = 0;

    // --- statements: each text is prepared once and reused -----------------------------------
    // True when the statement may write (a read is allowed where a write is not).
    virtual bool writes(const QString& sql) = 0;
    // Runs one statement with its values bound in order; each row goes to the callback. Returns
    // the tables it wrote (its triggers' included) when it changed anything, else nothing.
    virtual std::vector<QString> run(const QString& sql, const Params& params,
                                     const std::function<void(const RowSource&)>& on_row) = 0;
    // Several statements without parameters (schema work); returns the tables written.
    virtual std::vector<QString> run_script(const QString& sql) = 0;
    // The id of the row the last insert made, and the rows the last statement changed.
    virtual qint64 last_insert_id() const = 0;
    virtual int rows_changed() const = 0;
    // Rows changed on this connection since it opened, triggers' writes included.
    virtual qint64 total_changes() const = 0;
    // After rows were written in bulk with ids of their own (a copy): new rows get ids past
    // them, and the engine's statistics of the tables follow their new content.
    virtual void follow_bulk_write() = 0;
    // Drops the prepared statements (after the content was replaced underneath them).
    virtual void forget_statements() = 0;

    // --- transactions ---------------------------------------------------------------------
    // The engine's own state: a transaction is open (also one it ended on its own is not).
    virtual bool in_transaction() const = 0;
    // A transaction that holds the write lock from its start: one writer at a time.
    virtual void begin_write() = 0;
    virtual void begin_read() = 0;  // a read snapshot, kept until commit or rollback
    virtual void commit() = 0;
    // Never throws: after a failure there is nothing better to do than to let the engine drop it.
    virtual void rollback() noexcept = 0;
    virtual void savepoint(const QString& name) = 0;
    virtual void release_savepoint(const QString& name) = 0;
    virtual void rollback_to_savepoint(const QString& name) = 0;

    // --- the schema -----------------------------------------------------------------------
    virtual QStringList table_names() = 0;
    bool has_table(const QString& name) { return table_names().contains(name); }
    virtual std::vector<TableColumn> table_columns(const QString& table) = 0;
    virtual std::vector<ForeignKeyColumn> foreign_keys(const QString& table) = 0;
    // The table's unique constraints and unique indexes besides its primary key, each as its
    // columns in order.
    virtual std::vector<QStringList> unique_keys(const QString& table) = 0;
    virtual std::vector<SchemaObject> schema_objects() = 0;
    // The form of the program's data the file is in (upgrades run once per form).
    virtual int schema_form() = 0;
    virtual void set_schema_form(int form) = 0;
    // Moves whenever another connection or process commits; and whenever the schema changes.
    virtual qint64 data_version() = 0;
    // The tables the others' commits wrote since the last call, when the engine tells them
    // (a server announces them with each commit); empty when unknown.
    virtual QStringList take_tables_changed_elsewhere() { return {}; }
    virtual qint64 schema_version() = 0;

    // --- copies and checks ----------------------------------------------------------------
    // A consistent copy of the whole database, written as a new file of the program's format.
    virtual void copy_into_file(const QString& path) = 0;
    // Replaces this database's content by another's in one transaction under the write lock:
    // it ends as the old or the new content, never a mix.
    virtual void replace_content_from(StorageConnection& source) = 0;
    // A copy of the database at `path` into the file `copy_path`, taken a few pages at a time so
    // that writers wait only milliseconds; still one consistent state. Returns an empty text, or
    // what went wrong; stops early when `cancel` is set.
    virtual QString copy_in_steps_to(const QString& copy_path, const std::atomic<bool>* cancel) = 0;
    // The engine's full check of its pages and indexes: nothing, or what it found (at most `limit`).
    virtual QStringList integrity_problems(int limit) = 0;
    // Long statements give way (ErrorKind::Interrupted) once `cancelled` answers true.
    virtual void interrupt_when(std::function<bool()> cancelled) = 0;
};

// Opens the database at `location` (a file path or a server URI). Throws DatabaseError.
std::unique_ptr<StorageConnection> open_storage(const QString& location, StorageAccess access);

}  // namespace tarvo
