// The stock table sorted by a column: the database orders the places and hands them over a page
// at a time; the pages read on in the same order whatever their size, with every filter.

#include "core/reports/stock_table.h"
#include "temp_database.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace tarvo;

namespace {

// Item code and warehouse of each row: enough to tell the places of this fixture apart.
QStringList places_of(const std::vector<StockRow>& rows)
{
    QStringList places;
    for (const StockRow& row : rows) {
        places << row.item_code + QLatin1Char('@') + row.wh_name + QLatin1Char('/') + row.loc_code;
    }
    return places;
}

std::vector<StockRow> every_page(Database& db, const StockFilter& filter, const StockSort& sort, int size)
{
    std::vector<StockRow> rows;
    int offset = 0;
    for (int pages = 0; pages < 100; ++pages) {
        SortedStockPage page = load_sorted_stock_page(db, filter, sort, offset, size);
        rows.insert(rows.end(), page.rows.begin(), page.rows.end());
        if (!page.next) {
            return rows;
        }
        offset = *page.next;
    }
    ADD_FAILURE() << "pages without end";
    return rows;
}

}  // namespace

TEST(StockSorting, ColumnsSortInTheDatabaseAndPagesReadOnInOrder)
{
    TempDatabase t;
    const qint64 north = t.add_warehouse("N", "north");
    const qint64 south = t.add_warehouse("S", "South");
    const qint64 a1 = t.add_location(north, "a1");
    const qint64 b2 = t.add_location(south, "B2");
    // code, type; quantity, cost, days old; warehouse and location
    const qint64 bolt = t.add_item("BOLT", "Vijak", "MAT");
    const qint64 cap = t.add_item("CAP", "Kapa", "PROD");
    const qint64 axle = t.add_item("AXLE", "Osovina", "MAT");
    t.add_layer(bolt, north, a1, {}, 5, 10, 0, 40);     // 50, 40 days
    t.add_layer(cap, south, {}, "L2", 30, 1, 0, 5);     // 30, 5 days
    t.add_layer(axle, south, b2, "l1", 12, 2, 0, 400);  // 24, 400 days
    t.add_layer(axle, north, {}, {}, 1, 100, 0, 90);    // 100, 90 days
    t.add_layer(bolt, south, b2, {}, 5, 1, 5, 10);      // consumed: no place

    const struct {
        StockOrder column;
        bool descending;
        QStringList expected;
    } cases[] = {
        {StockOrder::Item, false, {"AXLE@north/", "AXLE@South/B2", "BOLT@north/a1", "CAP@South/"}},
        {StockOrder::Item, true, {"CAP@South/", "BOLT@north/a1", "AXLE@north/", "AXLE@South/B2"}},
        {StockOrder::Quantity, true, {"CAP@South/", "AXLE@South/B2", "BOLT@north/a1", "AXLE@north/"}},
        {StockOrder::Value, false, {"AXLE@South/B2", "CAP@South/", "BOLT@north/a1", "AXLE@north/"}},
        {StockOrder::Age, true, {"AXLE@South/B2", "AXLE@north/", "BOLT@north/a1", "CAP@South/"}},
        {StockOrder::LastMovement, true, {"CAP@South/", "BOLT@north/a1", "AXLE@north/", "AXLE@South/B2"}},
        // Names ignore case; no location and no lot come first.
        {StockOrder::Warehouse, false, {"AXLE@north/", "BOLT@north/a1", "AXLE@South/B2", "CAP@South/"}},
        {StockOrder::Location, false, {"AXLE@north/", "CAP@South/", "BOLT@north/a1", "AXLE@South/B2"}},
        {StockOrder::Lot, false, {"AXLE@north/", "BOLT@north/a1", "AXLE@South/B2", "CAP@South/"}},
    };
    for (const auto& c : cases) {
        StockSort sort;
        sort.column = c.column;
        sort.descending = c.descending;
        for (const int size : {1, 3, 500}) {
            EXPECT_EQ(places_of(every_page(t.db(), {}, sort, size)), c.expected)
                << static_cast<int>(c.column) << (c.descending ? " desc" : "") << ", pages of " << size;
        }
    }

    // By type, in the order of the names shown; the filters still apply.
    StockSort by_type;
    by_type.column = StockOrder::Type;
    by_type.type_order = QStringList{"PROD", "MAT"};
    EXPECT_EQ(places_of(every_page(t.db(), {}, by_type, 2)),
              QStringList({"CAP@South/", "AXLE@north/", "AXLE@South/B2", "BOLT@north/a1"}));
    StockFilter south_only;
    south_only.wh_id = south;
    EXPECT_EQ(places_of(every_page(t.db(), south_only, by_type, 1)), QStringList({"CAP@South/", "AXLE@South/B2"}));
    StockFilter searched;
    searched.search = "l1";  // the lot, any case
    EXPECT_EQ(places_of(every_page(t.db(), searched, by_type, 1)), QStringList({"AXLE@South/B2"}));
    StockFilter young;
    young.age_class = "0-30";
    EXPECT_EQ(places_of(every_page(t.db(), young, by_type, 1)), QStringList({"CAP@South/"}));
    // A page's rows carry what the table shows.
    const SortedStockPage first = load_sorted_stock_page(t.db(), {}, by_type, 0, 1);
    ASSERT_EQ(first.rows.size(), 1u);
    EXPECT_EQ(first.rows.front().item_name, "Kapa");
    EXPECT_DOUBLE_EQ(first.rows.front().qty, 30);
    EXPECT_EQ(first.rows.front().lot, "L2");
    EXPECT_EQ(first.next, std::optional<int>(1));
}
