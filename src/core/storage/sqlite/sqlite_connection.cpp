/*
 * Runs SQL on one SQLite database and tells the caller which tables each run may have changed. A
 * statement's text is prepared once and kept in statements_; while it is prepared, the authorizer
 * fills the list that noting_ points to. run and run_script hand that list back only if rows
 * changed or the schema was touched. Rows reach the callbacks as a view of the live statement, so
 * they must be read during the call. Failed statements are thrown as errors, whereas rollback
 * drops its error and copy_in_steps_to returns a message. Transactions and schema queries are
 * built on run and run_script, and copies between files mostly on SQLite's backup interface.
 */
#include "core/storage/sqlite/sqlite_connection.h"

#include "core/storage/sqlite/sqlite_errors.h"

#include <QFile>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>
#include <sqlite3.h>
#include <thread>

namespace tarvo {

namespace {

constexpr int BUSY_TIMEOUT_MS = 5000;
// Prepared statements are kept for reuse; past this many distinct texts the cache starts over.
constexpr std::size_t STATEMENT_CACHE_LIMIT = 256;
// Pages copied per step of a copy in steps: a few megabytes, a few milliseconds of lock.
constexpr int PAGES_PER_STEP = 1024;

// Goes by the type of the stored value, not the column's declared type, since SQLite lets one
// column hold different types from row to row.
QVariant column_value(sqlite3_stmt* stmt, int i)
{
    switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER:
        return QVariant(static_cast<qlonglong>(sqlite3_column_int64(stmt, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, i));
    case SQLITE_TEXT: {
        // The text is fetched before its length: sqlite3_column_bytes then gives the size of the
        // UTF-8 form, and zero characters inside the text are kept.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
        QString s = QString::fromUtf8(text, sqlite3_column_bytes(stmt, i));
        if (s.isNull()) {
            s = QLatin1String("");  // an empty text is a text, not NULL
        }
        return QVariant(s);
    }
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt, i));
        return QVariant(QByteArray(data, sqlite3_column_bytes(stmt, i)));
    }
    default:
        return QVariant();
    }
}

// One row of a running statement, read in place.
class SqliteRow : public RowSource {
public:
    // Borrows the statement and shows whichever row it stands on, so the same object serves all
    // rows of a run. The next step or a reset ends what it shows.
    explicit SqliteRow(sqlite3_stmt* stmt) : stmt_(stmt) {}
    int column_count() const override { return sqlite3_column_count(stmt_); }
    QString column_name(int column) const override { return QString::fromUtf8(sqlite3_column_name(stmt_, column)); }
    bool is_null(int column) const override { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }
    // Texts and blobs convert as Row converts them, not as SQLite would.
    qint64 integer(int column) const override
    {
        switch (sqlite3_column_type(stmt_, column)) {
        case SQLITE_INTEGER:
            return static_cast<qint64>(sqlite3_column_int64(stmt_, column));
        case SQLITE_NULL:
            return 0;
        default:
            // A text "12abc" gives 0 here, as Qt refuses it whole, where SQLite's own conversion
            // would give 12.
            return column_value(stmt_, column).toLongLong();
        }
    }
    double real(int column) const override
    {
        switch (sqlite3_column_type(stmt_, column)) {
        case SQLITE_INTEGER:
        case SQLITE_FLOAT:
            return sqlite3_column_double(stmt_, column);
        case SQLITE_NULL:
            return 0;
        default:
            return column_value(stmt_, column).toDouble();
        }
    }
    QString text(int column) const override
    {
        switch (sqlite3_column_type(stmt_, column)) {
        case SQLITE_NULL:
            return QString();
        case SQLITE_TEXT: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
            return QString::fromUtf8(text, sqlite3_column_bytes(stmt_, column));
        }
        default:
            return column_value(stmt_, column).toString();  // numbers read as Row::text reads them
        }
    }
    QVariant value(int column) const override { return column_value(stmt_, column); }

private:
    sqlite3_stmt* stmt_;
};

