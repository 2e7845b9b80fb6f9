// What the windows pick from and what the command line names by number or code: the right record
// or none, never a near match.

#include "core/counts/inventory_count.h"
#include "core/db/database.h"
#include "core/ledger/document_queries.h"
#include "core/ledger/pick_lists.h"
#include "qt_printers.h"
#include "temp_database.h"

#include <functional>
#include <gtest/gtest.h>

using namespace tarvo;

namespace {

class PickListFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The ids are kept as returned, so the tests never assume which number a record gets.
        north = t.add_warehouse(QStringLiteral("WH-N"), QStringLiteral("North"));
        south = t.add_warehouse(QStringLiteral("WH-S"), QStringLiteral("South"));
        // The same location code in both warehouses: only the warehouse tells them apart.
        north_a1 = t.add_location(north, QStringLiteral("A1"));
        // Because this code exists twice, a lookup that ignored the warehouse could return the
        // wrong one of the two.
        south_a1 = t.add_location(south, QStringLiteral("A1"));
        north_b2 = t.add_location(north, QStringLiteral("B2"));
        t.db().execute_query(QStringLiteral("UPDATE locations SET zone = 'Z', row = '3', level = NULL, bin = '7' "
                                            "WHERE id = ?"),
                             {north_b2});
        // Added out of code order on purpose: by id the order is BOLT, ANCHOR, NUT, by code it is
        // ANCHOR, BOLT, NUT. A list sorted by id would be noticed.
        bolt = t.add_item(QStringLiteral("BOLT"), QStringLiteral("Bolt M8"));
        anchor = t.add_item(QStringLiteral("ANCHOR"), QStringLiteral("Anchor"));
        nut = t.add_item(QStringLiteral("NUT"), QStringLiteral("Nut M8"));
    }

    TempDatabase t;
    qint64 north = 0, south = 0, north_a1 = 0, south_a1 = 0, north_b2 = 0;
    qint64 bolt = 0, anchor = 0, nut = 0;
};

}  // namespace

// Each lookup is tried with a code that exists and with near misses: other case, a trailing space,
// a wildcard, the name instead of the code. A near miss must give no record, since a caller would
// otherwise work on one the user did not name.
TEST_F(PickListFixture, CodesFindOnlyTheirExactRecord)
{
    struct Case {
        const char* what;
        // A function object lets lookups with different parameters share one table. The lambdas
        // hold references and run only in the loop below.
        std::function<std::optional<qint64>()> find;
        // Written {} where nothing may be found, which is an empty optional and not the id 0.
        std::optional<qint64> expected;
    };
    const Case cases[] = {
        {"warehouse", [&] { return find_warehouse_id_by_code(t.db(), QStringLiteral("WH-S")); }, south},
        {"warehouse, other case", [&] { return find_warehouse_id_by_code(t.db(), QStringLiteral("wh-s")); }, {}},
        {"warehouse by its name", [&] { return find_warehouse_id_by_code(t.db(), QStringLiteral("South")); }, {}},
        {"warehouse, empty code", [&] { return find_warehouse_id_by_code(t.db(), QString()); }, {}},
        {"item", [&] { return find_item_id_by_code(t.db(), QStringLiteral("NUT")); }, nut},
        {"item, trailing space", [&] { return find_item_id_by_code(t.db(), QStringLiteral("NUT ")); }, {}},
        {"item, a wildcard", [&] { return find_item_id_by_code(t.db(), QStringLiteral("N%")); }, {}},
        {"location in north", [&] { return find_location_id_by_code(t.db(), north, QStringLiteral("A1")); }, north_a1},
        {"location in south", [&] { return find_location_id_by_code(t.db(), south, QStringLiteral("A1")); }, south_a1},
        {"location of another warehouse",
         [&] { return find_location_id_by_code(t.db(), south, QStringLiteral("B2")); },
         {}},
        {"location of no warehouse", [&] { return find_location_id_by_code(t.db(), 0, QStringLiteral("A1")); }, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.find(), c.expected) << c.what;
    }
}

