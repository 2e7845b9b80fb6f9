// The ledger after deletions is the ledger of the remaining documents posted afresh: random
// postings and deletions compared with a replay after every deletion, and the reproductions
// of the ways it used to differ (later issues kept, moved stock made new, same-day order by
// text form, prices averaged across currencies, "none" lots).

#include "core/ledger/document_undo.h"
#include "core/ledger/posting.h"
#include "core/ledger/reversal.h"
#include "core/ledger/stock_queries.h"
#include "ledger_replay.h"
#include "pair_moves_check.h"
#include "temp_database.h"

#include <QRandomGenerator>
#include <map>
#include <gtest/gtest.h>

using namespace tarvo;

namespace {

struct Ledger {
    TempDatabase t;
    Database& db = t.db();
    qint64 a = t.add_item("A");
    qint64 b = t.add_item("B");
    qint64 w1 = t.add_warehouse("W1");
    qint64 w2 = t.add_warehouse("W2");
    qint64 l1 = t.add_location(w1, "L1");
    qint64 l2 = t.add_location(w2, "L2");
    int numbers = 0;

    DocumentHead head(const QString& date)
    {
        DocumentHead h;
        h.doc_no = QStringLiteral("D-%1").arg(++numbers, 3, 10, QLatin1Char('0'));
        h.date = date;
        return h;
    }
    PostedDocument entry(qint64 item, qint64 wh, std::optional<qint64> loc, double qty, double price,
                         const QString& date, const QString& currency = "USD", const QVariant& lot = QVariant())
    {
        EntryRequest r;
        r.head = head(date);
        r.wh_to = wh;
        r.loc_to = loc;
        EntryLine line;
        line.item_id = item;
        line.qty = qty;
        line.unit_price = price;
        line.currency = currency;
        line.lot = lot;
        r.lines = {line};
        return post_entry(db, r);
    }
    PostedDocument exit(qint64 item, qint64 wh, std::optional<qint64> loc, double qty, const QString& date,
                        const QVariant& lot = QVariant())
    {
        ExitRequest r;
        r.head = head(date);
        r.wh_from = wh;
        r.loc_from = loc;
        IssueLine line;
        line.item_id = item;
        line.qty = qty;
        line.lot = lot;
        r.lines = {line};
        return post_exit(db, r);
    }
    PostedDocument transfer(qint64 item, qint64 wh_from, std::optional<qint64> loc_from, qint64 wh_to,
                            std::optional<qint64> loc_to, double qty, const QString& date)
    {
        TransferRequest r;
        r.head = head(date);
        r.wh_from = wh_from;
        r.loc_from = loc_from;
        r.wh_to = wh_to;
        r.loc_to = loc_to;
        IssueLine line;
        line.item_id = item;
        line.qty = qty;
        r.lines = {line};
        return post_transfer(db, r);
    }
    double value_of(qint64 doc_id)
    {
        return db.execute_query("SELECT TOTAL(qty * unit_price) FROM doc_lines WHERE doc_id = ?", {doc_id})
            .front()
            .value(0)
            .toDouble();
    }
    double stock_value(qint64 wh)
    {
        return db.execute_query("SELECT TOTAL((qty_in - qty_out) * unit_cost) FROM stock_layers WHERE wh_id = ?", {wh})
            .front()
            .value(0)
            .toDouble();
    }
    QStringList replayed()
    {
        TempDatabase fresh;
        replay_documents(db, fresh.db());
        return ledger_snapshot(fresh.db());
    }
};

// How many random histories to try: a few by default, more when asked for a long run.
quint32 seeds()
{
    const int asked = qEnvironmentVariableIntValue("TARVO_LEDGER_SEEDS");
    return asked > 0 ? static_cast<quint32>(asked) : 8u;
}

const QString JAN5 = QStringLiteral("2026-01-05T00:00:00");
const QString JAN6 = QStringLiteral("2026-01-06T00:00:00");

}  // namespace

