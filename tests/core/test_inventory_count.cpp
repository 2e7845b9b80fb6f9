// Counts and count lines: creation with automatic loading, the stock snapshot of a new line,
// the valued variance of a line, status changes and the location text of the line dialog.

#include "core/base/console.h"
#include "core/db/database.h"
#include "core/counts/inventory_count.h"
#include "temp_database.h"

#include <gtest/gtest.h>

using namespace tarvo;

namespace {

// Exercises inventory counts from creation to closing on a temporary database, reading results
// both from the functions and from the stored rows. CountFixture supplies two warehouses, an item
// and a location; the tests add stock layers, from which a line's system quantity and unit cost
// are taken. A line keeps the system quantity as a snapshot, and its variance is counted minus
// system, valued at the cost found. Some tests save lines through save_count_line; others insert
// them with add_line to choose the snapshot freely and then recalculate.
struct CountFixture : ::testing::Test {
    // Members are initialised in the order of declaration, so the database must stand before the
    // warehouses and items, and wh before loc, which uses it.
    TempDatabase t;
    qint64 wh = t.add_warehouse("W1");
    qint64 other_wh = t.add_warehouse("W2");
    qint64 item = t.add_item("A100", "Vijak");
    qint64 loc = t.add_location(wh, "A1");

    qint64 new_count(bool load, const QString& no = QStringLiteral("POP-1"), bool blind = false)
    {
        // The request takes blind before load, the reverse of this helper's parameters; both are
        // bool, so a swap would compile.
        return create_count(t.db(), {no, wh, QDate(2024, 3, 5), blind, load});
    }
    qint64 add_line(qint64 count_id, double system_qty, std::optional<double> counted, QVariant loc_id = QVariant(),
                    QVariant lot = QVariant())
    {
        // Written straight to the table, so system_qty can differ from the stock and the variances
        // are not computed. An absent counted becomes NULL, which means not counted yet, unlike a
        // counted 0.
        return t.db().execute_insert(
            "INSERT INTO inventory_lines (count_id, item_id, loc_id, lot, system_qty, counted_qty) VALUES (?, ?, ?, ?, "
            "?, ?)",
            {count_id, item, loc_id, lot, system_qty, counted ? QVariant(*counted) : QVariant()});
    }
    Row line_row(qint64 line_id)
    {
        return t.db().execute_query("SELECT * FROM inventory_lines WHERE id = ?", {line_id}).front();
    }
};

}  // namespace

TEST_F(CountFixture, CreateLoadsOneLinePerItemLocationAndLot)
{
    const qint64 second = t.add_item("B200");
    // After the lot come the quantity, the unit cost and the quantity already issued: 5, 3, 1 in
    // the next line leaves 4, so the group holds 14.
    t.add_layer(item, wh, loc, "L1", 10, 2);
    t.add_layer(item, wh, loc, "L1", 5, 3, 1);         // same group: 10 + 4
    t.add_layer(item, wh, QVariant(), "", 3, 1);       // empty lot is stored as no value
    t.add_layer(item, wh, QVariant(), "L2", 4, 1, 4);  // fully issued: no line
    t.add_layer(second, wh, loc, QVariant(), 7, 1);
    t.add_layer(item, other_wh, QVariant(), QVariant(), 9, 1);  // another warehouse

    const qint64 count_id = new_count(true, "POP-20240305-101010", true);
    const auto header = get_count(t.db(), count_id);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->doc_no, "POP-20240305-101010");
    EXPECT_EQ(header->status, "OPEN");
    EXPECT_EQ(header->date_start, "2024-03-05T00:00:00");
    EXPECT_TRUE(header->mode_blind);
    EXPECT_EQ(t.db().execute_query("SELECT created_by FROM inventory_counts").front().text("created_by"),
              t.db().author());

    const auto lines = load_count_lines(t.db(), count_id);
    ASSERT_EQ(lines.size(), 3u);
    // Ordered by item, location (none first), lot.
    EXPECT_EQ(lines[0].item_code, "A100");
    EXPECT_FALSE(lines[0].loc_id);
    EXPECT_FALSE(lines[0].lot.isValid());
    EXPECT_DOUBLE_EQ(lines[0].system_qty, 3);
    EXPECT_EQ(lines[1].loc_code, "A1");
    EXPECT_EQ(lines[1].lot.toString(), "L1");
    EXPECT_DOUBLE_EQ(lines[1].system_qty, 14);
    EXPECT_FALSE(lines[1].counted_qty);  // a blind count starts uncounted
    EXPECT_EQ(lines[2].item_code, "B200");
    for (const auto& line : lines) {
        // An uncounted line has variance 0, not minus its system quantity: the second line does
        // not show -14.
        EXPECT_DOUBLE_EQ(line.variance_qty, 0);
        EXPECT_DOUBLE_EQ(line.variance_value, 0);
    }
}