int bind_value(sqlite3_stmt* stmt, int index, const QVariant& v)
{
    switch (param_kind(v)) {
    case ParamKind::Null:
        return sqlite3_bind_null(stmt, index);
    case ParamKind::Integer:
        return sqlite3_bind_int64(stmt, index, v.toLongLong());
    case ParamKind::Real:
        return sqlite3_bind_double(stmt, index, v.toDouble());
    case ParamKind::Bytes: {
        const QByteArray bytes = v.toByteArray();
        // SQLITE_TRANSIENT makes SQLite copy the bytes at once; the local array is gone before the
        // statement is stepped.
        return sqlite3_bind_blob(stmt, index, bytes.constData(), bytes.size(), SQLITE_TRANSIENT);
    }
    case ParamKind::Text:
        break;
    }
    const QByteArray utf8 = v.toString().toUtf8();
    return sqlite3_bind_text(stmt, index, utf8.constData(), utf8.size(), SQLITE_TRANSIENT);
}

// Resets a statement taken from the cache when the scope ends, whatever happens.
struct StatementReset {
    sqlite3_stmt* stmt;
    ~StatementReset()
    {
        // A statement left unreset could keep its read lock on the file. The bindings are cleared
        // separately because a reset keeps them, and the next run of the cached statement would
        // see the old values.
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
};

// Another connection holds the lock: try again after 1 to 3 ms until the time is up. SQLite's
// own time-out backs off to 100 ms between tries, and a process that keeps meeting the lock of
// busy writers then waits out the whole time although the lock was free many times meanwhile.
int busy_wait(void* /*unused*/, int tries)
{
    // SQLite counts the tries from 0 for each wait, so try 0 starts the clock. Later tries on the
    // same thread measure from there, and returning 0 makes SQLite give up with SQLITE_BUSY.
    thread_local std::chrono::steady_clock::time_point started;
    const auto now = std::chrono::steady_clock::now();
    if (tries == 0) {
        started = now;
    }
    if (now - started >= std::chrono::milliseconds(BUSY_TIMEOUT_MS)) {
        return 0;
    }
    // Seeded from the clock once per thread, so that waiting processes do not keep trying in step.
    // The pause below is 1000 to 2999 microseconds.
    thread_local std::minstd_rand random(static_cast<unsigned>(now.time_since_epoch().count()));
    std::this_thread::sleep_for(std::chrono::microseconds(1000 + random() % 2000));
    return 1;
}

// Keeps each name once, in the order of first appearance; a linear search is enough for the few
// tables of a statement.
void note_table(std::vector<QString>& tables, const QString& table)
{
    if (std::find(tables.begin(), tables.end(), table) == tables.end()) {
        tables.push_back(table);
    }
}

// Notes the tables a statement writes while it is prepared; triggers' statements are prepared
// with it, so what they write is noted too.
int note_writes(void* target, int action, const char* first, const char* /*second*/, const char* /*database*/,
                const char* /*trigger*/)
{
    // The target is the address of the connection's noting_ member, not the list itself, so
    // redirecting noting_ is enough to start or stop the noting. It is null while SQLite prepares
    // a kept statement again after a schema change, and nothing is recorded then.
    auto* tables = *static_cast<std::vector<QString>**>(target);
    if (tables == nullptr) {
        return SQLITE_OK;
    }
    switch (action) {
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
        // Creating or dropping an object also writes SQLite's own tables, such as sqlite_master;
        // those are left out, and the schema mark below stands for such changes.
        if (first != nullptr && std::strncmp(first, "sqlite_", 7) != 0) {
            note_table(*tables, QString::fromUtf8(first));
        }
        break;
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_INDEX:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_CREATE_VIEW:
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_INDEX:
    case SQLITE_DROP_TRIGGER:
    case SQLITE_DROP_VIEW:
    case SQLITE_ALTER_TABLE:
        note_table(*tables, schema_mark());
        break;
    default:
        break;
    }
    // The authorizer only observes: any other result would make SQLite refuse or alter the
    // statement.
    return SQLITE_OK;
}

// Only Create may make a missing file; the other two fail on it. SQLITE_OPEN_NOMUTEX leaves out
// SQLite's lock around the connection, so two threads must not use one connection at the same
// time.
int flags_for(StorageAccess access)
{
    switch (access) {
    case StorageAccess::Create:
        return SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    case StorageAccess::ReadWrite:
        return SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    case StorageAccess::ReadOnly:
        return SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX;
    }
    return SQLITE_OPEN_READONLY;
}

// Doubling the inner quotes keeps the name one identifier: a"b becomes "a""b". Names cannot be
// bound as parameters, so the statements below insert them this way.
QString quoted_name(const QString& name)
{
    QString escaped = name;
    escaped.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

}  // namespace

// SQLite keeps one busy handler per connection, so a later sqlite3_busy_timeout on the same handle
// would replace this one.
void wait_when_busy(sqlite3* handle)
{
    sqlite3_busy_handler(handle, busy_wait, nullptr);
}

SqliteConnection::SqliteConnection(const QString& path, StorageAccess access) : path_(path)
{
    const QByteArray file = QFile::encodeName(path_);
    const int rc = sqlite3_open_v2(file.constData(), &db_, flags_for(access), nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually gives back a handle even when opening fails. It holds the message and the
        // code, so both are read before it is closed.
        const QString message = db_ != nullptr ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString();
        const int code = db_ != nullptr ? sqlite3_extended_errcode(db_) : rc;
        sqlite3_close(db_);
        db_ = nullptr;
        throw sqlite_error(code, message);
    }
    sqlite3_extended_result_codes(db_, 1);
    // Registered before the first statement is prepared, so that no statement enters the cache
    // without its tables having been noted.
    sqlite3_set_authorizer(db_, note_writes, &noting_);
    wait_when_busy(db_);
    try {
        run_script(QStringLiteral("PRAGMA foreign_keys = ON"));
        run_script(QStringLiteral("PRAGMA synchronous = NORMAL"));
        // 16 MB of page cache instead of 2: a posting's layer, line and index pages stay in
        // memory between statements instead of being read again from the file.
        run_script(QStringLiteral("PRAGMA cache_size = -16384"));
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the statements
        // and the handle are released here.
        forget_statements();
        sqlite3_close_v2(db_);
        throw;
    }
}

SqliteConnection::~SqliteConnection()
{
    // Statements go first: with any of them left unfinalized, sqlite3_close_v2 would keep the
    // connection alive behind the scenes.
    forget_statements();
    sqlite3_close_v2(db_);
}

// Must directly follow the failing call, because the next call on the connection may overwrite its
// error. `fallback` serves only when SQLite has no message.
void SqliteConnection::fail(const QString& fallback) const
{
    QString message = QString::fromUtf8(sqlite3_errmsg(db_));
    if (message.isEmpty()) {
        message = fallback;
    }
    throw sqlite_error(sqlite3_extended_errcode(db_), message);
}

// The reference points into the cache and holds until forget_statements empties it. Only the first
// statement of the text is compiled, so several statements belong in run_script.
SqliteConnection::Prepared& SqliteConnection::prepare(const QString& sql)
{
    const std::string key = sql.toStdString();
    const auto found = statements_.find(key);
    if (found != statements_.end()) {
        return found->second;
    }
    // At the 257th distinct text all kept statements are finalized, and the cache fills anew.
    if (statements_.size() >= STATEMENT_CACHE_LIMIT) {
        forget_statements();
    }
    Prepared prepared;
    noting_ = &prepared.tables;
    const int rc = sqlite3_prepare_v2(db_, key.c_str(), static_cast<int>(key.size()), &prepared.stmt, nullptr);
    // Cleared before any throw, since the list it points to is a local that ends with this call.
    noting_ = nullptr;
    if (rc != SQLITE_OK) {
        sqlite3_finalize(prepared.stmt);
        fail(QStringLiteral("cannot prepare statement"));
    }
    // A text of nothing but spaces or comments prepares without error but yields no statement.
    if (prepared.stmt == nullptr) {
        throw DatabaseError(QStringLiteral("empty statement"), ErrorKind::Engine);
    }
    prepared.writes = sqlite3_stmt_readonly(prepared.stmt) == 0;
    // Remembered apart because creating or dropping a table does not count as changed rows, so run
    // could not tell it from the change counter.
    prepared.makes_schema =
        std::find(prepared.tables.begin(), prepared.tables.end(), schema_mark()) != prepared.tables.end();
    return statements_.emplace(key, std::move(prepared)).first->second;
}

bool SqliteConnection::writes(const QString& sql)
{
    return prepare(sql).writes;
}

// Returns the tables the statement writes, triggers' tables included, or nothing when it left the
// data as it was. An UPDATE that matches no row therefore returns an empty list.
std::vector<QString> SqliteConnection::run(const QString& sql, const Params& params,
                                           const std::function<void(const RowSource&)>& on_row)
{
    Prepared& prepared = prepare(sql);
    sqlite3_stmt* stmt = prepared.stmt;
    const qint64 changes_before = sqlite3_total_changes64(db_);
    // Placed before the binding, so a failed bind, a failed step or an exception from the callback
    // also leaves the cached statement ready for its next use.
    StatementReset reset{stmt};
    const int expected = sqlite3_bind_parameter_count(stmt);
    // An empty list passes even if the statement has parameters; they then read as NULL, since the
    // bindings were cleared after the last run.
    if (!params.isEmpty() && params.size() != expected) {
        throw DatabaseError(
            QStringLiteral("Incorrect number of bindings supplied. The current statement uses %1, and there are %2 "
                           "supplied.")
                .arg(expected)
                .arg(params.size()),
            ErrorKind::Engine);
    }
    for (int i = 0; i < params.size(); ++i) {
        // SQLite numbers parameters from 1, the list from 0.
        if (bind_value(stmt, i + 1, params.at(i)) != SQLITE_OK) {
            fail(QStringLiteral("cannot bind parameter"));
        }
    }
    const SqliteRow row(stmt);
    for (;;) {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            if (on_row) {
                on_row(row);
            }
            continue;
        }
        if (rc == SQLITE_DONE) {
            break;
        }
        fail(QStringLiteral("statement failed"));
    }
    // The total counter is used because it includes rows changed by triggers. The list is not
    // narrowed: if one row changed anywhere, all the noted tables are returned.
    if (!prepared.tables.empty() && (prepared.makes_schema || sqlite3_total_changes64(db_) != changes_before)) {
        return prepared.tables;
    }
    return {};
}