// Entry 5 @ 10, entry 5 @ 20, exits X1 and X2 of 5 each; without X1, X2 takes the 10s. The same
// after deleting an entry or a transfer that later issues came after.
TEST(LedgerReplay, DeletingADocumentTakesLaterIssuesAgain)
{
    {
        Ledger l;
        l.entry(l.a, l.w1, std::nullopt, 5, 10, JAN5);
        l.entry(l.a, l.w1, std::nullopt, 5, 20, JAN6);
        const PostedDocument x1 = l.exit(l.a, l.w1, std::nullopt, 5, JAN6);
        const PostedDocument x2 = l.exit(l.a, l.w1, std::nullopt, 5, JAN6);
        EXPECT_DOUBLE_EQ(l.value_of(x2.doc_id), 100);

        const DocumentDeletion preview = preview_document_deletion(l.db, x1.doc_id, "EXIT");
        ASSERT_EQ(preview.status, DocumentDeletion::Status::Deleted);
        ASSERT_EQ(preview.cost_changes.size(), 1u);
        EXPECT_EQ(preview.cost_changes[0].doc_no, "D-004");
        EXPECT_DOUBLE_EQ(l.value_of(x2.doc_id), 100);  // the preview changes nothing

        const DocumentDeletion deleted = delete_document(l.db, x1.doc_id, "EXIT");
        ASSERT_EQ(deleted.status, DocumentDeletion::Status::Deleted) << deleted.message.toStdString();
        ASSERT_EQ(deleted.cost_changes.size(), 1u);
        EXPECT_EQ(cost_change_text(deleted.cost_changes[0]), QString::fromUtf8("D-004: 100.00 USD → 50.00 USD"));
        EXPECT_DOUBLE_EQ(l.value_of(x2.doc_id), 50);
        EXPECT_DOUBLE_EQ(l.stock_value(l.w1), 100);  // 5 @ 20 remain
        // The log keeps what the deletion did to the later document.
        const Rows logged =
            l.db.execute_query("SELECT what, doc_no FROM change_log WHERE kind = 'DOCUMENT_RECOSTED' ORDER BY id");
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_EQ(logged[0].text("doc_no"), "D-004");
        EXPECT_EQ(logged[0].text("what"), QString::fromUtf8("D-004: 100.00 USD → 50.00 USD"));
        EXPECT_EQ(ledger_snapshot(l.db), l.replayed());
    }
    {
        // An entry dated before the issues that took the other stock: without it they take the
        // later receipt, and the transfer's stock in W2 follows.
        Ledger l;
        const PostedDocument early = l.entry(l.a, l.w1, std::nullopt, 5, 10, JAN5);
        l.entry(l.a, l.w1, std::nullopt, 10, 20, JAN6);
        l.transfer(l.a, l.w1, std::nullopt, l.w2, l.l2, 4, JAN6);
        const PostedDocument x = l.exit(l.a, l.w2, l.l2, 3, JAN6);
        EXPECT_DOUBLE_EQ(l.value_of(x.doc_id), 30);
        ASSERT_EQ(delete_document(l.db, early.doc_id, "ENTRY").status, DocumentDeletion::Status::Deleted);
        EXPECT_DOUBLE_EQ(l.value_of(x.doc_id), 60);
        EXPECT_DOUBLE_EQ(l.stock_value(l.w2), 20);
        EXPECT_EQ(ledger_snapshot(l.db), l.replayed());
    }
}

// Where the later documents cannot be covered at all, the deletion is refused naming them.
TEST(LedgerReplay, DeletionIsRefusedOnlyWhereLaterIssuesCannotBeCovered)
{
    Ledger l;
    const PostedDocument first = l.entry(l.a, l.w1, std::nullopt, 5, 10, JAN5);
    const PostedDocument second = l.entry(l.a, l.w1, std::nullopt, 5, 20, JAN6);
    const PostedDocument tr = l.transfer(l.a, l.w1, std::nullopt, l.w2, std::nullopt, 8, JAN6);
    l.exit(l.a, l.w2, std::nullopt, 8, JAN6);
    const QStringList before = ledger_snapshot(l.db);
    for (const qint64 doc : {first.doc_id, second.doc_id}) {
        const DocumentDeletion refused = delete_document(l.db, doc, "ENTRY");
        EXPECT_EQ(refused.status, DocumentDeletion::Status::Failed);
        EXPECT_TRUE(refused.refused);
        // The transfer is named; the exit behind it only went short because of it.
        EXPECT_TRUE(refused.message.endsWith("the stock of this document was used by a later document: D-003 "
                                             "(delete it first)"))
            << refused.message.toStdString();
        EXPECT_EQ(ledger_snapshot(l.db), before);
    }
    EXPECT_FALSE(delete_document(l.db, tr.doc_id, "TRANSFER").refused == false);
}

