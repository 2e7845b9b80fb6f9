// Posting of entries, exits and transfers: what each writes, first in first out consumption,
// the shortage refusal and the rollback of a document that fails on any line.

#include "core/ledger/posting.h"
#include "core/ledger/stock_consumption.h"
#include "temp_database.h"

#include <functional>
#include <gtest/gtest.h>

using namespace tarvo;

namespace {

const QString DAY = QStringLiteral("2024-06-01T00:00:00");

// Fills the parts of a head that the tests share. The flag new_number_if_taken is left at its
// default, and the tests that need it set it themselves.
DocumentHead head(const QString& doc_no, const QString& date = DAY)
{
    DocumentHead h;
    h.doc_no = doc_no;
    h.date = date;
    h.note = QStringLiteral("napomena");
    return h;
}

// A layer with an explicit receipt date text, so that FIFO order is under the test's control.
qint64 add_layer_on(TempDatabase& t, qint64 item, qint64 wh, QVariant loc, QVariant lot, double qty, double cost,
                    const QString& date_in, const QString& currency = "USD", QVariant expiry = QVariant())
{
    // Goes straight to the table and past posting, so the layer has no source document or line.
    // Tests rely on these links being NULL until an issue sets them.
    return t.db().execute_insert(
        "INSERT INTO stock_layers (item_id, wh_id, loc_id, lot, qty_in, unit_cost, currency, date_in, expiry_date) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {item, wh, loc, lot, qty, cost, currency, date_in, expiry});
}

Row layer(TempDatabase& t, qint64 id)
{
    const Rows rows = t.db().execute_query("SELECT * FROM stock_layers WHERE id = ?", {id});
    // An unknown id gives an empty Row, as front() on an empty result would be undefined.
    return rows.empty() ? Row() : rows.front();
}

// A table name cannot be a bound parameter, so it becomes part of the statement. Callers pass
// fixed names.
qint64 count_of(TempDatabase& t, const char* table)
{
    return t.db()
        .execute_query(QStringLiteral("SELECT COUNT(*) AS n FROM %1").arg(QLatin1String(table)))
        .front()
        .integer("n");
}

// Without a third argument the lot is an invalid QVariant, which asks for stock that has no lot.
IssueLine issue(qint64 item, double qty, QVariant lot = QVariant())
{
    IssueLine line;
    line.item_id = item;
    line.qty = qty;
    line.lot = lot;
    return line;
}

// Members are initialised in the order they are declared, and the struct uses that as its script:
// open the database, begin, add the rows, commit. The two flags exist only to place those calls in
// the sequence; the comma expression runs the call and yields true. Moving a member changes what
// happens when.
struct Fixture {
    TempDatabase t;
    // The fixture rows go in with one commit (a commit per row costs a disk sync each).
    bool begun = (t.db().begin_transaction(), true);
    qint64 item = t.add_item("A-1", "Vijak");
    qint64 item2 = t.add_item("B-2", "Matica");
    qint64 w1 = t.add_warehouse("W1");
    qint64 w2 = t.add_warehouse("W2");
    qint64 l1 = t.add_location(w1, "L1");
    qint64 l2 = t.add_location(w2, "L2");
    // Must stay last. A row added below it would get its own commit, and without it each test
    // would start inside an open transaction and fail its checks for a depth of 0.
    bool committed = (t.db().commit_transaction(), true);
};

}  // namespace

// Compares each stored line with the layer made from it, field by field, so the test also notices
// values swapped between lines.
TEST(EntryPosting, WritesDocumentLinesAndOneLinkedLayerPerLine)
{
    Fixture f;
    EntryRequest request;
    request.head = head("UL-20240601-100000");
    request.wh_to = f.w1;
    request.loc_to = f.l1;
    EntryLine a;
    a.item_id = f.item;
    a.qty = 5;
    a.unit_price = 12.5;
    a.currency = "EUR";
    a.lot = "L-7";
    a.expiry_date = "2000-01-01T00:00:00";
    EntryLine b = a;  // the same item, lot and price once more: a second layer of its own
    EntryLine c;
    c.item_id = f.item2;
    c.qty = 0.01;
    c.unit_price = 0;  // a price of 0 is a valid cost
    request.lines = {a, b, c};

    const PostedDocument posted = post_entry(f.t.db(), request);
    // The ids are used as indexes into the request's order below, so their number is checked
    // first.
    ASSERT_EQ(posted.line_ids.size(), 3u);

    const Row doc = f.t.db().execute_query("SELECT * FROM documents WHERE id = ?", {posted.doc_id}).front();
    EXPECT_EQ(doc.text("doc_type"), "ENTRY");
    EXPECT_EQ(doc.text("doc_no"), "UL-20240601-100000");
    EXPECT_EQ(doc.text("date"), DAY);
    EXPECT_EQ(doc.integer("wh_to"), f.w1);
    EXPECT_TRUE(doc.is_null("wh_from"));
    EXPECT_TRUE(doc.is_null("source_count_id"));
    EXPECT_EQ(doc.text("note"), "napomena");
    // The login name of who posted it: on a server, the server's user.
    EXPECT_EQ(doc.text("created_by"), testing_on_server()
                                          ? f.t.db().execute_query("SELECT current_user AS who").front().text("who")
                                          : current_user_name());

    // Sorting by id gives the layers in the order they were written, which is expected to be the
    // order of the request's lines.
    const Rows layers = f.t.db().execute_query("SELECT * FROM stock_layers ORDER BY id");
    ASSERT_EQ(layers.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const Row line = f.t.db().execute_query("SELECT * FROM doc_lines WHERE id = ?", {posted.line_ids[i]}).front();
        const Row& l = layers[i];
        EXPECT_EQ(l.integer("source_doc_id"), posted.doc_id);
        EXPECT_EQ(l.integer("source_line_id"), posted.line_ids[i]);
        EXPECT_EQ(l.integer("item_id"), line.integer("item_id"));
        EXPECT_EQ(l.integer("wh_id"), f.w1);
        EXPECT_EQ(l.integer("loc_id"), f.l1);
        EXPECT_EQ(line.integer("loc_to"), f.l1);
        EXPECT_TRUE(line.is_null("loc_from"));
        // Compared as raw values, not as texts, because the third line has no lot and its layer
        // must hold none either.
        EXPECT_EQ(l.value("lot"), line.value("lot"));
        EXPECT_DOUBLE_EQ(l.real("qty_in"), line.real("qty"));
        EXPECT_DOUBLE_EQ(l.real("qty_out"), 0);
        EXPECT_DOUBLE_EQ(l.real("unit_cost"), line.real("unit_price"));
        EXPECT_EQ(l.text("currency"), line.text("currency"));
        EXPECT_EQ(l.text("date_in"), DAY);
    }
    EXPECT_EQ(layers[0].text("lot"), "L-7");
    EXPECT_EQ(layers[0].text("currency"), "EUR");
    EXPECT_EQ(layers[0].text("expiry_date"), "2000-01-01T00:00:00");
    EXPECT_TRUE(layers[2].is_null("lot"));
    EXPECT_DOUBLE_EQ(layers[2].real("unit_cost"), 0);
    // An entry only adds stock, so it must not leave a consumption record.
    EXPECT_EQ(count_of(f.t, "stock_consumptions"), 0);
}

TEST(EntryPosting, LineWithoutItemIsRefusedAndNothingStays)
{
    Fixture f;
    EntryRequest request;
    request.head = head("UL-1");
    request.wh_to = f.w1;
    EntryLine good;
    good.item_id = f.item;
    good.qty = 1;
    // item_id is left as EntryLine sets it. The refusal comes from the table's NOT NULL rule, as
    // the checks below show, and reaches the caller as a database error.
    EntryLine missing;  // the form had no item to choose
    missing.qty = 1;
    // The good line comes first, so its line and layer can already be written when the second
    // fails. The zero counts below then prove a rollback and not merely an early check.
    request.lines = {good, missing};
    try {
        post_entry(f.t.db(), request);
        FAIL() << "posted";
    } catch (const DatabaseError& e) {
        // The kind is the same on both engines. Only the code and the text differ, so those are
        // checked per engine.
        EXPECT_EQ(e.kind(), ErrorKind::Check);
        if (testing_on_server()) {
            EXPECT_EQ(e.engine_code(), "23502");  // the server's "not null violation"
        } else {
            EXPECT_EQ(e.message(), "NOT NULL constraint failed: doc_lines.item_id");
        }
    }
    // post_entry() has to end the transaction it began even when it throws, or the next write
    // would land in a dead one.
    EXPECT_EQ(f.t.db().transaction_depth(), 0);
    EXPECT_EQ(count_of(f.t, "documents"), 0);
    EXPECT_EQ(count_of(f.t, "doc_lines"), 0);
    EXPECT_EQ(count_of(f.t, "stock_layers"), 0);
}

// The number is checked inside the posting's transaction: a taken number refuses the document
// with the forms' "taken" text (not the engine's), or, when asked, the document takes a free
// number made from it. Each kind of document does the same.
TEST(Posting, TakenNumberIsRefusedOrReplacedInsideTheTransaction)
{
    Fixture f;
    // Enough stock for the exit and the transfer, so that the number is the only reason they can
    // be refused.
    add_layer_on(f.t, f.item, f.w1, QVariant(), QVariant(), 10, 1, DAY);
    EntryRequest entry;
    entry.head = head("UL-20240601-120000");
    entry.wh_to = f.w1;
    EntryLine line;
    line.item_id = f.item;
    line.qty = 1;
    entry.lines = {line};
    EXPECT_EQ(post_entry(f.t.db(), entry).doc_no, "UL-20240601-120000");

    ExitRequest exit;
    // The exit and the transfer use the entry's number on purpose: a number is taken for all kinds
    // of document, not just for its own.
    exit.head = head("UL-20240601-120000");
    exit.wh_from = f.w1;
    exit.lines = {issue(f.item, 1)};
    TransferRequest transfer;
    transfer.head = head("UL-20240601-120000");
    transfer.wh_from = f.w1;
    transfer.wh_to = f.w2;
    transfer.lines = {issue(f.item, 1)};
    // The lambdas hold references to the requests. That is why the flags set further down take
    // effect when the same three are run a second time.
    const std::function<PostedDocument()> posts[] = {
        [&] { return post_entry(f.t.db(), entry); },
        [&] { return post_exit(f.t.db(), exit); },
        [&] { return post_transfer(f.t.db(), transfer); },
    };
    for (const auto& post : posts) {
        try {
            post();
            // ADD_FAILURE goes on with the next kind, where FAIL would leave the test.
            ADD_FAILURE() << "posted under a taken number";
        } catch (const DocumentNumberTakenError& e) {
            EXPECT_EQ(e.message(), "Broj dokumenta \"UL-20240601-120000\" već postoji u sistemu.");
        }
        EXPECT_EQ(f.t.db().transaction_depth(), 0);
    }
    // Just the first entry: none of the three refused postings left a document behind.
    EXPECT_EQ(count_of(f.t, "documents"), 1);

    entry.head.new_number_if_taken = true;
    exit.head.new_number_if_taken = true;
    transfer.head.new_number_if_taken = true;
    QStringList numbers;
    for (const auto& post : posts) {
        const PostedDocument posted = post();
        EXPECT_TRUE(posted.doc_no.startsWith("UL-20240601-120000-") || posted.doc_no.contains("-20240601-120000-"))
            << posted.doc_no.toStdString();
        // The number returned must be the one stored, since the caller has no other way to learn
        // the replacement.
        EXPECT_EQ(
            f.t.db().execute_query("SELECT doc_no FROM documents WHERE id = ?", {posted.doc_id}).front().text("doc_no"),
            posted.doc_no);
        numbers << posted.doc_no;
    }
    // Three different numbers are needed, as each posting must also see the replacements taken
    // just before it.
    numbers.removeDuplicates();
    EXPECT_EQ(numbers.size(), 3);
    // The first entry and the three postings with new numbers.
    EXPECT_EQ(count_of(f.t, "documents"), 4);
}

// 5 at 10 (older) and 10 at 20: an exit of 8 takes 5 and 3.
TEST(ExitPosting, WorkedExampleFifoAndAverage)
{
    // First in first out costs (5 * 10 + 3 * 20) / 8 = 13.75. The average is taken over all 15
    // held, not over the 8 issued: 250 / 15, about 16.67. The method sets only the price; both
    // cases expect the same layers to be used.
    const struct {
        CostMethod method;
        double price;
    } cases[] = {{CostMethod::Fifo, 13.75}, {CostMethod::Average, (5 * 10.0 + 10 * 20.0) / 15}};
    for (const auto& c : cases) {
        // A new database per method, because the first exit would otherwise have used up the older
        // layer.
        Fixture f;
        const qint64 older =
            add_layer_on(f.t, f.item, f.w1, QVariant(), QVariant(), 5, 10, "2024-01-01T00:00:00", "RSD");
        const qint64 newer =
            add_layer_on(f.t, f.item, f.w1, QVariant(), QVariant(), 10, 20, "2024-02-01T00:00:00", "RSD");
        ExitRequest request;
        request.head = head("IZ-1");
        request.wh_from = f.w1;
        request.cost_method = c.method;
        request.lines = {issue(f.item, 8)};
        const PostedDocument posted = post_exit(f.t.db(), request);

        const Row line = f.t.db().execute_query("SELECT * FROM doc_lines WHERE id = ?", {posted.line_ids[0]}).front();
        EXPECT_DOUBLE_EQ(line.real("unit_price"), c.price);
        EXPECT_EQ(line.text("currency"), "RSD");
        EXPECT_DOUBLE_EQ(line.real("qty"), 8);
        // The request names no location, so the line has none on either side.
        EXPECT_TRUE(line.is_null("loc_from"));
        EXPECT_TRUE(line.is_null("loc_to"));
        const Row doc = f.t.db().execute_query("SELECT * FROM documents WHERE id = ?", {posted.doc_id}).front();
        EXPECT_EQ(doc.text("doc_type"), "EXIT");
        EXPECT_EQ(doc.integer("wh_from"), f.w1);
        EXPECT_TRUE(doc.is_null("wh_to"));

        EXPECT_DOUBLE_EQ(layer(f.t, older).real("qty_out"), 5);
        EXPECT_DOUBLE_EQ(layer(f.t, newer).real("qty_out"), 3);
        // A layer's source_line_id moves to the line that last took from it, so after an exit it
        // points to the exit's line.
        EXPECT_EQ(layer(f.t, older).integer("source_line_id"), posted.line_ids[0]);
        EXPECT_EQ(layer(f.t, newer).integer("source_line_id"), posted.line_ids[0]);

        const Rows records = f.t.db().execute_query("SELECT * FROM stock_consumptions ORDER BY id");
        ASSERT_EQ(records.size(), 2u);
        EXPECT_EQ(records[0].integer("layer_id"), older);
        EXPECT_DOUBLE_EQ(records[0].real("qty"), 5);
        EXPECT_EQ(records[1].integer("layer_id"), newer);
        EXPECT_DOUBLE_EQ(records[1].real("qty"), 3);
        for (const Row& r : records) {
            EXPECT_EQ(r.integer("line_id"), posted.line_ids[0]);
            // The layers were inserted without a link, so there is no earlier line to remember.
            EXPECT_TRUE(r.is_null("previous_line_id"));
        }
    }
}

TEST(ExitPosting, LaterLinesSeeEarlierOnesAndExactIssueEmptiesLayers)
{
    Fixture f;
    const qint64 a = add_layer_on(f.t, f.item, f.w1, QVariant(), QVariant(), 0.3, 1, "2024-01-01T00:00:00");
    const qint64 b = add_layer_on(f.t, f.item, f.w1, QVariant(), QVariant(), 0.7, 2, "2024-01-02T00:00:00");
    ExitRequest request;
    request.head = head("IZ-1");
    request.wh_from = f.w1;
    // As doubles 0.1 + 0.2 is slightly more than 0.3, and the older layer holds 0.3. A plain
    // comparison could refuse the second line or leave a tiny rest, so posting has to settle such
    // differences.
    request.lines = {issue(f.item, 0.1), issue(f.item, 0.2), issue(f.item, 0.7)};  // exactly what is held
    const PostedDocument posted = post_exit(f.t.db(), request);

    // The second line took what the first left of the older layer; the layers end exactly full.
    EXPECT_EQ(layer(f.t, a).real("qty_out"), layer(f.t, a).real("qty_in"));
    // EXPECT_EQ and not EXPECT_DOUBLE_EQ: the two numbers must be identical, or a layer with next
    // to nothing in it would still count as stock.
    EXPECT_EQ(layer(f.t, b).real("qty_out"), layer(f.t, b).real("qty_in"));
    EXPECT_EQ(layer(f.t, a).integer("source_line_id"), posted.line_ids[1]);
    EXPECT_EQ(layer(f.t, b).integer("source_line_id"), posted.line_ids[2]);
    // The second line's record on layer a remembers that the first line held the link.
    const Rows on_a = f.t.db().execute_query(
        "SELECT line_id, previous_line_id FROM stock_consumptions WHERE layer_id = ? ORDER BY id", {a});
    // The older layer was used by the first two lines, 0.1 and 0.2. The third took all its 0.7
    // from the newer one.
    ASSERT_EQ(on_a.size(), 2u);
    EXPECT_EQ(on_a[1].integer("line_id"), posted.line_ids[1]);
    EXPECT_EQ(on_a[1].integer("previous_line_id"), posted.line_ids[0]);
    // Both layers stay in the table, with nothing left.
    EXPECT_EQ(count_of(f.t, "stock_layers"), 2);
}

TEST(ExitPosting, QuantityMustBePositive)
{
    Fixture f;
    add_layer_on(f.t, f.item, f.w1, QVariant(), QVariant(), 4, 7, DAY);
    for (const double qty : {0.0, -1.0}) {
        ExitRequest request;
        request.head = head("IZ-1");
        request.wh_from = f.w1;
        // The first line is valid, so the message must name row 2. Rows are counted from 1, as the
        // user sees them.
        request.lines = {issue(f.item, 1), issue(f.item, qty)};
        try {
            post_exit(f.t.db(), request);
            ADD_FAILURE() << "posted";
        } catch (const DatabaseError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8("Količina mora biti veća od 0 u redu 2"));
        }
    }
    EXPECT_EQ(count_of(f.t, "documents"), 0);
}

