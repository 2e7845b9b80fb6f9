#include "core/db/database.h"

#include "core/base/user_name.h"
#include "core/db/data_changes.h"
#include "core/db/database_schema.h"
#include "core/db/ledger_upgrade.h"
#include "core/db/stock_moves_schema.h"
#include "core/storage/postgresql/pg_schema.h"
#include "core/storage/storage_connection.h"

#include <QDir>
#include <QFileInfo>

namespace tarvo {

Database::Database(const QString& path) : path_(path), change_events_(std::make_unique<DataChanges>(*this))
{
    init_database();
}

Database::~Database()
{
    close();
}

StorageConnection& Database::connect()
{
    if (storage_ == nullptr) {
        storage_ = open_storage(path_, StorageAccess::Create);
    }
    return *storage_;
}

void Database::init_database()
{
    const QFileInfo info(path_);
    const QString dir = is_server_location(path_) ? QString() : info.path();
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
    if (connect().engine() == StorageEngine::PostgreSql) {
        ensure_server_schema();
        return;
    }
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

// A server's schema is made and upgraded by numbered steps of its own form; a server database
// is never mended in place (a file's older ledger is mended before it is copied to a server).
void Database::ensure_server_schema()
{
    if (pg_schema_is_current(storage())) {
        return;
    }
    TransactionGuard transaction(*this);
    apply_pg_migrations(storage());
    if (!ledger_needs_mending(*this)) {
        mark_ledger_current(*this);
    }
    transaction.commit();
}

void Database::forget_statements()
{
    if (storage_ != nullptr) {
        storage_->forget_statements();
    }
}

void Database::close()
{
    if (storage_ == nullptr) {
        return;
    }
    // The count goes on across connections; one more, so that nothing read before the file was
    // closed (and perhaps replaced) passes for current.
    earlier_changes_ = data_changes() + 1;
    bookkeeping_changes_ = 0;
    storage_.reset();
    transaction_depth_ = 0;
    transaction_lost_ = false;
    written_.clear();
}

QString Database::author()
{
    if (author_.isEmpty()) {
        StorageConnection& storage = connect();
        author_ = storage.engine() == StorageEngine::PostgreSql ? storage.engine_user() : current_user_name();
    }
    return author_;
}

qint64 Database::data_changes() const
{
    return earlier_changes_ + (storage_ == nullptr ? 0 : storage_->total_changes() - bookkeeping_changes_);
}

qint64 Database::commits_elsewhere()
{
    return connect().data_version();
}

BookkeepingWrites::BookkeepingWrites(Database& db) : db_(db)
{
    before_ = db_.connect().total_changes();
    ++db_.bookkeeping_depth_;
}

BookkeepingWrites::~BookkeepingWrites()
{
    --db_.bookkeeping_depth_;
    if (db_.storage_ != nullptr) {
        db_.bookkeeping_changes_ += db_.storage_->total_changes() - before_;
    }
}

int Database::changes() const
{
    return storage_ != nullptr ? storage_->rows_changed() : 0;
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
    // The engine ends the whole transaction on its own after some failures (a full disk, an I/O
    // error); statements that followed would then each commit on their own.
    if (storage_ != nullptr && transaction_depth_ > 0 && !storage_->in_transaction()) {
        transaction_lost_ = true;
    }
}

void Database::note_written(const std::vector<QString>& tables)
{
    if (bookkeeping_depth_ > 0 || tables.empty()) {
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

void Database::run(const QString& sql, const Params& params, const std::function<void(const RowSource&)>& on_row)
{
    ++statements_run_;
    try {
        StorageConnection& storage = connect();
        // Reading what is committed does no harm; writing would commit on its own.
        if (transaction_lost_ && storage.writes(sql)) {
            refuse_when_transaction_lost();
        }
        note_written(storage.run(sql, params, on_row));
    } catch (...) {
        // Outside an explicit transaction a failed statement leaves nothing behind.
        if (storage_ != nullptr && transaction_depth_ == 0 && storage_->in_transaction()) {
            storage_->rollback();
        }
        note_failure_inside_transaction();
        throw;
    }
}

namespace {

std::shared_ptr<const QStringList> column_names(const RowSource& row)
{
    QStringList names;
    const int n = row.column_count();
    names.reserve(n);
    for (int i = 0; i < n; ++i) {
        names << row.column_name(i);
    }
    return std::make_shared<const QStringList>(std::move(names));
}

Row copy_row(const std::shared_ptr<const QStringList>& columns, const RowSource& source)
{
    const int n = columns->size();
    QVector<QVariant> values(n);
    for (int i = 0; i < n; ++i) {
        values[i] = source.value(i);
    }
    return Row(columns, std::move(values));
}

}  // namespace

Rows Database::execute_query(const QString& sql, const Params& params)
{
    Rows rows;
    std::shared_ptr<const QStringList> columns;
    run(sql, params, [&](const RowSource& source) {
        if (!columns) {
            columns = column_names(source);
        }
        rows.push_back(copy_row(columns, source));
    });
    return rows;
}

void Database::for_each_row(const QString& sql, const Params& params, const std::function<void(const Row&)>& on_row)
{
    std::shared_ptr<const QStringList> columns;
    run(sql, params, [&](const RowSource& source) {
        if (!columns) {
            columns = column_names(source);
        }
        on_row(copy_row(columns, source));
    });
}

void Database::for_each_row_view(const QString& sql, const Params& params,
                                 const std::function<void(const RowView&)>& on_row)
{
    run(sql, params, [&](const RowSource& source) { on_row(RowView(source)); });
}

qint64 Database::execute_insert(const QString& sql, const Params& params)
{
    run(sql, params, {});
    return storage_->last_insert_id();
}

void Database::execute_script(const QString& sql)
{
    ++statements_run_;
    refuse_when_transaction_lost();
    StorageConnection& storage = connect();
    try {
        note_written(storage.run_script(sql));
    } catch (...) {
        if (transaction_depth_ == 0 && storage.in_transaction()) {
            storage.rollback();
        }
        note_failure_inside_transaction();
        throw;
    }
}

void Database::begin_transaction()
{
    StorageConnection& storage = connect();
    if (transaction_depth_ > 0) {
        refuse_when_transaction_lost();
        ++transaction_depth_;
        return;
    }
    ++statements_run_;
    storage.begin_write();
    transaction_depth_ = 1;
    transaction_lost_ = false;
}

void Database::commit_transaction()
{
    if (storage_ == nullptr) {
        return;
    }
    // A transaction that the engine or an inner rollback already ended commits nothing: say so,
    // and let the caller's rollback close it.
    refuse_when_transaction_lost();
    if (transaction_depth_ > 1) {
        --transaction_depth_;
        return;
    }
    if (transaction_depth_ == 1) {
        // On failure the depth stays, so that the caller's rollback really rolls back.
        ++statements_run_;
        try {
            storage_->commit();
        } catch (...) {
            note_failure_inside_transaction();
            throw;
        }
    }
    transaction_depth_ = 0;
    announce_written();
}

void Database::rollback_transaction() noexcept
{
    if (storage_ == nullptr) {
        return;
    }
    if (transaction_depth_ > 0) {
        storage_->rollback();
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

void Database::savepoint(const QString& name)
{
    refuse_when_transaction_lost();
    ++statements_run_;
    connect().savepoint(name);
}

void Database::release_savepoint(const QString& name)
{
    refuse_when_transaction_lost();
    ++statements_run_;
    connect().release_savepoint(name);
}

void Database::rollback_to_savepoint(const QString& name)
{
    ++statements_run_;
    connect().rollback_to_savepoint(name);
}

}  // namespace tarvo
