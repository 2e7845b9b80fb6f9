// Reversal and deletion of documents: the stock effect undone exactly, in any order of
// reversals, the fallback for lines without consumption records, and the refusals.

#include "core/base/console.h"
#include "core/ledger/posting.h"
#include "core/ledger/reversal.h"
#include "core/ledger/stock_consumption.h"
#include "temp_database.h"

#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace tarvo;

namespace {

const QString DAY = QStringLiteral("2024-06-01T00:00:00");

struct Fixture {
    TempDatabase t;
    Database& db = t.db();
    // The fixture rows go in with one commit (a commit per row costs a disk sync each).
    bool begun = (t.db().begin_transaction(), true);
    qint64 item = t.add_item("A-1");
    qint64 item2 = t.add_item("B-2");
    qint64 w1 = t.add_warehouse("W1");
    qint64 w2 = t.add_warehouse("W2");
    qint64 l2 = t.add_location(w2, "L2");
    int numbers = 0;
    bool committed = (t.db().commit_transaction(), true);

    DocumentHead head(const QString& date = DAY)
    {
        DocumentHead h;
        h.doc_no = QStringLiteral("DOC-%1").arg(++numbers);
        h.date = date;
        return h;
    }
    qint64 layer_on(qint64 it, qint64 wh, QVariant loc, double qty, double cost, const QString& date_in)
    {
        return db.execute_insert("INSERT INTO stock_layers (item_id, wh_id, loc_id, qty_in, unit_cost, date_in) "
                                 "VALUES (?, ?, ?, ?, ?, ?)",
                                 {it, wh, loc, qty, cost, date_in});
    }
    PostedDocument entry(qint64 it, qint64 wh, std::optional<qint64> loc, double qty, double price,
                         const QString& date = DAY)
    {
        EntryRequest r;
        r.head = head(date);
        r.wh_to = wh;
        r.loc_to = loc;
        EntryLine line;
        line.item_id = it;
        line.qty = qty;
        line.unit_price = price;
        r.lines = {line};
        return post_entry(db, r);
    }
    PostedDocument exit(qint64 it, qint64 wh, std::optional<qint64> loc, std::vector<double> qtys)
    {
        ExitRequest r;
        r.head = head();
        r.wh_from = wh;
        r.loc_from = loc;
        for (double q : qtys) {
            IssueLine line;
            line.item_id = it;
            line.qty = q;
            r.lines.push_back(line);
        }
        return post_exit(db, r);
    }
    PostedDocument transfer(qint64 it, qint64 from, std::optional<qint64> from_loc, qint64 to,
                            std::optional<qint64> to_loc, double qty, const QString& date = DAY)
    {
        TransferRequest r;
        r.head = head(date);
        r.wh_from = from;
        r.loc_from = from_loc;
        r.wh_to = to;
        r.loc_to = to_loc;
        IssueLine line;
        line.item_id = it;
        line.qty = qty;
        r.lines = {line};
        return post_transfer(db, r);
    }
    Row layer(qint64 id)
    {
        const Rows rows = db.execute_query("SELECT * FROM stock_layers WHERE id = ?", {id});
        return rows.empty() ? Row() : rows.front();
    }
    qint64 count(const char* table)
    {
        return db.execute_query(QStringLiteral("SELECT COUNT(*) AS n FROM %1").arg(QLatin1String(table)))
            .front()
            .integer("n");
    }
    // Every column of every layer, as text: two equal snapshots mean equal layers.
    QStringList layers_snapshot()
    {
        QStringList out;
        for (const Row& row : db.execute_query("SELECT * FROM stock_layers ORDER BY id")) {
            QStringList cells;
            for (const QVariant& v : row.values()) {
                cells << (v.isValid() ? v.toString() : QStringLiteral("NULL"));
            }
            out << cells.join('|');
        }
        return out;
    }
    // Reverses in a transaction of its own and rolls back on failure, as every caller does.
    ReversalResult reverse(qint64 doc_id)
    {
        db.begin_transaction();
        const ReversalResult result = reverse_document(db, doc_id);
        if (result.ok) {
            db.commit_transaction();
        } else {
            db.rollback_transaction();
        }
        return result;
    }
};

struct ConsoleCapture {
    QStringList lines;
    ConsoleCapture()
    {
        set_console_sink([this](const QString& line) { lines << line; });
    }
    ~ConsoleCapture() { set_console_sink({}); }
};

}  // namespace