// Runs any number of statements, uncached and without parameters. If one fails, those before it
// keep their effect unless a surrounding transaction is rolled back.
std::vector<QString> SqliteConnection::run_script(const QString& sql)
{
    char* error = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    std::vector<QString> tables;
    noting_ = &tables;
    const qint64 changes_before = sqlite3_total_changes64(db_);
    const int rc = sqlite3_exec(db_, utf8.constData(), nullptr, nullptr, &error);
    noting_ = nullptr;
    if (rc != SQLITE_OK) {
        const QString message = error != nullptr ? QString::fromUtf8(error) : QString();
        // sqlite3_exec allocates its message, which must be freed by SQLite; the text was copied
        // just before.
        sqlite3_free(error);
        throw sqlite_error(sqlite3_extended_errcode(db_), message);
    }
    const bool schema = std::find(tables.begin(), tables.end(), schema_mark()) != tables.end();
    if (!schema && sqlite3_total_changes64(db_) == changes_before) {
        tables.clear();
    }
    return tables;
}

qint64 SqliteConnection::last_insert_id() const
{
    return static_cast<qint64>(sqlite3_last_insert_rowid(db_));
}

// Counts only the rows the latest INSERT, UPDATE or DELETE changed itself; what its triggers
// changed appears only in total_changes.
int SqliteConnection::rows_changed() const
{
    return sqlite3_changes(db_);
}

