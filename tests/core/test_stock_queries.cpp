// The lot rule and the three reads of current stock: grouped, strict by place and lot, and by layer with age.

#include "core/db/database.h"
#include "core/ledger/lot.h"
#include "core/ledger/stock_queries.h"
#include "temp_database.h"

#include <gtest/gtest.h>
#include <algorithm>

using tarvo::DatabaseError;
using tarvo::Row;
using tarvo::Rows;

namespace {

// Stock rows keyed "loc_code|lot" (loc_code "-" when none, lot "<null>" when none) -> qty.
std::map<QString, double> by_place(const Rows& rows, const char* loc_column = "loc_code")
{
    // Rows with the same key add up, so the map shows how much lies at each place and lot, but not
    // how many rows carried it.
    std::map<QString, double> result;
    for (const Row& row : rows) {
        const QString loc = row.is_null(loc_column) ? QStringLiteral("-") : row.text(loc_column);
        // A null lot gets its own mark, so that the tests can tell it from the other stored forms
        // of "no lot" instead of adding them together.
        const QString lot = row.is_null("lot") ? QStringLiteral("<null>") : row.text("lot");
        result[loc + "|" + lot] += row.real("qty");
    }
    return result;
}

double total_qty(const Rows& rows)
{
    double total = 0;
    for (const Row& row : rows) {
        total += row.real("qty");
    }
    return total;
}

}  // namespace

TEST(NormalizeLot, NoLotFormsAndTrimming)
{
    // An invalid QVariant as `out` means that the input counts as no lot.
    struct Case {
        QVariant in;
        QVariant out;
    };
    // The word is compared in any case and after trimming, but only as the whole text: "  nOnE  "
    // is no lot, while "None1" and "No ne" stay real lots. A number comes back as text.
    const Case cases[] = {
        {QVariant(), QVariant()},
        {QVariant(QString()), QVariant()},
        {QVariant(""), QVariant()},
        {QVariant("   \t "), QVariant()},
        {QVariant("None"), QVariant()},
        {QVariant("none"), QVariant()},
        {QVariant("NONE"), QVariant()},
        {QVariant("  nOnE  "), QVariant()},
        {QVariant("  A1 "), QVariant("A1")},
        {QVariant("None1"), QVariant("None1")},
        {QVariant("No ne"), QVariant("No ne")},
        {QVariant(42), QVariant("42")},
    };
    for (const Case& c : cases) {
        const QVariant got = tarvo::normalize_lot(c.in);
        // Validity is checked apart from the text, because an invalid QVariant also turns into an
        // empty string: comparing texts alone would not tell "no lot" from an empty lot.
        EXPECT_EQ(got.isValid(), c.out.isValid()) << c.in.toString().toStdString();
        if (c.out.isValid()) {
            EXPECT_EQ(got.toString(), c.out.toString());
        }
    }
}

