// Many count lines valued, stored and set together give what each line valued, stored or set on
// its own gives: the same variances, values, currencies and lines.

#include "core/counts/count_costs.h"
#include "core/counts/inventory_count.h"
#include "core/db/database.h"
#include "core/db/settings.h"
#include "temp_database.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace tarvo;

namespace {

// Items whose layers lie at, beside and away from the places counted, in several lots and
// currencies, partly consumed; some items have no stock at all, some only a receipt price.
struct ManyPlaces {
    TempDatabase t;
    qint64 wh = t.add_warehouse("W1");
    qint64 other_wh = t.add_warehouse("W2");
    qint64 loc1 = t.add_location(wh, "A1");
    qint64 loc2 = t.add_location(wh, "A2");
    std::vector<qint64> items;
    quint32 seed = 12345;

    int next(int n)
    {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % static_cast<quint32>(n));
    }

    explicit ManyPlaces(int item_count)
    {
        const QVariant locs[] = {loc1, loc2, QVariant()};
        const QVariant lots[] = {QVariant(), "", "None", "L1", "l1", " L1 "};
        const QString currencies[] = {"USD", "EUR", ""};
        TransactionGuard transaction(t.db());  // one sync for the whole fixture
        for (int k = 0; k < item_count; ++k) {
            const qint64 item = t.add_item(QStringLiteral("I%1").arg(k, 4, 10, QLatin1Char('0')));
            items.push_back(item);
            const int kind = k % 6;
            if (kind == 4) {
                continue;  // nothing anywhere
            }
            if (kind == 5) {
                const qint64 doc = t.db().execute_insert(
                    "INSERT INTO documents (doc_type, doc_no, date, wh_to) VALUES ('ENTRY', ?, '2024-01-01', ?)",
                    {QStringLiteral("UL-%1").arg(k), other_wh});
                t.db().execute_query("INSERT INTO doc_lines (doc_id, item_id, qty, unit_price, currency) "
                                     "VALUES (?, ?, 1, ?, 'EUR')",
                                     {doc, item, 3 + k});
                continue;
            }
            for (int n = 1 + next(5); n > 0; --n) {
                const double qty = 1 + next(9);
                const double out = next(3) == 0 ? qty - 0.5 : 0;
                t.add_layer(item, next(5) == 0 ? other_wh : wh, locs[next(3)], lots[next(6)], qty,
                            0.25 * (1 + next(40)), out, next(30), currencies[next(3)]);
            }
        }
        transaction.commit();
    }

    // The count's lines: each item at three places, counted above, below and far below.
    qint64 count_with_lines(std::vector<qint64>& lines)
    {
        const qint64 count_id = create_count(t.db(), {"POP-1", wh, QDate(2024, 3, 5), false, false});
        // The last is the first place again (older files allowed a place on two lines).
        const QVariant places[][2] = {{loc1, QVariant()}, {QVariant(), "L1"}, {loc2, " None "}, {loc1, "none"}};
        TransactionGuard transaction(t.db());
        for (const qint64 item : items) {
            int i = 0;
            for (const auto& place : places) {
                const double system = 2 + next(6);
                const double counted = i == 0 ? system + 2.5 : i == 1 ? system - 1.25 : i == 2 ? 0 : system + 1;
                lines.push_back(t.db().execute_insert(
                    "INSERT INTO inventory_lines (count_id, item_id, loc_id, lot, system_qty, counted_qty) "
                    "VALUES (?, ?, ?, ?, ?, ?)",
                    {count_id, item, place[0], place[1], system, counted}));
                ++i;
            }
        }
        transaction.commit();
        return count_id;
    }

    Rows stored_lines()
    {
        return t.db().execute_query("SELECT id, counted_qty, variance_qty, variance_value FROM inventory_lines "
                                    "ORDER BY id");
    }
    void forget_values() { t.db().execute_query("UPDATE inventory_lines SET variance_qty = 0, variance_value = 0"); }
};

