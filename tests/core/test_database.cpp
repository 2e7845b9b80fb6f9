// The database file, its schema and upgrades, statement execution and counted transactions.

#include "core/db/database.h"
#include "core/db/database_schema.h"
#include "temp_database.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

using tarvo::Database;
using tarvo::DatabaseError;
using tarvo::Row;
using tarvo::Rows;

namespace {

// Names of the tables or indexes in the file, sorted so that they can be compared with a fixed
// list. SQLite's own objects are left out, such as sqlite_sequence, which AUTOINCREMENT creates,
// and the automatic indexes behind UNIQUE columns.
QStringList names_of(Database& db, const QString& type)
{
    QStringList names;
    for (const Row& row : db.execute_query(
             QStringLiteral("SELECT name FROM sqlite_master WHERE type = ? AND name NOT LIKE 'sqlite_%' ORDER BY name"),
             {type})) {
        names << row.text(QStringLiteral("name"));
    }
    return names;
}

// "name type notnull default pk" for every column of a table.
QStringList columns_of(Database& db, const QString& table)
{
    QStringList result;
    for (const Row& row : db.execute_query(QStringLiteral("PRAGMA table_info(%1)").arg(table))) {
        // A nullable column with default 0 that is not in the primary key reads "qty_out REAL 0 0
        // 0". A missing default is shown as "-", and a text default keeps its quotes, as in 'USD'.
        // All values go into one arg() call, so a percent sign in one of them is not taken for a
        // placeholder.
        result << QStringLiteral("%1 %2 %3 %4 %5")
                      .arg(row.text("name"), row.text("type"), row.text("notnull"),
                           row.is_null("dflt_value") ? QStringLiteral("-") : row.text("dflt_value"), row.text("pk"));
    }
    return result;
}

}  // namespace

// The eleven tables of the ledger plus the consumption record of every layer and the change log.
TEST(Schema, NewFileHasAllTablesAndIndexes)
{
    // The checks read sqlite_master, which a server does not have.
    TARVO_SQLITE_ONLY();
    TempDatabase t;
    EXPECT_TRUE(QFile::exists(t.path()));
    // The whole list is compared, so a new table fails here until it is added at its alphabetical
    // place.
    EXPECT_EQ(names_of(t.db(), "table"),
              QStringList({"change_log", "doc_lines", "documents", "inventory_counts", "inventory_lines", "items",
                           "locations", "partners", "settings", "stock_consumptions", "stock_layers",
                           "stock_pair_moves", "users", "warehouses"}));
    // Indexes are checked for presence alone; further ones do not fail the test.
    const QStringList indexes = names_of(t.db(), "index");
    for (const char* name : {"idx_items_code", "idx_items_barcode", "idx_stock_layers_item", "idx_stock_layers_date",
                             "idx_doc_lines_doc", "idx_locations_wh"}) {
        EXPECT_TRUE(indexes.contains(QLatin1String(name))) << name;
    }
}

TEST(Schema, ColumnsTypesAndDefaults)
{
    TARVO_SQLITE_ONLY();
    TempDatabase t;
    // table_info lists columns in the order of the table, so the position of a column is checked
    // too, not just its type and default.
    EXPECT_EQ(columns_of(t.db(), "stock_layers"),
              QStringList({"id INTEGER 0 - 1", "item_id INTEGER 1 - 0", "wh_id INTEGER 1 - 0", "loc_id INTEGER 0 - 0",
                           "lot TEXT 0 - 0", "qty_in REAL 1 - 0", "qty_out REAL 0 0 0", "unit_cost REAL 1 - 0",
                           "currency TEXT 0 'USD' 0", "date_in TIMESTAMP 1 - 0", "expiry_date TIMESTAMP 0 - 0",
                           "source_doc_id INTEGER 0 - 0", "source_line_id INTEGER 0 - 0",
                           "created_at TIMESTAMP 0 CURRENT_TIMESTAMP 0"}));
    EXPECT_EQ(
        columns_of(t.db(), "locations"),
        QStringList({"id INTEGER 0 - 1", "wh_id INTEGER 1 - 0", "code TEXT 1 - 0", "zone TEXT 0 - 0", "row TEXT 0 - 0",
                     "level TEXT 0 - 0", "bin TEXT 0 - 0", "created_at TIMESTAMP 0 CURRENT_TIMESTAMP 0"}));
    EXPECT_EQ(columns_of(t.db(), "inventory_counts"),
              QStringList({"id INTEGER 0 - 1", "doc_no TEXT 1 - 0", "wh_id INTEGER 1 - 0", "status TEXT 0 'OPEN' 0",
                           "date_start TIMESTAMP 1 - 0", "date_close TIMESTAMP 0 - 0", "mode_blind INTEGER 0 0 0",
                           "created_by TEXT 0 - 0", "created_at TIMESTAMP 0 CURRENT_TIMESTAMP 0"}));
    EXPECT_EQ(columns_of(t.db(), "settings"),
              QStringList({"key TEXT 0 - 1", "value TEXT 0 - 0", "updated_at TIMESTAMP 0 CURRENT_TIMESTAMP 0"}));
    // Foreign keys of a new file: five on stock_layers, three on documents.
    EXPECT_EQ(t.db().execute_query("PRAGMA foreign_key_list(stock_layers)").size(), 5u);
    EXPECT_EQ(t.db().execute_query("PRAGMA foreign_key_list(documents)").size(), 3u);
}

