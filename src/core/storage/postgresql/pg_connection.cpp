#include "core/storage/postgresql/pg_connection.h"

#include "core/storage/postgresql/pg_errors.h"
#include "core/storage/postgresql/pg_sql.h"
#include "core/storage/postgresql/pg_values.h"

#include <QRegularExpression>
#include <QUrl>
#include <cstdlib>
#include <cstring>
#include <libpq-fe.h>
#include <poll.h>

namespace tarvo {

namespace {

// Past this many distinct texts the server's prepared statements are dropped and made again.
constexpr std::size_t STATEMENT_CACHE_LIMIT = 512;

// The commits of every workstation are announced on a channel of the schema's own (several
// schemas of one database do not hear each other); each connection listens.
QString changes_channel(const QString& schema)
{
    return QStringLiteral("tarvo_changes:") + schema;
}

// A result owned for the length of a scope.
struct Result {
    PGresult* result;
    ~Result() { PQclear(result); }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
};

QString server_message(PGresult* result, PGconn* conn)
{
    const char* primary = result != nullptr ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    QString message = QString::fromUtf8(primary != nullptr ? primary : PQerrorMessage(conn)).trimmed();
    const char* detail = result != nullptr ? PQresultErrorField(result, PG_DIAG_MESSAGE_DETAIL) : nullptr;
    if (detail != nullptr) {
        message += QStringLiteral(" (") + QString::fromUtf8(detail).trimmed() + QLatin1Char(')');
    }
    return message;
}

QString sqlstate_of(PGresult* result)
{
    const char* code = result != nullptr ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    return code != nullptr ? QString::fromLatin1(code) : QString();
}

// A location as the user may see it: without its password.
QString shown_location(const QString& uri)
{
    QUrl url(uri);
    if (!url.isValid()) {
        return QStringLiteral("postgresql://…");
    }
    url.setPassword(QString());
    return url.toString();
}

// Statements that fail because the server could not settle a parameter's type (untyped
// values in a function's arguments or beside IS NULL) are prepared again with the types of
// the values at hand.
bool needs_types(const QString& sqlstate)
{
    return sqlstate == QLatin1String("42P18") || sqlstate == QLatin1String("42725")
           || sqlstate == QLatin1String("42883") || sqlstate == QLatin1String("42804");
}

}  // namespace

PgConnection::PgConnection(const QString& uri, StorageAccess access) : uri_(uri)
{
    conn_ = PQconnectdb(uri.toUtf8().constData());
    if (PQstatus(conn_) != CONNECTION_OK) {
        const QString message = QString::fromUtf8(PQerrorMessage(conn_)).trimmed();
        PQfinish(conn_);
        conn_ = nullptr;
        ErrorKind kind = ErrorKind::Unreachable;
        if (message.contains(QLatin1String("password")) || message.contains(QLatin1String("permission denied"))
            || message.contains(QLatin1String("role \""))) {
            kind = ErrorKind::Permission;
        } else if (message.contains(QLatin1String("database \""))
                   && message.contains(QLatin1String("does not exist"))) {
            kind = ErrorKind::NotFound;
        }
        throw DatabaseError(QStringLiteral("unable to connect to %1: %2").arg(shown_location(uri), message), kind);
    }
    own_backend_ = PQbackendPID(conn_);
    // The server's notices (a table it skipped, say) are not the user's business; its errors are.
    PQsetNoticeProcessor(
        conn_, [](void*, const char*) {}, nullptr);
    read_only_ = access == StorageAccess::ReadOnly;
    // Dates and times the server makes are UTC, as SQLite's; notices stay on the server's log.
    exec("SET client_min_messages = warning; SET TIME ZONE 'UTC'; SET lock_timeout = '5s'");
    if (read_only_) {
        exec("SET default_transaction_read_only = on");
    }
    QString schema;
    run(QStringLiteral("SELECT current_schema()"), {}, [&](const RowSource& row) { schema = row.text(0); });
    channel_ = quoted_identifier(changes_channel(schema));
    exec((QStringLiteral("LISTEN ") + channel_).toUtf8().constData());
    // The write lock and the counters live in a table of the storage's own, made at the first
    // connection to a new database.
    bool has_meta = false;
    run(QStringLiteral("SELECT to_regclass('storage_meta') IS NOT NULL"), {},
        [&](const RowSource& row) { has_meta = row.integer(0) != 0; });
    if (!has_meta && !read_only_) {
        try {
            exec("CREATE TABLE IF NOT EXISTS storage_meta (key text PRIMARY KEY, value bigint NOT NULL); "
                 "INSERT INTO storage_meta (key, value) VALUES ('writes', 0) ON CONFLICT (key) DO NOTHING");
        } catch (const DatabaseError& error) {
            // Another workstation made it at the same moment; anything else is a real failure.
            bool made = false;
            run(QStringLiteral("SELECT to_regclass('storage_meta') IS NOT NULL"), {},
                [&](const RowSource& row) { made = row.integer(0) != 0; });
            if (!made) {
                throw;
            }
        }
    }
}

PgConnection::~PgConnection()
{
    if (conn_ != nullptr) {
        PQfinish(conn_);
    }
}

void PgConnection::exec(const char* sql)
{
    Result result{PQexec(conn_, sql)};
    const ExecStatusType status = PQresultStatus(result.result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        fail(result.result, QString());
    }
}

void PgConnection::fail(PGresult* result, const QString& what)
{
    const QString sqlstate = sqlstate_of(result);
    ErrorKind kind = pg_error_kind(sqlstate);
    if (PQstatus(conn_) != CONNECTION_OK) {
        kind = ErrorKind::Unreachable;
    }
    QString message = server_message(result, conn_);
    // A statement the server could not read is the program's fault: its text helps whoever
    // mends it. A refused row or right is the user's business, in the server's words alone.
    if (kind == ErrorKind::Engine && !what.isEmpty()) {
        message += QStringLiteral(" [") + what.simplified().left(300) + QLatin1Char(']');
    }
    throw DatabaseError(message, kind, sqlstate);
}

QString PgConnection::engine_user()
{
    QString user;
    run(QStringLiteral("SELECT session_user"), {}, [&](const RowSource& row) { user = row.text(0); });
    return user;
}

PgConnection::Prepared& PgConnection::prepare(const QString& sql, const Params& params)
{
    const std::string key = sql.toStdString();
    const auto found = statements_.find(key);
    if (found != statements_.end()) {
        return found->second;
    }
    if (statements_.size() >= STATEMENT_CACHE_LIMIT) {
        forget_statements();
    }
    PgStatement statement = translate_for_server(sql);
    Prepared prepared;
    prepared.name = "tarvo_" + std::to_string(++next_statement_);
    prepared.parameters = statement.parameters;
    prepared.writes = statement.writes;
    prepared.makes_schema = statement.makes_schema;
    prepared.tables = statement.tables;
    // The new row's id comes back with the insert itself: one round trip.
    if (statement.inserts && !statement.returns_rows && !statement.tables.empty()
        && has_id_column(statement.tables.front())) {
        statement.text += QStringLiteral(" RETURNING id");
        prepared.inserts = true;
    }
    const QByteArray text = statement.text.toUtf8();

    // The server settles each parameter's type from the statement; where it cannot (a
    // parameter in VALUES, beside IS NULL, in an overloaded function) the values at hand tell,
    // a NULL first taken for a whole number and then for a text. A failed preparation inside a
    // transaction would end it: it is tried behind a savepoint.
    const bool guarded = in_transaction();
    if (guarded) {
        exec("SAVEPOINT tarvo_prepare");
    }
    const std::vector<std::vector<Oid>> attempts{{},
                                                 types_of(params, prepared.parameters, 0),
                                                 types_of(params, prepared.parameters, INT8_OID),
                                                 types_of(params, prepared.parameters, TEXT_OID)};
    for (std::size_t attempt = 0; attempt < attempts.size(); ++attempt) {
        const Oid* types = attempts[attempt].empty() ? nullptr : attempts[attempt].data();
        Result result{PQprepare(conn_, prepared.name.c_str(), text.constData(), prepared.parameters, types)};
        if (PQresultStatus(result.result) == PGRES_COMMAND_OK) {
            break;
        }
        if (guarded) {
            exec("ROLLBACK TO SAVEPOINT tarvo_prepare");
        }
        if (attempt + 1 == attempts.size() || prepared.parameters == 0 || !needs_types(sqlstate_of(result.result))) {
            if (guarded) {
                exec("RELEASE SAVEPOINT tarvo_prepare");
            }
            fail(result.result, sql);
        }
    }
    if (guarded) {
        exec("RELEASE SAVEPOINT tarvo_prepare");
    }
    return statements_.emplace(key, std::move(prepared)).first->second;
}

bool PgConnection::has_id_column(const QString& table)
{
    const auto found = id_columns_.find(table);
    if (found != id_columns_.end()) {
        return found->second;
    }
    bool has = false;
    const QByteArray name = table.toUtf8();
    const char* values[] = {name.constData()};
    Result asked{PQexecParams(conn_,
                              "SELECT 1 FROM pg_attribute WHERE attrelid = to_regclass($1) AND attname = 'id' "
                              "AND NOT attisdropped",
                              1, nullptr, values, nullptr, nullptr, 0)};
    if (PQresultStatus(asked.result) == PGRES_TUPLES_OK) {
        has = PQntuples(asked.result) > 0;
        id_columns_.emplace(table, has);
    }
    return has;
}

// Tells the others which tables were written; their names are the program's own identifiers.
QString PgConnection::notify_statement(const QStringList& tables) const
{
    return QStringLiteral("NOTIFY %1, '%2'").arg(channel_, tables.join(QLatin1Char(',')));
}

void PgConnection::note_written(const std::vector<QString>& tables)
{
    if (!in_transaction()) {
        // A script on its own was committed as it ran: the others hear of it now.
        if (!tables.empty()) {
            QStringList names;
            for (const QString& table : tables) {
                names << table;
            }
            exec(notify_statement(names).toUtf8().constData());
        }
        return;
    }
    for (const QString& table : tables) {
        if (!written_.contains(table)) {
            written_ << table;
        }
    }
}

bool PgConnection::writes(const QString& sql)
{
    return translate_for_server(sql).writes;
}

std::vector<QString> PgConnection::run(const QString& sql, const Params& params,
                                       const std::function<void(const RowSource&)>& on_row)
{
    Prepared& prepared = prepare(sql, params);
    if (!prepared.writes || in_transaction()) {
        return run_prepared(prepared, sql, params, on_row);
    }
    // A write on its own still waits for the write lock, and the others hear of it.
    begin_write();
    try {
        std::vector<QString> written = run_prepared(prepared, sql, params, on_row);
        commit();
        return written;
    } catch (...) {
        rollback();
        throw;
    }
}

std::vector<QString> PgConnection::run_prepared(Prepared& prepared, const QString& sql, const Params& params,
                                                const std::function<void(const RowSource&)>& on_row)
{
    const BoundValues bound(params, prepared.parameters);
    Result result{cancelled_
                      ? execute_cancellable(prepared, bound.values.data(), bound.lengths.data(), bound.formats.data())
                      : PQexecPrepared(conn_, prepared.name.c_str(), prepared.parameters, bound.values.data(),
                                       bound.lengths.data(), bound.formats.data(), 0)};
    const ExecStatusType status = PQresultStatus(result.result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        fail(result.result, sql);
    }
    const int rows = PQntuples(result.result);
    if (prepared.inserts) {
        if (rows > 0) {
            last_insert_id_ = std::strtoll(PQgetvalue(result.result, rows - 1, 0), nullptr, 10);
        }
    } else if (on_row) {
        for (int row = 0; row < rows; ++row) {
            on_row(PgRow(result.result, row));
        }
    }
    if (!prepared.writes) {
        return {};
    }
    const char* changed = PQcmdTuples(result.result);
    rows_changed_ = changed != nullptr && changed[0] != '\0' ? std::atoi(changed) : 0;
    total_changes_ += rows_changed_;
    if (prepared.makes_schema) {
        id_columns_.clear();
    } else if (rows_changed_ == 0) {
        return {};
    }
    note_written(prepared.tables);
    return prepared.tables;
}

PGresult* PgConnection::execute_cancellable(const Prepared& prepared, const char* const* values, const int* lengths,
                                            const int* formats)
{
    if (PQsendQueryPrepared(conn_, prepared.name.c_str(), prepared.parameters, values, lengths, formats, 0) == 0) {
        return nullptr;  // the caller reads the connection's error
    }
    bool asked = false;
    while (PQisBusy(conn_) != 0) {
        pollfd socket{PQsocket(conn_), POLLIN, 0};
        poll(&socket, 1, 50);
        if (PQconsumeInput(conn_) == 0) {
            break;
        }
        if (!asked && cancelled_()) {
            // The server stops the statement and answers with its "canceled" failure.
            if (PGcancel* cancel = PQgetCancel(conn_)) {
                char error[256];
                PQcancel(cancel, error, sizeof error);
                PQfreeCancel(cancel);
            }
            asked = true;
        }
    }
    PGresult* last = nullptr;
    while (PGresult* next = PQgetResult(conn_)) {
        PQclear(last);
        last = next;
    }
    return last;
}

std::vector<QString> PgConnection::run_script(const QString& sql)
{
    std::vector<QString> written;
    for (const QString& statement : split_script(sql)) {
        const PgStatement translated = translate_for_server(statement);
        Result result{PQexec(conn_, translated.text.toUtf8().constData())};
        const ExecStatusType status = PQresultStatus(result.result);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            fail(result.result, statement);
        }
        const char* changed = PQcmdTuples(result.result);
        const int rows = changed != nullptr && changed[0] != '\0' ? std::atoi(changed) : 0;
        total_changes_ += rows;
        if (translated.makes_schema || rows > 0) {
            for (const QString& table : translated.tables) {
                if (std::find(written.begin(), written.end(), table) == written.end()) {
                    written.push_back(table);
                }
            }
        }
        if (translated.makes_schema) {
            id_columns_.clear();
        }
    }
    note_written(written);
    return written;
}