// Both layers have the same date, and the second is cheaper. The price of 7 therefore shows that
// the lower id went first, as a choice by cost would give 3.
TEST(ExitPosting, EqualReceiptDatesGoByLowerIdFirst)
{
    Fixture f;
    const qint64 first = add_layer_on(f.t, f.item, f.w1, QVariant(), QVariant(), 4, 7, DAY);
    const qint64 second = add_layer_on(f.t, f.item, f.w1, QVariant(), QVariant(), 4, 3, DAY);
    ExitRequest request;
    request.head = head("IZ-1");
    request.wh_from = f.w1;
    request.lines = {issue(f.item, 4)};
    const PostedDocument posted = post_exit(f.t.db(), request);
    EXPECT_DOUBLE_EQ(layer(f.t, first).real("qty_out"), 4);
    EXPECT_DOUBLE_EQ(layer(f.t, second).real("qty_out"), 0);
    EXPECT_DOUBLE_EQ(f.t.db()
                         .execute_query("SELECT unit_price FROM doc_lines WHERE id = ?", {posted.line_ids[0]})
                         .front()
                         .real("unit_price"),
                     7);
}

// The strict candidate selection: exact location (or none), exact lot (or the three stored forms
// of no lot). Read through the available quantity of the shortage refusal.
TEST(ExitPosting, CandidatesAreExactlyThePlaceAndLot)
{
    Fixture f;
    // The quantities are powers of two, so an available sum tells exactly which layers were
    // counted. 15 can only be 1 + 2 + 4 + 8, the four layers without a location and without a lot;
    // a wrong extra layer would show as its own number.
    add_layer_on(f.t, f.item, f.w1, QVariant(), QVariant(), 1, 1, DAY);
    add_layer_on(f.t, f.item, f.w1, QVariant(), "", 2, 1, DAY);
    add_layer_on(f.t, f.item, f.w1, QVariant(), "None", 4, 1, DAY);
    add_layer_on(f.t, f.item, f.w1, QVariant(), "none", 8, 1, DAY);
    add_layer_on(f.t, f.item, f.w1, QVariant(), "A1", 16, 1, DAY);
    add_layer_on(f.t, f.item, f.w1, f.l1, QVariant(), 32, 1, DAY);
    add_layer_on(f.t, f.item, f.w1, f.l1, "A1", 64, 1, DAY);
    add_layer_on(f.t, f.item2, f.w1, QVariant(), QVariant(), 128, 1, DAY);  // another item
    add_layer_on(f.t, f.item, f.w2, QVariant(), QVariant(), 256, 1, DAY);   // another warehouse
    add_layer_on(f.t, f.item, f.w1, QVariant(), QVariant(), 512, 1, DAY);
    // This layer matches the place and the lot but has nothing left. Counting it would add 512 to
    // the first sums.
    f.t.db().execute_query("UPDATE stock_layers SET qty_out = qty_in WHERE qty_in = 512");  // used up

    const struct {
        // No location means stock that has none, not stock anywhere: the 32 held at l1 is not part
        // of the 15. The word for no lot is accepted in any case, 'nOnE' too, while a real lot
        // must match exactly, so 'a1' finds nothing.
        std::optional<qint64> loc;
        QVariant lot;
        double available;
    } cases[] = {
        {std::nullopt, QVariant(), 15}, {std::nullopt, "", 15},   {std::nullopt, "None", 15},
        {std::nullopt, "nOnE", 15},     {std::nullopt, "A1", 16}, {std::nullopt, "a1", 0},
        {f.l1, QVariant(), 32},         {f.l1, "A1", 64},         {f.l2, QVariant(), 0},
    };
    for (const auto& c : cases) {
        ExitRequest request;
        request.head = head("IZ-1");
        request.wh_from = f.w1;
        request.loc_from = c.loc;
        // More than all layers together hold, so posting is refused in each case and the error
        // reports what it found.
        request.lines = {issue(f.item, 10000, c.lot)};
        try {
            post_exit(f.t.db(), request);
            ADD_FAILURE() << "posted";
        } catch (const StockShortageError& e) {
            EXPECT_DOUBLE_EQ(e.available(), c.available) << c.lot.toString().toStdString();
        }
    }
    EXPECT_EQ(count_of(f.t, "documents"), 0);
}