TEST(Schema, ConnectionPragmas)
{
    TARVO_SQLITE_ONLY();
    TempDatabase t;
    // SQLite leaves foreign keys off unless the connection turns them on, and the setting is not
    // stored in the file, so each open has to make it.
    EXPECT_EQ(t.db().execute_query("PRAGMA foreign_keys").at(0).value(0).toInt(), 1);
    // 1 is NORMAL. Together with the journal mode "delete" below, a transaction is protected by a
    // rollback journal beside the file that is removed at commit.
    EXPECT_EQ(t.db().execute_query("PRAGMA synchronous").at(0).value(0).toInt(), 1);
    EXPECT_EQ(t.db().execute_query("PRAGMA journal_mode").at(0).text("journal_mode"), "delete");

    // The busy time: 5 s of retries while another connection holds the write lock, then
    // SQLite's own "database is locked".
    sqlite3* other = nullptr;
    // Opened through SQLite directly, so the lock is held by a connection that shares nothing with
    // the class under test.
    ASSERT_EQ(sqlite3_open(QFile::encodeName(t.path()).constData(), &other), SQLITE_OK);
    // IMMEDIATE takes the write lock at once; a plain BEGIN would take no lock until its first
    // statement.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    QElapsedTimer waited;
    waited.start();
    try {
        // The refusal is expected from the begin itself, not from a later write, so a transaction
        // that has started already holds the write lock.
        t.db().begin_transaction();
        ADD_FAILURE() << "took the write lock another connection holds";
    } catch (const tarvo::DatabaseError& e) {
        EXPECT_EQ(e.message(), "database is locked");
    }
    // The bounds leave room around the 5 s: 100 ms below for the way the retries add up, and 3 s
    // above for a slow machine.
    EXPECT_GE(waited.elapsed(), 4900);
    EXPECT_LT(waited.elapsed(), 8000);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // Once the lock is free the same connection can begin, so the failed attempt left nothing half
    // open.
    EXPECT_NO_THROW(t.db().begin_transaction());
    t.db().rollback_transaction();
}