TEST(Reversal, UntouchedEntryGoesWithItsLayers)
{
    Fixture f;
    const PostedDocument e = f.entry(f.item, f.w1, std::nullopt, 5, 2);
    const ReversalResult r = f.reverse(e.doc_id);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.message, QStringLiteral("Document %1 reversed successfully").arg(e.doc_id));
    EXPECT_EQ(f.count("stock_layers"), 0);
    EXPECT_EQ(f.count("doc_lines"), 0);
    EXPECT_EQ(f.count("documents"), 0);
}

TEST(Reversal, MissingDocumentChangesNothing)
{
    Fixture f;
    f.entry(f.item, f.w1, std::nullopt, 5, 2);
    const QStringList before = f.layers_snapshot();
    const ReversalResult r = f.reverse(999);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "Document 999 not found");
    EXPECT_EQ(f.layers_snapshot(), before);
    EXPECT_EQ(f.count("documents"), 1);
}

TEST(Reversal, ExitGivesBackWhatItTookAndRestoresTheLinks)
{
    Fixture f;
    const qint64 bare = f.layer_on(f.item, f.w1, QVariant(), 5, 10, "2024-01-01T00:00:00");  // linked to nothing
    const PostedDocument e = f.entry(f.item, f.w1, std::nullopt, 10, 20);
    const qint64 entered =
        f.db.execute_query("SELECT id FROM stock_layers WHERE source_doc_id = ?", {e.doc_id}).front().integer("id");
    const QStringList before = f.layers_snapshot();

    const PostedDocument x = f.exit(f.item, f.w1, std::nullopt, {8});
    EXPECT_DOUBLE_EQ(f.layer(bare).real("qty_out"), 5);
    EXPECT_DOUBLE_EQ(f.layer(entered).real("qty_out"), 3);

    EXPECT_TRUE(f.reverse(x.doc_id).ok);
    EXPECT_EQ(f.layers_snapshot(), before);  // qty_out 0 and the entry's link back on its layer
    EXPECT_EQ(f.layer(entered).integer("source_line_id"), e.line_ids[0]);
    EXPECT_TRUE(f.layer(bare).is_null("source_line_id"));
    EXPECT_EQ(f.count("stock_consumptions"), 0);
    // So the entry can be deleted again after its issue was deleted.
    EXPECT_TRUE(f.reverse(e.doc_id).ok);
    EXPECT_EQ(f.count("stock_layers"), 1);
}

TEST(Reversal, TransferRestoresSourcesAndRemovesEveryDestinationLayer)
{
    Fixture f;
    f.layer_on(f.item, f.w1, QVariant(), 5, 10, "2024-01-01T00:00:00");
    f.layer_on(f.item, f.w1, QVariant(), 10, 20, "2024-02-01T00:00:00");
    const QStringList before = f.layers_snapshot();
    const PostedDocument tr = f.transfer(f.item, f.w1, std::nullopt, f.w2, f.l2, 8);
    EXPECT_EQ(f.count("stock_layers"), 4);
    EXPECT_TRUE(f.reverse(tr.doc_id).ok);
    EXPECT_EQ(f.layers_snapshot(), before);
    EXPECT_EQ(f.count("documents"), 0);
}

// Stock a document created and that was used since keeps the document, naming the documents
// that used it; once the user of that stock is gone, the document goes too.
TEST(Reversal, DocumentWhoseStockWasUsedIsRefusedUntilTheUserIsGone)
{
    Fixture f;
    ConsoleCapture console;
    const PostedDocument e = f.entry(f.item, f.w1, std::nullopt, 10, 5);
    const PostedDocument tr = f.transfer(f.item, f.w1, std::nullopt, f.w2, f.l2, 6);
    const PostedDocument x = f.exit(f.item, f.w2, f.l2, {1});
    const QStringList used = f.layers_snapshot();

    const std::pair<qint64, QString> refusals[] = {{e.doc_id, "DOC-2"}, {tr.doc_id, "DOC-3"}};
    for (const auto& [doc, user] : refusals) {
        const ReversalResult r = f.reverse(doc);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, "Error reversing document: the stock of this document was used by a later document: "
                                 + user + " (delete it first)");
        EXPECT_EQ(f.layers_snapshot(), used);
    }
    EXPECT_EQ(f.count("documents"), 3);

    EXPECT_TRUE(f.reverse(x.doc_id).ok);
    EXPECT_FALSE(f.reverse(e.doc_id).ok);  // the transfer still uses the entry's stock
    EXPECT_TRUE(f.reverse(tr.doc_id).ok);
    EXPECT_TRUE(f.reverse(e.doc_id).ok);
    EXPECT_EQ(f.count("stock_layers"), 0);
    EXPECT_EQ(f.count("doc_lines"), 0);
}