TEST_F(PickListFixture, ItemsComeInCodeOrderWithTheirNames)
{
    const std::vector<ItemPick> items = list_item_picks(t.db());
    // ASSERT, because the lines below index the list and would read past its end if it were
    // shorter.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].id, anchor);
    EXPECT_EQ(items[0].code, QStringLiteral("ANCHOR"));
    EXPECT_EQ(items[0].name, QStringLiteral("Anchor"));
    EXPECT_EQ(items[1].id, bolt);
    EXPECT_EQ(items[1].name, QStringLiteral("Bolt M8"));
    EXPECT_EQ(items[2].id, nut);
}

TEST_F(PickListFixture, LocationsAreThoseOfTheWarehouseInCodeOrder)
{
    const std::vector<LocationRecord> in_north = list_warehouse_locations(t.db(), north);
    ASSERT_EQ(in_north.size(), 2u);
    EXPECT_EQ(in_north[0].id, north_a1);
    EXPECT_EQ(in_north[0].code, QStringLiteral("A1"));
    // No zone was ever set for this location, so it comes back as an empty text.
    EXPECT_TRUE(in_north[0].zone.isEmpty());
    EXPECT_EQ(in_north[1].id, north_b2);
    EXPECT_EQ(in_north[1].wh_id, north);
    EXPECT_EQ(in_north[1].zone, QStringLiteral("Z"));
    EXPECT_EQ(in_north[1].row, QStringLiteral("3"));
    // SetUp stored NULL here while the other parts are filled. It must read as empty without
    // shifting its neighbours.
    EXPECT_TRUE(in_north[1].level.isEmpty());
    EXPECT_EQ(in_north[1].bin, QStringLiteral("7"));

    const std::vector<LocationRecord> in_south = list_warehouse_locations(t.db(), south);
    ASSERT_EQ(in_south.size(), 1u);
    EXPECT_EQ(in_south[0].id, south_a1);

    // No warehouse has this id, as only two were added. The answer is an empty list and not an
    // error.
    EXPECT_TRUE(list_warehouse_locations(t.db(), south + 100).empty());
}

// Documents and counts are numbered in separate tables, so the number of one must not be found by
// the search for the other.
TEST_F(PickListFixture, DocumentsAndCountsAreFoundByTheirExactNumber)
{
    const qint64 exit_id = t.db().execute_insert(
        QStringLiteral("INSERT INTO documents (doc_type, doc_no, date, wh_from) VALUES ('EXIT', 'IZ-7', "
                       "'2024-01-01T00:00:00', ?)"),
        {north});
    const qint64 entry_id = t.db().execute_insert(
        QStringLiteral("INSERT INTO documents (doc_type, doc_no, date, wh_to) VALUES ('ENTRY', 'UL-7', "
                       "'2024-01-01T00:00:00', ?)"),
        {north});
    // Made through create_count() and not by a plain insert, so the number is searched as the
    // program stores it.
    const qint64 count_id = create_count(t.db(), {QStringLiteral("POP-7"), north, QDate(2024, 3, 5), false, false});

    const std::optional<DocumentRef> exit = find_document_by_number(t.db(), QStringLiteral("IZ-7"));
    ASSERT_TRUE(exit.has_value());
    EXPECT_EQ(exit->id, exit_id);
    EXPECT_EQ(exit->doc_type, QStringLiteral("EXIT"));
    const std::optional<DocumentRef> entry = find_document_by_number(t.db(), QStringLiteral("UL-7"));
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->id, entry_id);
    EXPECT_EQ(entry->doc_type, QStringLiteral("ENTRY"));
    // A longer number, another case, a beginning only, and the number of a count: a search by
    // prefix or without regard to case would find one of these.
    for (const char* absent : {"IZ-70", "iz-7", "IZ-", "POP-7", ""}) {
        EXPECT_FALSE(find_document_by_number(t.db(), QString::fromUtf8(absent)).has_value()) << absent;
    }

    EXPECT_EQ(find_count_by_number(t.db(), QStringLiteral("POP-7")), count_id);
    // The same the other way round: here the exit's number 'IZ-7' is the one that must not be
    // found.
    for (const char* absent : {"POP-70", "pop-7", "IZ-7", ""}) {
        EXPECT_FALSE(find_count_by_number(t.db(), QString::fromUtf8(absent)).has_value()) << absent;
    }
}