qint64 PgConnection::last_insert_id() const
{
    return last_insert_id_;
}

int PgConnection::rows_changed() const
{
    return rows_changed_;
}

qint64 PgConnection::total_changes() const
{
    return total_changes_;
}

void PgConnection::follow_bulk_write()
{
    std::vector<QString> tables;
    run(QStringLiteral("SELECT c.relname FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
                       "WHERE c.relnamespace = current_schema()::regnamespace AND c.relkind = 'r' "
                       "AND a.attname = 'id' AND a.attidentity <> ''"),
        {}, [&](const RowSource& row) { tables.push_back(row.text(0)); });
    for (const QString& table : tables) {
        const QString name = quoted_identifier(table);
        run_script(QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', 'id'), "
                                  "COALESCE((SELECT MAX(id) FROM %1), 0) + 1, false)")
                       .arg(name));
    }
    // Until the server has looked at the new rows it plans as for empty tables: a posting right
    // after a copy would read whole tables.
    QStringList analysed;
    for (const QString& table : table_names()) {
        analysed << quoted_identifier(table);
    }
    if (!analysed.isEmpty()) {
        run_script(QStringLiteral("ANALYZE ") + analysed.join(QStringLiteral(", ")));
    }
}

void PgConnection::forget_statements()
{
    if (!statements_.empty() && PQtransactionStatus(conn_) != PQTRANS_INERROR) {
        Result result{PQexec(conn_, "DEALLOCATE ALL")};
        (void)result;  // a connection that lost the statements has none left to drop
    }
    statements_.clear();
    id_columns_.clear();
}

