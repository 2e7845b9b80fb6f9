// The valuation rule: value is Σ remaining × unit cost, average is value ÷ quantity, money per currency.

#include "core/db/database.h"
#include "core/ledger/stock_queries.h"
#include "core/reports/aging_analysis.h"
#include "core/reports/stock_table.h"
#include "core/valuation/stock_value.h"
#include "temp_database.h"

#include <gtest/gtest.h>
#include <tuple>

using tarvo::average_cost;
using tarvo::MoneyByCurrency;
using tarvo::StockValue;

namespace {

// What remains of a layer is qty_in - qty_out, and only that part carries value.
struct Layer {
    double qty_in;
    double qty_out;
    double unit_cost;
};

struct ValuationCase {
    const char* name;
    std::vector<Layer> layers;
    double value;
    double average;
};

// Each expected pair is worked out by hand. In the third case 10 - 4 = 6 remain at 5 and 2 at 11,
// so the value is 30 + 22 = 52 and the average 52 / 8 = 6.5. In the first, a plain mean of the
// costs would give 160 instead of about 319.68.
const std::vector<ValuationCase> CASES = {
    {"crumb at zero cost weighs by its quantity", {{10, 0, 320}, {0.01, 0, 0}}, 3200.0, 3200.0 / 10.01},
    {"quantities weigh the average", {{1, 0, 1}, {99, 0, 3}}, 298.0, 2.98},
    {"consumed part is not valued", {{10, 4, 5}, {2, 0, 11}}, 52.0, 6.5},
    {"single layer", {{7, 0, 2.5}}, 17.5, 2.5},
};

// Returns the first column of the first row as a number. No row gives -1, which matches none of
// the values expected in these tests.
double sql_real(tarvo::Database& db, const QString& sql)
{
    const tarvo::Rows rows = db.execute_query(sql);
    return rows.empty() ? -1 : rows.front().value(0).toDouble();
}

}  // namespace

// The rule exists twice, as StockValue in C++ and as SQL macros. Both are fed the same layers here
// and checked against the same numbers, so a change to one side alone shows up.
TEST(StockValue, LayerByLayerAndSqlAggregateAgree)
{
    for (const ValuationCase& c : CASES) {
        SCOPED_TRACE(c.name);
        // A new database for each case: the queries below sum the whole stock_layers table, so
        // layers left from an earlier case would be counted too.
        TempDatabase temp;
        const qint64 item = temp.add_item(QStringLiteral("A"));
        const qint64 wh = temp.add_warehouse(QStringLiteral("W"));
        StockValue group;
        for (const Layer& layer : c.layers) {
            temp.add_layer(item, wh, QVariant(), QVariant(), layer.qty_in, layer.unit_cost, layer.qty_out);
            // The C++ side is given the remainder, already reduced by what was taken out, while
            // the SQL side works it out from the stored columns.
            group.add_layer(layer.qty_in - layer.qty_out, layer.unit_cost);
        }
        EXPECT_NEAR(group.value, c.value, 1e-9);
        EXPECT_NEAR(group.average_cost(), c.average, 1e-9);

        const QString where = QStringLiteral(" FROM stock_layers sl WHERE sl.qty_out < sl.qty_in");
        // The macros expand to string literals that join the text around them at compile time.
        // Their argument must be the alias used in the FROM clause, here `sl`.
        EXPECT_NEAR(sql_real(temp.db(), QStringLiteral("SELECT " TARVO_STOCK_VALUE("sl")) + where), c.value, 1e-9);
        EXPECT_NEAR(sql_real(temp.db(), QStringLiteral("SELECT " TARVO_AVERAGE_COST("sl")) + where), c.average, 1e-9);
        EXPECT_NEAR(sql_real(temp.db(), QStringLiteral("SELECT " TARVO_REMAINING_SUM("sl")) + where), group.qty, 1e-9);
    }
}

