// Age buckets, the summary, the layer list and the dead-stock groups.

#include "core/reports/aging_analysis.h"
#include "core/reports/aging_export.h"
#include "core/db/database.h"
#include "openpyxl_sheet.h"
#include "qt_printers.h"
#include "temp_database.h"

#include <gtest/gtest.h>
#include <iterator>

using namespace tarvo;

namespace {

QStringList summary_keys(const AgingReport& report)
{
    QStringList keys;
    for (const AgingSummaryRow& row : report.summary()) {
        keys << row.key;
    }
    return keys;
}

// A layer received `days_ahead` days in the future (add_layer only goes back in time).
void add_future_layer(TempDatabase& t, qint64 item, qint64 wh, double days_ahead)
{
    t.db().execute_insert("INSERT INTO stock_layers (item_id, wh_id, qty_in, unit_cost, date_in) "
                          "VALUES (?, ?, 1, 1, datetime('now', printf('+%f days', ?)))",
                          {item, wh, days_ahead});
}

}  // namespace

TEST(AgingAnalysis, WholeDaysLandInTheirBuckets)
{
    struct Case {
        double days_ago;
        int whole;
        const char* bucket;
    };
    const Case cases[] = {
        {0.2, 0, "0-30"},        {30.5, 30, "0-30"},   {30.9, 30, "0-30"},     {31.1, 31, "31-90"},
        {90.5, 90, "31-90"},     {91.2, 91, "91-180"}, {180.5, 180, "91-180"}, {181.5, 181, "181-365"},
        {364.5, 364, "181-365"}, {365.5, 365, "365+"}, {800.0, 800, "365+"},
    };
    TempDatabase t;
    TransactionGuard transaction(t.db());  // one commit keeps the fixture quick
    const qint64 wh = t.add_warehouse("W1");
    for (const Case& c : cases) {
        const qint64 item = t.add_item(QString("A%1").arg(c.days_ago));
        t.add_layer(item, wh, QVariant(), QVariant(), 1, 1, 0, c.days_ago);
    }
    add_future_layer(t, t.add_item("F1"), wh, 1.5);
    add_future_layer(t, t.add_item("F2"), wh, 0.5);
    transaction.commit();

    const AgingReport report = compute_aging_report(t.db());
    ASSERT_EQ(report.details.size(), std::size(cases) + 2);
    // Oldest receipt first: the cases in reverse, then the future ones (nearest first).
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[std::size(cases) - 1 - i];
        const AgingDetailRow& row = report.details[i];
        EXPECT_EQ(row.days, c.whole) << c.days_ago;
        EXPECT_EQ(aging_bucket_key(row.bucket), QString::fromLatin1(c.bucket)) << c.days_ago;
    }
    // Dated in the future: the truncated negative age, counted in the youngest bucket.
    EXPECT_EQ(report.details[std::size(cases)].days, 0);
    EXPECT_EQ(report.details[std::size(cases) + 1].days, -1);
    EXPECT_EQ(report.details[std::size(cases) + 1].bucket, 0);

    // Bucket quantities in AGING_BUCKETS order: 0-30 holds three past layers and both future ones.
    std::vector<double> qty;
    for (const AgingBucketTotal& b : report.buckets) {
        qty.push_back(b.qty.at("kom"));
    }
    EXPECT_EQ(qty, (std::vector<double>{5, 2, 2, 2, 2}));
}

TEST(AgingAnalysis, RuleForDaysWithoutAReadableDate)
{
    EXPECT_EQ(whole_days(QVariant()), 0);
    EXPECT_EQ(whole_days(QVariant(-0.5)), 0);
    EXPECT_EQ(whole_days(QVariant(-1.5)), -1);
    EXPECT_EQ(aging_bucket_index(-20), 0);
    EXPECT_EQ(aging_bucket_index(365), 4);
    EXPECT_EQ(aging_bucket_index(366), 4);

    // A date the database cannot read: no age, so it counts as 0 days.
    TempDatabase t;
    const qint64 wh = t.add_warehouse("W1");
    t.db().execute_insert(
        "INSERT INTO stock_layers (item_id, wh_id, qty_in, unit_cost, date_in) VALUES (?, ?, 2, 3, 'soon')",
        {t.add_item("X"), wh});
    const AgingReport report = compute_aging_report(t.db());
    ASSERT_EQ(report.details.size(), 1u);
    EXPECT_EQ(report.details[0].days, 0);
    EXPECT_EQ(report.buckets[0].value.amount("USD"), 6);
}

