// One failed write (a full disk) at any step of a posting, a deletion, a count's closing or an
// import rolls the whole operation back: the file is found exactly as before, and the failure
// is reported, never carried on from.

#include "core/counts/count_closing.h"
#include "core/counts/inventory_count.h"
#include "core/db/integrity.h"
#include "core/exchange/excel_import_export.h"
#include "core/ledger/posting.h"
#include "core/ledger/reversal.h"
#include "failing_disk.h"
#include "qt_printers.h"
#include "temp_database.h"

#include <QDir>
#include "sqlite_handle.h"

#include <sqlite3.h>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>

using namespace tarvo;

namespace {

// Every row of every table, as text.
QStringList dump(Database& db)
{
    QStringList rows;
    for (const Row& table : db.execute_query(
             "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name")) {
        const QString name = table.text("name");  // from SQLite's own catalogue
        for (const Row& row : db.execute_query("SELECT * FROM \"" + name + "\" ORDER BY rowid")) {
            QStringList values;
            for (const QVariant& value : row.values()) {
                values << (value.isValid() ? value.toString() : QStringLiteral("NULL"));
            }
            rows << name + ": " + values.join(QLatin1Char('|'));
        }
    }
    return rows;
}

// Items, a warehouse, receipts and later issues, an open count with one line counted: what each
// operation below works on.
void build_fixture(TempDatabase& t)
{
    Database& db = t.db();
    TransactionGuard transaction(db);
    const qint64 w1 = t.add_warehouse("W1");
    std::vector<qint64> items;
    for (int i = 0; i < 20; ++i) {
        items.push_back(t.add_item(QStringLiteral("I%1").arg(i, 2, 10, QLatin1Char('0'))));
    }
    for (int round = 0; round < 2; ++round) {
        EntryRequest entry;
        entry.head.doc_no = QStringLiteral("UL-%1").arg(round);
        entry.head.date = QStringLiteral("2026-01-0%1T00:00:00").arg(round + 1);
        entry.wh_to = w1;
        for (const qint64 item : items) {
            EntryLine line;
            line.item_id = item;
            line.qty = 10;
            line.unit_price = 1 + round;
            entry.lines.push_back(line);
        }
        post_entry(db, entry);
    }
    ExitRequest exit;
    exit.head.doc_no = "IZ-0";
    exit.head.date = "2026-01-03T00:00:00";
    exit.wh_from = w1;
    for (const qint64 item : items) {
        IssueLine line;
        line.item_id = item;
        line.qty = 4;
        exit.lines.push_back(line);
    }
    post_exit(db, exit);
    transaction.commit();
    const qint64 count = create_count(db, {"POP-1", w1, QDate(2026, 1, 4), false, true});
    const Rows lines = db.execute_query("SELECT id FROM inventory_lines WHERE count_id = ? ORDER BY id", {count});
    save_count_line(db, {count, lines.front().integer("id"), items.front(), std::nullopt, "", 3});
}

struct Operation {
    const char* name;
    // Runs the operation; false when it reported a failure without throwing.
    std::function<bool(Database&, const QString& dir)> run;
};

const Operation OPERATIONS[] = {
    {"post an exit of 20 lines",
     [](Database& db, const QString&) {
         ExitRequest exit;
         exit.head.doc_no = "IZ-9";
         exit.head.date = "2026-01-05T00:00:00";
         exit.wh_from = 1;
         for (const Row& item : db.execute_query("SELECT id FROM items ORDER BY id")) {
             IssueLine line;
             line.item_id = item.integer("id");
             line.qty = 7;
             exit.lines.push_back(line);
         }
         post_exit(db, exit);
         return true;
     }},
    {"delete a receipt that later issues take again",
     [](Database& db, const QString&) {
         const qint64 id = db.execute_query("SELECT id FROM documents WHERE doc_no = 'UL-0'").front().integer("id");
         return delete_document(db, id, "ENTRY").status == DocumentDeletion::Status::Deleted;
     }},
    {"close a count, uncounted lines as zero",
     [](Database& db, const QString&) {
         const qint64 id = db.execute_query("SELECT id FROM inventory_counts").front().integer("id");
         return close_count(db, id, {}, {false, true}).outcome == CountClosing::Outcome::Closed;
     }},
    {"import items, updating them",
     [](Database& db, const QString& dir) {
         const ImportResult result = ExcelImportExport(db).import_from_excel("items", dir + "/items.xlsx", true);
         return result.errors.isEmpty();
     }},
};

}  // namespace