// Three issues from one layer; the middle one goes first. The layer keeps the last issue's
// link, the chain of replaced links stays right, and the end state is the entry's own.
TEST(Reversal, MiddleConsumerFirstKeepsTheChainOfLinks)
{
    Fixture f;
    const PostedDocument e = f.entry(f.item, f.w1, std::nullopt, 10, 5);
    const qint64 layer = f.db.execute_query("SELECT id FROM stock_layers").front().integer("id");
    const PostedDocument x1 = f.exit(f.item, f.w1, std::nullopt, {1});
    const PostedDocument x2 = f.exit(f.item, f.w1, std::nullopt, {2});
    const PostedDocument x3 = f.exit(f.item, f.w1, std::nullopt, {3});
    EXPECT_EQ(f.layer(layer).integer("source_line_id"), x3.line_ids[0]);

    ASSERT_TRUE(f.reverse(x2.doc_id).ok);
    EXPECT_DOUBLE_EQ(f.layer(layer).real("qty_out"), 4);
    EXPECT_EQ(f.layer(layer).integer("source_line_id"), x3.line_ids[0]);
    EXPECT_EQ(f.db.execute_query("SELECT previous_line_id FROM stock_consumptions WHERE line_id = ?", {x3.line_ids[0]})
                  .front()
                  .integer("previous_line_id"),
              x1.line_ids[0]);

    ASSERT_TRUE(f.reverse(x3.doc_id).ok);
    EXPECT_EQ(f.layer(layer).integer("source_line_id"), x1.line_ids[0]);
    ASSERT_TRUE(f.reverse(x1.doc_id).ok);
    EXPECT_EQ(f.layer(layer).integer("source_line_id"), e.line_ids[0]);
    EXPECT_EQ(f.layer(layer).real("qty_out"), 0.0);
    EXPECT_TRUE(f.reverse(e.doc_id).ok);
}