TEST(CurrentStock, GroupsOpenLayersByPlaceAndStoredLot)
{
    TempDatabase t;
    tarvo::TransactionGuard fixture(t.db());  // one commit for the whole fixture
    const qint64 item = t.add_item("A-1", "Vijak");
    const qint64 other_item = t.add_item("B-2", "Matica");
    const qint64 wh = t.add_warehouse("W1", "Glavno");
    const qint64 other_wh = t.add_warehouse("W2", "Pomoćno");
    const qint64 loc = t.add_location(wh, "R1");
    const qint64 loc2 = t.add_location(wh, "R2");

    // Same place and lot, costs 1 and 3, remainders 1 and 99: one row, average weighted by what remains.
    t.add_layer(item, wh, loc, "L1", 5, 1.0, 4, 10);
    t.add_layer(item, wh, loc, "L1", 100, 3.0, 1, 2);
    // Fully consumed: never shows.
    t.add_layer(item, wh, loc, "L1", 10, 50.0, 10, 1);
    // This layer is alone at its place and lot, so letting consumed layers through would add a row
    // R2|L9 with quantity 0 and break the counts and the map below.
    t.add_layer(item, wh, loc2, "L9", 10, 50.0, 10, 1);
    // Stock without a location, and the three stored forms of "no lot" at one place.
    t.add_layer(item, wh, QVariant(), QVariant(), 2, 1.0);
    t.add_layer(item, wh, QVariant(), "", 3, 1.0);
    t.add_layer(item, wh, QVariant(), "None", 4, 1.0);
    // Elsewhere: another item, another warehouse.
    t.add_layer(other_item, wh, loc2, QVariant(), 7, 2.0);
    t.add_layer(item, other_wh, QVariant(), QVariant(), 8, 2.0);
    fixture.commit();

    // Six groups: for the first item in W1 the lot L1 and the three forms of "no lot", then the
    // other item at R2, and the first item in W2.
    const Rows all = tarvo::get_current_stock(t.db());
    EXPECT_EQ(all.size(), 6u);

    // An item id of 0 sets no item filter: the other item's 7 at R2 is in the result, while the 8
    // held in W2 is not.
    const Rows in_wh = tarvo::get_current_stock(t.db(), 0, wh);
    EXPECT_EQ(by_place(in_wh),
              (std::map<QString, double>{{"R1|L1", 100}, {"-|<null>", 2}, {"-|", 3}, {"-|None", 4}, {"R2|<null>", 7}}));

    const Rows item_in_wh = tarvo::get_current_stock(t.db(), item, wh);
    ASSERT_EQ(item_in_wh.size(), 4u);
    const auto l1 =
        std::find_if(item_in_wh.begin(), item_in_wh.end(), [](const Row& r) { return r.text("lot") == "L1"; });
    ASSERT_NE(l1, item_in_wh.end());
    EXPECT_DOUBLE_EQ(l1->real("qty"), 100.0);
    // (1 × 1 + 99 × 3) / 100 = 2.98. Weighting by the received 5 and 100 would give about 2.90,
    // and a plain mean of the two costs 2.
    EXPECT_DOUBLE_EQ(l1->real("avg_cost"), 2.98);
    EXPECT_EQ(l1->integer("item_id"), item);
    EXPECT_EQ(l1->text("item_code"), "A-1");
    EXPECT_EQ(l1->text("item_name"), "Vijak");
    EXPECT_EQ(l1->integer("wh_id"), wh);
    EXPECT_EQ(l1->text("wh_name"), "Glavno");
    EXPECT_EQ(l1->integer("loc_id"), loc);
    EXPECT_EQ(l1->text("loc_code"), "R1");
    EXPECT_EQ(l1->text("currency"), "USD");
    // The merged row spans its layers' dates: one came in 10 days ago, the other 2 days ago.
    EXPECT_LT(l1->text("first_date_in"), l1->text("last_date_in"));
    // Quantities keep their storage class.
    EXPECT_EQ(l1->value("qty").type(), QVariant::Double);
    EXPECT_EQ(l1->value("item_id").type(), QVariant::LongLong);

    // Stock without a location comes with no location id and no location code.
    for (const Row& row : item_in_wh) {
        if (row.text("lot") != "L1") {
            EXPECT_TRUE(row.is_null("loc_id"));
            EXPECT_TRUE(row.is_null("loc_code"));
        }
    }

    // A location filter keeps that location only; the item filter alone spans warehouses.
    EXPECT_EQ(by_place(tarvo::get_current_stock(t.db(), 0, wh, loc2)), (std::map<QString, double>{{"R2|<null>", 7}}));
    EXPECT_EQ(total_qty(tarvo::get_current_stock(t.db(), item)), 100.0 + 2 + 3 + 4 + 8);
    // The other item exists and so does the other warehouse, but never together, so the result is
    // empty only if both filters apply at once.
    EXPECT_TRUE(tarvo::get_current_stock(t.db(), other_item, other_wh).empty());
}