TEST(FailedWrites, AnyFailedWriteLeavesTheFileAsItWas)
{
    TARVO_SQLITE_ONLY();
    for (const Operation& operation : OPERATIONS) {
        SCOPED_TRACE(operation.name);
        TempDatabase original;
        build_fixture(original);
        ExcelImportExport(original.db()).export_to_excel("items", original.file("items.xlsx"));
        const QStringList before = dump(original.db());
        original.db().close();

        int failures = 0;
        for (int n = 1; n < 2000; ++n) {
            QTemporaryDir dir;
            const QString path = dir.filePath("tarvo_ims.db");
            ASSERT_TRUE(QFile::copy(original.path(), path));
            ASSERT_TRUE(QFile::copy(original.file("items.xlsx"), dir.filePath("items.xlsx")));
            bool ok = false;
            bool failed_write = false;
            {
                FailingDisk disk;
                Database db(path);
                // A small page cache spills to the file in the middle of the work, so writes fail
                // there too, not only at the commit.
                db.execute_script("PRAGMA cache_size = 4");
                // Syncs cost time and change no write; the journal is written all the same.
                db.execute_script("PRAGMA synchronous = OFF");
                disk.fail_write(n);
                try {
                    ok = operation.run(db, dir.path());
                } catch (const Error&) {
                    ok = false;
                }
                failed_write = disk.failed();
                disk.fail_write(0);
            }
            Database reopened(path);
            if (!failed_write) {
                EXPECT_TRUE(ok) << "without a failed write";
                break;
            }
            ++failures;
            EXPECT_FALSE(ok) << "write " << n << " failed, yet the operation reported success";
            EXPECT_EQ(dump(reopened), before) << "after a failure at write " << n;
            EXPECT_TRUE(check_database_integrity(reopened).first);
        }
        EXPECT_GT(failures, 3);
    }
}

// Counts the statements a trigger sees, outside any transaction, so that a rollback does not
// take the count back.
int statements_seen = 0;
int failing_statement = 0;

void step_reached(sqlite3_context* context, int, sqlite3_value**)
{
    sqlite3_result_int(context, ++statements_seen == failing_statement ? 1 : 0);
}

// A statement that ends the whole transaction (as SQLite does after some failures; here a
// trigger raising ROLLBACK) at any step: what follows must not commit on its own.
TEST(FailedWrites, AStatementThatEndsTheTransactionEndsTheOperation)
{
    TARVO_SQLITE_ONLY();
    const char* const steps[] = {"UPDATE ON inventory_lines",
                                 "INSERT ON stock_consumptions",
                                 "UPDATE ON stock_layers",
                                 "INSERT ON doc_lines",
                                 "DELETE ON doc_lines",
                                 "INSERT ON items",
                                 "UPDATE ON items"};
    for (const Operation& operation : OPERATIONS) {
        for (const char* step : steps) {
            SCOPED_TRACE(std::string(operation.name) + ", failing " + step);
            TempDatabase t;
            build_fixture(t);
            ExcelImportExport(t.db()).export_to_excel("items", t.file("items.xlsx"));
            Database& db = t.db();
            sqlite3_create_function(sqlite_handle(db), "step_reached", 0, SQLITE_UTF8, nullptr, step_reached, nullptr,
                                    nullptr);
            db.execute_script(QStringLiteral("CREATE TEMP TRIGGER fail_once BEFORE %1 WHEN step_reached() BEGIN "
                                             "SELECT RAISE(ROLLBACK, 'simulated failure'); END")
                                  .arg(QLatin1String(step)));
            const QStringList before = dump(db);
            int failures = 0;
            for (int n = 1; n < 500; ++n) {
                statements_seen = 0;
                failing_statement = n;
                bool ok = false;
                try {
                    ok = operation.run(db, t.dir_path());
                } catch (const Error&) {
                    ok = false;
                }
                EXPECT_EQ(db.transaction_depth(), 0);
                if (statements_seen < n) {
                    break;  // the step was not reached this time: the operation ran whole
                }
                ++failures;
                EXPECT_FALSE(ok) << "failure at statement " << n << " reported as success";
                ASSERT_EQ(dump(db), before) << "after a failure at statement " << n;
            }
            failing_statement = 0;
        }
    }
}
