// Copying a database's content between storages: every table with its ids and values, counters
// past the copied ids, all or nothing on a cancel or a failure, and a target that holds data
// refused (copy) or replaced whole (replace).

#include "content_dump.h"
#include "core/db/database.h"
#include "core/demo/demo_data.h"
#include "core/storage/content_copy.h"
#include "core/storage/storage_connection.h"
#include "test_engine.h"

#include <QDate>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using tarvo::DatabaseError;
using tarvo::ErrorKind;
using tarvo::StorageConnection;

namespace {

// A database file of the program, whatever engine the suite's own databases live on: the copies
// here go from file to file, and to a server and back when there is one.
class FileDatabase {
public:
    tarvo::Database& db() { return db_; }

private:
    QTemporaryDir dir_;
    tarvo::Database db_{dir_.filePath("tarvo_ims.db")};
};

// A year of the sample data, plus the tables it leaves empty, so every table has rows.
void fill(FileDatabase& t)
{
    tarvo::load_demo_data(t.db(), QDate(2025, 6, 30));
    t.db().execute_query("INSERT INTO partners (code, name, type) VALUES ('P1', 'Partner d.o.o.', 'KUPAC')");
    t.db().execute_query("INSERT INTO users (username, password_hash, full_name) VALUES ('ana', 'x', 'Ana Č.')");
    t.db().execute_query("INSERT INTO settings (key, value) VALUES ('language', 'de'), ('system_currency', 'EUR')");
    // Gaps in the ids: the copy keeps them, it does not number again.
    t.db().execute_query("DELETE FROM partners");
    t.db().execute_query("INSERT INTO partners (code, name, address) VALUES ('P2', 'Drugi', NULL)");
}

ErrorKind kind_of(const std::function<void()>& action)
{
    try {
        action();
    } catch (const DatabaseError& error) {
        return error.kind();
    }
    ADD_FAILURE() << "no error";
    return ErrorKind::Engine;
}

qint64 rows_in(tarvo::Database& db, const QString& table)
{
    return db.execute_query("SELECT COUNT(*) AS n FROM \"" + table + "\"").front().integer("n");
}

}  // namespace

TEST(ContentCopy, EveryTableArrivesWithItsIdsAndValuesAndCountersGoOnPastThem)
{
    FileDatabase source;
    fill(source);
    FileDatabase target;
    const QStringList tables = tarvo::copy_order(source.db().storage(), target.db().storage());
    EXPECT_EQ(tables.size(), source.db().storage().table_names().size());
    // Parents before children; the record the triggers keep after every table that feeds it.
    for (const auto& [parent, child] :
         std::vector<std::pair<QString, QString>>{{"warehouses", "locations"},
                                                  {"documents", "doc_lines"},
                                                  {"doc_lines", "stock_layers"},
                                                  {"stock_layers", "stock_consumptions"},
                                                  {"inventory_counts", "documents"},
                                                  {"stock_consumptions", "stock_pair_moves"}}) {
        EXPECT_LT(tables.indexOf(parent), tables.indexOf(child)) << parent.toStdString() << " " << child.toStdString();
    }

    qint64 last_done = -1;
    qint64 last_total = -1;
    tarvo::copy_content(source.db().storage(), target.db().storage(), [&](qint64 done, qint64 total) {
        EXPECT_GE(done, last_done);
        EXPECT_LE(done, total);
        last_done = done;
        last_total = total;
    });
    qint64 rows = 0;
    for (const QString& table : tables) {
        rows += rows_in(source.db(), table);
    }
    EXPECT_EQ(last_total, rows);
    EXPECT_EQ(last_done, rows);
    EXPECT_EQ(content_dump(target.db().storage()), content_dump(source.db().storage()));
    EXPECT_FALSE(target.db().storage().in_transaction());
    EXPECT_FALSE(source.db().storage().in_transaction());

    // New rows of the copy continue past the copied ids.
    for (const QString& table : {QStringLiteral("items"), QStringLiteral("partners")}) {
        const qint64 highest = source.db().execute_query("SELECT MAX(id) AS m FROM " + table).front().integer("m");
        const qint64 id = target.db().execute_insert(
            "INSERT INTO " + table + " (code, name"
            + (table == "items" ? ", type, uom) VALUES ('NEW', 'Novi', 'MAT', 'kom')" : ") VALUES ('NEW', 'Novi')"));
        EXPECT_GT(id, highest) << table.toStdString();
    }
}

