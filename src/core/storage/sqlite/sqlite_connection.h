#pragma once
// The storage on one SQLite file: the only code of the program that talks to SQLite.

#include "core/storage/storage_connection.h"

#include <string>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace tarvo {

class SqliteConnection : public StorageConnection {
public:
    SqliteConnection(const QString& path, StorageAccess access);
    ~SqliteConnection() override;
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    QString location() const override { return path_; }
    StorageEngine engine() const override { return StorageEngine::Sqlite; }
    QString engine_user() override { return {}; }

    bool writes(const QString& sql) override;
    std::vector<QString> run(const QString& sql, const Params& params,
                             const std::function<void(const RowSource&)>& on_row) override;
    std::vector<QString> run_script(const QString& sql) override;
    qint64 last_insert_id() const override;
    int rows_changed() const override;
    qint64 total_changes() const override;
    void follow_bulk_write() override {
    }  // AUTOINCREMENT follows the largest id by itself; no planner statistics are kept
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
    qint64 schema_version() override;

    void copy_into_file(const QString& path) override;
    void replace_content_from(StorageConnection& source) override;
    QString copy_in_steps_to(const QString& copy_path, const std::atomic<bool>* cancel) override;
    QStringList integrity_problems(int limit) override;
    void interrupt_when(std::function<bool()> cancelled) override;

    // SQLite's own handle, for tests and measurements that look inside SQLite (its tracing, a
    // function of their own). The program itself never needs it.
    sqlite3* handle() const { return db_; }

private:
    struct Prepared {
        sqlite3_stmt* stmt = nullptr;
        bool writes = false;
        bool makes_schema = false;
        std::vector<QString> tables;  // that it (or one of its triggers) may write
    };

    Prepared& prepare(const QString& sql);
    [[noreturn]] void fail(const QString& fallback) const;
    QVariant single_value(const QString& sql);

    QString path_;
    sqlite3* db_ = nullptr;
    std::unordered_map<std::string, Prepared> statements_;
    std::vector<QString>* noting_ = nullptr;  // where the authorizer notes while preparing
    std::function<bool()> cancelled_;
};

// The busy time of every connection of the program: while another connection holds the lock,
// try again every few milliseconds for up to 5 s.
void wait_when_busy(sqlite3* handle);

}  // namespace tarvo
