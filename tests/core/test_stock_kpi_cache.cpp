// The key figures are computed again only when the data may have changed or a day has passed.

#include "core/db/database.h"
#include "core/db/integrity_schedule.h"
#include "core/db/settings.h"
#include "core/reports/stock_kpi_cache.h"
#include "query_plan.h"
#include "temp_database.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// 1 when a call computed the figures (they read the items' minimum quantities), else 0.
int figure_queries(tarvo::Database& db, tarvo::StockKpiCache& cache)
{
    if (testing_on_server()) {
        // The server's statements cannot be traced here; a call that kept its figures runs none.
        const quint64 before = db.statements_run();
        cache.get(db);
        return db.statements_run() > before ? 1 : 0;
    }
    int n = 0;
    for (const QString& sql : statements_run(db, [&] { cache.get(db); })) {
        n = sql.contains(QLatin1String("min_qty")) ? 1 : n;  // computed or not
    }
    return n;
}

// Waits until the connection has heard of a commit made elsewhere since `before`: a server tells
// of them by notification, which arrives a moment after the commit; a file tells at once.
void hear_commits_elsewhere(tarvo::Database& db, qint64 before)
{
    QElapsedTimer waited;
    waited.start();
    while (db.commits_elsewhere() == before && waited.elapsed() < 5000) {
        QThread::msleep(5);
    }
}

// The test's stock is in one currency: its one amount.
double sum_of(const tarvo::MoneyByCurrency& money)
{
    double total = 0;
    for (const auto& entry : money.entries()) {
        total += entry.second;
    }
    return total;
}

}  // namespace

TEST(StockKpiCache, ComputesAgainOnlyAfterAChangeOrOnANewDay)
{
    TempDatabase t;
    const qint64 wh = t.add_warehouse(QStringLiteral("W"));
    const qint64 item = t.add_item(QStringLiteral("A"));
    t.add_layer(item, wh, QVariant(), QVariant(), 2, 3, 0, 179.5);
    QDate today(2026, 3, 1);
    tarvo::StockKpiCache cache([&today] { return today; });
    tarvo::Database& db = t.db();

    EXPECT_EQ(figure_queries(db, cache), 1);
    EXPECT_DOUBLE_EQ(sum_of(cache.get(db).total_value), 6);
    EXPECT_EQ(figure_queries(db, cache), 0);

    const struct {
        const char* name;
        std::function<void()> change;
    } changes[] = {
        {"a write on this connection", [&] { db.execute_query(QStringLiteral("UPDATE stock_layers SET qty_in = 3")); }},
        {"a commit by another connection",
         [&] {
             const qint64 before = db.commits_elsewhere();
             {
                 tarvo::Database other(t.path());
                 other.execute_query(QStringLiteral("UPDATE stock_layers SET qty_in = 4"));
             }
             hear_commits_elsewhere(db, before);
         }},
        {"a new table", [&] { db.execute_script(QStringLiteral("CREATE TABLE scratch (x INTEGER)")); }},
        {"a new day", [&] { today = today.addDays(1); }},
        {"an explicit refresh", [&] { cache.invalidate(); }},
    };
    for (const auto& c : changes) {
        if (testing_on_server() && QLatin1String(c.name) == QLatin1String("a new table")) {
            continue;  // a server's schema version follows its migrations only
        }
        c.change();
        EXPECT_EQ(figure_queries(db, cache), 1) << c.name;
        EXPECT_EQ(figure_queries(db, cache), 0) << c.name;
    }
    EXPECT_DOUBLE_EQ(sum_of(cache.get(db).total_value), 12);

    // A failed computation keeps nothing, so the next call tries again.
    if (testing_on_server()) {
        return;  // a renamed table is no new schema version there (see above)
    }
    db.execute_script(QStringLiteral("ALTER TABLE stock_layers RENAME TO gone"));
    EXPECT_THROW(cache.get(db), tarvo::DatabaseError);
    db.execute_script(QStringLiteral("ALTER TABLE gone RENAME TO stock_layers"));
    EXPECT_DOUBLE_EQ(sum_of(cache.get(db).total_value), 12);
}

// What the program writes by itself in the background (when the checks last passed) changes no
// figure, so the next keystroke must not compute them again; a real change still does, also
// one made right after such a write, and so does opening the file again.
TEST(StockKpiCache, KeepsTheFiguresAcrossTheProgramsOwnBookkeeping)
{
    TempDatabase t;
    const qint64 wh = t.add_warehouse(QStringLiteral("W"));
    t.add_layer(t.add_item(QStringLiteral("A")), wh, QVariant(), QVariant(), 2, 3, 0, 10);
    tarvo::StockKpiCache cache;
    tarvo::Database& db = t.db();
    EXPECT_EQ(figure_queries(db, cache), 1);

    tarvo::record_integrity_check(db, QDateTime::currentDateTimeUtc());
    EXPECT_EQ(figure_queries(db, cache), 0);
    {
        const tarvo::BookkeepingWrites bookkeeping(db);
        tarvo::set_setting(db, QStringLiteral("ui_columns_stock_table"), QStringLiteral("AAAA"));
    }
    EXPECT_EQ(figure_queries(db, cache), 0);

    const struct {
        const char* name;
        std::function<void()> change;
    } changes[] = {
        {"a setting the figures show", [&] { tarvo::set_setting(db, tarvo::SETTING_SYSTEM_CURRENCY, "EUR"); }},
        {"a stock change after bookkeeping",
         [&] {
             tarvo::record_integrity_check(db, QDateTime::currentDateTimeUtc());
             db.execute_query(QStringLiteral("UPDATE stock_layers SET qty_in = 3"));
         }},
        {"the connection closed and opened again (as after a restore)",
         [&] {
             db.close();
             db.connect();
         }},
    };
    for (const auto& c : changes) {
        c.change();
        EXPECT_EQ(figure_queries(db, cache), 1) << c.name;
        EXPECT_EQ(figure_queries(db, cache), 0) << c.name;
    }
}
