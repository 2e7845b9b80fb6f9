#pragma once
// The program's connection to its data: its schema, statement execution, counted (nested)
// transactions and the announcement of what each commit changed. It talks to the engine only
// through the storage interface (core/storage). Every engine failure leaves here as a
// DatabaseError carrying its kind and the engine's own code and message.

#include "core/base/config.h"
#include "core/base/error.h"
#include "core/db/row.h"
#include "core/storage/row_source.h"
#include "core/storage/storage_error.h"

#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace tarvo {

class DataChanges;
class StorageConnection;

class Database {
public:
    // Opens (or creates) the file and brings its schema up to date; throws DatabaseError.
    explicit Database(const QString& path = DB_PATH());
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens the connection if none is open, with foreign keys on, a 5 s busy time-out and
    // synchronous NORMAL. Returns the storage it talks to.
    StorageConnection& connect();
    void init_database();
    // Brings the schema of the open file up to date; takes the write lock only when something
    // must be created or upgraded.
    void ensure_schema();
    void ensure_server_schema();
    // Drops the prepared statements (after the file's content was replaced underneath them).
    void forget_statements();
    void close();

    // Runs one statement with its values bound to the ? placeholders; returns all rows.
    Rows execute_query(const QString& sql, const Params& params = {});
    // Runs one statement and hands every row to the callback, without collecting them.
    void for_each_row(const QString& sql, const Params& params, const std::function<void(const Row&)>& on_row);
    // The same for long results: each row is read in place, column by column, as needed.
    void for_each_row_view(const QString& sql, const Params& params, const std::function<void(const RowView&)>& on_row);
    // Runs one statement and returns the row id of the row it inserted.
    qint64 execute_insert(const QString& sql, const Params& params = {});
    // Runs several statements separated by semicolons, without parameters (schema work).
    void execute_script(const QString& sql);

    // Counted transactions: only the outermost begin/commit talk to SQLite. A rollback at any
    // depth undoes everything; below the outermost level the transaction then stays "lost":
    // every statement that writes, and every commit, is refused until each open level has rolled
    // back (reads see what is committed). The same happens when SQLite itself ends the
    // transaction after a failure.
    void begin_transaction();
    void commit_transaction();
    // Never throws: the engine drops what it cannot roll back.
    void rollback_transaction() noexcept;

    int transaction_depth() const { return transaction_depth_; }
    bool is_open() const { return storage_ != nullptr; }
    // The open storage (opened first if need be), for what the schema holds, copies and checks.
    StorageConnection& storage() { return connect(); }
    const QString& path() const { return path_; }
    // Who writes: on a server its user (the server knows who logged in), else this computer's.
    QString author();
    // The copy taken of the file before this run upgraded its ledger; empty when none was.
    const QString& upgrade_copy() const { return upgrade_copy_; }

    // Per-run counter of generated document numbers (see document_numbers).
    int document_number_counter = 0;

    // Number of rows the last statement changed.
    int changes() const;

    // Statements run on this connection so far (each query, insert and script counts once), so
    // that a measurement can tell how many statements an operation costs.
    quint64 statements_run() const { return statements_run_; }

    // Rows this connection has written that cached reads depend on: every change except the
    // program's own bookkeeping (see BookkeepingWrites).
    qint64 data_changes() const;

    // Announces after each commit what it changed (see DataChanges); views subscribe to it.
    DataChanges& change_events() { return *change_events_; }
    // A number that moves whenever another connection or process commits to the file.
    qint64 commits_elsewhere();

    // A savepoint inside the open transaction: a failure undone to it leaves the rest of the
    // transaction standing (each engine then goes on; PostgreSQL would otherwise refuse).
    void savepoint(const QString& name);
    void release_savepoint(const QString& name);
    void rollback_to_savepoint(const QString& name);

private:
    void note_written(const std::vector<QString>& tables);
    void announce_written();

    void run(const QString& sql, const Params& params, const std::function<void(const RowSource&)>& on_row);
    void refuse_when_transaction_lost() const;
    void note_failure_inside_transaction();

    friend class BookkeepingWrites;

    QString path_;
    QString author_;
    QString upgrade_copy_;
    std::unique_ptr<StorageConnection> storage_;
    int transaction_depth_ = 0;
    quint64 statements_run_ = 0;
    qint64 bookkeeping_changes_ = 0;  // of this connection
    qint64 earlier_changes_ = 0;      // of the connections closed before it
    bool transaction_lost_ = false;
    QSet<QString> written_;  // by the open transaction
    int bookkeeping_depth_ = 0;
    std::unique_ptr<DataChanges> change_events_;
};

// Marks what is written while it lives as the program's own bookkeeping (when the checks last
// ran, the window's layout): it changes no data a cached read shows, so it must not make those
// reads run again.
class BookkeepingWrites {
public:
    explicit BookkeepingWrites(Database& db);
    ~BookkeepingWrites();
    BookkeepingWrites(const BookkeepingWrites&) = delete;
    BookkeepingWrites& operator=(const BookkeepingWrites&) = delete;

private:
    Database& db_;
    qint64 before_ = 0;
};

// Rolls back on destruction unless commit() was reached, so a posting is exception-safe.
class TransactionGuard {
public:
    explicit TransactionGuard(Database& db) : db_(db) { db_.begin_transaction(); }
    ~TransactionGuard()
    {
        if (!done_) {
            db_.rollback_transaction();
        }
    }
    void commit()
    {
        db_.commit_transaction();
        done_ = true;
    }
    void rollback()
    {
        done_ = true;
        db_.rollback_transaction();
    }
    TransactionGuard(const TransactionGuard&) = delete;
    TransactionGuard& operator=(const TransactionGuard&) = delete;

private:
    Database& db_;
    bool done_ = false;
};

}  // namespace tarvo
