// What a scanner types: a label's own code read back, and items found by code or barcode.

#include "core/db/database.h"
#include "core/ledger/scan_lookup.h"
#include "core/printing/label_pdf.h"
#include "temp_database.h"

#include <gtest/gtest.h>

using tarvo::LabelLine;
using tarvo::parse_label_payload;
using tarvo::resolve_scan;

TEST(LabelPayload, ReadsBackWhatTheLabelEncodes)
{
    struct Case {
        LabelLine line;
        const char* code;
    };
    const Case cases[] = {
        {{QStringLiteral("A-1 - Vijak M8"), QStringLiteral("Centralni"), QStringLiteral("R1-P2"), QStringLiteral("K7"),
          QStringLiteral("12.50")},
         "A-1"},
        // No location, no lot: the tags are followed by the next bar at once.
        {{QStringLiteral("B7 - Matica"), QStringLiteral("Magacin 2"), QString(), QString(), QStringLiteral("5.00")},
         "B7"},
        // A bar and " - " inside the name stay with the item.
        {{QStringLiteral("C-9 - Ploča | 2 - 3 mm"), QStringLiteral("Glavni"), QStringLiteral("A1"),
          QStringLiteral("L|1"), QStringLiteral("1.00")},
         "C-9"},
        // An item text without " - " is all code.
        {{QStringLiteral("SOLO"), QStringLiteral("W"), QString(), QStringLiteral("x"), QStringLiteral("0.25")}, "SOLO"},
    };
    for (const Case& c : cases) {
        const QString payload = tarvo::generate_label_data(c.line);
        SCOPED_TRACE(payload.toStdString());
        const auto label = parse_label_payload(payload);
        ASSERT_TRUE(label.has_value());
        EXPECT_EQ(label->item_code, QString::fromUtf8(c.code));
        EXPECT_EQ(label->location, c.line.location);
        EXPECT_EQ(label->item, c.line.item);
        EXPECT_EQ(label->warehouse, c.line.warehouse);
        EXPECT_EQ(label->lot, c.line.lot);
        ASSERT_TRUE(label->qty.has_value());
        EXPECT_DOUBLE_EQ(*label->qty, c.line.quantity.toDouble());
    }
}

TEST(LabelPayload, OtherTextsAreNoLabel)
{
    for (const char* text :
         {"", "8600123456789", "A-1", "ITEM|A-1", "ITEM|A-1|WH|W|LOC|L", "item|A|WH|W|LOC||LOT||QTY|1"}) {
        EXPECT_FALSE(parse_label_payload(QString::fromUtf8(text)).has_value()) << text;
    }
    // A label whose quantity cannot be read still names its item and place.
    const auto label = parse_label_payload(QStringLiteral("ITEM|A-1 - X|WH|W|LOC||LOT||QTY|"));
    ASSERT_TRUE(label.has_value());
    EXPECT_FALSE(label->qty.has_value());
}

class ScanLookup : public ::testing::Test {
protected:
    TempDatabase temp;
    tarvo::Database& db = temp.db();
    qint64 bolt = 0, nut = 0, twin = 0, wh = 0, wh2 = 0, shelf = 0;

    void SetUp() override
    {
        bolt = temp.add_item(QStringLiteral("A-1"), QStringLiteral("Vijak"));
        nut = temp.add_item(QStringLiteral("B-2"), QStringLiteral("Matica"));
        twin = temp.add_item(QStringLiteral("C-3"), QStringLiteral("Podloška"));
        db.execute_query(QStringLiteral("UPDATE items SET barcode = '8600123456789' WHERE id IN (?, ?)"), {nut, twin});
        // A barcode that is another item's code: the code wins.
        db.execute_query(QStringLiteral("UPDATE items SET barcode = 'A-1' WHERE id = ?"), {twin});
        wh = temp.add_warehouse(QStringLiteral("W1"), QStringLiteral("Centralni"));
        wh2 = temp.add_warehouse(QStringLiteral("W2"), QStringLiteral("Servis"));
        temp.add_location(wh, QStringLiteral("R1"));
        shelf = temp.add_location(wh2, QStringLiteral("R1"));
    }
};