// A transfer keeps the age of what it moves: re-shelving 5 @ 10 received 300 days ago onto a
// place holding 5 @ 20 received 100 days ago, an exit of 5 from there is priced 10.
TEST(LedgerReplay, MovedStockKeepsItsReceiptDate)
{
    Ledger l;
    l.entry(l.a, l.w1, std::nullopt, 5, 10, "2025-03-01T00:00:00");
    l.entry(l.a, l.w2, l.l2, 5, 20, "2025-09-01T00:00:00");
    const PostedDocument tr = l.transfer(l.a, l.w1, std::nullopt, l.w2, l.l2, 5, "2025-12-01T00:00:00");
    EXPECT_EQ(l.db.execute_query("SELECT date_in FROM stock_layers WHERE source_doc_id = ?", {tr.doc_id})
                  .front()
                  .text("date_in"),
              "2025-03-01T00:00:00");
    const PostedDocument x = l.exit(l.a, l.w2, l.l2, 5, "2025-12-02T00:00:00");
    EXPECT_DOUBLE_EQ(l.value_of(x.doc_id), 50);
}

// Rows dated by the database's clock ("2026-01-06 15:00:00") and form dates of the same day
// ("2026-01-06T00:00:00") are taken in the order of their moments.
TEST(LedgerReplay, SameDayRowsAreTakenInTheOrderOfTheirMoments)
{
    Ledger l;
    l.t.add_layer(l.a, l.w1, QVariant(), QVariant(), 5, 30);
    l.db.execute_query("UPDATE stock_layers SET date_in = '2026-01-06 15:00:00'");
    l.entry(l.a, l.w1, std::nullopt, 5, 10, JAN6);  // the morning's receipt
    const PostedDocument x = l.exit(l.a, l.w1, std::nullopt, 5, JAN6);
    EXPECT_DOUBLE_EQ(l.value_of(x.doc_id), 50);
}

// An exit that takes 5 @ 10 USD and 5 @ 1,000 RSD is stored as one line per currency.
TEST(LedgerReplay, AnIssueKeepsItsMoneyInItsCurrencies)
{
    Ledger l;
    l.entry(l.a, l.w1, std::nullopt, 5, 10, JAN5, "USD");
    l.entry(l.a, l.w1, std::nullopt, 5, 1000, JAN6, "RSD");
    const PostedDocument x = l.exit(l.a, l.w1, std::nullopt, 10, JAN6);
    const Rows lines = l.db.execute_query(
        "SELECT qty, unit_price, currency, request_row FROM doc_lines WHERE doc_id = ? ORDER BY id", {x.doc_id});
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text("currency"), "USD");
    EXPECT_DOUBLE_EQ(lines[0].real("qty"), 5);
    EXPECT_DOUBLE_EQ(lines[0].real("unit_price"), 10);
    EXPECT_EQ(lines[1].text("currency"), "RSD");
    EXPECT_DOUBLE_EQ(lines[1].real("qty"), 5);
    EXPECT_DOUBLE_EQ(lines[1].real("unit_price"), 1000);
    EXPECT_EQ(lines[0].integer("request_row"), 1);
    EXPECT_EQ(lines[1].integer("request_row"), 1);
}

// "none", "NONE", blanks and nothing are one place without a lot, wherever they are typed.
TEST(LedgerReplay, EveryFormOfNoLotIsOnePlace)
{
    Ledger l;
    l.entry(l.a, l.w1, std::nullopt, 5, 10, JAN5, "USD", "none");
    l.entry(l.a, l.w1, std::nullopt, 5, 10, JAN5, "USD", "  NONE ");
    l.entry(l.a, l.w1, std::nullopt, 5, 10, JAN5, "USD", " ");
    EXPECT_EQ(l.db.execute_query("SELECT COUNT(*) FROM stock_layers WHERE lot IS NOT NULL").front().value(0).toInt(),
              0);
    EXPECT_EQ(l.db.execute_query("SELECT COUNT(*) FROM doc_lines WHERE lot IS NOT NULL").front().value(0).toInt(), 0);
    l.exit(l.a, l.w1, std::nullopt, 15, JAN6, "None");
    EXPECT_DOUBLE_EQ(l.stock_value(l.w1), 0);
}

