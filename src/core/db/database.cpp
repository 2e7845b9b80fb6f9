#include "core/db/database.h"

#include "core/db/data_changes.h"
#include "core/db/database_schema.h"
#include "core/db/ledger_upgrade.h"
#include "core/db/stock_moves_schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <chrono>
#include <random>
#include <sqlite3.h>
#include <thread>

namespace tarvo {

namespace {

constexpr int BUSY_TIMEOUT_MS = 5000;
// Prepared statements are kept for reuse; past this many distinct texts the cache starts over.
constexpr std::size_t STATEMENT_CACHE_LIMIT = 256;

QVariant column_value(sqlite3_stmt* stmt, int i)
{
    switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER:
        return QVariant(static_cast<qlonglong>(sqlite3_column_int64(stmt, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, i));
    case SQLITE_TEXT: {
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

int bind_value(sqlite3_stmt* stmt, int index, const QVariant& v)
{
    if (is_sql_null(v)) {
        return sqlite3_bind_null(stmt, index);
    }
    switch (static_cast<QMetaType::Type>(v.type())) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return sqlite3_bind_int64(stmt, index, v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_bind_double(stmt, index, v.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray bytes = v.toByteArray();
        return sqlite3_bind_blob(stmt, index, bytes.constData(), bytes.size(), SQLITE_TRANSIENT);
    }
    default: {
        const QByteArray utf8 = v.toString().toUtf8();
        return sqlite3_bind_text(stmt, index, utf8.constData(), utf8.size(), SQLITE_TRANSIENT);
    }
    }
}

// Resets a statement taken from the cache when the scope ends, whatever happens.
struct StatementReset {
    sqlite3_stmt* stmt;
    ~StatementReset()
    {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
};

// Another connection holds the lock: try again after 1 to 3 ms until the time is up. SQLite's
// own time-out backs off to 100 ms between tries, and a process that keeps meeting the lock of
// busy writers then waits out the whole time although the lock was free many times meanwhile.
int busy_wait(void* /*unused*/, int tries)
{
    thread_local std::chrono::steady_clock::time_point started;
    const auto now = std::chrono::steady_clock::now();
    if (tries == 0) {
        started = now;
    }
    if (now - started >= std::chrono::milliseconds(BUSY_TIMEOUT_MS)) {
        return 0;
    }
    thread_local std::minstd_rand random(static_cast<unsigned>(now.time_since_epoch().count()));
    std::this_thread::sleep_for(std::chrono::microseconds(1000 + random() % 2000));
    return 1;
}

ErrorKind kind_of(int extended_code)
{
    switch (extended_code) {
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY:
    case SQLITE_CONSTRAINT_ROWID:
        return ErrorKind::Unique;
    case SQLITE_CONSTRAINT_FOREIGNKEY:
        return ErrorKind::ForeignKey;
    case SQLITE_IOERR_ACCESS:
    case SQLITE_READONLY_DIRECTORY:
        return ErrorKind::Permission;
    default:
        break;
    }
    switch (extended_code & 0xff) {
    case SQLITE_CONSTRAINT:
        return ErrorKind::Check;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return ErrorKind::Busy;
    case SQLITE_FULL:
        return ErrorKind::Full;
    case SQLITE_READONLY:
        return ErrorKind::ReadOnly;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return ErrorKind::Corrupt;
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return ErrorKind::Permission;
    case SQLITE_CANTOPEN:
        return ErrorKind::NotFound;
    case SQLITE_IOERR:
        return ErrorKind::Io;
    case SQLITE_INTERRUPT:
        return ErrorKind::Interrupted;
    default:
        return ErrorKind::Engine;
    }
}

}  // namespace

static DatabaseError sqlite_error(int extended_code, const QString& message)
{
    return DatabaseError(message.isEmpty() ? QString::fromUtf8(sqlite3_errstr(extended_code)) : message,
                         kind_of(extended_code), QString::number(extended_code));
}

void wait_when_busy(sqlite3* handle)
{
    sqlite3_busy_handler(handle, busy_wait, nullptr);
}

// Notes the tables a statement writes while it is prepared; triggers' statements are prepared
// with it, so what they write is noted too.
int note_writes(void* target, int action, const char* first, const char* /*second*/, const char* /*database*/,
                const char* /*trigger*/)
{
    auto* writes = *static_cast<std::vector<QString>**>(target);
    if (writes == nullptr) {
        return SQLITE_OK;
    }
    switch (action) {
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
        if (first != nullptr) {
            const QString table = QString::fromUtf8(first);
            if (std::find(writes->begin(), writes->end(), table) == writes->end()) {
                writes->push_back(table);
            }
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
        writes->push_back(QStringLiteral("sqlite_master"));
        break;
    default:
        break;
    }
    return SQLITE_OK;
}

Database::Database(const QString& path) : path_(path), change_events_(std::make_unique<DataChanges>(*this))
{
    init_database();
}

Database::~Database()
{
    close();
}

sqlite3* Database::connect()
{
    if (db_ != nullptr) {
        return db_;
    }
    sqlite3* handle = nullptr;
    const QByteArray file = QFile::encodeName(path_);
    const int rc = sqlite3_open_v2(file.constData(), &handle,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString message =
            handle != nullptr ? QString::fromUtf8(sqlite3_errmsg(handle)) : QString::fromUtf8(sqlite3_errstr(rc));
        const int code = handle != nullptr ? sqlite3_extended_errcode(handle) : rc;
        sqlite3_close(handle);
        throw sqlite_error(code, message);
    }
    db_ = handle;
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_set_authorizer(db_, note_writes, &authorized_writes_);
    try {
        execute_script(QStringLiteral("PRAGMA foreign_keys = ON"));
        wait_when_busy(db_);
        execute_script(QStringLiteral("PRAGMA synchronous = NORMAL"));
        // 16 MB of page cache instead of 2: a posting's layer, line and index pages stay in
        // memory between statements instead of being read again from the file.
        execute_script(QStringLiteral("PRAGMA cache_size = -16384"));
    } catch (...) {
        close();
        throw;
    }
    return db_;
}

void Database::init_database()
{
    const QFileInfo info(path_);
    const QString dir = info.path();
    if (!dir.isEmpty() && dir != QLatin1String(".") && !QDir(dir).exists()) {
        if (!QDir().mkpath(dir)) {
            throw DatabaseError(QStringLiteral("unable to create directory %1").arg(dir), ErrorKind::Permission);
        }
    }
    connect();
    try {
        ensure_schema();
    } catch (...) {
        close();
        throw;
    }
}

void Database::ensure_schema()
{
    // A file already in the current form is only read: the program starts, and reading
    // commands run, while another process holds a write transaction.
    const bool mend = ledger_needs_mending(*this);
    if (!mend && schema_is_current(*this)) {
        return;
    }
    if (mend) {
        upgrade_copy_ = copy_before_upgrade(*this);
    }
    TransactionGuard transaction(*this);
    // One transaction: a new file is written with one sync instead of one per statement.
    create_schema(*this);
    if (mend) {
        mend_ledger(*this);
        // Mending moved receipt dates: the record of each pair's last movement is made again.
        refill_stock_moves(*this);
    } else {
        mark_ledger_current(*this);  // a new file, or one whose ledger is empty
    }
    transaction.commit();
}

void Database::forget_statements()
{
    finalize_statements();
}

void Database::close()
{
    if (db_ == nullptr) {
        return;
    }
    finalize_statements();
    // The count goes on across connections; one more, so that nothing read before the file was
    // closed (and perhaps replaced) passes for current.
    earlier_changes_ = data_changes() + 1;
    bookkeeping_changes_ = 0;
    sqlite3_close_v2(db_);
    db_ = nullptr;
    transaction_depth_ = 0;
    transaction_lost_ = false;
    written_.clear();
}

qint64 Database::data_changes() const
{
    return earlier_changes_ + (db_ == nullptr ? 0 : sqlite3_total_changes64(db_) - bookkeeping_changes_);
}

qint64 Database::commits_elsewhere()
{
    connect();
    return execute_query(QStringLiteral("PRAGMA data_version")).front().value(0).toLongLong();
}

BookkeepingWrites::BookkeepingWrites(Database& db) : db_(db)
{
    before_ = sqlite3_total_changes64(db_.connect());
    ++db_.bookkeeping_depth_;
}

BookkeepingWrites::~BookkeepingWrites()
{
    --db_.bookkeeping_depth_;
    if (db_.db_ != nullptr) {
        db_.bookkeeping_changes_ += sqlite3_total_changes64(db_.db_) - before_;
    }
}

int Database::changes() const
{
    return db_ != nullptr ? sqlite3_changes(db_) : 0;
}

void Database::finalize_statements()
{
    for (auto& entry : statements_) {
        sqlite3_finalize(entry.second.stmt);
    }
    statements_.clear();
}

void Database::fail(const QString& fallback)
{
    if (db_ == nullptr) {
        throw DatabaseError(fallback, ErrorKind::Engine);
    }
    QString message = QString::fromUtf8(sqlite3_errmsg(db_));
    if (message.isEmpty()) {
        message = fallback;
    }
    throw sqlite_error(sqlite3_extended_errcode(db_), message);
}

Database::CachedStatement& Database::prepare_cached(const QString& sql)
{
    const std::string key = sql.toStdString();
    const auto found = statements_.find(key);
    if (found != statements_.end()) {
        return found->second;
    }
    if (statements_.size() >= STATEMENT_CACHE_LIMIT) {
        finalize_statements();
    }
    CachedStatement prepared;
    authorized_writes_ = &prepared.writes;
    const int rc = sqlite3_prepare_v2(db_, key.c_str(), static_cast<int>(key.size()), &prepared.stmt, nullptr);
    authorized_writes_ = nullptr;
    if (rc != SQLITE_OK) {
        sqlite3_finalize(prepared.stmt);
        fail(QStringLiteral("cannot prepare statement"));
    }
    if (prepared.stmt == nullptr) {
        throw DatabaseError(QStringLiteral("empty statement"), ErrorKind::Engine);
    }
    return statements_.emplace(key, std::move(prepared)).first->second;
}

void Database::note_written(const std::vector<QString>& tables)
{
    if (bookkeeping_depth_ > 0) {
        return;
    }
    for (const QString& table : tables) {
        written_.insert(table);
    }
    if (transaction_depth_ == 0) {
        announce_written();
    }
}

void Database::announce_written()
{
    if (written_.isEmpty()) {
        return;
    }
    QSet<QString> tables;
    tables.swap(written_);
    change_events_->announce_commit(tables);
}

void Database::refuse_when_transaction_lost() const
{
    if (transaction_lost_) {
        throw DatabaseError(QStringLiteral("the transaction was rolled back after an earlier failure; nothing of it "
                                           "was written"),
                            ErrorKind::Engine);
    }
}

void Database::note_failure_inside_transaction()
{
    // SQLite ends the whole transaction on its own after some failures (a full disk, an I/O
    // error); statements that followed would then each commit on their own.
    if (db_ != nullptr && transaction_depth_ > 0 && sqlite3_get_autocommit(db_) != 0) {
        transaction_lost_ = true;
    }
}

void Database::run(const QString& sql, const Params& params, const std::function<void(sqlite3_stmt*)>& on_row)
{
    ++statements_run_;
    try {
        connect();
        CachedStatement& prepared = prepare_cached(sql);
        sqlite3_stmt* stmt = prepared.stmt;
        const qint64 changes_before = sqlite3_total_changes64(db_);
        // Reading what is committed does no harm; writing would commit on its own.
        if (sqlite3_stmt_readonly(stmt) == 0) {
            refuse_when_transaction_lost();
        }
        StatementReset reset{stmt};
        const int expected = sqlite3_bind_parameter_count(stmt);
        if (!params.isEmpty() && params.size() != expected) {
            throw DatabaseError(
                QStringLiteral(
                    "Incorrect number of bindings supplied. The current statement uses %1, and there are %2 supplied.")
                    .arg(expected)
                    .arg(params.size()),
                ErrorKind::Engine);
        }
        for (int i = 0; i < params.size(); ++i) {
            if (bind_value(stmt, i + 1, params.at(i)) != SQLITE_OK) {
                fail(QStringLiteral("cannot bind parameter"));
            }
        }
        for (;;) {
            const int rc = sqlite3_step(stmt);
            if (rc == SQLITE_ROW) {
                if (on_row) {
                    on_row(stmt);
                }
                continue;
            }
            if (rc == SQLITE_DONE) {
                break;
            }
            fail(QStringLiteral("statement failed"));
        }
        if (!prepared.writes.empty()
            && (sqlite3_total_changes64(db_) != changes_before
                || std::find(prepared.writes.begin(), prepared.writes.end(), QStringLiteral("sqlite_master"))
                       != prepared.writes.end())) {
            note_written(prepared.writes);
        }
    } catch (...) {
        // Outside an explicit transaction a failed statement leaves nothing behind.
        if (db_ != nullptr && transaction_depth_ == 0 && sqlite3_get_autocommit(db_) == 0) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        note_failure_inside_transaction();
        throw;
    }
}

Rows Database::execute_query(const QString& sql, const Params& params)
{
    Rows rows;
    std::shared_ptr<const QStringList> columns;
    run(sql, params, [&](sqlite3_stmt* stmt) {
        const int n = sqlite3_column_count(stmt);
        if (!columns) {
            QStringList names;
            names.reserve(n);
            for (int i = 0; i < n; ++i) {
                names << QString::fromUtf8(sqlite3_column_name(stmt, i));
            }
            columns = std::make_shared<const QStringList>(std::move(names));
        }
        QVector<QVariant> values(n);
        for (int i = 0; i < n; ++i) {
            values[i] = column_value(stmt, i);
        }
        rows.emplace_back(columns, std::move(values));
    });
    return rows;
}

void Database::for_each_row(const QString& sql, const Params& params, const std::function<void(const Row&)>& on_row)
{
    std::shared_ptr<const QStringList> columns;
    run(sql, params, [&](sqlite3_stmt* stmt) {
        const int n = sqlite3_column_count(stmt);
        if (!columns) {
            QStringList names;
            for (int i = 0; i < n; ++i) {
                names << QString::fromUtf8(sqlite3_column_name(stmt, i));
            }
            columns = std::make_shared<const QStringList>(std::move(names));
        }
        QVector<QVariant> values(n);
        for (int i = 0; i < n; ++i) {
            values[i] = column_value(stmt, i);
        }
        on_row(Row(columns, std::move(values)));
    });
}

void Database::for_each_row_view(const QString& sql, const Params& params,
                                 const std::function<void(const RowView&)>& on_row)
{
    run(sql, params, [&](sqlite3_stmt* stmt) { on_row(RowView(stmt)); });
}

bool RowView::is_null(int column) const
{
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

// Texts and blobs convert as Row converts them, not as SQLite would.
qint64 RowView::integer(int column) const
{
    switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_INTEGER:
        return static_cast<qint64>(sqlite3_column_int64(stmt_, column));
    case SQLITE_NULL:
        return 0;
    default:
        return column_value(stmt_, column).toLongLong();
    }
}

double RowView::real(int column) const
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

QString RowView::text(int column) const
{
    switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_NULL:
        return QString();
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return QString::fromUtf8(text, sqlite3_column_bytes(stmt_, column));
    }
    default:
        // Numbers read as Row::text reads them.
        return column_value(stmt_, column).toString();
    }
}

QVariant RowView::value(int column) const
{
    return column_value(stmt_, column);
}

qint64 Database::execute_insert(const QString& sql, const Params& params)
{
    run(sql, params, {});
    return static_cast<qint64>(sqlite3_last_insert_rowid(db_));
}

void Database::execute_script(const QString& sql)
{
    ++statements_run_;
    refuse_when_transaction_lost();
    connect();
    char* error = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    std::vector<QString> writes;
    authorized_writes_ = &writes;
    const int rc = sqlite3_exec(db_, utf8.constData(), nullptr, nullptr, &error);
    authorized_writes_ = nullptr;
    if (rc != SQLITE_OK) {
        const QString message = error != nullptr ? QString::fromUtf8(error) : QStringLiteral("statement failed");
        sqlite3_free(error);
        const int code = sqlite3_extended_errcode(db_);
        if (transaction_depth_ == 0 && sqlite3_get_autocommit(db_) == 0) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        note_failure_inside_transaction();
        throw sqlite_error(code, message);
    }
    note_written(writes);
}

void Database::begin_transaction()
{
    connect();
    if (transaction_depth_ > 0) {
        refuse_when_transaction_lost();
        ++transaction_depth_;
        return;
    }
    execute_script(QStringLiteral("BEGIN IMMEDIATE"));
    transaction_depth_ = 1;
    transaction_lost_ = false;
}

void Database::commit_transaction()
{
    if (db_ == nullptr) {
        return;
    }
    // A transaction that SQLite or an inner rollback already ended commits nothing: say so,
    // and let the caller's rollback close it.
    refuse_when_transaction_lost();
    if (transaction_depth_ > 1) {
        --transaction_depth_;
        return;
    }
    if (transaction_depth_ == 1) {
        // On failure the depth stays, so that the caller's rollback really rolls back.
        execute_script(QStringLiteral("COMMIT"));
    }
    transaction_depth_ = 0;
    announce_written();
}

void Database::rollback_transaction()
{
    if (db_ == nullptr) {
        return;
    }
    if (transaction_depth_ > 0 && sqlite3_get_autocommit(db_) == 0) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    written_.clear();
    // An inner rollback undoes the whole transaction; the outer levels stay open but lost, so
    // that nothing they still run can commit piecemeal, until they roll back too.
    if (transaction_depth_ > 1) {
        --transaction_depth_;
        transaction_lost_ = true;
        return;
    }
    transaction_depth_ = 0;
    transaction_lost_ = false;
}

}  // namespace tarvo