TEST_F(CountFixture, CreateWithoutLoadingOrWithEverythingIssuedHasNoLines)
{
    t.add_layer(item, wh, QVariant(), QVariant(), 5, 1);
    EXPECT_EQ(count_line_total(t.db(), new_count(false, "POP-A")), 0);
    t.db().execute_query("UPDATE stock_layers SET qty_out = qty_in");
    EXPECT_EQ(count_line_total(t.db(), new_count(true, "POP-B")), 0);
}

TEST_F(CountFixture, DuplicateNumberIsRefusedAndNothingStays)
{
    t.add_layer(item, wh, QVariant(), QVariant(), 5, 1);
    new_count(true, "POP-X");
    try {
        new_count(true, "POP-X");
        FAIL() << "a second count with the same number was stored";
    } catch (const CountNumberTakenError& error) {
        EXPECT_EQ(error.message(), "Popis sa brojem POP-X već postoji!");
        EXPECT_EQ(error.doc_no(), "POP-X");
    }
    // One count and one line remain from the first creation, so the refused one left neither a
    // header nor lines. The depth of 0 shows that its transaction has ended.
    EXPECT_EQ(t.db().execute_query("SELECT COUNT(*) FROM inventory_counts").front().value(0).toInt(), 1);
    EXPECT_EQ(t.db().execute_query("SELECT COUNT(*) FROM inventory_lines").front().value(0).toInt(), 1);
    EXPECT_EQ(t.db().transaction_depth(), 0);

    // Asked to move on, it takes the first free number after the taken ones.
    NewCountRequest request{QStringLiteral("POP-X"), wh, QDate::currentDate(), false, false};
    request.new_number_if_taken = true;
    // POP-X is taken, so the suffix starts at 2; the next call finds POP-X-2 taken as well and
    // gets 3. POP-Y is free and stays as asked.
    EXPECT_EQ(create_numbered_count(t.db(), request).doc_no, "POP-X-2");
    EXPECT_EQ(create_numbered_count(t.db(), request).doc_no, "POP-X-3");
    request.doc_no = QStringLiteral("POP-Y");
    EXPECT_EQ(create_numbered_count(t.db(), request).doc_no, "POP-Y");
}