// A short third line: the refusal names its row, and nothing of the earlier lines stays, also
// when the caller had opened the transaction.
TEST(ExitPosting, ShortThirdLineLeavesNothing)
{
    // Runs once with post_exit() on its own and once inside a transaction the caller began. The
    // stored result must be the same.
    for (const bool caller_transaction : {false, true}) {
        Fixture f;
        const qint64 a = add_layer_on(f.t, f.item, f.w1, QVariant(), QVariant(), 6, 10, "2024-01-01T00:00:00");
        const qint64 b = add_layer_on(f.t, f.item2, f.w1, QVariant(), QVariant(), 2, 10, "2024-01-01T00:00:00");
        ExitRequest request;
        request.head = head("IZ-1");
        request.wh_from = f.w1;
        // The first line takes 4 of the 6, which leaves 2 for the third line's 2.5. The 2.00 in
        // the message thus shows that earlier lines of the same document are counted.
        request.lines = {issue(f.item, 4), issue(f.item2, 1), issue(f.item, 2.5)};
        if (caller_transaction) {
            f.t.db().begin_transaction();
        }
        try {
            post_exit(f.t.db(), request);
            FAIL() << "posted";
        } catch (const StockShortageError& e) {
            EXPECT_EQ(e.message(),
                      QString::fromUtf8("Nedovoljno zaliha za artikal u redu 3. Dostupno: 2.00, Traženo: 2.50"));
            EXPECT_EQ(e.row(), 3);
        }
        // In the second round the caller's transaction is still its own to end, so the checks on
        // the tables come only after this.
        f.t.db().rollback_transaction();
        EXPECT_EQ(f.t.db().transaction_depth(), 0);
        EXPECT_EQ(count_of(f.t, "documents"), 0);
        EXPECT_EQ(count_of(f.t, "doc_lines"), 0);
        EXPECT_EQ(count_of(f.t, "stock_consumptions"), 0);
        EXPECT_DOUBLE_EQ(layer(f.t, a).real("qty_out"), 0);
        EXPECT_DOUBLE_EQ(layer(f.t, b).real("qty_out"), 0);
        // The link to the line must go back as well, or the layer would point to a line that no
        // longer exists.
        EXPECT_TRUE(layer(f.t, a).is_null("source_line_id"));
    }
}