TEST(Schema, OlderFileIsUpgradedAndKeepsItsRows)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("old.db");
    {
        // The file is made with SQLite directly, so that Database finds an existing file with an
        // old schema and has to upgrade it instead of creating a new one.
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &raw), SQLITE_OK);
        // These tables lack columns checked below, such as source_doc_id and lot, and others such
        // as settings do not exist at all. One row in each table shows whether the upgrade keeps
        // the data.
        const char* old_schema = R"(
            CREATE TABLE items (id INTEGER PRIMARY KEY AUTOINCREMENT, code TEXT UNIQUE NOT NULL, name TEXT NOT NULL,
                type TEXT NOT NULL, uom TEXT NOT NULL, barcode TEXT);
            CREATE TABLE warehouses (id INTEGER PRIMARY KEY AUTOINCREMENT, code TEXT UNIQUE NOT NULL, name TEXT NOT NULL);
            CREATE TABLE stock_layers (id INTEGER PRIMARY KEY AUTOINCREMENT, item_id INTEGER NOT NULL, wh_id INTEGER NOT NULL,
                loc_id INTEGER, lot TEXT, qty_in REAL NOT NULL, qty_out REAL DEFAULT 0, unit_cost REAL NOT NULL,
                currency TEXT DEFAULT 'USD', date_in TIMESTAMP NOT NULL);
            CREATE TABLE documents (id INTEGER PRIMARY KEY AUTOINCREMENT, doc_type TEXT NOT NULL, doc_no TEXT UNIQUE NOT NULL,
                date TIMESTAMP NOT NULL);
            CREATE TABLE inventory_lines (id INTEGER PRIMARY KEY AUTOINCREMENT, count_id INTEGER NOT NULL,
                item_id INTEGER NOT NULL, system_qty REAL DEFAULT 0);
            INSERT INTO items (code, name, type, uom) VALUES ('A', 'Alpha', 'MAT', 'kom');
            INSERT INTO warehouses (code, name) VALUES ('W', 'Main');
            INSERT INTO stock_layers (item_id, wh_id, qty_in, unit_cost, date_in) VALUES (1, 1, 5, 2.5, '2024-01-01');
            INSERT INTO documents (doc_type, doc_no, date) VALUES ('ENTRY', 'UL-1', '2024-01-01');
            INSERT INTO inventory_lines (count_id, item_id, system_qty) VALUES (1, 1, 3);
        )";
        ASSERT_EQ(sqlite3_exec(raw, old_schema, nullptr, nullptr, nullptr), SQLITE_OK);
        // Closed before Database opens the file, so no second connection can stand in the way of
        // the upgrade.
        sqlite3_close(raw);
    }
    // Opening is all it takes: the upgrade runs in the constructor, and the checks below look at
    // its result.
    Database db(path);
    EXPECT_TRUE(tarvo::table_has_column(db, "stock_layers", "source_doc_id"));
    EXPECT_TRUE(tarvo::table_has_column(db, "stock_layers", "source_line_id"));
    EXPECT_TRUE(tarvo::table_has_column(db, "documents", "source_count_id"));
    EXPECT_TRUE(tarvo::table_has_column(db, "inventory_lines", "lot"));
    // The rows must come through with their values, 5, UL-1 and 3, even though each of these three
    // tables gained columns.
    EXPECT_EQ(db.execute_query("SELECT qty_in FROM stock_layers").at(0).real("qty_in"), 5.0);
    EXPECT_EQ(db.execute_query("SELECT doc_no FROM documents").at(0).text("doc_no"), "UL-1");
    EXPECT_EQ(db.execute_query("SELECT system_qty FROM inventory_lines").at(0).real("system_qty"), 3.0);
    EXPECT_EQ(db.execute_query("SELECT COUNT(*) AS n FROM sqlite_master WHERE type = 'table' AND name = 'settings'")
                  .at(0)
                  .integer("n"),
              1);
    // The added columns are plain integers, without foreign keys.
    EXPECT_EQ(db.execute_query("PRAGMA foreign_key_list(stock_layers)").size(), 0u);
}

TEST(Schema, SecondOpenChangesNothing)
{
    TARVO_SQLITE_ONLY();
    TempDatabase t;
    // The sql text is compared too, so a table altered or rebuilt on the second open shows up even
    // if its name stays the same.
    const Rows before = t.db().execute_query("SELECT type, name, sql FROM sqlite_master ORDER BY name");
    t.reopen();
    const Rows after = t.db().execute_query("SELECT type, name, sql FROM sqlite_master ORDER BY name");
    // Must stop the test on a difference, as the loop uses one index for both lists.
    ASSERT_EQ(before.size(), after.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(before[i].values(), after[i].values());
    }
}