bool PgConnection::in_transaction() const
{
    const PGTransactionStatusType state = PQtransactionStatus(conn_);
    return state == PQTRANS_INTRANS || state == PQTRANS_INERROR || state == PQTRANS_ACTIVE;
}

void PgConnection::begin_write()
{
    // One writer at a time across every workstation: the lock row is taken first (waiting at
    // most the lock time-out) and its counter moves.
    written_.clear();
    Result result{PQexec(conn_, "BEGIN; UPDATE storage_meta SET value = value + 1 WHERE key = 'writes'")};
    if (PQresultStatus(result.result) != PGRES_COMMAND_OK) {
        rollback();
        fail(result.result, QString());
    }
}

void PgConnection::begin_read()
{
    exec("BEGIN ISOLATION LEVEL REPEATABLE READ");
}

void PgConnection::commit()
{
    // The others hear of the commit, and of the tables it wrote, when it is done (a
    // notification is delivered at commit, never for a rollback).
    QString sql = QStringLiteral("COMMIT");
    if (!written_.isEmpty() && PQtransactionStatus(conn_) == PQTRANS_INTRANS) {
        sql = notify_statement(written_) + QStringLiteral("; COMMIT");
    }
    written_.clear();
    Result result{PQexec(conn_, sql.toUtf8().constData())};
    if (PQresultStatus(result.result) != PGRES_COMMAND_OK) {
        fail(result.result, QString());
    }
    // A transaction in which a statement failed answers COMMIT with ROLLBACK, and no error.
    if (std::strcmp(PQcmdStatus(result.result), "ROLLBACK") == 0) {
        throw DatabaseError(QStringLiteral("the server rolled the transaction back: a statement in it had failed"),
                            ErrorKind::Engine, QStringLiteral("25P02"));
    }
}