TEST(CurrentStockContext, OnlyTheExactPlaceAndLot)
{
    TempDatabase t;
    tarvo::TransactionGuard fixture(t.db());
    const qint64 item = t.add_item("A-1");
    const qint64 wh = t.add_warehouse("W1");
    const qint64 loc = t.add_location(wh, "R1");

    // Each quantity is a different power of two, so a total tells exactly which layers were read:
    // 7 can only be 1 + 2 + 4.
    t.add_layer(item, wh, QVariant(), QVariant(), 1, 1.0);
    t.add_layer(item, wh, QVariant(), "", 2, 1.0);
    t.add_layer(item, wh, QVariant(), "None", 4, 1.0);
    t.add_layer(item, wh, QVariant(), "none", 8, 1.0);  // a real lot as stored, case matters
    t.add_layer(item, wh, QVariant(), "A1", 16, 1.0);
    t.add_layer(item, wh, QVariant(), "a1", 32, 1.0);
    t.add_layer(item, wh, QVariant(), "A1", 64, 1.0, 64);  // consumed
    t.add_layer(item, wh, loc, QVariant(), 128, 1.0);
    t.add_layer(item, wh, loc, "A1", 256, 5.0);
    t.add_layer(item, wh, loc, "A1", 512, 7.0);
    fixture.commit();

    struct Case {
        // An empty `loc` asks for stock without a location, not for stock at any location: the
        // layers at R1, 128 and up, stay out of those totals.
        std::optional<qint64> loc;
        QVariant lot;
        double qty;
    };
    // A missing or blank lot matches all three stored forms of "no lot", whereas a lot given as
    // text is trimmed and then matched exactly. So "None" finds only the 4 stored under that text
    // and "none" only the 8, although normalize_lot turns both into no lot. "A1" without a
    // location gives 16: "a1" is another lot, and the 64 are consumed.
    const Case cases[] = {
        {std::nullopt, QVariant(), 1 + 2 + 4},
        {std::nullopt, QVariant("   "), 1 + 2 + 4},
        {std::nullopt, QVariant("none"), 8},
        {std::nullopt, QVariant("None"), 4},
        {std::nullopt, QVariant("  A1 "), 16},
        {std::nullopt, QVariant("B7"), 0},
        {loc, QVariant(), 128},
        {loc, QVariant("A1"), 256 + 512},
    };
    for (const Case& c : cases) {
        const Rows rows = tarvo::get_current_stock_context(t.db(), item, wh, c.loc, c.lot);
        EXPECT_DOUBLE_EQ(total_qty(rows), c.qty) << (c.loc ? "loc " : "no loc ") << c.lot.toString().toStdString();
    }

    // Grouped by stored lot: the three "no lot" forms come as three rows, with the context columns.
    const Rows no_lot = tarvo::get_current_stock_context(t.db(), item, wh, std::nullopt, QVariant());
    // This read returns no loc_code column, so the rows are keyed by loc_id, which is null here
    // and becomes "-".
    EXPECT_EQ(by_place(no_lot, "loc_id"), (std::map<QString, double>{{"-|<null>", 1}, {"-|", 2}, {"-|None", 4}}));
    const Rows at_loc = tarvo::get_current_stock_context(t.db(), item, wh, loc, "A1");
    ASSERT_EQ(at_loc.size(), 1u);
    EXPECT_EQ(at_loc[0].columns(), QStringList({"item_id", "wh_id", "loc_id", "lot", "qty", "avg_cost", "currency"}));
    // The two layers at R1 merge into one row whose average is weighted by quantity: (1280 + 3584)
    // / 768, about 6.33, not the plain mean of 6.
    EXPECT_DOUBLE_EQ(at_loc[0].real("avg_cost"), (256 * 5.0 + 512 * 7.0) / 768);
    EXPECT_EQ(at_loc[0].integer("loc_id"), loc);

    // Another item or warehouse sees nothing of these layers.
    EXPECT_TRUE(tarvo::get_current_stock_context(t.db(), item + 1, wh, std::nullopt, QVariant()).empty());
    EXPECT_TRUE(tarvo::get_current_stock_context(t.db(), item, wh + 1, std::nullopt, QVariant()).empty());
}

TEST(AgingAnalysis, OneRowPerOpenLayerOldestFirst)
{
    TempDatabase t;
    const qint64 item = t.add_item("A-1", "Vijak");
    const qint64 wh = t.add_warehouse("W1", "Glavno");
    const qint64 wh2 = t.add_warehouse("W2", "Pomoćno");
    const qint64 loc = t.add_location(wh, "R1");

    // The last numbers are the quantity taken out and the age in days: 10 in and 4 out leave 6,
    // received 7 days ago.
    const qint64 week = t.add_layer(item, wh, loc, "L1", 10, 2.5, 4, 7);
    const qint64 old = t.add_layer(item, wh, QVariant(), QVariant(), 5, 1.0, 0, 200);
    t.add_layer(item, wh, loc, "L1", 5, 1.0, 5, 400);  // consumed
    const qint64 other = t.add_layer(item, wh2, QVariant(), QVariant(), 3, 1.0, 0, 30, "EUR");

    const Rows all = tarvo::get_aging_analysis(t.db());
    // Three of the four layers are open. The consumed one is the oldest at 400 days, so it would
    // come first if it were let through.
    ASSERT_EQ(all.size(), 3u);
    // The date comes back just as the table stores it, not reformatted.
    EXPECT_EQ(all[0].value("date_in"),
              t.db().execute_query("SELECT date_in FROM stock_layers WHERE id = ?", {old})[0].value(0));
    // The tolerance of 0.01 day is about 14 minutes, which leaves room for the time that passes
    // between adding the layer and reading its age.
    EXPECT_NEAR(all[0].real("days_old"), 200.0, 0.01);
    EXPECT_NEAR(all[1].real("days_old"), 30.0, 0.01);
    EXPECT_EQ(all[1].text("currency"), "EUR");
    EXPECT_EQ(all[1].text("wh_name"), QString::fromUtf8("Pomoćno"));
    EXPECT_NEAR(all[2].real("days_old"), 7.0, 0.01);
    // Each layer by itself: its own remainder and cost, no grouping.
    EXPECT_DOUBLE_EQ(all[2].real("qty"), 6.0);
    EXPECT_DOUBLE_EQ(all[2].real("unit_cost"), 2.5);
    EXPECT_EQ(all[2].text("item_code"), "A-1");
    EXPECT_EQ(all[2].text("loc_code"), "R1");
    EXPECT_EQ(all[2].text("lot"), "L1");
    EXPECT_TRUE(all[0].is_null("loc_code"));

    const Rows in_wh = tarvo::get_aging_analysis(t.db(), wh);
    // The 30-day-old layer lies in the other warehouse, so only the ages 200 and 7 remain, still
    // oldest first.
    ASSERT_EQ(in_wh.size(), 2u);
    EXPECT_NEAR(in_wh[0].real("days_old"), 200.0, 0.01);
    EXPECT_NEAR(in_wh[1].real("days_old"), 7.0, 0.01);
    (void)week;
    (void)other;
}