// Entries, exits and transfers sharing layers, deleted in every order. A deletion refused
// because a later document still uses the stock changes nothing and is tried again after the
// others; every order ends with the layers exactly as before the documents.
TEST(Reversal, EveryOrderOfDeletionEndsWithTheLayersAsBefore)
{
    Fixture f;
    ConsoleCapture console;  // refused entries warn before the refusal
    f.layer_on(f.item, f.w1, QVariant(), 5, 10, "2024-01-01T00:00:00");
    f.layer_on(f.item, f.w1, QVariant(), 10.3, 20, "2024-02-01T00:00:00");
    f.layer_on(f.item2, f.w1, QVariant(), 3, 1, "2024-02-01T00:00:00");
    const QStringList initial = f.layers_snapshot();

    std::vector<qint64> docs;
    docs.push_back(f.entry(f.item, f.w1, std::nullopt, 4.2, 30, "2024-06-01T00:00:00").doc_id);
    docs.push_back(f.exit(f.item, f.w1, std::nullopt, {8, 0.1}).doc_id);                                    // 5 + 3.1
    docs.push_back(f.transfer(f.item, f.w1, std::nullopt, f.w2, f.l2, 9.1, "2024-06-02T00:00:00").doc_id);  // 7.2 + 1.9
    docs.push_back(f.exit(f.item, f.w1, std::nullopt, {0.7, 0.3}).doc_id);  // the entry's layer
    docs.push_back(f.exit(f.item, f.w2, f.l2, {7.5}).doc_id);               // both destination layers
    docs.push_back(f.exit(f.item, f.w1, std::nullopt, {1.2}).doc_id);       // the entry's layer again
    ASSERT_EQ(f.count("documents"), 6);

    // qty_out of every layer is the sum of its records (all layers started unused); the layer
    // names the line of its last record; each record replaced the link of the one before it,
    // and the first one the link of the layer's creator.
    const auto check_records = [&] {
        const char* const checks[] = {
            "SELECT sl.id FROM stock_layers sl WHERE abs(sl.qty_out - "
            "(SELECT COALESCE(SUM(qty), 0) FROM stock_consumptions c WHERE c.layer_id = sl.id)) > 1e-9",
            "SELECT sl.id FROM stock_layers sl WHERE EXISTS (SELECT 1 FROM stock_consumptions c WHERE c.layer_id = "
            "sl.id) "
            "AND sl.source_line_id IS NOT (SELECT line_id FROM stock_consumptions c WHERE c.layer_id = sl.id ORDER BY "
            "c.id DESC LIMIT 1)",
            "SELECT c.id FROM stock_consumptions c WHERE EXISTS (SELECT 1 FROM stock_consumptions p WHERE p.layer_id = "
            "c.layer_id AND p.id < c.id) "
            "AND c.previous_line_id IS NOT (SELECT p.line_id FROM stock_consumptions p WHERE p.layer_id = c.layer_id "
            "AND p.id < c.id "
            "ORDER BY p.id DESC LIMIT 1)",
            "SELECT c.id FROM stock_consumptions c JOIN stock_layers sl ON sl.id = c.layer_id "
            "WHERE NOT EXISTS (SELECT 1 FROM stock_consumptions p WHERE p.layer_id = c.layer_id AND p.id < c.id) "
            "AND NOT ((sl.source_doc_id IS NULL AND c.previous_line_id IS NULL) "
            "OR c.previous_line_id IN (SELECT id FROM doc_lines WHERE doc_id = sl.source_doc_id))",
        };
        for (const char* check : checks) {
            if (!f.db.execute_query(QString::fromLatin1(check)).empty()) {
                ADD_FAILURE() << check;
                return false;
            }
        }
        return true;
    };
    ASSERT_TRUE(check_records());

    // Each order runs inside a savepoint of one transaction and is undone afterwards.
    std::vector<int> order{0, 1, 2, 3, 4, 5};
    int orders = 0;
    f.db.begin_transaction();
    do {
        f.db.execute_script("SAVEPOINT one_order");
        std::vector<int> pending = order;
        while (!pending.empty()) {
            std::vector<int> refused;
            for (const int i : pending) {
                f.db.execute_script("SAVEPOINT attempt");
                const QStringList before = f.layers_snapshot();
                const ReversalResult r = reverse_document(f.db, docs[i]);
                if (r.ok) {
                    f.db.execute_script("RELEASE attempt");
                } else {
                    EXPECT_TRUE(
                        r.message.startsWith("Error reversing document: the stock of this document was used by "))
                        << r.message.toStdString();
                    f.db.execute_script("ROLLBACK TO attempt; RELEASE attempt");
                    EXPECT_EQ(f.layers_snapshot(), before);
                    refused.push_back(i);
                }
                ASSERT_TRUE(check_records());
            }
            ASSERT_LT(refused.size(), pending.size()) << "no deletion went through";
            pending = refused;
        }
        EXPECT_EQ(f.layers_snapshot(), initial)
            << "order " << order[0] << order[1] << order[2] << order[3] << order[4] << order[5];
        EXPECT_EQ(f.count("stock_consumptions"), 0);
        EXPECT_EQ(f.count("doc_lines"), 0);
        f.db.execute_script("ROLLBACK TO one_order; RELEASE one_order");
        ++orders;
    } while (std::next_permutation(order.begin(), order.end()));
    f.db.rollback_transaction();
    EXPECT_EQ(orders, 720);
    EXPECT_EQ(f.count("documents"), 6);
}

