// The sample data: it fills only an empty database, through the postings, and leaves a ledger
// that passes the checks and shows every kind of stock the views explain.

#include "core/db/integrity.h"
#include "core/demo/demo_data.h"
#include "core/ledger/master_data.h"
#include "core/reports/stock_kpis.h"
#include "temp_database.h"

#include <gtest/gtest.h>

using namespace tarvo;

namespace {

qint64 scalar(Database& db, const QString& sql)
{
    return db.execute_query(sql).front().value(0).toLongLong();
}

const QDate TODAY(2026, 12, 15);

}  // namespace

TEST(DemoData, FillsAnEmptyDatabaseWithAYearOfConsistentWork)
{
    TempDatabase t;
    ASSERT_TRUE(database_is_empty(t.db()));
    const DemoSummary summary = load_demo_data(t.db(), TODAY);
    EXPECT_EQ(summary.warehouses, 3);
    EXPECT_EQ(summary.locations, 18);
    EXPECT_GE(summary.items, 20);
    EXPECT_EQ(summary.counts, 2);
    EXPECT_FALSE(database_is_empty(t.db()));

    // The summary tells what is really there; every kind of document occurs.
    EXPECT_EQ(scalar(t.db(), "SELECT COUNT(*) FROM warehouses"), summary.warehouses);
    EXPECT_EQ(scalar(t.db(), "SELECT COUNT(*) FROM items"), summary.items);
    EXPECT_EQ(scalar(t.db(), "SELECT COUNT(*) FROM documents WHERE source_count_id IS NULL"), summary.documents);
    for (const char* type : {"ENTRY", "EXIT", "TRANSFER"}) {
        EXPECT_GT(scalar(t.db(), QStringLiteral("SELECT COUNT(*) FROM documents WHERE doc_type = '%1' AND "
                                                "source_count_id IS NULL")
                                     .arg(QLatin1String(type))),
                  3)
            << type;
    }
    // One count closed with its correction, one still open with counted lines.
    EXPECT_EQ(scalar(t.db(), "SELECT COUNT(*) FROM inventory_counts WHERE status = 'CLOSED'"), 1);
    EXPECT_EQ(scalar(t.db(), "SELECT COUNT(*) FROM inventory_counts WHERE status = 'OPEN'"), 1);
    EXPECT_GE(scalar(t.db(), "SELECT COUNT(*) FROM documents WHERE source_count_id IS NOT NULL"), 1);

    // The dates span the year up to today, and Serbian names arrive whole.
    EXPECT_EQ(t.db().execute_query("SELECT MIN(date) AS d FROM documents").front().text("d").left(10),
              TODAY.addDays(-360).toString(Qt::ISODate));
    EXPECT_LE(t.db()
                  .execute_query("SELECT MAX(date) AS d FROM documents WHERE source_count_id IS NULL")
                  .front()
                  .text("d")
                  .left(10),
              TODAY.toString(Qt::ISODate));
    EXPECT_EQ(t.db().execute_query("SELECT name FROM items WHERE code = 'MAT-001'").front().text("name"),
              QStringLiteral("Čelični lim 2 mm"));

    // Never more taken than received, and the ledger passes the start-up checks.
    EXPECT_EQ(scalar(t.db(), "SELECT COUNT(*) FROM stock_layers WHERE qty_out > qty_in + 0.0001 OR qty_out < 0"), 0);
    EXPECT_TRUE(check_database_integrity(t.db()).first);
    EXPECT_TRUE(check_foreign_keys(t.db()).first);
}

TEST(DemoData, ShowsValueDeadStockAndItemsBelowMinimum)
{
    TempDatabase t;
    load_demo_data(t.db(), QDate::currentDate());
    const StockKpis kpis = tarvo::load_stock_kpis(t.db());
    // Values kept per currency: the sample prices some items in euros.
    EXPECT_GT(kpis.total_value.amount("RSD"), 0);
    EXPECT_GT(kpis.total_value.amount("EUR"), 0);
    double dead = 0;
    for (const auto& entry : kpis.dead_stock_value.entries()) {
        dead += entry.second;
    }
    EXPECT_GT(dead, 0);  // the old cabinet model, never sold
    EXPECT_GT(kpis.below_min_count, 0);
}

TEST(DemoData, RefusesADatabaseThatHoldsDataAndChangesNothing)
{
    TempDatabase t;
    t.add_warehouse("W1", "Moje skladište");
    try {
        load_demo_data(t.db(), TODAY);
        FAIL() << "no error";
    } catch (const DatabaseError& error) {
        EXPECT_EQ(error.message(), "Baza nije prazna. Primer podataka se učitava samo u praznu bazu.");
    }
    EXPECT_EQ(scalar(t.db(), "SELECT COUNT(*) FROM warehouses"), 1);
    EXPECT_EQ(scalar(t.db(), "SELECT COUNT(*) FROM items"), 0);
    EXPECT_EQ(t.db().transaction_depth(), 0);

    // Settings alone (a chosen language) still count as empty.
    TempDatabase fresh;
    fresh.db().execute_query("INSERT INTO settings (key, value) VALUES ('language', 'en')");
    EXPECT_TRUE(database_is_empty(fresh.db()));
}

TEST(DemoData, SameDayGivesTheSameData)
{
    TempDatabase a;
    TempDatabase b;
    load_demo_data(a.db(), TODAY);
    load_demo_data(b.db(), TODAY);
    // The count's correction is posted with the clock's time; everything else follows the day.
    const auto documents = [](tarvo::Database& db) {
        QStringList listed;
        for (const tarvo::Row& row : db.execute_query(
                 "SELECT doc_no || ':' || date FROM documents WHERE source_count_id IS NULL ORDER BY id")) {
            listed << row.value(0).toString();
        }
        return listed;
    };
    EXPECT_EQ(documents(a.db()), documents(b.db()));
}