TEST(AgingAnalysis, TodayAtMidnightIsLessThanOneDayOld)
{
    TempDatabase t;
    const qint64 item = t.add_item("A-1");
    const qint64 wh = t.add_warehouse("W1");
    // Both stored date forms: the posting forms' day at midnight and the database's own timestamp.
    const qint64 form = t.add_layer(item, wh, QVariant(), QVariant(), 1, 1.0);
    const qint64 stamp = t.add_layer(item, wh, QVariant(), QVariant(), 1, 1.0);
    // The two updates differ in the separator, "T" here and a blank in the next one. In SQLite
    // 'now' is UTC, so both stand for the start of the current UTC day.
    t.db().execute_query("UPDATE stock_layers SET date_in = strftime('%Y-%m-%dT00:00:00', 'now') WHERE id = ?", {form});
    t.db().execute_query("UPDATE stock_layers SET date_in = date('now') || ' 00:00:00' WHERE id = ?", {stamp});

    const Rows rows = tarvo::get_aging_analysis(t.db());
    ASSERT_EQ(rows.size(), 2u);
    for (const Row& row : rows) {
        // The age is the part of the UTC day that has gone by. Mixing local time with UTC would
        // shift it by the zone's offset and could push it below 0 or past 1.
        EXPECT_GE(row.real("days_old"), 0.0) << row.text("date_in").toStdString();
        EXPECT_LT(row.real("days_old"), 1.0) << row.text("date_in").toStdString();
    }
}

TEST(StockQueries, SeeUncommittedLayersInsideATransactionAndPassFailuresOn)
{
    TempDatabase t;
    const qint64 item = t.add_item("A-1");
    const qint64 wh = t.add_warehouse("W1");

    // The item and the warehouse are added before the transaction begins, so the rollback takes
    // away only the layer. The reads in between run on the same connection and therefore see it
    // uncommitted.
    t.db().begin_transaction();
    t.add_layer(item, wh, QVariant(), QVariant(), 3, 1.0);
    EXPECT_EQ(total_qty(tarvo::get_current_stock(t.db(), item, wh)), 3.0);
    EXPECT_EQ(total_qty(tarvo::get_current_stock_context(t.db(), item, wh, std::nullopt, QVariant())), 3.0);
    EXPECT_EQ(tarvo::get_aging_analysis(t.db(), wh).size(), 1u);
    t.db().rollback_transaction();
    EXPECT_TRUE(tarvo::get_current_stock(t.db()).empty());

    // With the table gone under its old name, a read that needs item data has to fail. The error
    // must reach the caller and not turn into an empty result.
    t.db().execute_script("ALTER TABLE items RENAME TO items_elsewhere");
    // The error is caught by hand because its content is checked too. FAIL() is reached only when
    // nothing was thrown, and it ends the test there.
    try {
        tarvo::get_current_stock(t.db());
        FAIL() << "expected a database error";
    } catch (const DatabaseError& error) {
        if (testing_on_server()) {
            EXPECT_EQ(error.engine_code(), "42P01");  // the server's "undefined table"
        } else {
            EXPECT_EQ(error.message(), "no such table: items");
        }
    }
    EXPECT_THROW(tarvo::get_aging_analysis(t.db()), DatabaseError);
}