// One share per currency of the report, each of its own currency's total.
QString shares_text(const AgingSummaryRow& row)
{
    QStringList parts;
    for (const CurrencyShare& share : row.shares) {
        parts << QStringLiteral("%1 %2 %3").arg(share.currency).arg(share.value).arg(share.percent, 0, 'f', 1);
    }
    return parts.join(" | ");
}

TEST(AgingAnalysis, SummaryInAgeOrderWithSharesPerCurrency)
{
    TempDatabase t;
    const qint64 w1 = t.add_warehouse("W1");
    const qint64 w2 = t.add_warehouse("W2");
    const qint64 a = t.add_item("A");
    // 10 days: 4 left of 10 at 25.00 in USD and 100 at 1.00 in EUR; never added together.
    t.add_layer(a, w1, QVariant(), QVariant(), 10, 25, 6, 10);
    t.add_layer(a, w2, QVariant(), "L1", 100, 1, 0, 10, "EUR");
    // 400 days: 50 at 2.00 USD, 200 days: 10 at 3 RSD. A fully consumed layer counts nowhere.
    t.add_layer(a, w1, QVariant(), QVariant(), 50, 2, 0, 400);
    t.add_layer(a, w1, QVariant(), QVariant(), 10, 3, 0, 200, "RSD");
    t.add_layer(a, w1, QVariant(), QVariant(), 7, 1000, 7, 100);

    const AgingReport all = compute_aging_report(t.db());
    EXPECT_EQ(summary_keys(all), QStringList({"0-30", "31-90", "91-180", "181-365", "365+"}));
    using Amounts = std::vector<std::pair<QString, double>>;
    EXPECT_EQ(all.total_value().entries(), (Amounts{{"RSD", 30}, {"EUR", 100}, {"USD", 200}}));
    const std::vector<AgingSummaryRow> rows = all.summary();
    EXPECT_EQ(rows[0].qty, (QuantityByUnit{{"kom", 104}}));
    EXPECT_EQ(shares_text(rows[0]), "RSD 0 0.0 | EUR 100 100.0 | USD 100 50.0");
    EXPECT_EQ(shares_text(rows[1]), "RSD 0 0.0 | EUR 0 0.0 | USD 0 0.0");
    EXPECT_EQ(shares_text(rows[3]), "RSD 30 100.0 | EUR 0 0.0 | USD 0 0.0");
    EXPECT_EQ(shares_text(rows[4]), "RSD 0 0.0 | EUR 0 0.0 | USD 100 50.0");
    ASSERT_EQ(all.details.size(), 4u);
    EXPECT_EQ(all.details[0].date_in.size(), 19);
    EXPECT_EQ(all.details[0].qty, 50);

    // One warehouse only.
    const AgingReport second = compute_aging_report(t.db(), w2);
    ASSERT_EQ(second.details.size(), 1u);
    EXPECT_EQ(second.details[0].lot, "L1");
    EXPECT_EQ(second.details[0].currency, "EUR");
    EXPECT_EQ(shares_text(second.summary()[0]), "EUR 100 100.0");

    // Nothing in stock: five empty rows, no shares.
    TempDatabase empty;
    const AgingReport none = compute_aging_report(empty.db());
    ASSERT_EQ(none.summary().size(), 5u);
    for (const AgingSummaryRow& row : none.summary()) {
        EXPECT_TRUE(row.qty.empty());
        EXPECT_TRUE(row.shares.empty());
    }
    EXPECT_TRUE(none.details.empty());
}