// 3200 / 10.01 is about 319.6803: the hundredth of a unit received at no cost lowers the average
// but leaves the value at 3200.00.
TEST(StockValue, TheIssuedExampleRoundsTo319_68)
{
    StockValue group;
    group.add_layer(10, 320);
    group.add_layer(0.01, 0);
    EXPECT_EQ(QString::number(group.value, 'f', 2), QStringLiteral("3200.00"));
    EXPECT_EQ(QString::number(group.average_cost(), 'f', 2), QStringLiteral("319.68"));
}

TEST(StockValue, NothingHeldAveragesToZero)
{
    EXPECT_EQ(average_cost(0, 0), 0.0);
    // A value with no quantity gives 0 as well, so the division by zero never reaches the result.
    EXPECT_EQ(average_cost(5, 0), 0.0);
    EXPECT_EQ(StockValue{}.average_cost(), 0.0);

    TempDatabase temp;
    const qint64 item = temp.add_item(QStringLiteral("A"));
    const qint64 wh = temp.add_warehouse(QStringLiteral("W"));
    temp.add_layer(item, wh, QVariant(), QVariant(), 5, 10, 5);
    // A fully consumed group: the guarded division gives 0, not NULL.
    EXPECT_EQ(sql_real(temp.db(), QStringLiteral("SELECT " TARVO_AVERAGE_COST("sl") " FROM stock_layers sl")), 0.0);
}

TEST(MoneyByCurrency, KeepsCurrenciesApartSystemFirst)
{
    MoneyByCurrency money(QStringLiteral("RSD"));
    EXPECT_TRUE(money.empty());
    money.add(QStringLiteral("USD"), 450);
    money.add(QStringLiteral("EUR"), 12000);
    money.add(QStringLiteral("RSD"), 1000);
    money.add(QStringLiteral("EUR"), 300);
    money.add(QString(), 234);              // no currency counts as the system currency
    money.add(QStringLiteral(" RSD "), 1);  // stored with blanks

    const auto entries = money.entries();
    ASSERT_EQ(entries.size(), 3u);
    // 1000 + 234 + 1: the amount without a currency and the one with blanks around its code both
    // join RSD. The system currency comes first, then the others by code, so EUR precedes USD
    // although USD was added earlier.
    EXPECT_EQ(entries[0].first, QStringLiteral("RSD"));
    EXPECT_DOUBLE_EQ(entries[0].second, 1235);
    EXPECT_EQ(entries[1].first, QStringLiteral("EUR"));
    EXPECT_DOUBLE_EQ(entries[1].second, 12300);
    EXPECT_EQ(entries[2].first, QStringLiteral("USD"));
    EXPECT_DOUBLE_EQ(entries[2].second, 450);
    // Asking for a currency that was never added gives 0.
    EXPECT_DOUBLE_EQ(money.amount(QStringLiteral("GBP")), 0);
}

TEST(MoneyByCurrency, SystemCurrencyAbsentAndMerging)
{
    MoneyByCurrency eur_only(QStringLiteral("EUR"));
    eur_only.add(QStringLiteral("USD"), 5);
    eur_only.add(QStringLiteral("CHF"), 7);
    auto entries = eur_only.entries();
    // The system currency gets no entry of its own when nothing was added in it: EUR is missing
    // here, not listed with 0.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].first, QStringLiteral("CHF"));
    EXPECT_EQ(entries[1].first, QStringLiteral("USD"));

    MoneyByCurrency other(QStringLiteral("RSD"));
    other.add(QString(), 3);  // RSD in its own book, a named currency when merged
    other.add(QStringLiteral("USD"), 1);
    // The amount without a currency was settled as RSD when `other` took it in. Merging must keep
    // it so: 3 arrive as RSD, and none as EUR, the system currency of the receiving side.
    eur_only += other;
    EXPECT_DOUBLE_EQ(eur_only.amount(QStringLiteral("USD")), 6);
    EXPECT_DOUBLE_EQ(eur_only.amount(QStringLiteral("RSD")), 3);
    EXPECT_DOUBLE_EQ(eur_only.amount(QStringLiteral("EUR")), 0);
}