// Random entries, exits and transfers over two warehouses, locations, lots, currencies and
// same-day dates in both text forms; after every deletion the file equals the remaining
// documents posted afresh.
TEST(LedgerReplay, RandomPostingsAndDeletionsEqualAFreshReplay)
{
    int deletions = 0;
    int refusals = 0;
    for (quint32 seed = 1; seed <= seeds(); ++seed) {
        SCOPED_TRACE(seed);
        Ledger l;
        QRandomGenerator random(seed);
        const auto pick = [&](int n) { return static_cast<int>(random.bounded(n)); };
        const qint64 items[] = {l.a, l.b};
        struct Place {
            qint64 wh;
            std::optional<qint64> loc;
        };
        const Place places[] = {{l.w1, std::nullopt}, {l.w1, l.l1}, {l.w2, std::nullopt}, {l.w2, l.l2}};
        const QVariant lots[] = {QVariant(), QStringLiteral("L7")};
        const QString currencies[] = {"USD", "EUR"};
        for (int step = 0; step < 90; ++step) {
            // Form dates, and now and then the database clock's form of a later moment that day.
            const QString date = QStringLiteral("2026-01-%1%2")
                                     .arg(1 + step / 10, 2, 10, QLatin1Char('0'))
                                     .arg(pick(5) == 0 ? QStringLiteral(" 15:00:00") : QStringLiteral("T00:00:00"));
            const int op = pick(10);
            const qint64 item = items[pick(2)];
            const Place& place = places[pick(4)];
            const QVariant lot = lots[pick(2)];
            try {
                if (op < 4) {
                    l.entry(item, place.wh, place.loc, 1 + pick(8), 1 + pick(50) * 0.5, date, currencies[pick(2)], lot);
                } else if (op < 8) {
                    // One to three lines from one place, of any item and lot there, each within
                    // what the lines before it left.
                    std::vector<IssueLine> lines;
                    std::map<std::pair<qint64, QString>, double> asked;
                    for (int n = 1 + pick(3); n > 0; --n) {
                        const qint64 line_item = lines.empty() ? item : items[pick(2)];
                        const QVariant line_lot = lines.empty() ? lot : lots[pick(2)];
                        const Rows stock = l.db.execute_query(
                            "SELECT TOTAL(qty_in - qty_out) FROM stock_layers WHERE item_id = ? AND wh_id = ? AND "
                            "loc_id IS ? AND lot IS ?",
                            {line_item, place.wh, place.loc ? QVariant(*place.loc) : QVariant(), line_lot});
                        double& taken = asked[{line_item, line_lot.toString()}];
                        const double held = stock.front().value(0).toDouble() - taken;
                        if (held <= 1e-9) {
                            continue;
                        }
                        IssueLine line;
                        line.item_id = line_item;
                        line.qty = std::min(held, std::max(0.5, std::floor(held * (1 + pick(10)) / 10 * 2) / 2));
                        line.lot = line_lot;
                        taken += line.qty;
                        lines.push_back(line);
                    }
                    if (lines.empty()) {
                        continue;
                    }
                    if (op < 6) {
                        ExitRequest r;
                        r.head = l.head(date);
                        r.wh_from = place.wh;
                        r.loc_from = place.loc;
                        r.cost_method = pick(4) == 0 ? CostMethod::Average : CostMethod::Fifo;
                        r.lines = lines;
                        post_exit(l.db, r);
                    } else {
                        const Place& to = places[pick(4)];
                        TransferRequest r;
                        r.head = l.head(date);
                        r.wh_from = place.wh;
                        r.loc_from = place.loc;
                        r.wh_to = to.wh;
                        r.loc_to = to.loc;
                        r.lines = lines;
                        post_transfer(l.db, r);
                    }
                } else {
                    const Rows docs =
                        l.db.execute_query("SELECT id, doc_type FROM documents ORDER BY random() LIMIT 1");
                    if (docs.empty()) {
                        continue;
                    }
                    const QStringList before = ledger_snapshot(l.db);
                    const DocumentDeletion deletion =
                        delete_document(l.db, docs.front().integer("id"), docs.front().text("doc_type"));
                    if (deletion.status == DocumentDeletion::Status::Deleted) {
                        ++deletions;
                        ASSERT_EQ(ledger_snapshot(l.db), l.replayed()) << "step " << step;
                    } else {
                        ASSERT_TRUE(deletion.refused) << deletion.message.toStdString();
                        ++refusals;
                        ASSERT_EQ(ledger_snapshot(l.db), before);
                    }
                }
            } catch (const StockShortageError& e) {
                ADD_FAILURE() << "posting within the stock was refused at step " << step << ": "
                              << e.message().toStdString();
            }
            // The kept record of each pair's last movement follows every posting and deletion.
            ASSERT_EQ(stock_pair_moves_disagreements(l.db), QStringList()) << "step " << step;
        }
    }
    EXPECT_GT(deletions, 30);
    EXPECT_GT(refusals, 0);
}
