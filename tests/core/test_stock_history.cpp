// The stock card and the stock at a date against a replay: documents are posted at random over
// several years (in date order, some in the database's date-time form, the newest sometimes
// deleted again), then for chosen days a fresh file gets only the documents dated up to that
// day, posted in the same order through the same functions. What it holds must be what the
// history reads give for that day.

#include "core/history/stock_at_date.h"
#include "core/history/stock_card.h"
#include "core/ledger/posting.h"
#include "core/ledger/reversal.h"
#include "core/ledger/stock_queries.h"
#include "core/reports/stock_table.h"
#include "temp_database.h"

#include <QDate>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <tuple>
#include <variant>

using namespace tarvo;

namespace {

using Request = std::variant<EntryRequest, ExitRequest, TransferRequest>;

struct Posted {
    Request request;
    QString day;  // YYYY-MM-DD
};

// The same master data in the same order, so that ids match between the files.
struct Places {
    std::vector<qint64> items, warehouses;
    std::map<qint64, std::vector<std::optional<qint64>>> locations;  // per warehouse, "none" included
};

Places make_places(TempDatabase& t)
{
    Places p;
    for (const char* code : {"A-1", "B-2", "C-3"}) {
        p.items.push_back(t.add_item(QString::fromLatin1(code)));
    }
    for (const char* code : {"W1", "W2"}) {
        const qint64 wh = t.add_warehouse(QString::fromLatin1(code));
        p.warehouses.push_back(wh);
        p.locations[wh] = {std::nullopt, t.add_location(wh, QStringLiteral("%1-A").arg(code)),
                           t.add_location(wh, QStringLiteral("%1-B").arg(code))};
    }
    return p;
}

PostedDocument post(Database& db, const Request& request)
{
    if (const auto* entry = std::get_if<EntryRequest>(&request)) {
        return post_entry(db, *entry);
    }
    if (const auto* exit = std::get_if<ExitRequest>(&request)) {
        return post_exit(db, *exit);
    }
    return post_transfer(db, std::get<TransferRequest>(request));
}

QString doc_type_of(const Request& request)
{
    return std::holds_alternative<EntryRequest>(request)  ? QStringLiteral("ENTRY")
           : std::holds_alternative<ExitRequest>(request) ? QStringLiteral("EXIT")
                                                          : QStringLiteral("TRANSFER");
}

using Key =
    std::tuple<qint64, qint64, qint64, QString, QString>;   // item, warehouse, location (-1: none), lot, currency
using Holdings = std::map<Key, std::pair<double, double>>;  // quantity, value

Holdings holdings_of(const std::vector<StockRow>& rows)
{
    Holdings h;
    for (const StockRow& row : rows) {
        auto& [qty, value] = h[Key{row.item_id, row.wh_id, row.loc_id.value_or(-1), row.lot,
                                   row.currency.isEmpty() ? QStringLiteral("USD") : row.currency}];
        qty += row.qty;
        value += row.value;
    }
    return h;
}

void expect_same(const Holdings& got, const Holdings& want, const QString& day)
{
    ASSERT_EQ(got.size(), want.size()) << day.toStdString();
    for (auto g = got.begin(), w = want.begin(); g != got.end(); ++g, ++w) {
        EXPECT_EQ(g->first, w->first) << day.toStdString();
        EXPECT_NEAR(g->second.first, w->second.first, 1e-6) << day.toStdString();
        EXPECT_NEAR(g->second.second, w->second.second, 1e-6) << day.toStdString();
    }
}

class History : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The system currency is the one stored layers without a currency count as.
        t.db().execute_query("INSERT INTO settings (key, value) VALUES ('system_currency', 'USD')");
        places = make_places(t);
    }

    // Posts `documents` documents at random over about three years, newest sometimes deleted.
    void post_history(int documents, unsigned seed)
    {
        std::mt19937 random(seed);
        QDate day(2021, 1, 4);
        int number = 0;
        for (int i = 0; i < documents; ++i) {
            day = day.addDays(std::uniform_int_distribution<int>(0, 12)(random));
            const bool stamped = random() % 5 == 0;  // the form inventory corrections write
            DocumentHead head;
            head.doc_no = QStringLiteral("D-%1").arg(++number);
            head.date =
                day.toString(Qt::ISODate) + (stamped ? QStringLiteral(" 13:30:00") : QStringLiteral("T00:00:00"));
            const qint64 item = places.items[random() % places.items.size()];
            const qint64 wh = places.warehouses[random() % places.warehouses.size()];
            const auto& locs = places.locations[wh];
            const std::optional<qint64> loc = locs[random() % locs.size()];
            const QVariant lot = random() % 3 == 0
                                     ? QVariant()
                                     : QVariant(random() % 2 == 0 ? QStringLiteral("P") : QStringLiteral("Q"));
            const Rows held = get_current_stock_context(t.db(), item, wh, loc, lot);
            double available = 0;
            for (const Row& row : held) {
                available += row.real("qty");
            }
            Request request;
            const int kind = random() % 10;
            if (kind < 5 || available < 1) {
                EntryRequest entry{head, wh, loc, {}};
                EntryLine line;
                line.item_id = item;
                line.qty = 1 + random() % 40;
                line.unit_price = 1 + (random() % 900) / 100.0;
                line.currency = random() % 4 == 0 ? QStringLiteral("EUR") : QStringLiteral("USD");
                line.lot = lot;
                entry.lines.push_back(line);
                request = entry;
            } else {
                IssueLine line;
                line.item_id = item;
                line.qty = std::max(1.0, std::floor(available * (random() % 100) / 100.0));
                line.lot = lot;
                if (kind < 8) {
                    request = ExitRequest{head, wh, loc, CostMethod::Fifo, {line}};
                } else {
                    const qint64 to_wh = places.warehouses[random() % places.warehouses.size()];
                    const auto& to_locs = places.locations[to_wh];
                    std::optional<qint64> to_loc = to_locs[random() % to_locs.size()];
                    if (to_wh == wh && to_loc == loc) {
                        continue;  // a transfer must move the stock somewhere
                    }
                    request = TransferRequest{head, wh, loc, to_wh, to_loc, {line}};
                }
            }
            const PostedDocument posted = post(t.db(), request);
            history.push_back({request, day.toString(Qt::ISODate)});
            ids.push_back(posted.doc_id);
            if (random() % 12 == 0) {
                // Any document deleted again: the ledger is as if it was never posted (the later
                // issues take their stock again); one whose stock cannot be taken again stays.
                const std::size_t victim = random() % ids.size();
                const DocumentDeletion deletion =
                    delete_document(t.db(), ids[victim], doc_type_of(history[victim].request));
                if (deletion.status == DocumentDeletion::Status::Deleted) {
                    history.erase(history.begin() + static_cast<std::ptrdiff_t>(victim));
                    ids.erase(ids.begin() + static_cast<std::ptrdiff_t>(victim));
                    ++deleted;
                }
            }
        }
    }

    // A fresh file with only the documents dated up to `day`, posted in their order.
    std::unique_ptr<TempDatabase> replay(const QString& day)
    {
        auto copy = std::make_unique<TempDatabase>();
        copy->db().execute_query("INSERT INTO settings (key, value) VALUES ('system_currency', 'USD')");
        make_places(*copy);
        for (const Posted& document : history) {
            if (document.day <= day) {
                post(copy->db(), document.request);
            }
        }
        return copy;
    }

    TempDatabase t;
    Places places;
    std::vector<Posted> history;
    std::vector<qint64> ids;
    int deleted = 0;
};