// Lines posted before consumption was recorded: the layers that name the line give the
// quantity back when they account for exactly the line's quantity. Where a later consumer's
// link hides part of it, any split would be a guess: the deletion is refused, changing nothing.
TEST(Reversal, LinesWithoutRecordsFallBackToTheLinksOnlyWhenExact)
{
    {
        Fixture f;
        const qint64 a = f.layer_on(f.item, f.w1, QVariant(), 5, 10, "2024-01-01T00:00:00");
        const qint64 b = f.layer_on(f.item, f.w1, QVariant(), 10, 20, "2024-02-01T00:00:00");
        const PostedDocument x = f.exit(f.item, f.w1, std::nullopt, {8});
        f.db.execute_query("DELETE FROM stock_consumptions");  // as an older file has them
        EXPECT_TRUE(f.reverse(x.doc_id).ok);
        EXPECT_DOUBLE_EQ(f.layer(a).real("qty_out"), 0);
        EXPECT_DOUBLE_EQ(f.layer(b).real("qty_out"), 0);
        EXPECT_TRUE(f.layer(b).is_null("source_line_id"));
    }
    Fixture f;
    f.layer_on(f.item, f.w1, QVariant(), 5, 10, "2024-01-01T00:00:00");
    f.layer_on(f.item, f.w1, QVariant(), 10, 20, "2024-02-01T00:00:00");
    const PostedDocument x = f.exit(f.item, f.w1, std::nullopt, {8});
    const PostedDocument tr = f.transfer(f.item, f.w1, std::nullopt, f.w2, f.l2, 4);  // 4 from b, after x's 3
    f.db.execute_query("DELETE FROM stock_consumptions");
    const QStringList before = f.layers_snapshot();
    for (const qint64 doc : {x.doc_id, tr.doc_id}) {
        const ReversalResult refused = f.reverse(doc);
        EXPECT_FALSE(refused.ok);
        EXPECT_TRUE(refused.stock_used_later);
        EXPECT_TRUE(refused.message.contains("cannot be given back exactly")) << refused.message.toStdString();
        EXPECT_EQ(f.layers_snapshot(), before);
    }
}

// A count shortage beyond the stock recorded its uncovered part without a layer; reversing it
// gives back only what layers gave.
TEST(Reversal, UncoveredPartOfAShortageIsNotGivenBack)
{
    Fixture f;
    const qint64 a = f.layer_on(f.item, f.w1, QVariant(), 6, 10, DAY);
    const QStringList before = f.layers_snapshot();
    std::vector<qint64> docs;
    for (const double stock_before : {6.0, 0.0}) {
        (void)stock_before;
        const qint64 doc = f.db.execute_insert("INSERT INTO documents (doc_type, doc_no, date) VALUES ('EXIT', ?, ?)",
                                               {QStringLiteral("IZ-%1").arg(docs.size()), DAY});
        const qint64 line =
            f.db.execute_insert("INSERT INTO doc_lines (doc_id, item_id, qty) VALUES (?, ?, 10)", {doc, f.item});
        apply_consumption(f.db, line,
                          plan_fifo_consumption(select_fifo_layers(f.db, f.item, f.w1, std::nullopt, QVariant()), 10));
        docs.push_back(doc);
    }
    EXPECT_DOUBLE_EQ(f.layer(a).real("qty_out"), 6);
    // The second found nothing at all, yet it is recorded and can be deleted.
    EXPECT_TRUE(f.reverse(docs[1]).ok);
    EXPECT_TRUE(f.reverse(docs[0]).ok);
    EXPECT_EQ(f.layers_snapshot(), before);
    EXPECT_EQ(f.count("stock_consumptions"), 0);
}

// An entry whose stock can no longer be found through its links (an earlier version wrote it
// without them) cannot be taken back exactly: refused, not "deleted" with a warning.
TEST(Reversal, EntryWhoseLayerIsNotLinkedIsRefused)
{
    const char* cases[] = {"DELETE FROM stock_layers", "UPDATE stock_layers SET source_doc_id = NULL, "
                                                       "source_line_id = NULL"};
    for (const char* unlink : cases) {
        Fixture f;
        const PostedDocument e = f.entry(f.item, f.w1, std::nullopt, 5, 2);
        f.db.execute_query(unlink);
        const QStringList before = f.layers_snapshot();
        const DocumentDeletion refused = delete_document(f.db, e.doc_id, "ENTRY");
        EXPECT_EQ(refused.status, DocumentDeletion::Status::Failed) << unlink;
        EXPECT_TRUE(refused.refused);
        EXPECT_TRUE(refused.message.contains("cannot be taken back exactly")) << refused.message.toStdString();
        EXPECT_EQ(f.count("documents"), 1);
        EXPECT_EQ(f.layers_snapshot(), before);
    }
}