qint64 SqliteConnection::total_changes() const
{
    return sqlite3_total_changes64(db_);
}

// No statement may be running when this is called, as each one is finalized and any reference from
// prepare becomes invalid.
void SqliteConnection::forget_statements()
{
    for (auto& entry : statements_) {
        sqlite3_finalize(entry.second.stmt);
    }
    statements_.clear();
}

bool SqliteConnection::in_transaction() const
{
    // SQLite leaves autocommit mode for as long as a transaction is open, including one that a
    // savepoint opened.
    return sqlite3_get_autocommit(db_) == 0;
}

void SqliteConnection::begin_write()
{
    // IMMEDIATE takes the write lock now, so waiting for another writer happens here. A plain
    // BEGIN would ask for it at the first write, where a transaction that has already read may
    // fail at once with no wait.
    run_script(QStringLiteral("BEGIN IMMEDIATE"));
}

void SqliteConnection::begin_read()
{
    run_script(QStringLiteral("BEGIN"));
    // A deferred transaction takes its read lock at its first read; from here until its end no
    // writer commits to the file.
    single_value(QStringLiteral("SELECT count(*) FROM sqlite_master"));
}

void SqliteConnection::commit()
{
    run_script(QStringLiteral("COMMIT"));
}

void SqliteConnection::rollback() noexcept
{
    // SQLite ends the transaction by itself after some errors, such as a full disk, and a ROLLBACK
    // would then fail. sqlite3_exec is called directly because run_script throws, which a noexcept
    // function must not do.
    if (sqlite3_get_autocommit(db_) == 0) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

void SqliteConnection::savepoint(const QString& name)
{
    run_script(QStringLiteral("SAVEPOINT ") + quoted_name(name));
}

void SqliteConnection::release_savepoint(const QString& name)
{
    run_script(QStringLiteral("RELEASE SAVEPOINT ") + quoted_name(name));
}

void SqliteConnection::rollback_to_savepoint(const QString& name)
{
    // This undoes the work but leaves the savepoint open; it still has to be released.
    run_script(QStringLiteral("ROLLBACK TO SAVEPOINT ") + quoted_name(name));
}

QVariant SqliteConnection::single_value(const QString& sql)
{
    QVariant value;
    run(sql, {}, [&](const RowSource& row) {
        // Keeps the first value that is not NULL. The statement runs to its end even so, and with
        // no rows the result is an invalid QVariant.
        if (!value.isValid()) {
            value = row.value(0);
        }
    });
    return value;
}

QStringList SqliteConnection::table_names()
{
    QStringList names;
    // The underscore is escaped because LIKE takes a bare one for any character, which would also
    // hide a table named "sqlitex".
    run(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
                       "ORDER BY name"),
        {}, [&](const RowSource& row) { names << row.text(0); });
    return names;
}

