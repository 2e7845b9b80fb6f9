// The record of each item and warehouse's last receipt and last issue, kept by the database as
// documents are posted, deleted and counts closed: every settled pair holds what its layers and
// consumption records say, and a deletion leaves a pair to be reckoned again only when it took
// away what may have been the pair's last movement.

#include "core/counts/count_closing.h"
#include "core/counts/count_correction.h"
#include "core/counts/inventory_count.h"
#include "core/db/database.h"
#include "core/ledger/posting.h"
#include "core/ledger/reversal.h"
#include "pair_moves_check.h"
#include "temp_database.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace tarvo;

namespace {

QString days_ago(int days)
{
    return QDateTime::currentDateTimeUtc().addDays(-days).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

// One step of a history. Receive/Issue/Transfer post a document `days` ago (an issue and a
// transfer take from W1, first in first out); Delete deletes the `doc`-th document posted
// (0-based, the count's documents included); Count closes a count of W1 loaded from its stock,
// every place found with `qty`.
struct Step {
    enum class Kind { Receive, Issue, Transfer, Delete, Count } kind;
    int days = 0;
    double qty = 0;
    int doc = 0;
    QString lot = QString();
};

Step receive(int days, double qty, const QString& lot = QString())
{
    return {Step::Kind::Receive, days, qty, 0, lot};
}
Step issue(int days, double qty, const QString& lot = QString())
{
    return {Step::Kind::Issue, days, qty, 0, lot};
}
Step transfer(int days, double qty)
{
    return {Step::Kind::Transfer, days, qty, 0};
}
Step remove(int doc)
{
    return {Step::Kind::Delete, 0, 0, doc};
}
Step count(double qty)
{
    return {Step::Kind::Count, 0, qty, 0};
}

struct History {
    const char* name;
    std::vector<Step> steps;
    int stale_at_end;  // pairs left to be reckoned again after the last step
};

struct Ledger {
    TempDatabase t;
    qint64 w1 = t.add_warehouse("W1", "Glavno");
    qint64 w2 = t.add_warehouse("W2", "Drugo");
    qint64 item = t.add_item("A", "Boja");
    std::vector<std::pair<qint64, QString>> documents;
    int number = 0;

    void post(Step::Kind kind, int days, double qty, const QString& lot)
    {
        const QString no = QStringLiteral("D-%1").arg(++number);
        PostedDocument posted;
        if (kind == Step::Kind::Receive) {
            EntryRequest entry;
            entry.head.doc_no = no;
            entry.head.date = days_ago(days);
            entry.wh_to = w1;
            EntryLine line;
            line.item_id = item;
            line.qty = qty;
            line.unit_price = 2;
            line.currency = QStringLiteral("RSD");
            line.lot = lot.isEmpty() ? QVariant() : QVariant(lot);
            entry.lines.push_back(line);
            posted = post_entry(t.db(), entry);
            documents.emplace_back(posted.doc_id, QStringLiteral("ENTRY"));
            return;
        }
        IssueLine line;
        line.item_id = item;
        line.qty = qty;
        line.lot = lot.isEmpty() ? QVariant() : QVariant(lot);
        if (kind == Step::Kind::Issue) {
            ExitRequest exit;
            exit.head.doc_no = no;
            exit.head.date = days_ago(days);
            exit.wh_from = w1;
            exit.lines.push_back(line);
            posted = post_exit(t.db(), exit);
            documents.emplace_back(posted.doc_id, QStringLiteral("EXIT"));
        } else {
            TransferRequest move;
            move.head.doc_no = no;
            move.head.date = days_ago(days);
            move.wh_from = w1;
            move.wh_to = w2;
            move.lines.push_back(line);
            posted = post_transfer(t.db(), move);
            documents.emplace_back(posted.doc_id, QStringLiteral("TRANSFER"));
        }
    }

    void close_count_of_w1(double qty)
    {
        const qint64 id =
            create_count(t.db(), {QStringLiteral("POP-%1").arg(++number), w1, QDate::currentDate(), false, true});
        std::vector<CountedLine> counted;
        for (const CountLineRow& line : load_count_lines(t.db(), id)) {
            counted.push_back({line.id, qty});
        }
        ASSERT_EQ(close_count(t.db(), id, counted).outcome, CountClosing::Outcome::Closed);
        for (const CountDocument& document : count_correction_documents(t.db(), id)) {
            documents.emplace_back(document.id, document.doc_type);
        }
    }

    void run(const Step& step)
    {
        switch (step.kind) {
        case Step::Kind::Delete: {
            ASSERT_LT(step.doc, static_cast<int>(documents.size()));
            const auto& [id, type] = documents[step.doc];
            ASSERT_EQ(delete_document(t.db(), id, type).status, DocumentDeletion::Status::Deleted);
            break;
        }
        case Step::Kind::Count:
            close_count_of_w1(step.qty);
            break;
        default:
            post(step.kind, step.days, step.qty, step.lot);
        }
    }

    QStringList disagreements() { return stock_pair_moves_disagreements(t.db()); }

    qint64 stale_pairs()
    {
        return t.db()
            .execute_query(QStringLiteral("SELECT COUNT(*) AS n FROM stock_pair_moves WHERE stale = 1"))
            .front()
            .integer(QStringLiteral("n"));
    }
};

}  // namespace

TEST(StockPairMoves, AgreeWithTheLayersThroughEveryHistory)
{
    const std::vector<History> histories = {
        {"receipts and issues only", {receive(300, 10), receive(200, 5), issue(100, 4), issue(50, 8)}, 0},
        // Deleting an issue takes back and posts again the later issues of its layers: the last one
        // leaves and comes back, and the pair is reckoned again.
        {"an older issue deleted", {receive(300, 10), issue(200, 2), issue(100, 3), remove(1)}, 1},
        {"an older issue of another lot deleted",
         {receive(300, 10, "L1"), receive(300, 10, "L2"), issue(200, 2, "L1"), issue(100, 3, "L2"), remove(2)},
         0},
        {"the last issue deleted", {receive(300, 10), issue(200, 2), issue(100, 3), remove(2)}, 1},
        {"the last issue deleted, settled by the next posting",
         {receive(300, 10), issue(200, 2), issue(100, 3), remove(2), receive(10, 1)},
         0},
        {"an older receipt deleted", {receive(300, 10), receive(200, 5), remove(0)}, 0},
        {"the last receipt deleted", {receive(300, 10), receive(200, 5), remove(1)}, 1},
        {"a receipt deleted with nothing left", {receive(300, 10), remove(0)}, 1},
        {"a transfer deleted", {receive(300, 10), transfer(100, 4), issue(50, 1), remove(1)}, 2},
        {"a count that finds more, deleted again", {receive(300, 10), issue(20, 1), count(12), remove(2)}, 1},
        {"a count that finds less, deleted again", {receive(300, 10), receive(200, 3), count(4), remove(2)}, 1},
        {"a count, then an older issue deleted", {receive(300, 10), issue(200, 1), count(5), remove(1)}, 1},
        {"a count that finds more, then an older receipt deleted",
         {receive(300, 10), receive(200, 2), count(15), remove(1)},
         0},
        {"a count, deleted, then posting settles",
         {receive(300, 10), count(3), remove(1), receive(5, 1), issue(4, 1)},
         0},
    };
    for (const History& history : histories) {
        SCOPED_TRACE(history.name);
        Ledger ledger;
        for (std::size_t i = 0; i < history.steps.size(); ++i) {
            SCOPED_TRACE(static_cast<int>(i));
            ledger.run(history.steps[i]);
            if (::testing::Test::HasFatalFailure()) {
                return;
            }
            EXPECT_EQ(ledger.disagreements(), QStringList());
        }
        EXPECT_EQ(ledger.stale_pairs(), history.stale_at_end);
    }
}

// A file written with the triggers that marked a pair at every deletion gets the new ones at its
// next opening, and keeps no trace of the old.
TEST(StockPairMoves, AnEarlierFileGetsTheNewTriggers)
{
    TARVO_SQLITE_ONLY();  // an earlier file's triggers; a server's come with its schema's steps
    TempDatabase t;
    Database& db = t.db();
    db.execute_script(QStringLiteral(
        "DROP TRIGGER trg_stock_moves_layer_gone; DROP TRIGGER trg_stock_moves_returned; "
        "CREATE TRIGGER trg_stock_moves_layer_out AFTER DELETE ON stock_layers BEGIN "
        "UPDATE stock_pair_moves SET stale = 1 WHERE item_id = OLD.item_id AND wh_id = OLD.wh_id; END;"));
    t.reopen();
    QStringList triggers;
    for (const Row& row :
         t.db().execute_query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'trigger' ORDER BY name"))) {
        triggers << row.text(QStringLiteral("name"));
    }
    EXPECT_EQ(triggers,
              QStringList({"trg_stock_moves_layer_gone", "trg_stock_moves_layer_in", "trg_stock_moves_layer_moved",
                           "trg_stock_moves_returned", "trg_stock_moves_settle", "trg_stock_moves_taken"}));
}