void PgConnection::rollback() noexcept
{
    if (conn_ != nullptr && PQtransactionStatus(conn_) != PQTRANS_IDLE) {
        PQclear(PQexec(conn_, "ROLLBACK"));
    }
}

void PgConnection::savepoint(const QString& name)
{
    exec((QStringLiteral("SAVEPOINT ") + quoted_identifier(name)).toUtf8().constData());
}

void PgConnection::release_savepoint(const QString& name)
{
    exec((QStringLiteral("RELEASE SAVEPOINT ") + quoted_identifier(name)).toUtf8().constData());
}

void PgConnection::rollback_to_savepoint(const QString& name)
{
    exec((QStringLiteral("ROLLBACK TO SAVEPOINT ") + quoted_identifier(name)).toUtf8().constData());
}

void PgConnection::note_notifications()
{
    PQconsumeInput(conn_);
    while (PGnotify* notice = PQnotifies(conn_)) {
        if (notice->be_pid != own_backend_) {
            ++others_commits_;
            const QString tables = QString::fromUtf8(notice->extra);
            if (tables.isEmpty()) {
                others_tables_unknown_ = true;
            }
            for (const QString& table : tables.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                if (!others_tables_.contains(table)) {
                    others_tables_ << table;
                }
            }
        }
        PQfreemem(notice);
    }
}