// Moving 8 where the source has 5 at 10 EUR (older) and 10 at 20 CHF: the line is stored once
// per currency, and the moved stock keeps its receipt dates.
TEST(TransferPosting, WorkedExampleSplitsIntoOneDestinationLayerPerSourceLayer)
{
    Fixture f;
    // The two source layers write "no lot" in different ways, as an empty text and as 'None'. A
    // request without a lot must find both, and the destination stores NULL for either.
    const qint64 older =
        add_layer_on(f.t, f.item, f.w1, f.l1, "", 5, 10, "2024-01-01T00:00:00", "EUR", "2025-12-31T00:00:00");
    const qint64 newer = add_layer_on(f.t, f.item, f.w1, f.l1, "None", 10, 20, "2024-02-01T00:00:00", "CHF");
    TransferRequest request;
    request.head = head("TR-1", "2024-06-15T00:00:00");
    request.wh_from = f.w1;
    request.loc_from = f.l1;
    request.wh_to = f.w2;
    request.loc_to = f.l2;
    request.lines = {issue(f.item, 8)};
    const PostedDocument posted = post_transfer(f.t.db(), request);

    // One requested line gives two stored lines, since a line holds a single currency. line_ids
    // names the first of them.
    const Rows lines = f.t.db().execute_query("SELECT * FROM doc_lines WHERE doc_id = ? ORDER BY id", {posted.doc_id});
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].integer("id"), posted.line_ids[0]);
    // The 8 moved are 5 from the older layer and 3 from the newer. Each part keeps the cost of its
    // own layer, so no average is made across currencies.
    const struct {
        double qty, price;
        const char* currency;
    } line_parts[] = {{5, 10, "EUR"}, {3, 20, "CHF"}};
    for (int i = 0; i < 2; ++i) {
        EXPECT_DOUBLE_EQ(lines[i].real("qty"), line_parts[i].qty);
        EXPECT_DOUBLE_EQ(lines[i].real("unit_price"), line_parts[i].price);
        EXPECT_EQ(lines[i].text("currency"), line_parts[i].currency);
        EXPECT_EQ(lines[i].integer("loc_from"), f.l1);
        EXPECT_EQ(lines[i].integer("loc_to"), f.l2);
        // Both parts carry the row of the request they came from, which is how they can be put
        // together again.
        EXPECT_EQ(lines[i].integer("request_row"), 1);
    }
    const Row doc = f.t.db().execute_query("SELECT * FROM documents WHERE id = ?", {posted.doc_id}).front();
    EXPECT_EQ(doc.text("doc_type"), "TRANSFER");
    EXPECT_EQ(doc.integer("wh_from"), f.w1);
    EXPECT_EQ(doc.integer("wh_to"), f.w2);

    EXPECT_DOUBLE_EQ(layer(f.t, older).real("qty_out"), 5);
    EXPECT_DOUBLE_EQ(layer(f.t, newer).real("qty_out"), 3);
    EXPECT_EQ(layer(f.t, older).integer("source_line_id"), lines[0].integer("id"));
    EXPECT_EQ(layer(f.t, newer).integer("source_line_id"), lines[1].integer("id"));
    // Only the line link of a source layer changes. Its source document stays as it was, here
    // NULL.
    EXPECT_TRUE(layer(f.t, older).is_null("source_doc_id"));

    const Rows dest = f.t.db().execute_query("SELECT * FROM stock_layers WHERE wh_id = ? ORDER BY id", {f.w2});
    ASSERT_EQ(dest.size(), 2u);
    const struct {
        double qty, cost;
        const char* currency;
        QVariant expiry;
        const char* date_in;
    } expected[] = {{5, 10, "EUR", "2025-12-31T00:00:00", "2024-01-01T00:00:00"},
                    {3, 20, "CHF", QVariant(), "2024-02-01T00:00:00"}};
    for (int i = 0; i < 2; ++i) {
        EXPECT_DOUBLE_EQ(dest[i].real("qty_in"), expected[i].qty);
        EXPECT_DOUBLE_EQ(dest[i].real("qty_out"), 0);
        EXPECT_DOUBLE_EQ(dest[i].real("unit_cost"), expected[i].cost);
        EXPECT_EQ(dest[i].text("currency"), expected[i].currency);
        EXPECT_EQ(dest[i].value("expiry_date"), expected[i].expiry);
        // The receipt date comes from the source layer and not from the transfer's 15 June, so
        // moved stock keeps its place in the first in first out order of the new warehouse.
        EXPECT_EQ(dest[i].text("date_in"), expected[i].date_in);
        EXPECT_EQ(dest[i].integer("loc_id"), f.l2);
        EXPECT_TRUE(dest[i].is_null("lot"));  // no lot is stored as NULL
        EXPECT_EQ(dest[i].integer("source_doc_id"), posted.doc_id);
        EXPECT_EQ(dest[i].integer("source_line_id"), lines[i].integer("id"));
    }
    EXPECT_EQ(count_of(f.t, "stock_consumptions"), 2);
}