TEST(ContentCopy, CancelOrFailureLeavesTheTargetAsItWas)
{
    FileDatabase source;
    fill(source);
    struct Case {
        const char* name;
        std::function<bool(qint64 done)> cancel_at;
        bool caller_transaction;  // inside a write transaction the caller opened
    };
    const std::vector<Case> cases{
        {"before the first row", [](qint64) { return true; }, false},
        {"half way", [](qint64 done) { return done > 1000; }, false},
        {"half way, in the caller's transaction", [](qint64 done) { return done > 1000; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileDatabase target;
        const QString before = content_dump(target.db().storage());
        qint64 done = 0;
        StorageConnection& to = target.db().storage();
        if (c.caller_transaction) {
            to.begin_write();
            to.run_script("CREATE TABLE kept (v TEXT); INSERT INTO kept VALUES ('yes');");
        }
        EXPECT_EQ(kind_of([&] {
                      tarvo::copy_content(
                          source.db().storage(), to, [&](qint64 d, qint64) { done = d; },
                          [&] { return c.cancel_at(done); });
                  }),
                  ErrorKind::Interrupted);
        if (c.caller_transaction) {
            // The caller's own work stands; only the copy is undone.
            EXPECT_TRUE(to.in_transaction());
            to.commit();
            EXPECT_EQ(table_rows(to, "kept"), QStringList{"yes"});
            to.run_script("DROP TABLE kept");
        }
        EXPECT_EQ(content_dump(target.db().storage()), before);
        EXPECT_FALSE(source.db().storage().in_transaction());
    }
}

TEST(ContentCopy, ATargetHoldingDataIsRefusedByCopyAndReplacedWholeByReplace)
{
    FileDatabase source;
    fill(source);
    FileDatabase target;
    target.db().execute_query("INSERT INTO warehouses (code, name) VALUES ('OLD', 'Staro skladište')");
    target.db().execute_query("INSERT INTO items (code, name, type, uom) VALUES ('STARI', 'Stari', 'MAT', 'kom')");
    target.db().execute_query("INSERT INTO stock_layers (item_id, wh_id, qty_in, unit_cost, date_in) "
                              "SELECT i.id, w.id, 5, 2, '2025-01-01T00:00:00' FROM items i, warehouses w");
    const QString before = content_dump(target.db().storage());

    EXPECT_EQ(kind_of([&] { tarvo::copy_content(source.db().storage(), target.db().storage()); }),
              ErrorKind::RuleRefused);
    EXPECT_EQ(content_dump(target.db().storage()), before);

    // A replace that fails half way keeps the old content; one that ends has only the new.
    qint64 done = 0;
    EXPECT_EQ(kind_of([&] {
                  tarvo::replace_content(
                      source.db().storage(), target.db().storage(), [&](qint64 d, qint64) { done = d; },
                      [&] { return done > 500; });
              }),
              ErrorKind::Interrupted);
    EXPECT_EQ(content_dump(target.db().storage()), before);

    tarvo::replace_content(source.db().storage(), target.db().storage());
    EXPECT_EQ(content_dump(target.db().storage()), content_dump(source.db().storage()));
}

// Tables and columns only one side has, many rows, rows so wide that a few hundred of them hold more
// values than any SQLite binds to one statement: the copy takes what both sides have and every row of it.
TEST(ContentCopy, OnlyWhatBothSidesHaveIsCopiedInChunksOfAnyWidth)
{
    QTemporaryDir dir;
    const auto from = tarvo::open_storage(dir.filePath("from.db"), tarvo::StorageAccess::Create);
    const auto to = tarvo::open_storage(dir.filePath("to.db"), tarvo::StorageAccess::Create);
    QStringList wide_columns;
    for (int i = 0; i < 1100; ++i) {
        wide_columns << QStringLiteral("c%1 REAL").arg(i);
    }
    const QString wide = "CREATE TABLE wide (id INTEGER PRIMARY KEY, " + wide_columns.join(", ") + ");";
    from->run_script("CREATE TABLE parent (id INTEGER PRIMARY KEY AUTOINCREMENT, code TEXT, only_here TEXT);"
                     "CREATE TABLE child (id INTEGER PRIMARY KEY, parent_id INTEGER REFERENCES parent(id), "
                     "\"row\" TEXT, data BLOB);"
                     "CREATE TABLE pairs (a INTEGER, b TEXT, v REAL, PRIMARY KEY (a, b));"
                     "CREATE TABLE source_only (x TEXT);"
                     + wide);
    to->run_script("CREATE TABLE child (id INTEGER PRIMARY KEY, parent_id INTEGER NOT NULL REFERENCES parent(id), "
                   "\"row\" TEXT, data BLOB, added TEXT DEFAULT 'd');"
                   "CREATE TABLE parent (id INTEGER PRIMARY KEY AUTOINCREMENT, code TEXT);"
                   "CREATE TABLE pairs (a INTEGER, b TEXT, v REAL, PRIMARY KEY (a, b));"
                   "CREATE TABLE target_only (y TEXT);"
                   + wide);
    to->run("PRAGMA foreign_keys = ON", {}, {});
    from->run_script("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4500) "
                     "INSERT INTO parent (id, code, only_here) SELECT i * 3, 'P' || i, 'x' FROM n;"
                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4500) "
                     "INSERT INTO child SELECT i, (i % 4500 + 1) * 3, 'r' || i, randomblob(8) FROM n;"
                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2500) "
                     "INSERT INTO pairs SELECT i % 7, 'b' || i, i / 3.0 FROM n;"
                     "INSERT INTO source_only VALUES ('s');"
                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                     "INSERT INTO wide (id, c0, c1099) SELECT i, i * 0.1, -i FROM n;");
    from->run("UPDATE wide SET c550 = 1e300 WHERE id = 7", {}, {});

    EXPECT_EQ(tarvo::copy_order(*from, *to), (QStringList{"parent", "child", "pairs", "wide"}));
    tarvo::copy_content(*from, *to);

    EXPECT_EQ(table_rows(*to, "wide"), table_rows(*from, "wide"));
    EXPECT_EQ(table_rows(*to, "pairs"), table_rows(*from, "pairs"));
    QStringList parents;
    for (QString row : table_rows(*from, "parent")) {
        parents << row.left(row.lastIndexOf('|'));  // without the column the target lacks
    }
    EXPECT_EQ(table_rows(*to, "parent"), parents);
    QStringList children;
    for (const QString& row : table_rows(*from, "child")) {
        children << row + "|d";  // the target's own column takes its default
    }
    EXPECT_EQ(table_rows(*to, "child"), children);
    EXPECT_TRUE(table_rows(*to, "target_only").isEmpty());
    const qint64 next = [&] {
        to->run("INSERT INTO parent (code) VALUES ('new')", {}, {});
        return to->last_insert_id();
    }();
    EXPECT_EQ(next, 4500 * 3 + 1);
}

