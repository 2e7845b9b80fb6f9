// The stock view's figures: key figures, the filtered stock rows and the stock of one item by place.

#include "core/db/database.h"
#include "core/db/settings.h"
#include "core/reports/stock_details.h"
#include "core/reports/stock_kpis.h"
#include "core/reports/stock_table.h"
#include "qt_printers.h"
#include "temp_database.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace tarvo;

namespace {

QStringList codes_of(const std::vector<StockRow>& rows)
{
    QStringList codes;
    for (const StockRow& row : rows) {
        codes << row.item_code + QLatin1Char('/') + row.loc_code + QLatin1Char('/') + row.lot;
    }
    return codes;
}

void set_min_qty(TempDatabase& t, qint64 item_id, double min_qty)
{
    t.db().execute_query(QStringLiteral("UPDATE items SET min_qty = ? WHERE id = ?"), {min_qty, item_id});
}

}  // namespace

TEST(StockKpis, EmptyDatabaseShowsZerosInTheSystemCurrency)
{
    TempDatabase t;
    StockKpis kpis = load_stock_kpis(t.db());
    EXPECT_TRUE(kpis.total_value.empty());
    EXPECT_TRUE(kpis.dead_stock_value.empty());
    EXPECT_EQ(kpis.below_min_count, 0);
    EXPECT_EQ(kpis.total_value.system_currency(), "RSD");

    t.db().execute_query(QStringLiteral("INSERT INTO settings (key, value) VALUES ('system_currency', 'EUR')"));
    EXPECT_EQ(load_stock_kpis(t.db()).total_value.system_currency(), "EUR");
    t.db().execute_query(QStringLiteral("UPDATE settings SET value = '' WHERE key = 'system_currency'"));
    EXPECT_EQ(get_system_currency(t.db()), "RSD");
}

using Amounts = std::vector<std::pair<QString, double>>;

// 100 x 2 EUR + 50 x 1 RSD: each currency keeps its own total, the system currency first.
// Consumed quantities do not count.
TEST(StockKpis, TotalValueIsKeptPerCurrency)
{
    TempDatabase t;
    t.db().execute_query(QStringLiteral("INSERT INTO settings (key, value) VALUES ('system_currency', 'USD')"));
    const qint64 wh = t.add_warehouse("W1");
    const qint64 a = t.add_item("A");
    const qint64 b = t.add_item("B");
    t.add_layer(a, wh, {}, {}, 120, 2, 20, 1, "EUR");
    t.add_layer(a, wh, {}, {}, 30, 9, 30, 1, "RSD");  // fully consumed: neither value nor currency
    StockKpis kpis = load_stock_kpis(t.db());
    EXPECT_EQ(kpis.total_value.entries(), (Amounts{{"EUR", 200}}));

    t.add_layer(b, wh, {}, {}, 50, 1, 0, 1, "RSD");
    t.add_layer(b, wh, {}, {}, 3, 1.5, 0, 1, "USD");
    kpis = load_stock_kpis(t.db());
    EXPECT_EQ(kpis.total_value.entries(), (Amounts{{"USD", 4.5}, {"EUR", 200}, {"RSD", 50}}));

    // A layer without currency counts as the system currency.
    TempDatabase u;
    const qint64 wh2 = u.add_warehouse("W");
    const qint64 c = u.add_item("C");
    u.db().execute_query(
        QStringLiteral("INSERT INTO stock_layers (item_id, wh_id, qty_in, unit_cost, currency, date_in) "
                       "VALUES (?, ?, 4, 5, NULL, datetime('now'))"),
        {c, wh2});
    kpis = load_stock_kpis(u.db());
    EXPECT_EQ(kpis.total_value.entries(), (Amounts{{"RSD", 20}}));
    u.add_layer(c, wh2, {}, {}, 1, 1, 0, 0, "EUR");
    u.add_layer(c, wh2, {}, {}, 2, 1, 0, 0, "RSD");
    EXPECT_EQ(load_stock_kpis(u.db()).total_value.entries(), (Amounts{{"RSD", 22}, {"EUR", 1}}));
}