TEST(TransferPosting, ShortLineLeavesNoDestinationLayer)
{
    Fixture f;
    const qint64 a = add_layer_on(f.t, f.item, f.w1, QVariant(), "K9", 5, 10, DAY);
    TransferRequest request;
    request.head = head("TR-1");
    request.wh_from = f.w1;
    request.wh_to = f.w2;
    request.lines = {issue(f.item, 2, "K9"), issue(f.item, 3.5, "K9"), issue(f.item, 1)};  // the third has no lot
    try {
        post_transfer(f.t.db(), request);
        FAIL() << "posted";
    } catch (const StockShortageError& e) {
        EXPECT_EQ(e.message(),
                  QString::fromUtf8("Nedovoljno zaliha za artikal u redu 2. Dostupno: 3.00, Traženo: 3.50"));
    }
    // Only the source layer is left: the destination layer for the first line, if already written,
    // has been rolled back.
    EXPECT_EQ(count_of(f.t, "stock_layers"), 1);
    EXPECT_DOUBLE_EQ(layer(f.t, a).real("qty_out"), 0);
    EXPECT_EQ(count_of(f.t, "documents"), 0);
    EXPECT_EQ(count_of(f.t, "stock_consumptions"), 0);
}

// The shared consumption step as the count corrections use it: what no layer covers is
// recorded without a layer, so that the records of a line add up to its quantity.
TEST(Consumption, UnfilledPartIsRecordedWithoutLayer)
{
    Fixture f;
    const qint64 a = add_layer_on(f.t, f.item, f.w1, QVariant(), QVariant(), 6, 10, DAY);
    // The document and its line are inserted by hand, because post_exit() would refuse a quantity
    // the stock does not cover.
    const qint64 doc =
        f.t.db().execute_insert("INSERT INTO documents (doc_type, doc_no, date) VALUES ('EXIT', 'IZ-9', ?)", {DAY});
    const qint64 line =
        f.t.db().execute_insert("INSERT INTO doc_lines (doc_id, item_id, qty) VALUES (?, ?, 10)", {doc, f.item});
    // The step has three parts: choose the layers, plan how much each gives, then write the plan.
    // The plan itself does not refuse a shortage but reports it, and the caller decides what to
    // do.
    const ConsumptionPlan plan =
        plan_fifo_consumption(select_fifo_layers(f.t.db(), f.item, f.w1, std::nullopt, QVariant()), 10);
    // 10 asked for and 6 held leaves 4.
    EXPECT_DOUBLE_EQ(plan.unfilled, 4);
    apply_consumption(f.t.db(), line, plan);
    EXPECT_EQ(layer(f.t, a).real("qty_out"), 6);
    const Rows records = f.t.db().execute_query("SELECT layer_id, qty FROM stock_consumptions ORDER BY id");
    // One record for the layer's 6 and one without a layer for the missing 4, together the line's
    // 10.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].integer("layer_id"), a);
    EXPECT_TRUE(records[1].is_null("layer_id"));
    EXPECT_DOUBLE_EQ(records[1].real("qty"), 4);
}
