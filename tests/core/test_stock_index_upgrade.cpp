// A file made with the narrow stock indexes gets the wide ones when opened, and the stock and
// aging reads then answer from them without touching the consumed history.

#include "core/reports/aging_analysis.h"
#include "core/db/database.h"
#include "core/reports/stock_table.h"
#include "query_plan.h"
#include "temp_database.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Gives the CREATE statement as SQLite stored it, so the test can look for column lists and
// conditions in its text. An empty string comes back when nothing has that name, which makes each
// contains() check below fail instead of throwing.
QString index_sql(tarvo::Database& db, const char* name)
{
    const tarvo::Rows rows =
        db.execute_query(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = ?"), {QString::fromLatin1(name)});
    return rows.empty() ? QString() : rows.front().text(QStringLiteral("sql"));
}

}  // namespace

TEST(StockIndexUpgrade, NarrowIndexesAreWidenedAndReadsStayTheSame)
{
    TARVO_SQLITE_ONLY();
    TempDatabase t;
    const qint64 item = t.add_item(QStringLiteral("A1"), QStringLiteral("Vijak"));
    const qint64 wh = t.add_warehouse(QStringLiteral("W1"), QStringLiteral("Glavno"));
    // Quantity in equals quantity out here, so this layer falls outside the open index's
    // condition. The next two stay open with 5 - 1 = 4 and 4 - 0 = 4 pieces.
    t.add_layer(item, wh, QVariant(), QVariant(), 10, 2.0, 10, 400);  // consumed
    t.add_layer(item, wh, QVariant(), QStringLiteral("L1"), 5, 3.0, 1, 200);
    t.add_layer(item, wh, QVariant(), QVariant(), 4, 4.0, 0, 10);
    // Both reads must run before the indexes are swapped, as they are the baseline for the
    // comparison after reopening.
    const std::vector<tarvo::StockRow> before = tarvo::load_stock_rows(t.db(), tarvo::StockFilter{});
    const tarvo::AgingReport aging_before = tarvo::compute_aging_report(t.db());

    // The narrow indexes take the same names as the wide ones, so a check for the name alone would
    // not notice them.
    t.db().execute_script(QStringLiteral(
        "DROP INDEX idx_stock_layers_item; DROP INDEX idx_stock_layers_open;"
        "CREATE INDEX idx_stock_layers_item ON stock_layers(item_id, wh_id);"
        "CREATE INDEX idx_stock_layers_open ON stock_layers(item_id, wh_id, loc_id) WHERE qty_out < qty_in;"));
    t.reopen();

    // The closing parenthesis in the searched text pins date_in as the last column.
    EXPECT_TRUE(index_sql(t.db(), "idx_stock_layers_item").contains(QLatin1String("wh_id, date_in)")));
    EXPECT_TRUE(index_sql(t.db(), "idx_stock_layers_open").contains(QLatin1String("currency")));
    EXPECT_TRUE(index_sql(t.db(), "idx_stock_layers_open").contains(QLatin1String("WHERE qty_out < qty_in")));

    const std::vector<tarvo::StockRow> after = tarvo::load_stock_rows(t.db(), tarvo::StockFilter{});
    // Stops the test on a size mismatch, since the loop indexes both vectors.
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].lot, before[i].lot);
        EXPECT_DOUBLE_EQ(after[i].qty, before[i].qty);
        EXPECT_DOUBLE_EQ(after[i].value, before[i].value);
        EXPECT_EQ(after[i].first_date_in, before[i].first_date_in);
    }
    const tarvo::AgingReport aging_after = tarvo::compute_aging_report(t.db());
    ASSERT_EQ(aging_after.details.size(), 2u);
    EXPECT_EQ(aging_after.details[0].lot, QStringLiteral("L1"));  // oldest open receipt first
    // Both open layers hold 4 pieces, so only the lot above proves the order.
    EXPECT_DOUBLE_EQ(aging_after.details[0].qty, 4);
    EXPECT_EQ(aging_after.total_value().entries(), aging_before.total_value().entries());

    // The aging read walks the open layers only, not the date index over every layer.
    const QString aging_plan = plan_of(
        t.db(),
        QStringLiteral("SELECT sl.id FROM stock_layers sl WHERE sl.qty_out < sl.qty_in ORDER BY +sl.date_in, sl.id"));
    // The unary plus in the ORDER BY keeps SQLite from using an index on date_in for sorting.
    EXPECT_FALSE(aging_plan.contains(QLatin1String("idx_stock_layers_date"))) << aging_plan.toStdString();
    EXPECT_TRUE(aging_plan.contains(QLatin1String("idx_stock_layers_open"))) << aging_plan.toStdString();
}