TEST(Reversal, OtherTypesGoWithTheirLinesAndLeaveStock)
{
    Fixture f;
    f.layer_on(f.item, f.w1, QVariant(), 5, 10, DAY);
    const QStringList before = f.layers_snapshot();
    for (const char* type : {"CORRECTION", "COUNT", "SOMETHING"}) {
        const qint64 doc = f.db.execute_insert("INSERT INTO documents (doc_type, doc_no, date) VALUES (?, ?, ?)",
                                               {type, QString::fromLatin1(type), DAY});
        f.db.execute_insert("INSERT INTO doc_lines (doc_id, item_id, qty) VALUES (?, ?, 5)", {doc, f.item});
        EXPECT_TRUE(f.reverse(doc).ok) << type;
    }
    EXPECT_EQ(f.count("documents"), 0);
    EXPECT_EQ(f.count("doc_lines"), 0);
    EXPECT_EQ(f.layers_snapshot(), before);
}

TEST(DocumentDeletion, OutcomesAndFailureTexts)
{
    Fixture f;
    ConsoleCapture console;
    const PostedDocument e = f.entry(f.item, f.w1, std::nullopt, 10, 5);
    const PostedDocument x = f.exit(f.item, f.w1, std::nullopt, {4});

    EXPECT_EQ(delete_document(f.db, 999, "ENTRY").status, DocumentDeletion::Status::NotFound);
    EXPECT_EQ(f.db.transaction_depth(), 0);

    const DocumentDeletion refused = delete_document(f.db, e.doc_id, "ENTRY");
    EXPECT_EQ(refused.status, DocumentDeletion::Status::Failed);
    EXPECT_EQ(refused.message, "Failed to reverse ENTRY document: Error reversing document: the stock of this "
                               "document was used by a later document: DOC-2 (delete it first)");
    EXPECT_EQ(f.count("documents"), 2);

    EXPECT_EQ(delete_document(f.db, x.doc_id, "EXIT").status, DocumentDeletion::Status::Deleted);
    EXPECT_EQ(delete_document(f.db, e.doc_id, "ENTRY").status, DocumentDeletion::Status::Deleted);
    EXPECT_EQ(f.count("documents"), 0);
    EXPECT_EQ(f.count("stock_layers"), 0);
}

// A correction that carries a count takes the count's other documents with it, all or nothing.
TEST(DocumentDeletion, CorrectionTakesTheDocumentsOfItsCount)
{
    Fixture f;
    ConsoleCapture console;
    const qint64 count_id = f.db.execute_insert(
        "INSERT INTO inventory_counts (doc_no, wh_id, date_start) VALUES ('POP-1', ?, ?)", {f.w1, DAY});
    f.layer_on(f.item, f.w1, QVariant(), 5, 10, "2024-01-01T00:00:00");
    const PostedDocument surplus = f.entry(f.item2, f.w1, std::nullopt, 3, 1);
    const PostedDocument shortage = f.exit(f.item, f.w1, std::nullopt, {2});
    const qint64 correction = f.db.execute_insert(
        "INSERT INTO documents (doc_type, doc_no, date, source_count_id) VALUES ('CORRECTION', 'KOR-1', ?, ?)",
        {DAY, count_id});
    const PostedDocument unrelated = f.entry(f.item, f.w1, std::nullopt, 1, 1);
    f.db.execute_query("UPDATE documents SET source_count_id = ? WHERE id IN (?, ?)",
                       {count_id, surplus.doc_id, shortage.doc_id});

    // The surplus's stock is used: nothing of the three goes.
    const PostedDocument user = f.exit(f.item2, f.w1, std::nullopt, {1});
    const QStringList before = f.layers_snapshot();
    const DocumentDeletion refused = delete_document(f.db, correction, "CORRECTION");
    EXPECT_EQ(refused.status, DocumentDeletion::Status::Failed);
    EXPECT_TRUE(refused.message.startsWith("Failed to reverse related ENTRY document: Error reversing document: "
                                           "the stock of this document was used by a later document: DOC-"))
        << refused.message.toStdString();
    EXPECT_EQ(f.layers_snapshot(), before);
    EXPECT_EQ(f.count("documents"), 5);

    ASSERT_EQ(delete_document(f.db, user.doc_id, "EXIT").status, DocumentDeletion::Status::Deleted);
    EXPECT_EQ(delete_document(f.db, correction, "CORRECTION").status, DocumentDeletion::Status::Deleted);
    const Rows left = f.db.execute_query("SELECT id FROM documents");
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left.front().integer("id"), unrelated.doc_id);
    EXPECT_DOUBLE_EQ(f.db.execute_query("SELECT SUM(qty_out) AS s FROM stock_layers").front().real("s"), 0);
}