// A file's tables onto a server and back into a new file: the same rows, the same values, and
// the server's counters past the copied ids.
TEST(ContentCopy, AFileGoesOntoAServerAndBackUnchanged)
{
    if (!testing_on_server()) {
        GTEST_SKIP() << "no test server (TARVO_TEST_SERVER)";
    }
    QTemporaryDir dir;
    const char* const file_schema =
        "CREATE TABLE parent (id INTEGER PRIMARY KEY AUTOINCREMENT, code TEXT NOT NULL, qty REAL);"
        "CREATE TABLE child (id INTEGER PRIMARY KEY AUTOINCREMENT, parent_id INTEGER NOT NULL REFERENCES parent(id), "
        "\"row\" TEXT, data BLOB, at TIMESTAMP);"
        "CREATE TABLE pairs (a INTEGER, b TEXT, v REAL, PRIMARY KEY (a, b));";
    const auto file = tarvo::open_storage(dir.filePath("file.db"), tarvo::StorageAccess::Create);
    file->run_script(file_schema);
    file->run_script("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4100) "
                     "INSERT INTO parent (id, code, qty) SELECT i * 2, 'Šifra ' || i, i / 7.0 FROM n;"
                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2100) "
                     "INSERT INTO child SELECT i, (i % 4100 + 1) * 2, CASE WHEN i % 5 THEN 'r' || i END, "
                     "CASE WHEN i % 3 THEN randomblob(6) END, '2025-03-0' || (i % 9 + 1) || 'T00:00:00' FROM n;"
                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2500) "
                     "INSERT INTO pairs SELECT i % 7, 'b' || i, -i / 3.0 FROM n;");

    ServerSchema schema;
    const auto server = tarvo::open_storage(schema.location(), tarvo::StorageAccess::Create);
    server->run_script(
        "CREATE TABLE parent (id bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, code text NOT NULL, "
        "qty double precision);"
        "CREATE TABLE child (id bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, parent_id bigint NOT NULL "
        "REFERENCES parent(id), \"row\" text, data bytea, at text);"
        "CREATE TABLE pairs (a bigint, b text, v double precision, PRIMARY KEY (a, b));");
    tarvo::copy_content(*file, *server);
    for (const char* table : {"parent", "child", "pairs"}) {
        EXPECT_EQ(table_rows(*server, table), table_rows(*file, table)) << table;
    }
    server->run("INSERT INTO parent (code) VALUES ('novi')", {}, {});
    EXPECT_EQ(server->last_insert_id(), 4100 * 2 + 1);
    server->run("DELETE FROM parent WHERE code = 'novi'", {}, {});

    const auto back = tarvo::open_storage(dir.filePath("back.db"), tarvo::StorageAccess::Create);
    back->run_script(file_schema);
    tarvo::copy_content(*server, *back);
    EXPECT_EQ(content_dump(*back), content_dump(*file));
}

// The program's own file onto a server with the program's schema, and back into a new file:
// every table equal to the original, and the server's new rows numbered past the copied ones.
TEST(ContentCopy, TheProgramsFileGoesOntoItsServerSchemaAndBackUnchanged)
{
    if (!testing_on_server()) {
        GTEST_SKIP() << "no test server (TARVO_TEST_SERVER)";
    }
    FileDatabase source;
    fill(source);
    ServerSchema schema;
    tarvo::Database server(schema.location());
    tarvo::copy_content(source.db().storage(), server.storage());
    FileDatabase back;
    tarvo::copy_content(server.storage(), back.db().storage());
    EXPECT_EQ(content_dump(back.db().storage()), content_dump(source.db().storage()));

    const qint64 highest = source.db().execute_query("SELECT MAX(id) AS m FROM documents").front().integer("m");
    const qint64 id = server.execute_insert("INSERT INTO documents (doc_type, doc_no, date) "
                                            "VALUES ('ENTRY', 'NOVI-1', '2025-07-01T00:00:00')");
    EXPECT_GT(id, highest);
}