TEST(DeadStock, ThresholdAppliesToRealDays)
{
    TempDatabase t;
    const qint64 wh = t.add_warehouse("W1", "Glavno");
    const qint64 loc = t.add_location(wh, "A1");
    t.add_layer(t.add_item("OLD", "Staro"), wh, loc, "L1", 5, 2, 0, 180.5);
    t.add_layer(t.add_item("NEW", "Skoro"), wh, QVariant(), QVariant(), 5, 2, 0, 179.9);
    t.add_layer(t.add_item("OLDEST"), wh, QVariant(), QVariant(), 1, 1, 0, 500);

    const std::vector<DeadStockRow> rows = get_dead_stock(t.db());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].item_code, "OLDEST");  // longest idle first
    EXPECT_EQ(rows[1].item_code, "OLD");
    EXPECT_EQ(rows[1].item_name, "Staro");
    EXPECT_EQ(rows[1].wh_name, "Glavno");
    EXPECT_EQ(rows[1].loc_code, "A1");
    EXPECT_EQ(rows[1].whole_days_idle(), 180);
    EXPECT_DOUBLE_EQ(rows[1].value, 10);
}

TEST(DeadStock, PlacesOfAnIdleItemInItsWarehouseAndBucketFilters)
{
    TempDatabase t;
    const qint64 w1 = t.add_warehouse("W1");
    const qint64 w2 = t.add_warehouse("W2");
    const qint64 a = t.add_item("A");
    const qint64 b = t.add_item("B");
    // A in W1: one place of three layers bought in three currencies (listed once per currency, so
    // that no value adds two currencies) and a second lot; idle as a whole since its latest
    // receipt (365.5 days).
    t.add_layer(a, w1, QVariant(), "L", 2, 1, 0, 700, "USD");
    t.add_layer(a, w1, QVariant(), "L", 3, 3, 0, 365.5, "EUR");
    t.add_layer(a, w1, QVariant(), "L", 4, 8, 0, 400, "GBP");
    t.add_layer(a, w1, QVariant(), "M", 1, 1, 0, 370);
    // A consumed layer holds nothing; its older receipt changes nothing.
    t.add_layer(a, w1, QVariant(), "L", 1, 1, 1, 366);
    // Another warehouse is an item of its own there.
    t.add_layer(a, w2, QVariant(), "L", 1, 1, 0, 200.2);
    // B received two days ago what is gone now: its older stock has moved lately all the same.
    t.add_layer(b, w1, QVariant(), "N", 1, 1, 0, 100);
    t.add_layer(b, w1, QVariant(), "N", 1, 1, 1, 2);

    struct Case {
        std::optional<int> bucket;
        qint64 wh;
        QStringList lots_and_days;
    };
    const Case cases[] = {
        {std::nullopt, 0, {"L/365", "L/365", "L/365", "M/365", "L/200"}},
        {std::nullopt, w2, {"L/200"}},
        {0, 0, {"N/2"}},
        {1, 0, {}},
        // Bounds included: 365 is in both of the oldest buckets.
        {3, 0, {"L/365", "L/365", "L/365", "M/365", "L/200"}},
        {4, 0, {"L/365", "L/365", "L/365", "M/365"}},
        {4, w2, {}},
    };
    for (const Case& c : cases) {
        QStringList got;
        for (const DeadStockRow& row : get_dead_stock(t.db(), c.wh, c.bucket)) {
            got << row.lot + "/" + QString::number(row.whole_days_idle());
        }
        EXPECT_EQ(got, c.lots_and_days) << c.bucket.value_or(-1) << " wh " << c.wh;
    }

    const std::vector<DeadStockRow> group = get_dead_stock(t.db(), w1, 4);
    struct Part {
        const char* currency;
        double qty;
        double value;
    };
    const Part parts[] = {{"EUR", 3, 9}, {"GBP", 4, 32}, {"USD", 2, 2}};  // the system currency (RSD) has none
    ASSERT_EQ(group.size(), std::size(parts) + 1);
    for (std::size_t i = 0; i < std::size(parts); ++i) {
        EXPECT_EQ(group[i].currency, parts[i].currency);
        EXPECT_DOUBLE_EQ(group[i].qty, parts[i].qty);
        EXPECT_DOUBLE_EQ(group[i].value, parts[i].value);
        EXPECT_EQ(group[i].whole_days_idle(), 365);
        EXPECT_EQ(group[i].last_date_in.size(), 10);
        EXPECT_TRUE(group[i].last_issue.isEmpty());
    }
}