qint64 PgConnection::data_version()
{
    // The others' commits are heard, not asked: no round trip to the server.
    note_notifications();
    return others_commits_;
}

QStringList PgConnection::take_tables_changed_elsewhere()
{
    note_notifications();
    QStringList tables = others_tables_unknown_ ? QStringList() : others_tables_;
    others_tables_.clear();
    others_tables_unknown_ = false;
    return tables;
}

void PgConnection::copy_into_file(const QString& /*path*/)
{
    throw DatabaseError(QStringLiteral("a server database is copied into a file by its content, not by its pages"),
                        ErrorKind::Engine);
}

void PgConnection::replace_content_from(StorageConnection& /*source*/)
{
    throw DatabaseError(QStringLiteral("a server database takes another's content row by row"), ErrorKind::Engine);
}

QString PgConnection::copy_in_steps_to(const QString& /*copy_path*/, const std::atomic<bool>* /*cancel*/)
{
    return QStringLiteral("a server database is copied into a file by its content, not by its pages");
}

QStringList PgConnection::integrity_problems(int /*limit*/)
{
    // The server checks its own pages; the program's own checks of the ledger run on top.
    return {};
}

void PgConnection::interrupt_when(std::function<bool()> cancelled)
{
    cancelled_ = std::move(cancelled);
}

}  // namespace tarvo