// A file from before consumption was recorded gets the empty table when opened; what it posted
// earlier reverses through the links, what is posted now is recorded.
TEST(Reversal, OlderFileGetsTheTableAndKeepsWorking)
{
    TARVO_SQLITE_ONLY();  // a server's schema is made by its own steps, never upgraded from an older file's
    Fixture f;
    ConsoleCapture console;
    const qint64 layer = f.layer_on(f.item, f.w1, QVariant(), 10, 4, "2024-01-01T00:00:00");
    // An issue of 3 as the earlier release wrote it: qty_out and the link, nothing else.
    const qint64 old_exit = f.db.execute_insert(
        "INSERT INTO documents (doc_type, doc_no, date, wh_from) VALUES ('EXIT', 'IZ-OLD', ?, ?)", {DAY, f.w1});
    const qint64 old_line =
        f.db.execute_insert("INSERT INTO doc_lines (doc_id, item_id, qty) VALUES (?, ?, 3)", {old_exit, f.item});
    f.db.execute_query("UPDATE stock_layers SET qty_out = 3, source_line_id = ? WHERE id = ?", {old_line, layer});
    f.db.execute_script("DROP TABLE stock_consumptions");
    f.t.reopen();
    Database& db = f.t.db();  // f.db named the connection that was closed
    EXPECT_EQ(db.execute_query("SELECT COUNT(*) AS n FROM stock_consumptions").front().integer("n"), 0);

    ExitRequest r;
    r.head.doc_no = "IZ-NEW";
    r.head.date = DAY;
    r.wh_from = f.w1;
    IssueLine line;
    line.item_id = f.item;
    line.qty = 2;
    r.lines = {line};
    const PostedDocument fresh = post_exit(db, r);
    const Rows records = db.execute_query("SELECT layer_id, qty, previous_line_id FROM stock_consumptions");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].integer("previous_line_id"), old_line);

    // Deleting the old issue gives the new one back first, which restores the old link; the old
    // issue then gives back exactly its 3 and the new one takes its 2 again.
    EXPECT_EQ(delete_document(db, old_exit, "EXIT").status, DocumentDeletion::Status::Deleted);
    Row after = db.execute_query("SELECT qty_out, source_line_id FROM stock_layers WHERE id = ?", {layer}).front();
    EXPECT_EQ(after.real("qty_out"), 2.0);
    EXPECT_EQ(after.integer("source_line_id"), fresh.line_ids[0]);
    EXPECT_EQ(delete_document(db, fresh.doc_id, "EXIT").status, DocumentDeletion::Status::Deleted);
    after = db.execute_query("SELECT qty_out, source_line_id FROM stock_layers WHERE id = ?", {layer}).front();
    EXPECT_EQ(after.real("qty_out"), 0.0);
    EXPECT_TRUE(after.is_null("source_line_id"));
}