TEST_F(CountFixture, NewLineTakesTheStrictSnapshotAndAnEditTakesTheNewPlace)
{
    t.add_layer(item, wh, loc, "L1", 12, 2);
    t.add_layer(item, wh, loc, QVariant(), 4, 2);
    t.add_layer(item, wh, loc, "None", 1, 2);
    t.add_layer(item, wh, loc, "none", 100, 2);  // "none" in any letter case is no lot
    const qint64 count_id = new_count(false);

    const auto with_lot = save_count_line(t.db(), {count_id, std::nullopt, item, loc, "L1", 10}).line_id;
    const auto without_lot = save_count_line(t.db(), {count_id, std::nullopt, item, loc, "", 6}).line_id;
    const auto nothing_there = save_count_line(t.db(), {count_id, std::nullopt, item, std::nullopt, "", 3}).line_id;
    EXPECT_DOUBLE_EQ(line_row(with_lot).real("system_qty"), 12);
    // Layers without a lot, with "None" and with "none" count together: 4 + 1 + 100 = 105. The 12
    // of L1 stay out.
    EXPECT_DOUBLE_EQ(line_row(without_lot).real("system_qty"), 105);
    EXPECT_TRUE(line_row(without_lot).is_null("lot"));
    // No layer of the item lies outside a location, so the snapshot is 0 although the warehouse
    // holds stock at A1. Quantities do not fall back to a wider search as costs do.
    EXPECT_DOUBLE_EQ(line_row(nothing_there).real("system_qty"), 0);
    EXPECT_DOUBLE_EQ(line_row(nothing_there).real("counted_qty"), 3);

    // Editing moves the line elsewhere: it takes the system quantity of the new place.
    const qint64 other_item = t.add_item("B200");
    t.add_layer(other_item, wh, QVariant(), QVariant(), 7, 2);
    EXPECT_EQ(save_count_line(t.db(), {count_id, with_lot, other_item, std::nullopt, "", 15}).outcome,
              CountLineSave::Outcome::Saved);
    const Row edited = line_row(with_lot);
    EXPECT_EQ(edited.integer("item_id"), other_item);
    EXPECT_TRUE(edited.is_null("loc_id"));
    EXPECT_DOUBLE_EQ(edited.real("system_qty"), 7);
    EXPECT_DOUBLE_EQ(edited.real("variance_qty"), 8);
    // Changing only the counted quantity keeps the snapshot.
    save_count_line(t.db(), {count_id, with_lot, other_item, std::nullopt, "", 9});
    EXPECT_DOUBLE_EQ(line_row(with_lot).real("system_qty"), 7);

    // A place is in a count once: a second pass adds to the first, and an edit cannot move a
    // line onto another line's place.
    const CountLineSave merged = save_count_line(t.db(), {count_id, std::nullopt, item, loc, " none ", 1.5});
    // " none " is trimmed and read as no lot, so this is the place of without_lot. Its count grows
    // from 6 to 7.5, and the variance becomes 7.5 - 105 = -97.5.
    EXPECT_EQ(merged.outcome, CountLineSave::Outcome::Merged);
    EXPECT_EQ(merged.line_id, without_lot);
    EXPECT_DOUBLE_EQ(line_row(without_lot).real("counted_qty"), 7.5);
    EXPECT_DOUBLE_EQ(line_row(without_lot).real("variance_qty"), -97.5);
    const CountLineSave taken = save_count_line(t.db(), {count_id, nothing_there, item, loc, "", 1});
    // The returned id is that of the line holding the place, not of the line being edited, which
    // stays where it was.
    EXPECT_EQ(taken.outcome, CountLineSave::Outcome::PlaceTaken);
    EXPECT_EQ(taken.line_id, without_lot);
    EXPECT_TRUE(line_row(nothing_there).is_null("loc_id"));
    EXPECT_EQ(count_line_total(t.db(), count_id), 3);
    EXPECT_EQ(save_count_line(t.db(), {count_id + 99, std::nullopt, item, loc, "L1", 1}).outcome,
              CountLineSave::Outcome::CountMissing);
}