std::vector<TableColumn> SqliteConnection::table_columns(const QString& table)
{
    std::vector<TableColumn> columns;
    // table_info gives position, name, type, not-null, default and key position. The last is 0
    // outside the primary key and otherwise counts from 1, so the order of a compound key can be
    // rebuilt.
    run(QStringLiteral("PRAGMA table_info(%1)").arg(quoted_name(table)), {}, [&](const RowSource& row) {
        columns.push_back(
            {row.text(1), row.text(2), row.integer(3) != 0, row.value(4), static_cast<int>(row.integer(5))});
    });
    return columns;
}

std::vector<ForeignKeyColumn> SqliteConnection::foreign_keys(const QString& table)
{
    std::vector<ForeignKeyColumn> keys;
    // Column 3 is the referring column, 2 the table referred to and 4 its column. Column 4 is
    // NULL, read here as empty text, when the key was declared without naming the column. A
    // compound key gives one entry per column.
    run(QStringLiteral("PRAGMA foreign_key_list(%1)").arg(quoted_name(table)), {}, [&](const RowSource& row) {
        keys.push_back({row.text(3), row.text(2), row.text(4)});
    });
    return keys;
}

std::vector<QStringList> SqliteConnection::unique_keys(const QString& table)
{
    QStringList indexes;
    run(QStringLiteral("PRAGMA index_list(%1)").arg(quoted_name(table)), {}, [&](const RowSource& row) {
        // Columns: seq, name, unique, origin ("c" an index, "u" a UNIQUE constraint, "pk"), partial.
        if (row.integer(2) != 0 && row.text(3) != QLatin1String("pk") && row.integer(4) == 0) {
            indexes << row.text(1);
        }
    });
    std::vector<QStringList> keys;
    for (const QString& index : indexes) {
        QStringList columns;
        run(QStringLiteral("PRAGMA index_info(%1)").arg(quoted_name(index)), {},
            [&](const RowSource& row) { columns << row.text(2); });
        // The columns keep the order they have in the index. An indexed expression has no name and
        // stands as an empty text.
        keys.push_back(columns);
    }
    return keys;
}

std::vector<SchemaObject> SqliteConnection::schema_objects()
{
    std::vector<SchemaObject> objects;
    // The filter also drops the indexes SQLite makes itself for constraints; they have no SQL text
    // to create them from.
    run(QStringLiteral(
            "SELECT type, name, tbl_name, sql FROM sqlite_master WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
            "ORDER BY type, name"),
        {}, [&](const RowSource& row) {
            objects.push_back({row.text(0), row.text(1), row.text(2), row.text(3)});
        });
    return objects;
}

int SqliteConnection::schema_form()
{
    // user_version is a number in the file's header that SQLite stores without using it; a new
    // database has 0.
    return static_cast<int>(single_value(QStringLiteral("PRAGMA user_version")).toLongLong());
}

void SqliteConnection::set_schema_form(int form)
{
    run_script(QStringLiteral("PRAGMA user_version = %1").arg(form));
}

qint64 SqliteConnection::data_version()
{
    // The number changes when another connection commits to the file, not by this connection's own
    // commits, so only values read on the same connection can be compared.
    return single_value(QStringLiteral("PRAGMA data_version")).toLongLong();
}

qint64 SqliteConnection::schema_version()
{
    return single_value(QStringLiteral("PRAGMA schema_version")).toLongLong();
}

void SqliteConnection::copy_into_file(const QString& path)
{
    // SQLite refuses this inside a transaction, or when the target already exists and is not
    // empty.
    run(QStringLiteral("VACUUM INTO ?"), {path}, {});
}