TEST_F(History, StockAtTheEndOfADayIsWhatPostingTheDocumentsUpToItLeaves)
{
    post_history(160, 29);
    ASSERT_GT(history.size(), 100u);
    EXPECT_GT(deleted, 3);
    // Before anything, a day that has documents (one in each date form), days between them,
    // and a day after the last.
    std::vector<QString> days{QStringLiteral("2020-12-31"),
                              history[10].day,
                              history[41].day,
                              QDate::fromString(history[70].day, Qt::ISODate).addDays(-1).toString(Qt::ISODate),
                              history[99].day,
                              QStringLiteral("2030-01-01")};
    for (const Posted& document : history) {
        if (std::holds_alternative<EntryRequest>(document.request)
            && std::get<EntryRequest>(document.request).head.date.contains(QLatin1Char(' '))) {
            days.push_back(document.day);  // a stamped document counts on its own day
            break;
        }
    }
    for (const QString& day : days) {
        const std::unique_ptr<TempDatabase> copy = replay(day);
        const Holdings want = holdings_of(load_stock_rows(copy->db(), {}));
        expect_same(holdings_of(load_stock_rows_at(t.db(), {}, day)), want, day);

        // The card of every item in every warehouse ends on the same figures.
        for (const qint64 item : places.items) {
            for (const qint64 wh : places.warehouses) {
                StockCardFilter filter;
                filter.item_id = item;
                filter.wh_id = wh;
                filter.to = day;
                const std::vector<StockMovement> card = load_stock_card(t.db(), filter);
                double qty = 0;
                std::map<QString, double> value;
                for (const auto& [key, held] : want) {
                    if (std::get<0>(key) == item && std::get<1>(key) == wh) {
                        qty += held.first;
                        value[std::get<4>(key)] += held.second;
                    }
                }
                const double card_qty = card.empty() ? 0 : card.back().running_qty;
                EXPECT_NEAR(card_qty, qty, 1e-6) << day.toStdString() << " item " << item << " wh " << wh;
                for (const auto& [currency, amount] : value) {
                    EXPECT_NEAR(card.empty() ? 0 : card.back().running_value.amount(currency), amount, 1e-6)
                        << day.toStdString() << " " << currency.toStdString();
                }
            }
        }
    }
}