// A place bought in two currencies (and once with none stored, which counts as the system
// currency) is shown once per currency by every read that shows a value; pickers keep one row.
TEST(StockValue, PlaceBoughtInSeveralCurrenciesIsValuedPerCurrency)
{
    TempDatabase temp;
    const qint64 item = temp.add_item(QStringLiteral("A"));
    const qint64 wh = temp.add_warehouse(QStringLiteral("W"));
    const qint64 loc = temp.add_location(wh, QStringLiteral("L1"));
    temp.add_layer(item, wh, loc, QStringLiteral("LOT"), 10, 100, 0, 400, QStringLiteral("RSD"));
    temp.add_layer(item, wh, loc, QStringLiteral("LOT"), 4, 2, 0, 10, QStringLiteral("EUR"));
    temp.add_layer(item, wh, loc, QStringLiteral("LOT"), 5, 50, 5, 5, QStringLiteral("EUR"));  // consumed
    temp.add_layer(item, wh, loc, QStringLiteral("LOT"), 1, 100, 0, 1, QString());
    temp.add_layer(item, wh, QVariant(), QVariant(), 3, 7, 0, 2, QStringLiteral("EUR"));  // one currency only

    using Part = std::tuple<QString, double, double>;  // currency, qty, value
    // RSD is 10 × 100 plus the 1 × 100 stored without a currency, 11 pieces worth 1100; EUR is 4 ×
    // 2 = 8. The consumed EUR layer adds nothing. Whole vectors are compared below, so the order
    // of the parts counts too.
    const std::vector<Part> split_place = {{QStringLiteral("RSD"), 11, 1100}, {QStringLiteral("EUR"), 4, 8}};

    std::vector<Part> table;
    for (const tarvo::StockRow& row : tarvo::load_stock_rows(temp.db(), {})) {
        // Only the split place has a location; the other place holds 3 × 7 = 21 in EUR alone.
        if (row.loc_id) {
            table.emplace_back(row.currency, row.qty, row.value);
        } else {
            EXPECT_EQ(row.currency, QStringLiteral("EUR"));
            EXPECT_DOUBLE_EQ(row.value, 21);
        }
    }
    EXPECT_EQ(table, split_place);

    // Age classes look at each part's own oldest layer: the EUR part is 10 days old.
    tarvo::StockFilter young;
    // The RSD part also has a layer only 1 day old, but its oldest is 400 days old, so the whole
    // part falls outside this class.
    young.age_class = QStringLiteral("0-30");
    int young_split_rows = 0;
    for (const tarvo::StockRow& row : tarvo::load_stock_rows(temp.db(), young)) {
        if (row.loc_id) {
            ++young_split_rows;
            EXPECT_EQ(row.currency, QStringLiteral("EUR"));
        }
    }
    // The count is needed because the check inside the loop would also pass if no row came back.
    EXPECT_EQ(young_split_rows, 1);

    std::vector<Part> export_rows;
    for (const tarvo::Row& row :
         tarvo::get_current_stock(temp.db(), 0, 0, loc, tarvo::StockGrouping::PlaceAndCurrency)) {
        // This read gives no value, so it is rebuilt as quantity × average: 11 × 100 and 4 × 2.
        export_rows.emplace_back(row.text(QStringLiteral("currency")), row.real(QStringLiteral("qty")),
                                 row.real(QStringLiteral("qty")) * row.real(QStringLiteral("avg_cost")));
    }
    EXPECT_EQ(export_rows, split_place);
    // Without the currency grouping the same place is a single row.
    EXPECT_EQ(tarvo::get_current_stock(temp.db(), 0, 0, loc).size(), 1u);  // what a picker can take

    std::vector<Part> dead;
    // The RSD part appears here in spite of its 400-day-old layer, so idle time does not go by the
    // oldest layer as the age class above does.
    for (const tarvo::DeadStockRow& row : tarvo::get_dead_stock(temp.db(), wh, 0)) {  // idle 0-30 days
        if (!row.loc_code.isEmpty()) {
            dead.emplace_back(row.currency, row.qty, row.value);
        }
    }
    EXPECT_EQ(dead, split_place);
}
