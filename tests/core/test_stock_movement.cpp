// Dead stock by the last movement of an item in a warehouse: receipts, issues and transfers out,
// as posted and as deleted again; the key figure and the list agree, and the record the database
// keeps of each pair's movement agrees with its layers and consumption records.

#include "core/db/database.h"
#include "core/ledger/posting.h"
#include "core/ledger/reversal.h"
#include "core/reports/dead_stock.h"
#include "core/reports/stock_kpis.h"
#include "core/reports/stock_movement.h"
#include "core/db/bulk_delete.h"
#include "posting_lines.h"
#include "temp_database.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace tarvo;

namespace {

QString days_ago(int days)
{
    return QDateTime::currentDateTimeUtc().addDays(-days).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

struct Shop {
    TempDatabase t;
    qint64 wh = t.add_warehouse("W1", "Glavno");
    qint64 other = t.add_warehouse("W2", "Drugo");
    qint64 item = t.add_item("LOT-A", "Boja");
    int number = 0;

    PostedDocument receive(int days, double qty, const QString& lot = QStringLiteral("L1"))
    {
        EntryRequest entry;
        entry.head.doc_no = QStringLiteral("UL-%1").arg(++number);
        entry.head.date = days_ago(days);
        entry.wh_to = wh;
        entry.lines.push_back(entry_line(item, qty, 2.0, lot, QVariant()));
        return post_entry(t.db(), entry);
    }
    PostedDocument issue(int days, double qty, const QString& lot = QStringLiteral("L1"))
    {
        ExitRequest exit;
        exit.head.doc_no = QStringLiteral("IZ-%1").arg(++number);
        exit.head.date = days_ago(days);
        exit.wh_from = wh;
        exit.lines.push_back(issue_line(item, qty, lot));
        return post_exit(t.db(), exit);
    }
    PostedDocument transfer(int days, double qty)
    {
        TransferRequest transfer;
        transfer.head.doc_no = QStringLiteral("TR-%1").arg(++number);
        transfer.head.date = days_ago(days);
        transfer.wh_from = wh;
        transfer.wh_to = other;
        transfer.lines.push_back(issue_line(item, qty, QStringLiteral("L1")));
        return post_transfer(t.db(), transfer);
    }
    double dead_value() { return load_stock_kpis(t.db()).dead_stock_value.amount(QStringLiteral("RSD")); }
    QStringList dead_rows()
    {
        QStringList rows;
        for (const DeadStockRow& row : get_dead_stock(t.db())) {
            rows << QStringLiteral("%1/%2/%3/%4/%5")
                        .arg(row.wh_name, row.lot, row.last_date_in, row.last_issue)
                        .arg(row.whole_days_idle());
        }
        return rows;
    }
};

QString day(int days)
{
    return days_ago(days).left(10);
}

}  // namespace

// The lot received 200 days ago and issued from yesterday has moved: neither the key figure nor
// the list counts it; once the issue is deleted it has not moved for 200 days again.
TEST(StockMovement, AnIssueYesterdayIsMovement)
{
    Shop s;
    s.receive(200, 10);
    EXPECT_DOUBLE_EQ(s.dead_value(), 20);
    EXPECT_EQ(s.dead_rows(), QStringList({"Glavno/L1/" + day(200) + "//200"}));

    const PostedDocument issued = s.issue(1, 3);
    EXPECT_DOUBLE_EQ(s.dead_value(), 0);
    EXPECT_TRUE(s.dead_rows().isEmpty());
    // Every listed group is fresh now: 1 day since the later of receipt and issue.
    const std::vector<DeadStockRow> fresh = get_dead_stock(s.t.db(), 0, 0);
    ASSERT_EQ(fresh.size(), 1u);
    EXPECT_EQ(fresh[0].last_date_in, day(200));
    EXPECT_EQ(fresh[0].last_issue, day(1));
    EXPECT_EQ(fresh[0].whole_days_idle(), 1);

    // Deleted again: the record is stale until the next posting, and reads the same either way.
    delete_document(s.t.db(), issued.doc_id, QStringLiteral("EXIT"));
    EXPECT_DOUBLE_EQ(s.dead_value(), 20);
    EXPECT_EQ(s.dead_rows(), QStringList({"Glavno/L1/" + day(200) + "//200"}));
    s.t.add_item("OTHER");
    EntryRequest elsewhere;
    elsewhere.head.doc_no = QStringLiteral("UL-X");
    elsewhere.head.date = days_ago(0);
    elsewhere.wh_to = s.other;
    elsewhere.lines.push_back(entry_line(s.item, 1, 1.0, QVariant(), QVariant()));
    post_entry(s.t.db(), elsewhere);
    EXPECT_TRUE(s.t.db().execute_query("SELECT 1 FROM stock_pair_moves WHERE stale = 1").empty());
    EXPECT_DOUBLE_EQ(s.dead_value(), 20);
    EXPECT_EQ(s.dead_rows(), QStringList({"Glavno/L1/" + day(200) + "//200"}));
}

// Days count from the later of the last receipt and the last issue; a transfer out is an issue
// of the warehouse it leaves; the list and the key figure hold the same stock.
TEST(StockMovement, DaysFromTheLaterMovementAndTransfersOut)
{
    Shop s;
    s.receive(400, 10);
    s.issue(250, 2);
    EXPECT_EQ(s.dead_rows(), QStringList({"Glavno/L1/" + day(400) + "/" + day(250) + "/250"}));
    EXPECT_DOUBLE_EQ(s.dead_value(), 16);

    // The transfer out is movement of W1's stock; the piece it brought to W2 keeps its receipt of 400
    // days ago and has not moved there since: that piece is dead stock of W2.
    s.transfer(10, 1);
    EXPECT_DOUBLE_EQ(s.dead_value(), 2);
    EXPECT_EQ(s.dead_rows(), QStringList({"Drugo/L1/" + day(400) + "//400"}));
    const std::vector<DeadStockRow> quiet = get_dead_stock(s.t.db(), s.wh, 0);
    ASSERT_EQ(quiet.size(), 1u);
    EXPECT_EQ(quiet[0].last_issue, day(10));
    EXPECT_EQ(quiet[0].whole_days_idle(), 10);

    // A receipt of the same item in the same warehouse, in another lot, moves the whole pair.
    Shop r;
    r.receive(300, 5, QStringLiteral("OLD"));
    r.receive(300, 5, QStringLiteral("OLDER"));
    EXPECT_EQ(get_dead_stock(r.t.db()).size(), 2u);
    r.receive(5, 1, QStringLiteral("NEW"));
    EXPECT_TRUE(get_dead_stock(r.t.db()).empty());
    EXPECT_DOUBLE_EQ(r.dead_value(), 0);
}

// A whole list deleted at once leaves the record made again from what is left.
TEST(StockMovement, BulkDeletionsRemakeTheRecord)
{
    Shop s;
    s.receive(300, 4);
    const qint64 loc = s.t.add_location(s.wh, "A1");
    s.t.add_layer(s.item, s.wh, loc, QVariant(), 1, 1, 0, 2);
    EXPECT_TRUE(get_dead_stock(s.t.db()).empty());
    delete_all_rows(s.t.db(), QStringLiteral("locations"));
    EXPECT_EQ(s.dead_rows(), QStringList({"Glavno/L1/" + day(300) + "//300"}));
    const Rows kept = s.t.db().execute_query("SELECT stale FROM stock_pair_moves");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept.front().integer(QStringLiteral("stale")), 0);
}