// Dead stock is judged per item and warehouse by the latest receipt of all its layers.
TEST(StockKpis, DeadStockByItemAndWarehouse)
{
    TempDatabase t;
    const qint64 w1 = t.add_warehouse("W1");
    const qint64 w2 = t.add_warehouse("W2");
    const qint64 a = t.add_item("A");
    t.add_layer(a, w1, {}, {}, 10, 3, 0, 181);
    t.add_layer(a, w2, {}, {}, 5, 7, 0, 10);  // same item, fresh in another warehouse
    EXPECT_DOUBLE_EQ(load_stock_kpis(t.db()).dead_stock_value.amount("USD"), 30);

    // A receipt yesterday, already issued in full, still makes the pair alive again.
    t.add_layer(a, w1, {}, {}, 4, 5, 4, 1);
    EXPECT_TRUE(load_stock_kpis(t.db()).dead_stock_value.empty());

    // The value is what the pair still holds: a consumed layer's cost plays no part, a crumb at
    // cost 0 does not halve it, and each currency keeps its own figure.
    TempDatabase u;
    const qint64 w = u.add_warehouse("W");
    const qint64 b = u.add_item("B");
    u.add_layer(b, w, {}, {}, 10, 320, 0, 400, "RSD");
    u.add_layer(b, w, {}, {}, 0.01, 0, 0, 300, "RSD");
    u.add_layer(b, w, {}, {}, 8, 1, 8, 200, "RSD");
    u.add_layer(b, w, {}, {}, 2, 10, 0, 250, "EUR");
    EXPECT_EQ(load_stock_kpis(u.db()).dead_stock_value.entries(), (Amounts{{"RSD", 3200}, {"EUR", 20}}));
    // 179 days is not dead yet.
    TempDatabase v;
    const qint64 vw = v.add_warehouse("W");
    v.add_layer(v.add_item("C"), vw, {}, {}, 10, 3, 0, 179);
    v.add_layer(v.add_item("D"), vw, {}, {}, 10, 3, 0, 179.9);
    EXPECT_TRUE(load_stock_kpis(v.db()).dead_stock_value.empty());
    // A few hours past the threshold is dead.
    v.add_layer(v.add_item("E"), vw, {}, {}, 1, 5, 0, 180.2);
    EXPECT_EQ(load_stock_kpis(v.db()).dead_stock_value.entries(), (Amounts{{"USD", 5}}));
}

// Below minimum compares each layer with the minimum on its own.
TEST(StockKpis, BelowMinimumPerLayer)
{
    TempDatabase t;
    const qint64 wh = t.add_warehouse("W");
    const qint64 split = t.add_item("SPLIT");    // 5 + 100 on hand, min 10: counts
    const qint64 empty = t.add_item("EMPTY");    // min 10, nothing on hand: does not count
    const qint64 no_min = t.add_item("NOMIN");   // 1 on hand, no minimum: does not count
    const qint64 consumed = t.add_item("USED");  // min 10, its small layer is used up: does not count
    set_min_qty(t, split, 10);
    set_min_qty(t, empty, 10);
    set_min_qty(t, consumed, 10);
    t.add_layer(split, wh, {}, {}, 5, 1);
    t.add_layer(split, wh, {}, {}, 100, 1);
    t.add_layer(split, wh, {}, {}, 3, 1, 1);  // a second small layer: the item counts once
    t.add_layer(no_min, wh, {}, {}, 1, 1);
    t.add_layer(consumed, wh, {}, {}, 5, 1, 5);
    t.add_layer(consumed, wh, {}, {}, 50, 1);
    EXPECT_EQ(load_stock_kpis(t.db()).below_min_count, 1);
}

