// The storage interface on SQLite: failures come with their kind, savepoints undo part of a
// transaction, the schema can be read, copies are consistent and open as files of the program.

#include "core/db/database.h"
#include "core/storage/storage_connection.h"
#include "lock_holder.h"
#include "temp_database.h"

#include <QFile>
#include <gtest/gtest.h>
#include <functional>

using namespace tarvo;

namespace {

ErrorKind kind_of_failure(const std::function<void()>& work)
{
    try {
        work();
    } catch (const DatabaseError& error) {
        EXPECT_FALSE(error.engine_code().isEmpty()) << error.message().toStdString();
        return error.kind();
    }
    ADD_FAILURE() << "nothing failed";
    return ErrorKind::RuleRefused;
}

}  // namespace

TEST(Storage, FailuresCarryTheirKind)
{
    TempDatabase t;
    const qint64 wh = t.add_warehouse(QStringLiteral("W"));
    Database& db = t.db();
    const struct {
        const char* what;
        ErrorKind kind;
        std::function<void()> work;
    } cases[] = {
        {"a code taken", ErrorKind::Unique,
         [&] { db.execute_query(QStringLiteral("INSERT INTO warehouses (code, name) VALUES ('W', 'again')")); }},
        {"a reference to nothing", ErrorKind::ForeignKey,
         [&] { db.execute_query(QStringLiteral("INSERT INTO locations (wh_id, code) VALUES (999, 'L')")); }},
        {"a row others refer to", ErrorKind::ForeignKey,
         [&] {
             db.execute_query(QStringLiteral("INSERT INTO locations (wh_id, code) VALUES (?, 'L')"), {wh});
             db.execute_query(QStringLiteral("DELETE FROM warehouses WHERE id = ?"), {wh});
         }},
        {"a missing value", ErrorKind::Check,
         [&] { db.execute_query(QStringLiteral("INSERT INTO warehouses (code, name) VALUES (NULL, 'x')")); }},
        {"a malformed statement", ErrorKind::Engine, [&] { db.execute_query(QStringLiteral("SELEC 1")); }},
        {"a folder that is not there", ErrorKind::NotFound,
         [&] { open_storage(t.file(QStringLiteral("no/such/folder/x.db")), StorageAccess::ReadOnly); }},
        {"a file that is no database", ErrorKind::Corrupt,
         [&] {
             QFile file(t.file(QStringLiteral("text.db")));
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write(QByteArray(4096, 'x'));
             file.close();
             open_storage(file.fileName(), StorageAccess::ReadOnly)->table_names();
         }},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kind_of_failure(c.work), c.kind) << c.what;
    }
}

TEST(Storage, AWriterHeldPastTheBusyTimeIsBusy)
{
    TempDatabase t;
    LockHolder holder(t.path());
    ASSERT_TRUE(holder.wait_for("LOCKED")) << holder.errors().toStdString();
    EXPECT_EQ(kind_of_failure([&] { t.db().begin_transaction(); }), ErrorKind::Busy);
}

TEST(Storage, ARollbackToASavepointKeepsTheRestOfTheTransaction)
{
    TempDatabase t;
    Database& db = t.db();
    {
        TransactionGuard transaction(db);
        db.execute_query(QStringLiteral("INSERT INTO warehouses (code, name) VALUES ('A', 'kept')"));
        db.savepoint(QStringLiteral("row"));
        db.execute_query(QStringLiteral("INSERT INTO warehouses (code, name) VALUES ('B', 'undone')"));
        db.rollback_to_savepoint(QStringLiteral("row"));
        db.release_savepoint(QStringLiteral("row"));
        transaction.commit();
    }
    const Rows rows = db.execute_query(QStringLiteral("SELECT code FROM warehouses ORDER BY code"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front().text(QStringLiteral("code")), QStringLiteral("A"));
}

TEST(Storage, TheSchemaCanBeRead)
{
    TempDatabase t;
    StorageConnection& storage = t.db().storage();
    EXPECT_TRUE(storage.has_table(QStringLiteral("stock_layers")));
    EXPECT_FALSE(storage.has_table(QStringLiteral("sqlite_sequence"))) << "the engine's own tables are not ours";

    const std::vector<TableColumn> columns = storage.table_columns(QStringLiteral("locations"));
    const auto code = std::find_if(columns.begin(), columns.end(),
                                   [](const TableColumn& c) { return c.name == QLatin1String("code"); });
    ASSERT_NE(code, columns.end());
    EXPECT_TRUE(code->not_null);
    const auto id = std::find_if(columns.begin(), columns.end(),
                                 [](const TableColumn& c) { return c.name == QLatin1String("id"); });
    ASSERT_NE(id, columns.end());
    EXPECT_EQ(id->primary_key, 1);

    const std::vector<ForeignKeyColumn> keys = storage.foreign_keys(QStringLiteral("locations"));
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys.front().column, QStringLiteral("wh_id"));
    EXPECT_EQ(keys.front().table, QStringLiteral("warehouses"));

    bool has_trigger = false;
    for (const SchemaObject& object : storage.schema_objects()) {
        has_trigger = has_trigger || object.type == QLatin1String("trigger");
    }
    EXPECT_TRUE(has_trigger);
    EXPECT_GT(storage.schema_form(), 0);
}

TEST(Storage, ACopyIntoAFileIsADatabaseOfTheProgram)
{
    TARVO_SQLITE_ONLY();
    TempDatabase t;
    t.add_warehouse(QStringLiteral("W"));
    const QString copy = t.file(QStringLiteral("copy.db"));
    t.db().storage().copy_into_file(copy);
    Database opened(copy);
    EXPECT_EQ(opened.execute_query(QStringLiteral("SELECT code FROM warehouses")).size(), 1u);
    EXPECT_TRUE(opened.storage().integrity_problems(5).isEmpty());

    const QString stepwise = t.file(QStringLiteral("stepwise.db"));
    EXPECT_EQ(open_storage(t.path(), StorageAccess::ReadOnly)->copy_in_steps_to(stepwise, nullptr), QString());
    EXPECT_EQ(Database(stepwise).execute_query(QStringLiteral("SELECT code FROM warehouses")).size(), 1u);
}

TEST(Storage, ALongStatementGivesWayWhenCancelled)
{
    TempDatabase t;
    StorageConnection& storage = t.db().storage();
    storage.interrupt_when([] { return true; });
    EXPECT_EQ(kind_of_failure([&] {
                  t.db().execute_query(QStringLiteral(
                      "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 10000000) "
                      "SELECT count(*) FROM n"));
              }),
              ErrorKind::Interrupted);
    storage.interrupt_when({});
    EXPECT_EQ(t.db().execute_query(QStringLiteral("SELECT 1")).size(), 1u);
}