// Money in the workbook stands in one column per currency, system currency first, so that each
// column sums to that currency's total and no two currencies are added.
TEST(AgingWorkbook, KeepsEachCurrencyInItsOwnColumns)
{
    REQUIRE_OPENPYXL();
    TempDatabase t;
    const qint64 wh = t.add_warehouse("W1", "Glavno");
    t.add_layer(t.add_item("A", "Šraf"), wh, QVariant(), QVariant(), 1500, 2, 0, 400, "USD");
    t.add_layer(t.add_item("B", "Ključ"), wh, QVariant(), QVariant(), 3, 5, 0, 5, "EUR");
    t.add_layer(t.add_item("C", "Matica"), wh, QVariant(), QVariant(), 10, 1234.5, 0, 200, "RSD");
    const QString path = t.file("aging.xlsx");
    write_aging_report(t.db(), 0, path);

    const auto texts = [](const std::vector<openpyxl::Cell>& row) {
        QStringList out;
        for (const openpyxl::Cell& cell : row) {
            out << (cell.kind == "number" ? QString::number(cell.number) : cell.text);
        }
        return out.join(';');
    };
    const auto column_sum = [](const std::vector<std::vector<openpyxl::Cell>>& rows, std::size_t column) {
        double sum = 0;
        for (std::size_t r = 1; r < rows.size(); ++r) {
            EXPECT_TRUE(rows[r][column].kind == "number" || rows[r][column].kind == "empty") << r;
            sum += rows[r][column].number;
        }
        return sum;
    };

    const auto summary = openpyxl::read_sheet(path, AGING_SUMMARY_SHEET);
    ASSERT_EQ(summary.size(), 6u);
    EXPECT_EQ(texts(summary[0]), "Starost;Količina;Vrednost RSD;Vrednost EUR;Vrednost USD;Procenat RSD;Procenat EUR;"
                                 "Procenat USD");
    EXPECT_EQ(texts(summary[1]), "0-30 dana;3;0;15;0;0;1;0");
    EXPECT_EQ(texts(summary[4]), "181-365 dana;10;12345;0;0;1;0;0");
    EXPECT_DOUBLE_EQ(column_sum(summary, 2), 12345);
    EXPECT_DOUBLE_EQ(column_sum(summary, 3), 15);
    EXPECT_DOUBLE_EQ(column_sum(summary, 4), 3000);
    EXPECT_EQ(summary[4][2].format, "#,##0.00");
    EXPECT_EQ(summary[1][2].format, "0.00");
    EXPECT_EQ(summary[1][6].format, "0.0%");

    // A list row fills only its own currency's column; the currency column stays beside it.
    const auto detail = openpyxl::read_sheet(path, AGING_DETAIL_SHEET);
    ASSERT_EQ(detail.size(), 4u);
    EXPECT_EQ(texts(detail[0]), "Artikal;Skladište;Lokacija;Lot;Količina;Cena;Valuta;Vrednost RSD;Vrednost EUR;"
                                "Vrednost USD;Datum ulaza;Dana staro;Rok trajanja");
    EXPECT_EQ(detail[1][6].text, "USD");
    EXPECT_EQ(detail[1][7].kind, "empty");
    EXPECT_EQ(detail[1][9].number, 3000);
    EXPECT_EQ(detail[1][10].kind, "date");
    EXPECT_DOUBLE_EQ(column_sum(detail, 7), 12345);
    EXPECT_DOUBLE_EQ(column_sum(detail, 8), 15);
    EXPECT_DOUBLE_EQ(column_sum(detail, 9), 3000);

    const auto dead = openpyxl::read_sheet(path, AGING_DEAD_STOCK_SHEET);
    ASSERT_EQ(dead.size(), 3u);
    EXPECT_EQ(texts(dead[0]), "Artikal;Skladište;Lokacija;Količina;Vrednost RSD;Vrednost USD;Poslednji ulaz;"
                              "Poslednji izlaz;Dana bez kretanja");
    EXPECT_DOUBLE_EQ(column_sum(dead, 4), 12345);
    EXPECT_DOUBLE_EQ(column_sum(dead, 5), 3000);
}