// The cost of a surplus: the weighted cost of the open layers at its place and lot, else of all
// open layers of the item in the warehouse, else the last receipt price, else 0; never mixing
// currencies.
TEST_F(CountFixture, SurplusValueUsesTheWeightedCostLookup)
{
    const qint64 loc2 = t.add_location(wh, "B1");
    const qint64 count_id = new_count(false);
    struct Case {
        const char* name;
        std::function<void()> layers;
        QVariant loc_id;
        QVariant lot;
        double expected_cost;
    };
    const std::vector<Case> cases{
        {"weighted by what the layers at the place hold",
         [&] {
             // (1 x 10 + 99 x 20) / 100 = 19.9; a plain average of the two prices would be 15.
             t.add_layer(item, wh, loc, QVariant(), 1, 10);
             t.add_layer(item, wh, loc, QVariant(), 99, 20);
         },
         loc, QVariant(), 19.9},
        {"the currency of the oldest layer, its layers only",
         [&] {
             // Of the numbers before the currency, 9 marks the oldest layer, so EUR is chosen and
             // the RSD layer left out: (1 x 10 + 3 x 30) / 4 = 25.
             t.add_layer(item, wh, loc, QVariant(), 1, 1000, 0, 1, "RSD");
             t.add_layer(item, wh, loc, QVariant(), 1, 10, 0, 9, "EUR");
             t.add_layer(item, wh, loc, QVariant(), 3, 30, 0, 5, "EUR");
         },
         loc, QVariant(), 25},
        {"the line's lot trimmed, compared exactly",
         [&] {
             // The first layer alone matches " L1 " once trimmed. Ignoring letter case would let
             // in "l1" and give 54.
             t.add_layer(item, wh, loc, "L1", 1, 8);
             t.add_layer(item, wh, loc, "l1", 1, 100);
             t.add_layer(item, wh, loc, "L2", 1, 100);
         },
         loc, " L1 ", 8},
        {"no lot means NULL, empty or None",
         [&] {
             // Two layers qualify: (3 + 5) / 2 = 4. The lot L9 and the layer at A1 belong to other
             // places.
             t.add_layer(item, wh, QVariant(), "", 1, 3);
             t.add_layer(item, wh, QVariant(), "None", 1, 5);
             t.add_layer(item, wh, QVariant(), "L9", 1, 100);
             t.add_layer(item, wh, loc, QVariant(), 1, 100);
         },
         QVariant(), QVariant(), 4},
        {"nothing at the place: every open layer of the warehouse",
         [&] {
             // The line has no location and no open layer there, so location and lot stop
             // mattering: (4 + 6) / 2 = 5.
             t.add_layer(item, wh, loc2, "X", 1, 4);
             t.add_layer(item, wh, loc, QVariant(), 1, 6);
             t.add_layer(item, wh, QVariant(), QVariant(), 5, 1000, 5);  // issued: not counted
             t.add_layer(item, other_wh, QVariant(), QVariant(), 1, 1000);
         },
         QVariant(), QVariant(), 5},
        {"layers at the place that cost nothing: nothing",
         [&] {
             // A cost of 0 found at the place is an answer. Falling through to the whole warehouse
             // would give (0 + 8) / 2 = 4.
             t.add_layer(item, wh, QVariant(), QVariant(), 1, 0);
             t.add_layer(item, wh, loc, QVariant(), 1, 8);
         },
         QVariant(), QVariant(), 0},
        {"no open layer at all: cost 0", [] {}, QVariant(), QVariant(), 0},
        {"no open layer: the last receipt price",
         [&] {
             // The receipt went to the other warehouse and its price is still used, so this last
             // step is not tied to the warehouse of the count.
             const qint64 doc = t.db().execute_insert(
                 "INSERT INTO documents (doc_type, doc_no, date, wh_to) VALUES ('ENTRY', 'UL-1', '2024-01-01', ?)",
                 {other_wh});
             t.db().execute_query(
                 "INSERT INTO doc_lines (doc_id, item_id, qty, unit_price, currency) VALUES (?, ?, 1, 7, 'EUR')",
                 {doc, item});
         },
         QVariant(), QVariant(), 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The layers are cleared but documents stay, so the receipt case has to come after the
        // case that expects 0 with no layer.
        t.db().execute_query("DELETE FROM stock_layers");
        c.layers();
        // The stored count of 7 is replaced by the 12.5 passed to the recalculation: 12.5 - 10 =
        // 2.5. At a cost of 19.9 the value is 49.75.
        const qint64 line = add_line(count_id, 10, 7, c.loc_id, c.lot);
        const LineVariance v = recalc_count_line(t.db(), line, 12.5);
        EXPECT_DOUBLE_EQ(v.variance, 2.5);
        EXPECT_DOUBLE_EQ(v.value, 2.5 * c.expected_cost);
        const Row stored = line_row(line);
        EXPECT_DOUBLE_EQ(stored.real("counted_qty"), 12.5);
        EXPECT_DOUBLE_EQ(stored.real("variance_qty"), 2.5);
        EXPECT_DOUBLE_EQ(stored.real("variance_value"), 2.5 * c.expected_cost);
    }
}

TEST_F(CountFixture, RecalcUsesStoredCountedQuantityAndReportsMissingLines)
{
    const qint64 count_id = new_count(false);
    t.add_layer(item, wh, QVariant(), QVariant(), 1, 2);
    const qint64 stored = add_line(count_id, 10, 4);
    const qint64 none_counted = add_line(count_id, 3, std::nullopt);
    // With no new quantity passed, the stored 4 is used: (4 - 10) x 2 = -12.
    EXPECT_DOUBLE_EQ(recalc_count_line(t.db(), stored, std::nullopt).value, -12);
    // Not counted yet: no variance, and nothing is made up for it.
    const LineVariance uncounted = recalc_count_line(t.db(), none_counted, std::nullopt);
    EXPECT_FALSE(uncounted.counted);
    EXPECT_DOUBLE_EQ(uncounted.variance, 0);
    EXPECT_TRUE(line_row(none_counted).is_null("counted_qty"));

    QStringList console;
    // The sink holds a reference to the local console, so it must be taken off again before the
    // test ends.
    set_console_sink([&console](const QString& line) { console << line; });
    const LineVariance missing = recalc_count_line(t.db(), 9999, 5.0);
    set_console_sink(nullptr);
    EXPECT_DOUBLE_EQ(missing.variance, 0);
    EXPECT_DOUBLE_EQ(missing.value, 0);
    EXPECT_EQ(console, QStringList{"Warning: count line 9999 not found"});
}

TEST_F(CountFixture, CloseAndReopenChangeOnlyTheStatus)
{
    const qint64 count_id = new_count(false);
    mark_count_closed(t.db(), count_id);
    auto header = get_count(t.db(), count_id);
    EXPECT_EQ(header->status, "CLOSED");
    EXPECT_EQ(header->date_close.toString().size(), 19);  // YYYY-MM-DD HH:MM:SS
    // A marker no clock would write: if the second close set the date again, it would be gone.
    t.db().execute_query("UPDATE inventory_counts SET date_close = 'kept'");
    mark_count_closed(t.db(), count_id);  // closing a closed count changes nothing
    EXPECT_EQ(get_count(t.db(), count_id)->date_close.toString(), "kept");
    reopen_count(t.db(), count_id);
    header = get_count(t.db(), count_id);
    EXPECT_EQ(header->status, "OPEN");
    EXPECT_FALSE(header->date_close.isValid());
}

TEST(CountLocationText, ShowsTheSetPartsInOrder)
{
    const QVariant none;
    // After the code come the parts shown with Z, R and N, then one without a letter. Parts not
    // set are left out along with their dash.
    EXPECT_EQ(count_location_text("A1", "2", none, "3", none), "A1 (Z2-N3)");
    EXPECT_EQ(count_location_text("B7", "1", "4", "2", "15"), "B7 (Z1-R4-N2-15)");
    // An empty text counts as not set, and with no part left the brackets go too.
    EXPECT_EQ(count_location_text("C3", none, "", none, none), "C3");
    EXPECT_EQ(count_location_text("D4", none, none, none, "9"), "D4 (9)");
}

TEST_F(CountFixture, CountListIsNewestFirst)
{
    create_count(t.db(), {"POP-OLD", wh, QDate(2023, 1, 2), false, false});
    create_count(t.db(), {"POP-NEW", wh, QDate(2024, 6, 1), false, false});
    const auto counts = load_counts(t.db());
    ASSERT_EQ(counts.size(), 2u);
    EXPECT_EQ(counts[0].doc_no, "POP-NEW");
    EXPECT_EQ(counts[1].date_start, "2023-01-02T00:00:00");
}

TEST_F(CountFixture, ManyLinesAreRecomputedTogether)
{
    const qint64 count_id = new_count(false);
    t.add_layer(item, wh, QVariant(), QVariant(), 1, 2);
    const qint64 a = add_line(count_id, 10, 4);
    const qint64 b = add_line(count_id, 3, std::nullopt);
    QStringList console;
    set_console_sink([&console](const QString& line) { console << line; });
    const auto results = recalc_count_lines(t.db(), {{a, 12}, {9999, 1}, {b, 1}});
    set_console_sink(nullptr);
    ASSERT_EQ(results.size(), 3u);
    // The unit cost is 2: (12 - 10) x 2 = 4, and for b (1 - 3) x 2 = -4.
    EXPECT_DOUBLE_EQ(results[0].value, 4);
    EXPECT_DOUBLE_EQ(results[1].variance, 0);  // missing: (0, 0), the others still stored
    EXPECT_DOUBLE_EQ(results[2].variance, -2);
    EXPECT_DOUBLE_EQ(line_row(a).real("counted_qty"), 12);
    EXPECT_DOUBLE_EQ(line_row(b).real("variance_value"), -4);
    EXPECT_EQ(console, QStringList{"Warning: count line 9999 not found"});
    EXPECT_EQ(t.db().transaction_depth(), 0);
}

// Stock that moves while a count is open makes its lines outdated; a refresh reads the selected
// lines (or all) again by the same rule and recomputes their variances.
TEST_F(CountFixture, MovedStockMarksLinesOutdatedUntilRefreshed)
{
    const qint64 second = t.add_item("B200");
    t.add_layer(item, wh, loc, QVariant(), 10, 2);
    t.add_layer(second, wh, loc, "L1", 4, 2);
    // Not a blind count, so the lines start with a counted quantity equal to the loaded one; the
    // variance after the refresh rests on this.
    const qint64 count_id = new_count(true);
    std::vector<CountLineRow> lines = load_count_lines(t.db(), count_id);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_FALSE(lines[0].outdated);
    EXPECT_TRUE(outdated_count_lines(t.db(), count_id).empty());

    t.add_layer(item, wh, loc, QVariant(), 5, 2);  // received during the count
    t.db().execute_query("UPDATE stock_layers SET qty_out = 1 WHERE item_id = ?", {second});  // issued
    // Loading compares the stored snapshot with the stock of the moment, so the lines must be read
    // again to see the movements: 10 + 5 = 15 and 4 - 1 = 3.
    lines = load_count_lines(t.db(), count_id);
    EXPECT_TRUE(lines[0].outdated);
    EXPECT_DOUBLE_EQ(lines[0].current_system_qty, 15);
    EXPECT_TRUE(lines[1].outdated);
    const std::vector<OutdatedCountLine> outdated = outdated_count_lines(t.db(), count_id);
    ASSERT_EQ(outdated.size(), 2u);
    EXPECT_EQ(outdated[1].item_code, "B200");
    EXPECT_EQ(outdated[1].loc_code, "A1");
    EXPECT_EQ(outdated[1].lot, "L1");
    EXPECT_DOUBLE_EQ(outdated[1].system_qty, 4);
    EXPECT_DOUBLE_EQ(outdated[1].now_qty, 3);

    // The result is the number of lines refreshed. The first line was not named, so it keeps its
    // 10 until the call without ids, which finds one left; the next finds none.
    EXPECT_EQ(refresh_count_lines(t.db(), count_id, {lines[1].id}), 1);
    EXPECT_DOUBLE_EQ(line_row(lines[1].id).real("system_qty"), 3);
    EXPECT_DOUBLE_EQ(line_row(lines[1].id).real("variance_qty"), 1);  // counted 4 before, 3 now
    EXPECT_DOUBLE_EQ(line_row(lines[0].id).real("system_qty"), 10);
    EXPECT_EQ(refresh_count_lines(t.db(), count_id), 1);
    EXPECT_EQ(refresh_count_lines(t.db(), count_id), 0);
    EXPECT_TRUE(outdated_count_lines(t.db(), count_id).empty());

    // A closed count is history: moving stock marks nothing.
    mark_count_closed(t.db(), count_id);
    t.add_layer(item, wh, loc, QVariant(), 5, 2);
    // Stock is now 20 against a snapshot of 15, yet the closed line is not marked.
    EXPECT_FALSE(load_count_lines(t.db(), count_id)[0].outdated);
}