TEST(StockTable, GroupsOrderAndColumns)
{
    TempDatabase t;
    const qint64 w1 = t.add_warehouse("W1", "Beta");
    const qint64 w2 = t.add_warehouse("W2", "Alfa");
    const qint64 l1 = t.add_location(w1, "B-2");
    const qint64 l2 = t.add_location(w1, "A-1");
    const qint64 a = t.add_item("A-1", "Bolt", "TOOL");
    const qint64 b = t.add_item("0-B", "Nut");
    t.add_layer(a, w1, l1, "L1", 1, 1, 0, 10, "EUR");
    t.add_layer(a, w1, l1, "L1", 99, 3, 0, 2, "EUR");
    t.add_layer(a, w1, l2, {}, 5, 2, 5, 2);  // consumed: no row
    t.add_layer(a, w1, {}, {}, 7, 2, 1, 2);
    t.add_layer(a, w2, l2, {}, 3, 2, 0, 40);
    t.add_layer(b, w1, l2, "", 2, 1, 0, 1);

    const std::vector<StockRow> rows = load_stock_rows(t.db(), {});
    // Item code, then warehouse name, then location code with no location first.
    EXPECT_EQ(codes_of(rows), QStringList({"0-B/A-1/", "A-1/A-1/", "A-1//", "A-1/B-2/L1"}));
    const StockRow& grouped = rows[3];
    EXPECT_EQ(grouped.item_name, "Bolt");
    EXPECT_EQ(grouped.item_type, "TOOL");
    EXPECT_EQ(grouped.wh_name, "Beta");
    EXPECT_EQ(grouped.item_id, a);
    EXPECT_EQ(grouped.wh_id, w1);
    EXPECT_EQ(grouped.loc_id, l1);
    EXPECT_DOUBLE_EQ(grouped.qty, 100);
    EXPECT_DOUBLE_EQ(grouped.value, 298);  // 1 x 1 + 99 x 3
    EXPECT_DOUBLE_EQ(grouped.avg_cost(), 2.98);
    EXPECT_EQ(grouped.currency, "EUR");
    ASSERT_TRUE(grouped.days_old.has_value());
    EXPECT_NEAR(*grouped.days_old, 10, 0.01);  // from the earliest receipt
    EXPECT_LT(grouped.first_date_in, grouped.last_date_in);
    EXPECT_FALSE(rows[2].loc_id.has_value());
    EXPECT_DOUBLE_EQ(rows[2].qty, 6);
    EXPECT_EQ(rows[1].wh_name, "Alfa");
}

