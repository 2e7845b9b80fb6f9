#pragma once
// The storage on a PostgreSQL server, through libpq: the only code of the program that talks to
// the server. Several workstations share one database; one write transaction at a time holds the
// write lock (a row of storage_meta), as a SQLite file allows one writer.

#include "core/storage/storage_connection.h"

#include <string>
#include <unordered_map>

struct pg_conn;
struct pg_result;

namespace tarvo {

class PgConnection : public StorageConnection {
public:
    PgConnection(const QString& uri, StorageAccess access);
    ~PgConnection() override;
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    QString location() const override { return uri_; }
    StorageEngine engine() const override { return StorageEngine::PostgreSql; }
    QString engine_user() override;

    bool writes(const QString& sql) override;
    std::vector<QString> run(const QString& sql, const Params& params,
                             const std::function<void(const RowSource&)>& on_row) override;
    std::vector<QString> run_script(const QString& sql) override;
    qint64 last_insert_id() const override;
    int rows_changed() const override;
    qint64 total_changes() const override;
    void follow_bulk_write() override;
    void forget_statements() override;

    bool in_transaction() const override;
    void begin_write() override;
    void begin_read() override;
    void commit() override;
    void rollback() noexcept override;
    void savepoint(const QString& name) override;
    void release_savepoint(const QString& name) override;
    void rollback_to_savepoint(const QString& name) override;

    QStringList table_names() override;
    std::vector<TableColumn> table_columns(const QString& table) override;
    std::vector<ForeignKeyColumn> foreign_keys(const QString& table) override;
    std::vector<QStringList> unique_keys(const QString& table) override;
    std::vector<SchemaObject> schema_objects() override;
    int schema_form() override;
    void set_schema_form(int form) override;
    qint64 data_version() override;
    QStringList take_tables_changed_elsewhere() override;
    qint64 schema_version() override;

    void copy_into_file(const QString& path) override;
    void replace_content_from(StorageConnection& source) override;
    QString copy_in_steps_to(const QString& copy_path, const std::atomic<bool>* cancel) override;
    QStringList integrity_problems(int limit) override;
    void interrupt_when(std::function<bool()> cancelled) override;

private:
    struct Prepared {
        std::string name;  // of the server's prepared statement
        int parameters = 0;
        bool writes = false;
        bool makes_schema = false;
        bool inserts = false;
        std::vector<QString> tables;  // that it may write
    };

    Prepared& prepare(const QString& sql, const Params& params);
    std::vector<QString> run_prepared(Prepared& prepared, const QString& sql, const Params& params,
                                      const std::function<void(const RowSource&)>& on_row);
    pg_result* execute_cancellable(const Prepared& prepared, const char* const* values, const int* lengths,
                                   const int* formats);
    void exec(const char* sql);
    [[noreturn]] void fail(pg_result* result, const QString& what);
    void note_notifications();
    bool has_id_column(const QString& table);
    void note_written(const std::vector<QString>& tables);
    QString notify_statement(const QStringList& tables) const;

    QString uri_;
    QString channel_;  // of the change notifications, quoted
    pg_conn* conn_ = nullptr;
    std::unordered_map<std::string, Prepared> statements_;
    std::unordered_map<QString, bool> id_columns_;  // tables whose rows have an id
    int next_statement_ = 0;
    qint64 last_insert_id_ = 0;
    int rows_changed_ = 0;
    qint64 total_changes_ = 0;
    qint64 others_commits_ = 0;           // notifications of other sessions' commits
    QStringList others_tables_;           // the tables they named, since last asked
    bool others_tables_unknown_ = false;  // one of them named none
    QStringList written_;                 // by the open write transaction
    int own_backend_ = 0;
    bool read_only_ = false;
    std::function<bool()> cancelled_;
};

}  // namespace tarvo