TEST(Schema, ConstraintsRefuseBadRows)
{
    TempDatabase t;
    const qint64 item = t.add_item("A");
    const qint64 wh = t.add_warehouse("W1");
    const qint64 wh2 = t.add_warehouse("W2");
    struct Case {
        double qty_in, qty_out, unit_cost;
    };
    // Each case breaks one rule: a layer brings in more than 0, what has gone out is not negative,
    // the cost is not negative, and no more goes out than came in, here 6 of 5. The helper takes
    // the cost before qty_out, unlike the order of the struct.
    for (const Case& c : {Case{0, 0, 1}, Case{5, -1, 1}, Case{5, 0, -1}, Case{5, 6, 1}}) {
        EXPECT_THROW(t.add_layer(item, wh, QVariant(), QVariant(), c.qty_in, c.unit_cost, c.qty_out), DatabaseError)
            << c.qty_in << " " << c.qty_out << " " << c.unit_cost;
    }
    t.add_location(wh, "L1");
    try {
        t.add_location(wh, "L1");
        ADD_FAILURE() << "duplicate location accepted";
    } catch (const DatabaseError& e) {
        // The kind is what callers can rely on with either database; the wording is compared for
        // SQLite alone.
        EXPECT_EQ(e.kind(), tarvo::ErrorKind::Unique);
        if (!testing_on_server()) {
            EXPECT_EQ(e.message(), "UNIQUE constraint failed: locations.wh_id, locations.code");  // SQLite's own words
        }
    }
    // A location code is unique within its warehouse, so L1 may exist in both.
    EXPECT_NO_THROW(t.add_location(wh2, "L1"));
    try {
        t.add_item("A");
        ADD_FAILURE() << "duplicate item accepted";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.kind(), tarvo::ErrorKind::Unique);
        if (!testing_on_server()) {
            EXPECT_EQ(e.message(), "UNIQUE constraint failed: items.code");  // SQLite's own words
        }
    }
    try {
        // The location L1 is what holds the warehouse: the four refused layers left no rows behind
        // that could refer to it.
        t.db().execute_query("DELETE FROM warehouses WHERE id = ?", {wh});
        ADD_FAILURE() << "warehouse with locations deleted";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.kind(), tarvo::ErrorKind::ForeignKey);
        if (!testing_on_server()) {
            EXPECT_EQ(e.message(), "FOREIGN KEY constraint failed");  // SQLite's own words
        }
    }
    // No currency is given here, so the stored row has to show the default.
    const qint64 layer = t.add_layer(item, wh2, QVariant(), QVariant(), 1, 1);
    EXPECT_EQ(t.db().execute_query("SELECT currency FROM stock_layers WHERE id = ?", {layer}).at(0).text("currency"),
              "USD");
}

TEST(Rows, StorageClassesAndNamesAreKept)
{
    TempDatabase t;
    // One value of each kind in a single row: integer, real, text, NULL and the empty text.
    const Rows rows = t.db().execute_query("SELECT 1 AS i, 2.5 AS r, 'x' AS t, NULL AS n, '' AS e");
    ASSERT_EQ(rows.size(), 1u);
    const Row& row = rows[0];
    EXPECT_EQ(row.columns(), QStringList({"i", "r", "t", "n", "e"}));
    EXPECT_EQ(row.value("i").type(), QVariant::LongLong);
    EXPECT_EQ(row.value(1).type(), QVariant::Double);
    EXPECT_EQ(row.value("t").type(), QVariant::String);
    // NULL becomes an invalid QVariant while '' stays a valid empty string, so the two can be told
    // apart.
    EXPECT_FALSE(row.value("n").isValid());
    EXPECT_TRUE(row.value("e").isValid());
    EXPECT_EQ(row.value("e").toString(), "");
    EXPECT_TRUE(row.contains("r"));
    EXPECT_FALSE(row.contains("missing"));
}

TEST(Queries, OutsideATransactionEachStatementCommits)
{
    TempDatabase t;
    // A statement that produces no rows returns an empty result and not an error.
    EXPECT_TRUE(t.db().execute_query("INSERT INTO warehouses (code, name) VALUES ('W', 'W')").empty());
    // A second connection sees nothing but committed data, so finding the row proves that the
    // insert was committed without a transaction around it.
    Database other(t.path());
    EXPECT_EQ(other.execute_query("SELECT COUNT(*) FROM warehouses").at(0).value(0).toInt(), 1);
}

TEST(Queries, FailedStatementLeavesNothingAndNextWorks)
{
    TempDatabase t;
    // Two different failures: this one breaks NOT NULL when it runs, the next does not even parse.
    EXPECT_THROW(t.db().execute_query("INSERT INTO items (code) VALUES ('A')"), DatabaseError);
    EXPECT_THROW(t.db().execute_query("SELEC nonsense"), DatabaseError);
    // Neither failure may leave a transaction open, or the following insert would wait for a
    // commit that does not come.
    EXPECT_EQ(t.db().transaction_depth(), 0);
    EXPECT_NO_THROW(t.add_item("A"));
    EXPECT_EQ(t.db().execute_query("SELECT COUNT(*) FROM items").at(0).value(0).toInt(), 1);
}