TEST(StockTable, FiltersCombine)
{
    TempDatabase t;
    const qint64 w1 = t.add_warehouse("W1");
    const qint64 w2 = t.add_warehouse("W2");
    const qint64 loc = t.add_location(w1, "RACK-50");
    const qint64 bolt = t.add_item("BOLT", "Bolt M8", "MAT");
    const qint64 nut = t.add_item("NUT", "Nut 50 mm", "FG");
    const qint64 pipe = t.add_item("PIPE", "Pipe", "FG");
    const qint64 tape = t.add_item("TAPE", "Tape", "MAT");
    t.db().execute_query(QStringLiteral("UPDATE items SET pallet_flag = 1 WHERE id IN (?, ?)"), {bolt, pipe});
    t.db().execute_query(QStringLiteral("UPDATE items SET bulk_flag = 1 WHERE id IN (?, ?)"), {pipe, tape});
    t.add_layer(bolt, w1, loc, {}, 1, 1);
    t.add_layer(nut, w2, {}, {}, 1, 1);
    t.add_layer(pipe, w2, {}, "X50Y", 1, 1);
    t.add_layer(tape, w1, {}, "a_b", 1, 1);

    struct Case {
        const char* what;
        StockFilter filter;
        QStringList items;
    };
    auto search = [](const char* text) {
        StockFilter f;
        f.search = QString::fromUtf8(text);
        return f;
    };
    StockFilter by_wh;
    by_wh.wh_id = w2;
    StockFilter by_type;
    by_type.item_type = QStringLiteral("FG");
    StockFilter pallet;
    pallet.pallet_only = true;
    StockFilter bulk;
    bulk.bulk_only = true;
    StockFilter both = pallet;
    both.bulk_only = true;
    StockFilter combined = search("50");
    combined.wh_id = w2;
    combined.item_type = QStringLiteral("FG");
    const Case cases[] = {
        {"code, any case", search("bol"), {"BOLT"}},
        {"name", search("m8"), {"BOLT"}},
        {"location code and name", search("50"), {"BOLT", "NUT", "PIPE"}},
        {"trimmed", search("  pipe \t"), {"PIPE"}},
        {"percent acts as a wildcard", search("50%"), {"BOLT", "NUT", "PIPE"}},
        {"underscore acts as a wildcard", search("a_b"), {"TAPE"}},
        {"wildcard inside", search("P%PE"), {"PIPE"}},
        {"quotes are plain text", search("'; DROP TABLE items; --"), {}},
        {"warehouse", by_wh, {"NUT", "PIPE"}},
        {"type", by_type, {"NUT", "PIPE"}},
        {"pallet", pallet, {"BOLT", "PIPE"}},
        {"bulk", bulk, {"PIPE", "TAPE"}},
        {"pallet and bulk", both, {"PIPE"}},
        {"all together", combined, {"NUT", "PIPE"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList items;
        for (const StockRow& row : load_stock_rows(t.db(), c.filter)) {
            items << row.item_code;
        }
        EXPECT_EQ(items, c.items);
    }
    EXPECT_EQ(t.db().execute_query(QStringLiteral("SELECT COUNT(*) AS n FROM items")).front().integer("n"), 4);
}

TEST(StockTable, AgeClasses)
{
    // The bounds themselves: each class ends with its upper bound included.
    struct Case {
        double days;
        const char* age_class;
    };
    const Case cases[] = {{0, "0-30"},     {30.0, "0-30"},      {30.0001, "31-90"}, {90, "31-90"},   {90.5, "91-180"},
                          {180, "91-180"}, {180.01, "181-365"}, {365, "181-365"},   {365.2, "365+"}, {-0.5, "0-30"}};
    const char* classes[] = {"0-30", "31-90", "91-180", "181-365", "365+"};
    for (const Case& c : cases) {
        for (const char* age_class : classes) {
            EXPECT_EQ(age_class_contains(QString::fromLatin1(age_class), c.days), qstrcmp(age_class, c.age_class) == 0)
                << c.days << " in " << age_class;
        }
        EXPECT_TRUE(age_class_contains(QString(), c.days));
    }
    EXPECT_FALSE(age_class_contains(QStringLiteral("0-30"), std::nullopt));
    EXPECT_TRUE(age_class_contains(QString(), std::nullopt));

    // Against the clock: a group is as old as its earliest receipt.
    TempDatabase t;
    const qint64 wh = t.add_warehouse("W");
    const qint64 young = t.add_item("YOUNG");
    const qint64 old = t.add_item("OLD");
    t.add_layer(young, wh, {}, {}, 1, 1, 0, 30.0 - 1.0 / 1440);  // a minute short of 30 days
    t.add_layer(old, wh, {}, {}, 1, 1, 0, 30.0 + 3.0 / 24);      // three hours past
    t.add_layer(old, wh, {}, {}, 1, 1, 0, 1);
    StockFilter filter;
    filter.age_class = QStringLiteral("0-30");
    ASSERT_EQ(load_stock_rows(t.db(), filter).size(), 1u);
    EXPECT_EQ(load_stock_rows(t.db(), filter).front().item_code, "YOUNG");
    filter.age_class = QStringLiteral("31-90");
    ASSERT_EQ(load_stock_rows(t.db(), filter).size(), 1u);
    EXPECT_EQ(load_stock_rows(t.db(), filter).front().item_code, "OLD");
    filter.age_class = QStringLiteral("365+");
    EXPECT_TRUE(load_stock_rows(t.db(), filter).empty());
}

// The stock table read page by page gives the same rows in the same order as read whole, each
// page holding whole items, whatever the page size and filter; an item with more places than a
// page holds comes whole on its own page.
TEST(StockTable, PagesHoldWholeItemsAndAddUpToTheTable)
{
    TempDatabase t;
    const qint64 w1 = t.add_warehouse("W1", "Zapad");
    const qint64 w2 = t.add_warehouse("W2", "Istok");
    const qint64 a1 = t.add_location(w1, "A1");
    const qint64 b1 = t.add_location(w1, "B1");
    const qint64 a2 = t.add_location(w2, "A2");
    // Item codes inserted out of order; each item has from one to five places.
    const char* codes[] = {"K-07", "A-01", "Z-99", "B-02", "M-50", "C-03", "BIG"};
    int n = 0;
    for (const char* code : codes) {
        const qint64 item = t.add_item(QString::fromLatin1(code), QStringLiteral("Vijak %1").arg(n));
        t.add_layer(item, w1, {}, {}, 1 + n, 2, 0, 10 * n);
        if (n % 2 == 0) {
            t.add_layer(item, w2, a2, QStringLiteral("L%1").arg(n), 3, 1, 0, 40);
        }
        if (n % 3 == 0) {
            t.add_layer(item, w1, b1, {}, 2, 5, 0, 100, "EUR");
            t.add_layer(item, w1, b1, {}, 2, 5, 0, 20, "USD");  // a place of two currencies
        }
        ++n;
    }
    const qint64 big = t.add_item("BIG-2", "Veliki");
    for (int i = 0; i < 5; ++i) {
        t.add_layer(big, i % 2 ? w1 : w2, i % 2 ? a1 : a2, QStringLiteral("LOT%1").arg(i), 1, 1, 0, 5);
    }

    StockFilter everything;
    StockFilter searched;
    searched.search = QStringLiteral("a1");  // location code, any case
    StockFilter one_warehouse;
    one_warehouse.wh_id = w1;
    StockFilter young;
    young.age_class = QStringLiteral("0-30");  // the EUR halves of the mixed places are left out
    const struct {
        const char* what;
        StockFilter filter;
    } filters[] = {{"everything", everything}, {"search", searched}, {"warehouse", one_warehouse}, {"age", young}};
    for (const auto& f : filters) {
        const QStringList whole = codes_of(load_stock_rows(t.db(), f.filter));
        ASSERT_FALSE(whole.isEmpty()) << f.what;
        for (int size : {1, 2, 3, 4, 7, 1000}) {
            SCOPED_TRACE(std::string(f.what) + ", page size " + std::to_string(size));
            QStringList paged;
            QStringList items_seen;
            std::optional<QString> after;
            int pages = 0;
            do {
                const StockPage page = load_stock_page(t.db(), f.filter, after, size);
                ASSERT_LT(++pages, 100);
                QStringList items_of_page;
                for (const StockRow& row : page.rows) {
                    if (!items_of_page.contains(row.item_code)) {
                        items_of_page << row.item_code;
                    }
                }
                for (const QString& item : items_of_page) {
                    EXPECT_FALSE(items_seen.contains(item)) << item.toStdString() << " split over two pages";
                }
                items_seen << items_of_page;
                paged << codes_of(page.rows);
                if (page.next) {
                    ASSERT_FALSE(page.rows.empty());
                    EXPECT_EQ(*page.next, page.rows.back().item_code);
                }
                after = page.next;
            } while (after);
            EXPECT_EQ(paged, whole);
        }
    }
    // The mixed place is split, and the age filter keeps only its young part.
    const std::vector<StockRow> young_rows = load_stock_rows(t.db(), young);
    const auto mixed = std::count_if(young_rows.begin(), young_rows.end(),
                                     [&](const StockRow& r) { return r.loc_id == b1 && r.item_code == "K-07"; });
    EXPECT_EQ(mixed, 1);
}

TEST(StockDetails, WholeWarehouseByLocationAndLot)
{
    TempDatabase t;
    const qint64 w1 = t.add_warehouse("W1");
    const qint64 w2 = t.add_warehouse("W2");
    const qint64 l1 = t.add_location(w1, "A1");
    const qint64 l2 = t.add_location(w1, "A2");
    const qint64 item = t.add_item("A");
    t.add_layer(item, w1, l1, {}, 10, 2, 0, 5, "EUR");
    t.add_layer(item, w1, l2, "L", 4, 1.5, 0, 3);
    t.add_layer(item, w1, {}, {}, 2, 10, 0, 3, "RSD");
    t.add_layer(item, w2, {}, {}, 99, 1);            // another warehouse
    t.add_layer(t.add_item("B"), w1, l1, {}, 1, 1);  // another item

    const StockDetails details = load_stock_by_location(t.db(), item, w1);
    ASSERT_EQ(details.locations.size(), 3u);
    QStringList shown;
    for (const LocationStock& place : details.locations) {
        shown << QStringLiteral("%1 %2 %3 %4").arg(place.loc_code).arg(place.qty).arg(place.value).arg(place.currency);
    }
    shown.sort();
    EXPECT_EQ(shown, QStringList({" 2 20 RSD", "A1 10 20 EUR", "A2 4 6 USD"}));
    ASSERT_TRUE(details.age_days.has_value());
    EXPECT_GE(*details.age_days, 2);
    EXPECT_LE(*details.age_days, 5);

    EXPECT_FALSE(load_stock_by_location(t.db(), item, 999).age_days.has_value());
}