void expect_same_rows(const Rows& together, const Rows& alone)
{
    ASSERT_EQ(together.size(), alone.size());
    for (std::size_t i = 0; i < alone.size(); ++i) {
        SCOPED_TRACE(i);
        for (const char* column : {"id", "counted_qty", "variance_qty", "variance_value"}) {
            EXPECT_EQ(together[i].value(column), alone[i].value(column)) << column;
        }
    }
}

}  // namespace

// Two copies of one file: one recomputed line by line, the other all at once.
struct TwoCopies {
    ManyPlaces alone{120};  // 480 lines: more than one batch of every statement
    ManyPlaces together{120};
    std::vector<qint64> lines;
    std::vector<qint64> foreign;
    TwoCopies()
    {
        std::vector<qint64> same;
        alone.count_with_lines(lines);
        together.count_with_lines(same);
        EXPECT_EQ(same, lines);
        for (ManyPlaces* copy : {&alone, &together}) {
            const qint64 other = create_count(copy->t.db(), {"POP-2", copy->wh, QDate(2024, 3, 6), false, false});
            foreign.push_back(copy->t.db().execute_insert(
                "INSERT INTO inventory_lines (count_id, item_id, loc_id, system_qty, counted_qty) "
                "VALUES (?, ?, ?, 1, 4)",
                {other, copy->items[0], copy->loc1}));
        }
    }
};

TEST(CountLineValues, ManyLinesTogetherAreValuedAsEachAlone)
{
    TwoCopies f;
    ASSERT_EQ(f.foreign[0], f.foreign[1]);
    // Given quantities and kept ones, a line twice (the later wins), another count's line, a
    // line that does not exist.
    std::vector<CountedLine> asked;
    for (std::size_t i = 0; i < f.lines.size(); ++i) {
        asked.push_back(
            {f.lines[i], i % 4 == 0 ? std::nullopt : std::optional<double>(0.5 * static_cast<double>(i % 9))});
    }
    asked.push_back({f.lines[7], 11.0});
    asked.push_back({f.lines[7], std::nullopt});
    asked.push_back({f.foreign[0], std::nullopt});
    asked.push_back({99999, 1.0});

    std::vector<LineVariance> alone;
    TransactionGuard transaction(f.alone.t.db());
    for (const CountedLine& line : asked) {
        alone.push_back(recalc_count_line(f.alone.t.db(), line.line_id, line.counted_qty));
    }
    transaction.commit();
    const std::vector<LineVariance> together = recalc_count_lines(f.together.t.db(), asked);

    ASSERT_EQ(together.size(), alone.size());
    int surpluses = 0;
    int shortages = 0;
    for (std::size_t i = 0; i < alone.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(together[i].counted, alone[i].counted);
        EXPECT_EQ(together[i].variance, alone[i].variance);
        EXPECT_EQ(together[i].value, alone[i].value);
        surpluses += alone[i].value > 0 ? 1 : 0;
        shortages += alone[i].value < 0 ? 1 : 0;
    }
    // The fixture values most lines, surpluses and shortages alike.
    EXPECT_GT(surpluses, 30);
    EXPECT_GT(shortages, 100);
    expect_same_rows(f.together.stored_lines(), f.alone.stored_lines());
    EXPECT_EQ(f.together.t.db().transaction_depth(), 0);
}