// Read page by page, the details and the dead-stock list give the same rows in the same order as
// read whole, whatever the page size: layers received at the same moment and groups idle equally
// long are neither repeated nor skipped at a page boundary. The summary alone equals the full
// report's.
TEST(AgingAnalysis, PagesAddUpToTheWholeReport)
{
    TempDatabase t;
    TransactionGuard transaction(t.db());
    const qint64 w1 = t.add_warehouse("W1");
    const qint64 w2 = t.add_warehouse("W2");
    const qint64 loc = t.add_location(w1, "R1");
    for (int n = 0; n < 9; ++n) {
        const qint64 item = t.add_item(QStringLiteral("A%1").arg(n));
        t.add_layer(item, w1, {}, {}, 1 + n, 2, 0, 200);  // all received at the same moment
        t.add_layer(item, n % 2 ? w1 : w2, n % 3 ? QVariant() : QVariant(loc), QStringLiteral("L%1").arg(n % 2), 2, 3,
                    0, 10 + 50 * (n % 4));
        t.add_layer(item, w2, {}, {}, 3, 1, 3, 5);  // consumed: in no list
    }
    // A place of two currencies, listed once per currency.
    const qint64 mixed = t.add_item("MIX");
    t.add_layer(mixed, w1, {}, {}, 1, 1, 0, 400, "EUR");
    t.add_layer(mixed, w1, {}, {}, 1, 1, 0, 300, "USD");
    transaction.commit();

    const auto detail_keys = [](const std::vector<AgingDetailRow>& rows) {
        QStringList keys;
        for (const AgingDetailRow& row : rows) {
            keys << QStringLiteral("%1/%2/%3").arg(row.item_code, row.wh_name).arg(row.layer_id);
        }
        return keys;
    };
    const auto dead_keys = [](const std::vector<DeadStockRow>& rows) {
        QStringList keys;
        for (const DeadStockRow& row : rows) {
            keys << row.item_code + QLatin1Char('/') + row.wh_name + QLatin1Char('/') + row.loc_code + QLatin1Char('/')
                        + row.lot + QLatin1Char('/') + row.currency;
        }
        return keys;
    };
    for (const qint64 wh : {qint64(0), w1}) {
        const AgingReport whole = compute_aging_report(t.db(), wh);
        const AgingReport summary = compute_aging_summary(t.db(), wh);
        EXPECT_TRUE(summary.details.empty());
        ASSERT_EQ(summary.summary().size(), whole.summary().size());
        for (std::size_t i = 0; i < whole.summary().size(); ++i) {
            EXPECT_EQ(summary.buckets[i].qty, whole.buckets[i].qty);
            EXPECT_EQ(summary.buckets[i].value.entries(), whole.buckets[i].value.entries());
        }
        for (const std::optional<int> bucket : {std::optional<int>(), std::optional<int>(3)}) {
            const QStringList dead_whole = dead_keys(get_dead_stock(t.db(), wh, bucket));
            ASSERT_FALSE(dead_whole.isEmpty());
            for (int size : {1, 2, 3, 5, 100}) {
                SCOPED_TRACE(QStringLiteral("warehouse %1, page size %2").arg(wh).arg(size).toStdString());
                std::vector<AgingDetailRow> details;
                std::optional<AgingDetailStart> after;
                do {
                    AgingDetailPage page = load_aging_detail_page(t.db(), wh, after, size);
                    details.insert(details.end(), page.rows.begin(), page.rows.end());
                    after = page.next;
                } while (after && details.size() < 1000);
                EXPECT_EQ(detail_keys(details), detail_keys(whole.details));

                QStringList dead;
                std::optional<int> offset = 0;
                while (offset && dead.size() < 1000) {
                    const DeadStockPage page = get_dead_stock_page(t.db(), wh, bucket, *offset, size);
                    dead << dead_keys(page.rows);
                    offset = page.next;
                }
                EXPECT_EQ(dead, dead_whole);
            }
        }
    }
}