// A file of the older schema, upgraded in place, has the link columns but no foreign keys on
// them: a used entry or transfer must still be refused, and nothing may appear from nothing.
TEST(Reversal, UpgradedFileRefusesDeletingUsedStock)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.db"));
    {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &raw), SQLITE_OK);
        const char* old_schema = R"(
            CREATE TABLE items (id INTEGER PRIMARY KEY AUTOINCREMENT, code TEXT UNIQUE NOT NULL, name TEXT NOT NULL,
                type TEXT NOT NULL, uom TEXT NOT NULL, barcode TEXT);
            CREATE TABLE warehouses (id INTEGER PRIMARY KEY AUTOINCREMENT, code TEXT UNIQUE NOT NULL, name TEXT NOT NULL);
            CREATE TABLE stock_layers (id INTEGER PRIMARY KEY AUTOINCREMENT, item_id INTEGER NOT NULL, wh_id INTEGER NOT NULL,
                loc_id INTEGER, lot TEXT, qty_in REAL NOT NULL, qty_out REAL DEFAULT 0, unit_cost REAL NOT NULL,
                currency TEXT DEFAULT 'USD', date_in TIMESTAMP NOT NULL, expiry_date TIMESTAMP,
                created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP);
            CREATE TABLE documents (id INTEGER PRIMARY KEY AUTOINCREMENT, doc_type TEXT NOT NULL, doc_no TEXT UNIQUE NOT NULL,
                date TIMESTAMP NOT NULL, wh_from INTEGER, wh_to INTEGER, note TEXT, created_by TEXT,
                created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP);
            INSERT INTO items (code, name, type, uom) VALUES ('A', 'Alpha', 'MAT', 'kom');
            INSERT INTO warehouses (code, name) VALUES ('W1', 'Main');
            INSERT INTO warehouses (code, name) VALUES ('W2', 'Other');
        )";
        ASSERT_EQ(sqlite3_exec(raw, old_schema, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(raw);
    }
    Database db(path);
    ASSERT_EQ(db.execute_query("PRAGMA foreign_key_list(stock_layers)").size(), 0u);
    ConsoleCapture console;

    EntryRequest entry;
    entry.head.doc_no = QStringLiteral("UL-1");
    entry.head.date = DAY;
    entry.wh_to = 1;
    EntryLine in;
    in.item_id = 1;
    in.qty = 10;
    in.unit_price = 5;
    entry.lines = {in};
    const PostedDocument e = post_entry(db, entry);

    TransferRequest transfer;
    transfer.head.doc_no = QStringLiteral("TR-1");
    transfer.head.date = DAY;
    transfer.wh_from = 1;
    transfer.wh_to = 2;
    IssueLine moved;
    moved.item_id = 1;
    moved.qty = 4;
    transfer.lines = {moved};
    const PostedDocument tr = post_transfer(db, transfer);

    ExitRequest exit;
    exit.head.doc_no = QStringLiteral("IZ-1");
    exit.head.date = DAY;
    exit.wh_from = 2;
    IssueLine out = moved;
    out.qty = 1;
    exit.lines = {out};
    const PostedDocument x = post_exit(db, exit);

    const auto total = [&db] {
        return db.execute_query("SELECT COALESCE(SUM(qty_in - qty_out), 0) AS s FROM stock_layers").front().real("s");
    };
    ASSERT_DOUBLE_EQ(total(), 9);

    const DocumentDeletion used_entry = delete_document(db, e.doc_id, "ENTRY");
    EXPECT_EQ(used_entry.status, DocumentDeletion::Status::Failed);
    EXPECT_EQ(used_entry.message, "Failed to reverse ENTRY document: Error reversing document: the stock of this "
                                  "document was used by a later document: TR-1 (delete it first)");
    const DocumentDeletion used_transfer = delete_document(db, tr.doc_id, "TRANSFER");
    EXPECT_EQ(used_transfer.status, DocumentDeletion::Status::Failed);
    EXPECT_TRUE(used_transfer.message.endsWith("used by a later document: IZ-1 (delete it first)"))
        << used_transfer.message.toStdString();
    EXPECT_DOUBLE_EQ(total(), 9);
    EXPECT_EQ(db.execute_query("SELECT COUNT(*) AS n FROM documents").front().integer("n"), 3);

    // Taken away newest first, every document goes and no stock is left behind.
    EXPECT_EQ(delete_document(db, x.doc_id, "EXIT").status, DocumentDeletion::Status::Deleted);
    EXPECT_EQ(delete_document(db, tr.doc_id, "TRANSFER").status, DocumentDeletion::Status::Deleted);
    EXPECT_EQ(delete_document(db, e.doc_id, "ENTRY").status, DocumentDeletion::Status::Deleted);
    EXPECT_DOUBLE_EQ(total(), 0);
    EXPECT_EQ(db.execute_query("SELECT COUNT(*) AS n FROM stock_layers").front().integer("n"), 0);
}