void SqliteConnection::replace_content_from(StorageConnection& source)
{
    // The backup needs the other side's SQLite handle, which only another SqliteConnection has.
    auto* from = dynamic_cast<SqliteConnection*>(&source);
    if (from == nullptr) {
        throw DatabaseError(QStringLiteral("only the content of another SQLite file can be copied in pages"),
                            ErrorKind::Engine);
    }
    forget_statements();  // none may be in use while the pages are replaced
    sqlite3_backup* backup = sqlite3_backup_init(db_, "main", from->db_, "main");
    if (backup == nullptr) {
        fail(QStringLiteral("cannot copy the database"));
    }
    // -1 copies all pages in one step. The backup is finished before the result is examined, so it
    // is released on failure too.
    const int step = sqlite3_backup_step(backup, -1);
    sqlite3_backup_finish(backup);
    if (step != SQLITE_DONE) {
        throw sqlite_error(step);
    }
    // The pages carry the source's journal mode; the program's own (a rollback journal) is set
    // again, or later copies of the file would miss what sits in a write-ahead log.
    run_script(QStringLiteral("PRAGMA journal_mode = DELETE"));
}

QString SqliteConnection::copy_in_steps_to(const QString& copy_path, const std::atomic<bool>* cancel)
{
    const auto cancelled = [cancel] { return cancel != nullptr && cancel->load(); };
    sqlite3* target = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(copy_path).constData(), &target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr)
        != SQLITE_OK) {
        const QString message = QString::fromUtf8(sqlite3_errmsg(target));
        // Even a failed open can leave a handle, which has to be closed after its message is read.
        sqlite3_close(target);
        return message;
    }
    sqlite3_backup* backup = sqlite3_backup_init(target, "main", db_, "main");
    if (backup == nullptr) {
        const QString message = QString::fromUtf8(sqlite3_errmsg(target));
        sqlite3_close(target);
        return message;
    }
    // The source is locked only inside each step; a write to the live file between steps makes
    // the next step start the copy again, so the copy is always of one consistent state.
    int rc = SQLITE_OK;
    while (!cancelled()) {
        // SQLITE_OK means that pages remain and the loop goes on; SQLITE_DONE leaves it by the
        // same test as a real error. A busy source is tried again every 20 ms with no time limit,
        // so only the cancel flag ends a long wait.
        rc = sqlite3_backup_step(backup, PAGES_PER_STEP);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            sqlite3_sleep(20);
            continue;
        }
        if (rc != SQLITE_OK) {
            break;
        }
    }
    sqlite3_backup_finish(backup);
    QString message;
    // A cancelled copy returns an empty message just as a complete one does, so the caller has to
    // check its own flag to tell them apart.
    if (rc != SQLITE_DONE && !cancelled()) {
        message = QString::fromUtf8(sqlite3_errmsg(target));
        // The target may hold no error of its own; the text for the step's result code is used
        // then.
        if (message.isEmpty() || message == QLatin1String("not an error")) {
            message = QString::fromUtf8(sqlite3_errstr(rc));
        }
    }
    sqlite3_close(target);
    return message;
}

QStringList SqliteConnection::integrity_problems(int limit)
{
    QStringList found;
    run(QStringLiteral("PRAGMA integrity_check(%1)").arg(limit), {},
        [&](const RowSource& row) { found << row.text(0); });
    // SQLite reports a sound file as the single row "ok", which becomes an empty list. No rows at
    // all is no proof of soundness and counts as a problem.
    if (found.size() == 1 && found.front() == QLatin1String("ok")) {
        found.clear();
    } else if (found.isEmpty()) {
        found << QStringLiteral("Unknown error");
    }
    return found;
}

void SqliteConnection::interrupt_when(std::function<bool()> cancelled)
{
    cancelled_ = std::move(cancelled);
    if (!cancelled_) {
        // An empty function removes the handler, so statements are no longer interrupted.
        sqlite3_progress_handler(db_, 0, nullptr, nullptr);
        return;
    }
    // SQLite asks about every 10000 of its virtual machine's instructions, and a 1 stops the
    // running statement with an error. The handler keeps the address of this object, which
    // therefore must stay in place while it is set.
    sqlite3_progress_handler(
        db_, 10000, [](void* self) { return static_cast<SqliteConnection*>(self)->cancelled_() ? 1 : 0; }, this);
}

}  // namespace tarvo