TEST_F(History, TheCardEndsOnTheStockViewsFiguresForEverySelection)
{
    post_history(120, 7);
    const std::vector<StockRow> rows = load_stock_rows(t.db(), {});
    ASSERT_FALSE(rows.empty());
    for (const StockRow& row : rows) {
        StockCardFilter filter;
        filter.item_id = row.item_id;
        filter.wh_id = row.wh_id;
        filter.any_location = false;
        filter.loc_id = row.loc_id;
        filter.lot = row.lot;
        double qty = 0;
        double value = 0;
        for (const StockRow& same : rows) {
            if (same.item_id == row.item_id && same.wh_id == row.wh_id && same.loc_id == row.loc_id
                && same.lot == row.lot && same.currency == row.currency) {
                qty += same.qty;
                value += same.value;
            }
        }
        const std::vector<StockMovement> card = load_stock_card(t.db(), filter);
        ASSERT_FALSE(card.empty());
        double place_qty = 0;
        for (const StockRow& same : rows) {
            if (same.item_id == row.item_id && same.wh_id == row.wh_id && same.loc_id == row.loc_id
                && same.lot == row.lot) {
                place_qty += same.qty;
            }
        }
        EXPECT_NEAR(card.back().running_qty, place_qty, 1e-6);
        EXPECT_NEAR(card.back().running_value.amount(row.currency), value, 1e-6);
    }
}

TEST_F(History, PagesCarryTheRunningFiguresAndTheOpeningBalanceStartsTheRange)
{
    post_history(150, 3);
    StockCardFilter filter;
    filter.item_id = places.items[0];
    const std::vector<StockMovement> whole = load_stock_card(t.db(), filter);
    ASSERT_GT(whole.size(), 12u);

    std::vector<StockMovement> paged;
    std::optional<StockCardPosition> at = stock_card_opening(t.db(), filter);
    while (at) {
        StockCardPage page = load_stock_card_page(t.db(), filter, *at, 5);
        paged.insert(paged.end(), page.rows.begin(), page.rows.end());
        at = page.next;
    }
    ASSERT_EQ(paged.size(), whole.size());
    for (std::size_t i = 0; i < whole.size(); ++i) {
        EXPECT_EQ(paged[i].doc_no, whole[i].doc_no);
        EXPECT_NEAR(paged[i].running_qty, whole[i].running_qty, 1e-9);
    }
    // Dated in order, both date forms compared as moments.
    for (std::size_t i = 1; i < whole.size(); ++i) {
        EXPECT_LE(whole[i - 1].date.left(10), whole[i].date.left(10));
    }

    // From a day in the middle: the first row's running figures follow from the opening.
    const QString from = whole[whole.size() / 2].date.left(10);
    filter.from = from;
    const std::vector<StockMovement> tail = load_stock_card(t.db(), filter);
    ASSERT_FALSE(tail.empty());
    EXPECT_EQ(tail.front().date.left(10), from);
    EXPECT_NEAR(tail.back().running_qty, whole.back().running_qty, 1e-6);
    const StockCardPosition opening = stock_card_opening(t.db(), filter);
    EXPECT_NEAR(opening.qty + tail.front().qty_in - tail.front().qty_out, tail.front().running_qty, 1e-9);
}

TEST(StockAtDate, RefusesATextThatIsNotADay)
{
    TempDatabase t;
    for (const char* day : {"2024-13-01", "2024-02-30", "24-01-01", "", "2024-01-01T00:00:00"}) {
        EXPECT_THROW(load_stock_rows_at(t.db(), {}, QString::fromLatin1(day)), DatabaseError) << day;
    }
    EXPECT_TRUE(load_stock_rows_at(t.db(), {}, QStringLiteral("2024-02-29")).empty());
}

}  // namespace