// The values with their currencies: of surpluses at the surplus cost, of shortages at the layers
// they would take, in the currency of the last one, or at the surplus cost where none covers.
TEST(CountLineValues, ManyVariancesTogetherHaveTheValuesAndCurrenciesOfEachAlone)
{
    ManyPlaces f(90);  // 1,080 places: more than one statement looks up
    set_setting(f.t.db(), SETTING_SYSTEM_CURRENCY, "RSD");
    std::vector<PlaceVariance> variances;
    const QVariant locs[] = {f.loc1, f.loc2, QVariant()};
    const QVariant lots[] = {QVariant(), "L1", "l1", "None"};
    for (const qint64 item : f.items) {
        for (const QVariant& loc : locs) {
            for (const QVariant& lot : lots) {
                const std::optional<qint64> loc_id =
                    loc.isValid() ? std::optional<qint64>(loc.toLongLong()) : std::nullopt;
                variances.push_back({{item, loc_id, lot}, f.next(3) == 0 ? 2.5 : -0.5 * (1 + f.next(12))});
            }
        }
    }
    // Places asked for again, with other variances, value each time.
    const std::size_t distinct = variances.size();
    for (std::size_t i = distinct; i-- > 0;) {
        if (i % 5 == 0) {
            variances.push_back({variances[i].place, i % 2 == 0 ? 1.5 : -2.0});
        }
    }
    const std::vector<CountValue> together = count_variance_values(f.t.db(), f.wh, variances);
    ASSERT_EQ(together.size(), variances.size());
    QSet<QString> currencies;
    for (std::size_t i = 0; i < variances.size(); ++i) {
        SCOPED_TRACE(i);
        const PlaceVariance& v = variances[i];
        const CountValue alone =
            count_variance_value(f.t.db(), v.place.item_id, f.wh, v.place.loc_id, v.place.lot, v.variance);
        EXPECT_EQ(together[i].value, alone.value);
        EXPECT_EQ(together[i].currency, alone.currency);
        currencies.insert(alone.currency);
    }
    EXPECT_EQ(currencies, (QSet<QString>{"USD", "EUR", "RSD"}));
    // Costs alone and together: the fallbacks of one place never leak into another's.
    std::vector<CostPlace> places;
    for (const PlaceVariance& v : variances) {
        places.push_back(v.place);
    }
    const std::vector<CountCost> costs = count_surplus_costs(f.t.db(), f.wh, places);
    for (std::size_t i = 0; i < places.size(); ++i) {
        const CountCost alone = count_surplus_cost(f.t.db(), places[i].item_id, f.wh, places[i].loc_id, places[i].lot);
        EXPECT_EQ(costs[i].unit_cost, alone.unit_cost) << i;
        EXPECT_EQ(costs[i].currency, alone.currency) << i;
    }
}

// `count set` of a list: as if each place were set in turn.
TEST(CountLineValues, SettingManyPlacesIsSettingEachInTurn)
{
    TwoCopies f;
    const qint64 count_id = 1;
    std::vector<CountAtPlace> places;
    for (std::size_t k = 0; k < f.alone.items.size(); k += 3) {
        const qint64 item = f.alone.items[k];
        places.push_back({item, f.alone.loc1, QString(), 7.5});             // a line of the count
        places.push_back({item, std::nullopt, QStringLiteral(" L1 "), 2});  // its lot as typed
        places.push_back({item, f.alone.loc2, QStringLiteral("N7"), 4});    // a new place
        places.push_back({item, f.alone.loc2, QStringLiteral("N7"), 5});    // again: the later wins
    }
    places.push_back({f.alone.items[1], f.alone.loc1, QString(), 0});

    std::vector<std::optional<qint64>> alone;
    {
        TransactionGuard transaction(f.alone.t.db());
        for (const CountAtPlace& p : places) {
            alone.push_back(set_counted_at_place(f.alone.t.db(), count_id, p.item_id, p.loc_id, p.lot, p.counted_qty));
        }
        transaction.commit();
    }
    const std::vector<std::optional<qint64>> together = set_counted_at_places(f.together.t.db(), count_id, places);
    EXPECT_EQ(together, alone);
    const char* const all = "SELECT id, count_id, item_id, loc_id, lot, system_qty, counted_qty, variance_qty, "
                            "variance_value FROM inventory_lines ORDER BY id";
    const Rows rows_alone = f.alone.t.db().execute_query(all);
    const Rows rows_together = f.together.t.db().execute_query(all);
    ASSERT_EQ(rows_together.size(), rows_alone.size());
    EXPECT_GT(rows_alone.size(), f.lines.size() + 30);  // new places became lines
    for (std::size_t i = 0; i < rows_alone.size(); ++i) {
        for (const QString& column : rows_alone[i].columns()) {
            EXPECT_EQ(rows_together[i].value(column), rows_alone[i].value(column)) << i << " " << qPrintable(column);
        }
    }
    // A count that is gone sets nothing.
    EXPECT_EQ(set_counted_at_places(f.together.t.db(), 999, {places.front()}),
              std::vector<std::optional<qint64>>{std::nullopt});
}
