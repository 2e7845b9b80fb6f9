// A count done by scanning alone: labels count at their place, barcodes on the item's line.

#include "core/counts/count_scan.h"
#include "core/counts/inventory_count.h"
#include "core/db/database.h"
#include "core/printing/label_pdf.h"
#include "temp_database.h"

#include <gtest/gtest.h>

using tarvo::CountScanResult;

namespace {

// Gives each test a fresh database in which warehouse W1 has an open count, and two helpers that
// scan into that count and read a line back. Warehouse W2 exists so that a label can name a place
// outside the count. The ids are filled by field initialisers, which run in the order of
// declaration, so the temporary database has to stay first.
class CountScanTest : public ::testing::Test {
protected:
    TempDatabase temp;
    tarvo::Database& db = temp.db();
    qint64 wh = temp.add_warehouse("W1", "Glavno");
    qint64 other = temp.add_warehouse("W2", "Drugo");
    qint64 shelf = temp.add_location(wh, "R1");
    qint64 bolt = temp.add_item("A-1", "Vijak");
    qint64 nut = temp.add_item("B-2", "Matica");
    // Stays 0 until SetUp has created the count, because the count needs the stock layers to exist
    // first.
    qint64 count = 0;

    // The order matters: the barcode and both layers are written before the count is created,
    // since its lines are loaded from the stock. The tests rely on the two lines that result, the
    // bolt at R1 with lot K7 and 10 in the system, and the nut without place or lot and 4 in the
    // system.
    void SetUp() override
    {
        db.execute_query("UPDATE items SET barcode = '8600123456789' WHERE id = ?", {nut});
        temp.add_layer(bolt, wh, shelf, "K7", 10, 2);
        temp.add_layer(nut, wh, QVariant(), QVariant(), 4, 1);
        // Blind: the loaded lines start uncounted, so the scans alone count.
        count = tarvo::create_count(db, {"POP-S", wh, QDate(2026, 1, 5), true, true});
    }

    CountScanResult scan(const QString& text, bool label_quantity = true, std::optional<qint64> hint = {})
    {
        return tarvo::count_scan(db, {count, text, label_quantity, hint});
    }
    // Gives -1 for a line that is not counted yet, which a counted 0 could not be mistaken for.
    // The line must exist, as the record is dereferenced unchecked.
    double counted(qint64 line) { return tarvo::get_count_line(db, line)->counted_qty.value_or(-1); }
};

}  // namespace

TEST_F(CountScanTest, LabelsAndBarcodesAddUpOnTheirLines)
{
    // Place R1 and lot K7 are those of the bolt's layer, so the label fits a line that is already
    // loaded.
    const QString label = tarvo::generate_label_data({"A-1 - Vijak", "Glavno", "R1", "K7", "2.50"});
    const CountScanResult first = scan(label);
    ASSERT_EQ(first.outcome, CountScanResult::Outcome::Counted);
    EXPECT_EQ(first.item_code, "A-1");
    EXPECT_DOUBLE_EQ(first.added, 2.5);
    EXPECT_DOUBLE_EQ(first.counted, 2.5);
    EXPECT_DOUBLE_EQ(scan(label).counted, 5);
    // The setting "1 per scan" counts a label as one piece.
    EXPECT_DOUBLE_EQ(scan(label, false).counted, 6);
    // The system quantity of 10 shows that the scans landed on the loaded line; a line added by a
    // scan would have 0.
    const tarvo::CountLineRecord line = *tarvo::get_count_line(db, first.line_id);
    EXPECT_EQ(line.loc_id, shelf);
    EXPECT_EQ(line.lot.toString(), "K7");
    EXPECT_DOUBLE_EQ(line.system_qty, 10);

    // A barcode counts one on its item's line; three scans, three pieces.
    qint64 nut_line = 0;
    for (int i = 0; i < 3; ++i) {
        const CountScanResult plain = scan("8600123456789");
        ASSERT_EQ(plain.outcome, CountScanResult::Outcome::Counted);
        nut_line = plain.line_id;
    }
    EXPECT_DOUBLE_EQ(counted(nut_line), 3);
    EXPECT_EQ(tarvo::count_line_total(db, count), 2);  // no line was added for these
    // The variance follows: 3 counted against 4 in the system.
    EXPECT_DOUBLE_EQ(tarvo::get_count_line(db, nut_line)->system_qty, 4);
}

TEST_F(CountScanTest, AnItemNotInTheCountGetsALineAndTheHintedLineIsPreferred)
{
    // Added after SetUp created the count, so no line was loaded for it.
    const qint64 washer = temp.add_item("C-3", "Podloška");
    const CountScanResult added = scan("C-3");
    ASSERT_EQ(added.outcome, CountScanResult::Outcome::Counted);
    const tarvo::CountLineRecord line = *tarvo::get_count_line(db, added.line_id);
    EXPECT_EQ(line.item_id, washer);
    EXPECT_FALSE(line.loc_id.has_value());
    EXPECT_DOUBLE_EQ(line.system_qty, 0);
    EXPECT_EQ(tarvo::count_line_total(db, count), 3);

    // Two lines of one item: the code counts on the one the user is on.
    const CountScanResult second_place = scan(tarvo::generate_label_data({"A-1 - Vijak", "Glavno", "", "", "1.00"}));
    ASSERT_EQ(second_place.outcome, CountScanResult::Outcome::Counted);
    // The bare code fits two lines now, the one at R1 and the one the label without a place has
    // just opened. The total of 2 is the label's 1.00 plus this scan; on the R1 line it would be
    // 1.
    const CountScanResult hinted = scan("A-1", true, second_place.line_id);
    EXPECT_EQ(hinted.line_id, second_place.line_id);
    EXPECT_DOUBLE_EQ(hinted.counted, 2);
}

TEST_F(CountScanTest, WhatCannotBeCountedChangesNothing)
{
    // "Drugo" is a real warehouse but not the one being counted, "Zatvoreno" is none at all, and
    // both give the same outcome. X9 is no location of W1.
    const struct {
        QString text;
        CountScanResult::Outcome outcome;
    } cases[] = {
        {"NEMA-1", CountScanResult::Outcome::Unknown},
        {"", CountScanResult::Outcome::Unknown},
        {tarvo::generate_label_data({"A-1 - Vijak", "Drugo", "", "", "1.00"}),
         CountScanResult::Outcome::OtherWarehouse},
        {tarvo::generate_label_data({"A-1 - Vijak", "Zatvoreno", "", "", "1.00"}),
         CountScanResult::Outcome::OtherWarehouse},
        {tarvo::generate_label_data({"A-1 - Vijak", "Glavno", "X9", "", "1.00"}),
         CountScanResult::Outcome::UnknownPlace},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(scan(c.text).outcome, c.outcome);
    }
    // Checked once after all cases: no line was added, and the next query shows that no loaded
    // line received a quantity.
    EXPECT_EQ(tarvo::count_line_total(db, count), 2);
    EXPECT_TRUE(db.execute_query("SELECT 1 FROM inventory_lines WHERE counted_qty IS NOT NULL").empty());
    // A-1 has a loaded line and could be counted a moment ago, so the refusal comes from the
    // status alone.
    db.execute_query("UPDATE inventory_counts SET status = 'CLOSED' WHERE id = ?", {count});
    EXPECT_EQ(scan("A-1").outcome, CountScanResult::Outcome::Closed);
}