TEST_F(ScanLookup, ItemsByCodeThenBarcode)
{
    EXPECT_EQ(tarvo::find_item_by_code_or_barcode(db, QStringLiteral("A-1")), bolt);
    EXPECT_EQ(tarvo::find_item_by_code_or_barcode(db, QStringLiteral(" B-2 ")), nut);
    // Two items share a barcode: the first by code.
    EXPECT_EQ(tarvo::find_item_by_code_or_barcode(db, QStringLiteral("8600123456789")), nut);
    for (const char* unknown : {"", "  ", "a-1", "860012345678", "Vijak"}) {
        EXPECT_FALSE(tarvo::find_item_by_code_or_barcode(db, QString::fromUtf8(unknown)).has_value()) << unknown;
    }
}

TEST_F(ScanLookup, PartsOfCodesAndNamesAreKnown)
{
    for (const char* part : {"vij", "VIJAK", "-1", "b-2", "Matic"}) {
        EXPECT_TRUE(tarvo::any_item_matches(db, QString::fromUtf8(part))) << part;
    }
    for (const char* part : {"", " ", "nema", "%", "_", "8600"}) {
        EXPECT_FALSE(tarvo::any_item_matches(db, QString::fromUtf8(part))) << part;
    }
}

TEST_F(ScanLookup, LabelNamesItemPlaceLotAndQuantity)
{
    const QString payload =
        tarvo::generate_label_data({QStringLiteral("B-2 - Matica"), QStringLiteral("Servis"), QStringLiteral("R1"),
                                    QStringLiteral("K7"), QStringLiteral("3.50")});
    const auto match = resolve_scan(db, payload);
    ASSERT_TRUE(match.has_value());
    EXPECT_TRUE(match->from_label);
    EXPECT_EQ(match->item_id, nut);
    EXPECT_EQ(match->wh_id, wh2);
    // The location of that warehouse, not the one of the same code elsewhere.
    EXPECT_EQ(match->loc_id, shelf);
    EXPECT_TRUE(match->location_known);
    EXPECT_EQ(match->lot, QStringLiteral("K7"));
    EXPECT_EQ(match->qty, 3.5);

    const auto plain = resolve_scan(db, QStringLiteral("8600123456789"));
    ASSERT_TRUE(plain.has_value());
    EXPECT_FALSE(plain->from_label);
    EXPECT_EQ(plain->item_id, nut);
    EXPECT_FALSE(plain->wh_id.has_value());
}

TEST_F(ScanLookup, LabelsOfUnknownThingsSaySo)
{
    // An item that no longer exists: nothing is named.
    EXPECT_FALSE(resolve_scan(db, QStringLiteral("ITEM|Z-9 - Nema|WH|Centralni|LOC||LOT||QTY|1.00")).has_value());
    // A known item in a place that is gone: the item is named, the place flagged.
    const auto gone = resolve_scan(db, QStringLiteral("ITEM|A-1 - Vijak|WH|Centralni|LOC|X9|LOT||QTY|1.00"));
    ASSERT_TRUE(gone.has_value());
    EXPECT_EQ(gone->wh_id, wh);
    EXPECT_FALSE(gone->location_known);
    const auto no_wh = resolve_scan(db, QStringLiteral("ITEM|A-1 - Vijak|WH|Zatvoren|LOC||LOT||QTY|1.00"));
    ASSERT_TRUE(no_wh.has_value());
    EXPECT_FALSE(no_wh->wh_id.has_value());
    // Without a location the label means the warehouse's stock without a place.
    const auto bare = resolve_scan(db, QStringLiteral("ITEM|A-1 - Vijak|WH|Centralni|LOC||LOT||QTY|2.00"));
    ASSERT_TRUE(bare.has_value());
    EXPECT_FALSE(bare->loc_id.has_value());
    EXPECT_TRUE(bare->location_known);
}