TEST(Transactions, NestedDepthTable)
{
    TempDatabase t;
    Database other(t.path());
    // Counts through the other connection and so sees what is committed, whereas a query on t.db()
    // also sees its own open work.
    auto count = [&] { return other.execute_query("SELECT COUNT(*) FROM warehouses").at(0).value(0).toInt(); };

    // begin, insert (id usable at once), rollback: gone.
    t.db().begin_transaction();
    const qint64 id = t.add_warehouse("W0");
    EXPECT_EQ(t.db().execute_query("SELECT code FROM warehouses WHERE id = ?", {id}).at(0).text("code"), "W0");
    t.db().rollback_transaction();
    EXPECT_EQ(t.db().execute_query("SELECT COUNT(*) FROM warehouses").at(0).value(0).toInt(), 0);

    // begin, begin, commit: still open; second commit commits.
    t.db().begin_transaction();
    t.db().begin_transaction();
    EXPECT_EQ(t.db().transaction_depth(), 2);
    t.add_warehouse("W1");
    // Lowers the depth from 2 to 1 and writes nothing for good yet; the commit that reaches 0 does
    // that.
    t.db().commit_transaction();
    EXPECT_EQ(t.db().transaction_depth(), 1);
    t.db().commit_transaction();
    EXPECT_EQ(t.db().transaction_depth(), 0);
    EXPECT_EQ(count(), 1);

    // begin, begin, rollback: all undone at once; the outer level stays open but lost, so that
    // neither a statement nor a commit of it can write anything, until it rolls back too.
    t.db().begin_transaction();
    t.db().begin_transaction();
    t.add_warehouse("W2");
    t.db().rollback_transaction();
    EXPECT_EQ(t.db().transaction_depth(), 1);
    EXPECT_EQ(count(), 1);
    // The inner rollback has already ended the real transaction. Without this refusal the insert
    // would run outside one and be committed at once, although the outer level is still meant to
    // be undone as a whole.
    EXPECT_THROW(t.add_warehouse("W3"), DatabaseError);
    // The refused commit does not close the level, which is why the rollback after it is still
    // needed to bring the depth from 1 to 0.
    EXPECT_THROW(t.db().commit_transaction(), DatabaseError);
    EXPECT_NO_THROW(t.db().rollback_transaction());
    EXPECT_EQ(t.db().transaction_depth(), 0);
    // With nothing open a commit does nothing and is not an error.
    EXPECT_NO_THROW(t.db().commit_transaction());
    t.add_warehouse("W3");
    // W1 from the second part and W3 from just now; W0 and W2 were rolled back and the first
    // attempt at W3 was refused.
    EXPECT_EQ(count(), 2);
}

TEST(Transactions, GuardRollsBackOnException)
{
    TempDatabase t;
    try {
        // The second insert throws, so commit() is not reached and the guard's destructor rolls
        // back during unwinding. The first insert, valid by itself, has to go with it.
        tarvo::TransactionGuard guard(t.db());
        t.add_warehouse("W1");
        t.add_warehouse("W1");  // UNIQUE fails
        guard.commit();
    } catch (const DatabaseError&) {
    }
    EXPECT_EQ(t.db().transaction_depth(), 0);
    EXPECT_EQ(t.db().execute_query("SELECT COUNT(*) FROM warehouses").at(0).value(0).toInt(), 0);
}

TEST(Open, TextFileIsRefusedAndLeftUntouched)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("tarvo_ims.db");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("this is not a database\n");
    // Closing puts the text on disk before Database looks at the file; the same QFile is opened
    // again below to read it back.
    f.close();
    try {
        Database db(path);
        ADD_FAILURE() << "opened a text file";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.message(), "file is not a database");
    }
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Compared byte for byte: the refused open must not have written a header or a schema over a
    // file that is not its own.
    EXPECT_EQ(f.readAll(), QByteArray("this is not a database\n"));
}

TEST(Open, MissingDirectoryIsCreated)
{
    QTemporaryDir dir;
    // Neither a nor b exists yet. SQLite creates a file but no directories, so the constructor has
    // to make both before it opens the path.
    const QString path = dir.filePath("a/b/tarvo_ims.db");
    Database db(path);
    EXPECT_TRUE(QFile::exists(path));
}
