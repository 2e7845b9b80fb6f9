// Posting a count's differences as one ENTRY and one EXIT, and deleting a count with the stock
// effect of its documents.

#include "core/counts/count_closing.h"
#include "core/counts/count_correction.h"
#include "core/db/database.h"
#include "core/counts/inventory_count.h"
#include "core/ledger/posting.h"
#include "core/ledger/reversal.h"
#include "refusing_trigger.h"
#include "temp_database.h"

#include <gtest/gtest.h>

using namespace tarvo;
using Outcome = CountCorrectionResult::Outcome;

namespace {

// Posts, closes and deletes counts against a temporary database and reads the tables back with
// SQL. A test lays down stock layers, adds count lines with a system and a counted quantity, and
// posts: a surplus becomes an ENTRY with a new layer, a shortage an EXIT that raises qty_out on
// existing layers. The members are initialised in the order they stand, so t comes first and wh
// before loc and count_id. ShelfFixture builds on this to close, reopen and recount while the
// stock moves.
struct CorrectionFixture : ::testing::Test {
    TempDatabase t;
    qint64 wh = t.add_warehouse("W1");
    qint64 item = t.add_item("A100");
    qint64 loc = t.add_location(wh, "A1");
    qint64 count_id = create_count(t.db(), {"POP-1", wh, QDate(2024, 3, 5), false, false});

    // A line as the view leaves it: counted and system quantity with the variance stored.
    qint64 add_line(double system_qty, double counted, QVariant loc_id = QVariant(), QVariant lot = QVariant(),
                    qint64 item_id = 0)
    {
        // An item_id of 0 stands for the fixture's own item. The row goes in without a variance,
        // which the next step works out.
        const qint64 line =
            t.db().execute_insert("INSERT INTO inventory_lines (count_id, item_id, loc_id, lot, system_qty, "
                                  "counted_qty) VALUES (?, ?, ?, ?, ?, ?)",
                                  {count_id, item_id == 0 ? item : item_id, loc_id, lot, system_qty, counted});
        // Without a new counted quantity the inserted one stays and the variance is stored from
        // it: 10 in the system and 4 counted give -6.
        recalc_count_line(t.db(), line, std::nullopt);
        return line;
    }
    Rows query(const QString& sql, const Params& params = {}) { return t.db().execute_query(sql, params); }
    // Reads the first column of the first row, so the query has to return one, as a COUNT does.
    int scalar(const QString& sql, const Params& params = {}) { return query(sql, params).front().value(0).toInt(); }
    Row layer(qint64 id) { return query("SELECT * FROM stock_layers WHERE id = ?", {id}).front(); }
    // Looks in the fixture's warehouse only. An invalid loc_id asks for stock without a location,
    // and an invalid lot becomes an empty text, which means no lot.
    double stock(qint64 item_id, QVariant loc_id = QVariant(), QVariant lot = QVariant())
    {
        return place_stock_quantity(t.db(), item_id, wh,
                                    loc_id.isValid() ? std::optional<qint64>(loc_id.toLongLong()) : std::nullopt,
                                    lot.toString());
    }
};

}  // namespace

TEST_F(CorrectionFixture, SurplusIsPricedAtTheWeightedCostOfTheWarehouseInItsCurrency)
{
    // No layer at the line's place and lot; the item's only open layers lie elsewhere.
    const qint64 other = t.add_location(wh, "B1");
    // The 1 at 4 and the 50 at 6 are far apart in size, so a plain average of the two costs, 5,
    // could not pass for the weighted one.
    t.add_layer(item, wh, other, QVariant(), 1, 4, 0, 10, "EUR");
    t.add_layer(item, wh, QVariant(), "L7", 50, 6, 0, 5, "EUR");
    const qint64 line = add_line(0, 5, loc, "L1");

    const CountCorrectionResult result = post_count_correction(t.db(), count_id);
    ASSERT_EQ(result.outcome, Outcome::Posted);
    // There is no shortage, so no empty EXIT is made beside the ENTRY.
    ASSERT_EQ(result.documents.size(), 1u);
    EXPECT_EQ(result.documents[0].doc_type, "ENTRY");
    EXPECT_TRUE(result.documents[0].doc_no.startsWith("UL-")) << qPrintable(result.documents[0].doc_no);
    EXPECT_TRUE(result.shortfalls.empty());

    const Row doc = query("SELECT * FROM documents").front();
    EXPECT_EQ(doc.text("doc_no"), result.documents[0].doc_no);
    EXPECT_EQ(doc.integer("wh_to"), wh);
    EXPECT_TRUE(doc.is_null("wh_from"));
    EXPECT_EQ(doc.text("note"), "Ulaz iz popisa POP-1");
    // This link ties a document to its count, and the later tests find a count's documents by it.
    EXPECT_EQ(doc.integer("source_count_id"), count_id);
    EXPECT_EQ(doc.text("created_by"), t.db().author());  // who closed the count
    EXPECT_EQ(doc.text("date").size(), 19);              // the database's timestamp, not a chosen day

    const Row doc_line = query("SELECT * FROM doc_lines").front();
    EXPECT_EQ(doc_line.integer("loc_to"), loc);
    EXPECT_EQ(doc_line.text("lot"), "L1");
    EXPECT_DOUBLE_EQ(doc_line.real("qty"), 5);
    // Weighted by what the layers hold: (1 x 4 + 50 x 6) / 51, in their currency.
    EXPECT_DOUBLE_EQ(doc_line.real("unit_price"), 304.0 / 51);
    EXPECT_EQ(doc_line.text("currency"), "EUR");

    // The two layers laid down by the test have no source document, so this picks the one the
    // posting made.
    const Row created = query("SELECT * FROM stock_layers WHERE source_doc_id IS NOT NULL").front();
    EXPECT_EQ(created.integer("loc_id"), loc);
    EXPECT_EQ(created.text("lot"), "L1");
    EXPECT_DOUBLE_EQ(created.real("qty_in"), 5);
    EXPECT_DOUBLE_EQ(created.real("qty_out"), 0);
    EXPECT_DOUBLE_EQ(created.real("unit_cost"), 304.0 / 51);
    EXPECT_EQ(created.text("currency"), "EUR");
    // The new layer takes the document's own date, which gives it its place in the oldest-first
    // order.
    EXPECT_EQ(created.text("date_in"), doc.text("date"));
    EXPECT_TRUE(created.is_null("expiry_date"));
    EXPECT_EQ(created.integer("source_line_id"), doc_line.integer("id"));

    // The posted values are frozen on the count line.
    const Row frozen = query("SELECT * FROM inventory_lines WHERE id = ?", {line}).front();
    EXPECT_DOUBLE_EQ(frozen.real("variance_qty"), 5);
    EXPECT_DOUBLE_EQ(frozen.real("variance_value"), 5 * 304.0 / 51);
}

TEST_F(CorrectionFixture, SurplusOfAnItemWithoutStockCostsNothingInTheSystemCurrency)
{
    // No layer exists to take a cost from. The surplus still enters the stock, at 0 and in RSD.
    add_line(0, 3);
    post_count_correction(t.db(), count_id);
    const Row created = query("SELECT * FROM stock_layers").front();
    EXPECT_DOUBLE_EQ(created.real("unit_cost"), 0);
    EXPECT_EQ(created.text("currency"), "RSD");
}

TEST_F(CorrectionFixture, ShortageConsumesOldestFirstAndIsRecorded)
{
    // The last number is the age, so this layer is the first to be used. Its higher age, not its
    // lower id, is meant to decide.
    const qint64 older = t.add_layer(item, wh, loc, QVariant(), 5, 10, 0, 20);
    const qint64 newer = t.add_layer(item, wh, loc, QVariant(), 4, 20, 0, 10);
    // 9 - 2 = 7 are missing: the older layer gives its 5 and the newer one 2 of its 4.
    add_line(9, 2, loc);

    const CountCorrectionResult result = post_count_correction(t.db(), count_id);
    ASSERT_EQ(result.outcome, Outcome::Posted);
    ASSERT_EQ(result.documents.size(), 1u);
    EXPECT_EQ(result.documents[0].doc_type, "EXIT");
    EXPECT_TRUE(result.documents[0].doc_no.startsWith("IZ-"));
    const Row doc = query("SELECT * FROM documents").front();
    EXPECT_EQ(doc.integer("wh_from"), wh);
    EXPECT_EQ(doc.text("note"), "Izlaz iz popisa POP-1");

    const Row exit_line = query("SELECT * FROM doc_lines").front();
    EXPECT_EQ(exit_line.integer("loc_from"), loc);
    EXPECT_DOUBLE_EQ(exit_line.real("qty"), 7);
    // Priced like an issue line: 5 at 10 and 2 at 20.
    EXPECT_DOUBLE_EQ(exit_line.real("unit_price"), 90.0 / 7);
    EXPECT_DOUBLE_EQ(layer(older).real("qty_out"), 5);
    EXPECT_DOUBLE_EQ(layer(newer).real("qty_out"), 2);
    // Using a layer writes the issuing line into source_line_id, on both layers here. Undoing the
    // issue therefore has to bring back the former value too.
    EXPECT_EQ(layer(older).integer("source_line_id"), exit_line.integer("id"));
    EXPECT_EQ(layer(newer).integer("source_line_id"), exit_line.integer("id"));
    // One record for each layer touched, with 5 + 2 = 7 in total. These records show which layer
    // gave how much.
    EXPECT_EQ(query("SELECT layer_id, qty FROM stock_consumptions ORDER BY id").size(), 2u);
    EXPECT_DOUBLE_EQ(query("SELECT SUM(qty) FROM stock_consumptions").front().value(0).toDouble(), 7);
}

// A line whose system quantity the stock no longer holds is refused until it is read again,
// so a shortage never reaches beyond the stock.
TEST_F(CorrectionFixture, AShortageAgainstMovedStockWaitsForARefresh)
{
    const qint64 a = t.add_layer(item, wh, QVariant(), QVariant(), 2, 1, 0, 3);
    // A lot stored as an empty text counts as no lot, just like the NULL of the layer above, so
    // the place holds 2 + 4 = 6.
    const qint64 b = t.add_layer(item, wh, QVariant(), "", 4, 1, 0, 2);
    const qint64 line = add_line(10, 0);

    const CountCorrectionResult refused = post_count_correction(t.db(), count_id);
    EXPECT_EQ(refused.outcome, Outcome::Outdated);
    ASSERT_EQ(refused.outdated.size(), 1u);
    EXPECT_EQ(refused.outdated[0].line_id, line);
    EXPECT_EQ(refused.outdated[0].item_code, "A100");
    EXPECT_DOUBLE_EQ(refused.outdated[0].system_qty, 10);
    EXPECT_DOUBLE_EQ(refused.outdated[0].now_qty, 6);
    // The refusal comes before anything is written, and no transaction is left open for the next
    // call.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM documents"), 0);
    EXPECT_EQ(t.db().transaction_depth(), 0);

    // With true the system quantity is read again as 6. Against a count of 0 the shortage is 6,
    // not the 10 the line first said, and both layers are emptied.
    const CountCorrectionResult result = post_count_correction(t.db(), count_id, true);
    EXPECT_EQ(result.outcome, Outcome::Posted);
    EXPECT_TRUE(result.shortfalls.empty());
    EXPECT_DOUBLE_EQ(layer(a).real("qty_out"), 2);
    EXPECT_DOUBLE_EQ(layer(b).real("qty_out"), 4);
    EXPECT_DOUBLE_EQ(query("SELECT qty FROM doc_lines").front().real("qty"), 6);
    EXPECT_DOUBLE_EQ(query("SELECT system_qty FROM inventory_lines").front().real("system_qty"), 6);
}

// Only the layers of exactly the line's place and lot serve a shortage.
TEST_F(CorrectionFixture, ShortageTakesOnlyFromTheLinesPlaceAndLot)
{
    struct Case {
        const char* name;
        QVariant line_loc, line_lot, layer_loc, layer_lot;
        double expected_taken;
    };
    const QVariant none;
    const std::vector<Case> cases{
        {"location line, layer without location", loc, none, none, none, 0},
        {"line without location, layer at a location", none, none, loc, none, 0},
        {"line without lot, layer with a lot", none, none, none, "L1", 0},
        {"line without lot, layer with None", none, none, none, "None", 3},
        {"line lot with blanks, layer lot trimmed", loc, " L1 ", loc, "L1", 3},
        {"lots differ in case", loc, "l1", loc, "L1", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one count, so each begins by clearing what the last one left. Rows that
        // refer to others go first: consumptions before layers, lines before documents.
        for (const char* table : {"stock_consumptions", "stock_layers", "doc_lines", "documents", "inventory_lines"}) {
            query(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        }
        const qint64 layer_id = t.add_layer(item, wh, c.layer_loc, c.layer_lot, 3, 1);
        // The line claims 3 and counts 0. If the layer lies at the line's place and lot, its 3 are
        // taken. If not, the refresh reads 0, no difference remains and the layer is left alone.
        add_line(3, 0, c.line_loc, c.line_lot);
        // A place without the layer holds nothing: its line is outdated until read again.
        const CountCorrectionResult result = post_count_correction(t.db(), count_id, true);
        EXPECT_DOUBLE_EQ(layer(layer_id).real("qty_out"), c.expected_taken);
        // A line found outdated is still reported after a refresh has brought it up to date, so
        // the list tells what was changed.
        EXPECT_EQ(result.outdated.size(), c.expected_taken == 0 ? 1u : 0u);
        EXPECT_TRUE(result.shortfalls.empty());
    }
}

TEST_F(CorrectionFixture, SurplusesAndShortagesGoIntoOneDocumentEach)
{
    const qint64 second = t.add_item("B200");
    const qint64 third = t.add_item("C300");
    t.add_layer(item, wh, QVariant(), QVariant(), 10, 2);
    // Gives the last line a stock of 10 to match its system quantity. Without it that line would
    // be outdated and the whole posting refused.
    t.add_layer(item, wh, loc, QVariant(), 10, 2);
    t.add_layer(second, wh, loc, QVariant(), 10, 3);
    t.add_layer(third, wh, loc, QVariant(), 10, 3);
    // The differences are +2 here, then -3 and +1: two lines for the ENTRY and one for the EXIT.
    add_line(10, 12);
    add_line(10, 7, loc, QVariant(), second);
    add_line(10, 11, loc, QVariant(), third);
    add_line(10, 10.004, loc);  // rounds to no difference: not posted

    const CountCorrectionResult result = post_count_correction(t.db(), count_id);
    ASSERT_EQ(result.documents.size(), 2u);
    // The ENTRY is made before the EXIT, an order that other tests here rely on.
    EXPECT_EQ(result.documents[0].doc_type, "ENTRY");
    EXPECT_EQ(result.documents[1].doc_type, "EXIT");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM doc_lines WHERE doc_id = ?", {result.documents[0].id}), 2);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM doc_lines WHERE doc_id = ?", {result.documents[1].id}), 1);
    EXPECT_NE(result.documents[0].doc_no, result.documents[1].doc_no);
}

// Only a difference that rounds to 0.00 posts nothing; 0.01 posts exactly 0.01.
TEST_F(CorrectionFixture, OnlyADifferenceRoundingToZeroPostsNothing)
{
    t.add_layer(item, wh, QVariant(), QVariant(), 10, 2);
    // The difference of 0.004 rounds to 0.00.
    const qint64 line = add_line(10, 10.004);
    EXPECT_EQ(post_count_correction(t.db(), count_id).outcome, Outcome::NothingPosted);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM documents"), 0);
    EXPECT_EQ(t.db().transaction_depth(), 0);

    // A stored variance that no longer holds once recomputed: recomputed, then nothing to post.
    query("UPDATE inventory_lines SET variance_qty = 3 WHERE id = ?", {line});
    // The stored 3 is not believed: 10.004 - 10 is worked out again and still rounds to nothing.
    EXPECT_EQ(post_count_correction(t.db(), count_id).outcome, Outcome::NothingPosted);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM documents"), 0);

    for (const double counted : {9.99, 10.01}) {
        SCOPED_TRACE(counted);
        // Puts the stock back to a single layer of 10 and removes the earlier correction, which
        // would otherwise be set off against the new difference.
        query("DELETE FROM stock_consumptions");
        query("DELETE FROM stock_layers");
        query("DELETE FROM doc_lines");
        query("DELETE FROM documents");
        t.add_layer(item, wh, QVariant(), QVariant(), 10, 2);
        // The system quantity stays 10, so 9.99 gives an EXIT of 0.01 and 10.01 an ENTRY of 0.01.
        recalc_count_line(t.db(), line, counted);
        EXPECT_EQ(post_count_correction(t.db(), count_id).outcome, Outcome::Posted);
        EXPECT_NEAR(query("SELECT qty FROM doc_lines").front().real("qty"), 0.01, 1e-12);
        EXPECT_NEAR(query("SELECT SUM(qty_in - qty_out) AS s FROM stock_layers").front().real("s"), counted, 1e-9);
    }
}

// The variance is recomputed from the stored quantities, and the cost from the line's place
// whatever the lot.
TEST_F(CorrectionFixture, PostedValuesAreFrozenFromStoredQuantities)
{
    t.add_layer(item, wh, loc, "L1", 10, 8);
    t.add_layer(item, wh, loc, "L2", 10, 4);
    // Lot L9 has no layer, so the system quantity of 0 is right and the line is not outdated,
    // though the place itself holds 20 under other lots.
    const qint64 line = add_line(0, 0, loc, "L9");
    // Stores a variance and a value that do not fit the quantities. Posting has to replace both
    // with 2 - 0 = 2 and 2 x 6 = 12.
    query("UPDATE inventory_lines SET counted_qty = 2, variance_qty = 99, variance_value = 1 WHERE id = ?", {line});
    post_count_correction(t.db(), count_id);
    const Row frozen = query("SELECT * FROM inventory_lines WHERE id = ?", {line}).front();
    EXPECT_DOUBLE_EQ(frozen.real("variance_qty"), 2);
    EXPECT_DOUBLE_EQ(frozen.real("variance_value"), 12);
    // The cost is weighted over both lots at the place: (10 x 8 + 10 x 4) / 20 = 6.
    EXPECT_DOUBLE_EQ(
        query("SELECT unit_cost FROM stock_layers WHERE source_doc_id IS NOT NULL").front().real("unit_cost"), 6);
}

TEST_F(CorrectionFixture, PostingAgainPostsOnlyWhatIsMissing)
{
    const qint64 second = t.add_item("B200");
    t.add_layer(item, wh, QVariant(), QVariant(), 10, 2);
    t.add_layer(second, wh, loc, QVariant(), 10, 2);
    add_line(10, 12);
    add_line(10, 4, loc, QVariant(), second);
    const CountCorrectionResult first = post_count_correction(t.db(), count_id);
    ASSERT_EQ(first.outcome, Outcome::Posted);
    ASSERT_EQ(first.documents.size(), 2u);

    // The lines still differ by +2 and -6, but the count's documents already cover that, so
    // nothing is left to post.
    const CountCorrectionResult second_posting = post_count_correction(t.db(), count_id);
    EXPECT_EQ(second_posting.outcome, Outcome::NothingPosted);
    EXPECT_TRUE(second_posting.documents.empty());
    EXPECT_TRUE(second_posting.outdated.empty());  // its own corrections do not make lines outdated
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM documents"), 2);

    // Once the documents are deleted, the count posts the whole difference again.
    t.db().begin_transaction();
    // Both reversals run in the transaction opened above, so they are committed together.
    for (const CountDocument& document : first.documents) {
        ASSERT_TRUE(reverse_document(t.db(), document.id).ok);
    }
    t.db().commit_transaction();
    // Without its documents the count has nothing to set off, and the stock is back at 10 and 10,
    // so the full +2 and -6 are posted anew.
    EXPECT_EQ(post_count_correction(t.db(), count_id).outcome, Outcome::Posted);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM documents"), 2);
    EXPECT_DOUBLE_EQ(stock(item), 12);
    EXPECT_DOUBLE_EQ(stock(second, loc), 4);
}

TEST_F(CorrectionFixture, AFailedPostingLeavesNothingBehind)
{
    const qint64 second = t.add_item("B200");
    t.add_layer(item, wh, QVariant(), QVariant(), 10, 2);
    t.add_layer(second, wh, QVariant(), QVariant(), 10, 2);
    add_line(10, 12);
    const qint64 shortage = add_line(10, 4, QVariant(), QVariant(), second);
    // The counted quantity changes without a recalculation, so the stored variance is still -6
    // while posting would work out 1 - 10 = -9.
    query("UPDATE inventory_lines SET counted_qty = 1 WHERE id = ?", {shortage});  // to be frozen, then undone
    // Refuses the EXIT alone. The ENTRY for the other line is made first, so there is already
    // something to undo when the error comes.
    add_refusing_trigger(t.db(), "refuse_exit", "INSERT", "documents", "exit refused", "NEW.doc_type = 'EXIT'");
    try {
        post_count_correction(t.db(), count_id);
        FAIL() << "the posting went through";
    } catch (const DatabaseError& error) {
        // The server's message goes on to name the statement.
        EXPECT_EQ(testing_on_server() ? error.message().section(" [", 0, 0) : error.message(), "exit refused");
    }
    EXPECT_EQ(t.db().transaction_depth(), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM documents"), 0);
    // The two layers of the test remain, and the one the surplus brought in is gone.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM stock_layers"), 2);
    // Still -6 and not -9: the freezing of the line belongs to the same transaction as the
    // documents.
    EXPECT_DOUBLE_EQ(
        query("SELECT variance_qty FROM inventory_lines WHERE id = ?", {shortage}).front().real("variance_qty"), -6);
}

TEST_F(CorrectionFixture, DeletingAPostedCountGivesTheStockBackExactly)
{
    // One of the 5 is already used, so this layer holds 4 and the place 4 + 4 = 8. Undoing must
    // return to a qty_out of 1, not to 0.
    const qint64 older = t.add_layer(item, wh, loc, QVariant(), 5, 10, 1, 20);
    const qint64 newer = t.add_layer(item, wh, loc, QVariant(), 4, 20, 0, 10);
    const qint64 other = t.add_layer(item, wh, QVariant(), QVariant(), 3, 7);
    // Lists every layer as id, quantities and source line, so a leftover layer shows up as well as
    // a wrong number. The dash replaces a NULL, which would turn the whole joined text into NULL.
    const auto layers = [this] {
        QStringList listed;
        for (const Row& row : query("SELECT id || ':' || qty_in || ':' || qty_out || ':' || "
                                    "IFNULL(source_line_id, '-') FROM stock_layers ORDER BY id")) {
            listed << row.value(0).toString();
        }
        return listed;
    };
    const QStringList before = layers();
    add_line(8, 1, loc);  // takes 4 and 3
    add_line(3, 5);       // brings 2 in
    ASSERT_EQ(post_count_correction(t.db(), count_id).outcome, Outcome::Posted);
    // The count is closed first, as deletion has to work on a closed count and not just on an open
    // one.
    mark_count_closed(t.db(), count_id);
    EXPECT_DOUBLE_EQ(layer(older).real("qty_out"), 5);
    EXPECT_DOUBLE_EQ(layer(newer).real("qty_out"), 3);

    delete_count(t.db(), count_id);
    // Covers the source lines as well: the layers no longer point to lines of the deleted EXIT.
    EXPECT_EQ(layers(), before);
    EXPECT_DOUBLE_EQ(layer(other).real("qty_out"), 0);
    // The documents go together with the count, its lines and the consumption records, so no row
    // is left that refers to a deleted one.
    for (const char* table : {"documents", "doc_lines", "stock_consumptions", "inventory_lines", "inventory_counts"}) {
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))), 0) << table;
    }
}

TEST_F(CorrectionFixture, DeletingAnOpenCountWithoutDocumentsRemovesOnlyItself)
{
    // A second count with a line for the same item, to show that deletion goes by the count and
    // not by the item.
    const qint64 keep = create_count(t.db(), {"POP-2", wh, QDate(2024, 3, 6), false, false});
    t.add_layer(item, wh, QVariant(), QVariant(), 3, 7);
    add_line(3, 5);
    t.db().execute_query("INSERT INTO inventory_lines (count_id, item_id, system_qty) VALUES (?, ?, 1)", {keep, item});
    // The surplus of 2 on the line was never posted, so there is no stock effect to undo and the
    // layer stays as it is.
    delete_count(t.db(), count_id);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM inventory_counts"), 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM inventory_lines WHERE count_id = ?", {keep}), 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM stock_layers"), 1);
}

// A later posting of the count may consume what an earlier one brought in: undone newest first.
TEST_F(CorrectionFixture, DeletingUndoesTheNewestDocumentFirst)
{
    t.add_layer(item, wh, QVariant(), QVariant(), 2, 1, 0, 30);
    const qint64 line = add_line(2, 5);  // surplus 3: a new layer
    post_count_correction(t.db(), count_id);
    // Counted again: nothing there. The old 2 and the 3 the count brought in go.
    recalc_count_line(t.db(), line, 0.0);
    // The system quantity is 2, the count 0 and +3 is already posted, so -2 - 3 = -5 is due. It
    // takes the old 2 and the 3 from the first posting.
    post_count_correction(t.db(), count_id);
    EXPECT_DOUBLE_EQ(query("SELECT qty_out FROM stock_layers WHERE source_doc_id IS NOT NULL").front().real("qty_out"),
                     3);
    // The ENTRY can be undone only while its layer is unused, so the EXIT has to hand back its 3
    // first. In the other order the deletion would be refused.
    delete_count(t.db(), count_id);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM stock_layers"), 1);
    EXPECT_DOUBLE_EQ(query("SELECT qty_out FROM stock_layers").front().real("qty_out"), 0);
}

TEST_F(CorrectionFixture, ACorrectionThatCannotBeReversedKeepsEverything)
{
    // With no stock before, the posting creates a single layer of 4.
    add_line(0, 4);
    const CountCorrectionResult posted = post_count_correction(t.db(), count_id);
    // Stock the correction brought in is issued by another document.
    const qint64 doc = t.db().execute_insert(
        "INSERT INTO documents (doc_type, doc_no, date, wh_from) VALUES ('EXIT', 'IZ-X', '2024-01-01T00:00:00', ?)",
        {wh});
    const qint64 line =
        t.db().execute_insert("INSERT INTO doc_lines (doc_id, item_id, qty) VALUES (?, ?, 1)", {doc, item});
    // Marks 1 of the 4 as used by the other document's line. The table holds just the layer from
    // the correction, so no condition is needed.
    query("UPDATE stock_layers SET qty_out = 1, source_line_id = ?", {line});

    try {
        // The reversal fails inside the deletion, which then has to give up as a whole and not
        // remove the count without its documents.
        delete_count(t.db(), count_id);
        FAIL() << "the count was deleted";
    } catch (const DatabaseError& error) {
        // Named by its number, in the user's words rather than the engine's.
        EXPECT_EQ(error.message(),
                  QStringLiteral("Dokument %1 se ne može poništiti: zalihe koje je uneo su u međuvremenu korišćene.")
                      .arg(posted.documents[0].doc_no));
    }
    EXPECT_EQ(t.db().transaction_depth(), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM inventory_counts"), 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM inventory_lines"), 1);
    // The correction's ENTRY and the other document, IZ-X.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM documents"), 2);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM stock_layers"), 1);
}

// ---------------------------------------------------------------------------------------------
// A count that matches the shelf, whatever happens between postings.

namespace {

// Starts from a count that takes its line from the stock on the shelf. The helpers close it, bring
// stock in from outside and find its shortage document, so a test can follow one line through many
// closings.
struct ShelfFixture : CorrectionFixture {
    qint64 count_at(double system_on_shelf)
    {
        // The layer has to be there before the count is created, because the count's line and its
        // system quantity come from the stock found at that moment.
        t.add_layer(item, wh, loc, QVariant(), system_on_shelf, 2, 0, 5);
        // The base fixture's count is removed, which leaves one count and one line for the queries
        // that read without a condition.
        query("DELETE FROM inventory_counts WHERE id = ?", {count_id});
        return create_count(t.db(), {"POP-9", wh, QDate(2024, 3, 5), false, true});
    }
    qint64 only_line(qint64 id)
    {
        // Relies on the count having a line. With several it would return whichever the query
        // lists first.
        return query("SELECT id FROM inventory_lines WHERE count_id = ?", {id}).front().integer("id");
    }
    // An empty counted list leaves the stored counts as they are, and the default options neither
    // refresh outdated lines nor accept uncounted ones.
    CountClosing close(qint64 id, std::vector<CountedLine> counted = {}, CountClosingOptions options = {})
    {
        return close_count(t.db(), id, counted, options);
    }
    // Goes through the ordinary posting of an entry, so the count meets stock from a document that
    // is not its own.
    void receive(double qty)
    {
        EntryRequest entry;
        entry.head.doc_no = "UL-RCV";
        entry.head.date = "2024-03-06T00:00:00";
        entry.wh_to = wh;
        entry.loc_to = loc;
        EntryLine line;
        line.item_id = item;
        line.qty = qty;
        line.unit_price = 2;
        entry.lines.push_back(line);
        post_entry(t.db(), entry);
    }
    // Returns the first EXIT in the count's list, or 0 when it has none.
    qint64 exit_of(qint64 id)
    {
        for (const CountDocument& document : count_correction_documents(t.db(), id)) {
            if (document.doc_type == "EXIT") {
                return document.id;
            }
        }
        return 0;
    }
};

}  // namespace

// Close, delete the shortage document, close again, count again, stock moving meanwhile: after
// every closing the stock at the place is what was counted.
TEST_F(ShelfFixture, ScriptedCountKeepsTheStockEqualToTheCount)
{
    const qint64 id = count_at(80);
    const qint64 line = only_line(id);

    // 75 - 80 = -5, so closing posts an EXIT of 5 and the shelf comes down to the count.
    CountClosing closing = close(id, {{line, 75.0}});
    ASSERT_EQ(closing.outcome, CountClosing::Outcome::Closed);
    EXPECT_EQ(closing.correction.outcome, Outcome::Posted);
    EXPECT_DOUBLE_EQ(stock(item, loc), 75);
    EXPECT_EQ(get_count(t.db(), id)->status, "CLOSED");

    ASSERT_EQ(delete_document(t.db(), exit_of(id), "EXIT").status, DocumentDeletion::Status::Deleted);
    EXPECT_DOUBLE_EQ(stock(item, loc), 80);

    reopen_count(t.db(), id);
    // Deleting the EXIT brought the stock back to 80, which is what the line has as its system
    // quantity.
    EXPECT_TRUE(outdated_count_lines(t.db(), id).empty());
    // No new count is passed: the stored 75 still holds, and as the first EXIT is gone the 5 are
    // due again.
    closing = close(id);
    ASSERT_EQ(closing.outcome, CountClosing::Outcome::Closed);
    ASSERT_EQ(closing.correction.documents.size(), 1u);
    EXPECT_DOUBLE_EQ(stock(item, loc), 75);
    EXPECT_DOUBLE_EQ(query("SELECT qty FROM doc_lines dl JOIN documents d ON d.id = dl.doc_id "
                           "WHERE d.source_count_id = ?",
                           {id})
                         .front()
                         .real("qty"),
                     5);

    // Closing again without a change posts nothing.
    reopen_count(t.db(), id);
    // The 5 are covered by the second EXIT this time, so the closing succeeds without a document.
    closing = close(id);
    EXPECT_EQ(closing.correction.outcome, Outcome::NothingPosted);
    EXPECT_DOUBLE_EQ(stock(item, loc), 75);

    reopen_count(t.db(), id);
    // The full difference is 70 - 80 = -10, of which 5 are already out, so another 5 are posted.
    closing = close(id, {{line, 70.0}});
    EXPECT_EQ(closing.correction.outcome, Outcome::Posted);
    EXPECT_DOUBLE_EQ(stock(item, loc), 70);

    // Received while the count is open: the line is outdated until its system quantity is read
    // again, and then the count still wins.
    reopen_count(t.db(), id);
    // The stock goes from 70 to 80. That equals the line's system quantity by chance, so comparing
    // the bare stock would miss the receipt.
    receive(10);
    EXPECT_DOUBLE_EQ(stock(item, loc), 80);
    closing = close(id);
    ASSERT_EQ(closing.outcome, CountClosing::Outcome::Outdated);
    ASSERT_EQ(closing.correction.outdated.size(), 1u);
    EXPECT_DOUBLE_EQ(closing.correction.outdated[0].system_qty, 80);
    // The 10 the count itself took out are added to the stock of 80. The result, 90, differs from
    // the 80 on the line by exactly what was received.
    EXPECT_DOUBLE_EQ(closing.correction.outdated[0].now_qty, 90);
    // The refused closing changes neither the status nor the stock.
    EXPECT_EQ(get_count(t.db(), id)->status, "OPEN");
    EXPECT_DOUBLE_EQ(stock(item, loc), 80);

    // The first option reads the system quantity again as 90. The difference is then 70 - 90 =
    // -20, of which 10 are already posted, so 10 more leave the stock of 80.
    closing = close(id, {}, {true, false});
    ASSERT_EQ(closing.outcome, CountClosing::Outcome::Closed);
    EXPECT_DOUBLE_EQ(stock(item, loc), 70);
    EXPECT_DOUBLE_EQ(query("SELECT system_qty FROM inventory_lines").front().real("system_qty"), 90);
}

// "Kreiraj korekciju", then counting on: closing posts the rest.
TEST_F(ShelfFixture, CountingOnAfterACorrectionReachesTheStock)
{
    const qint64 id = count_at(80);
    const qint64 line = only_line(id);
    recalc_count_line(t.db(), line, 78.0);
    // Posting without closing takes out 2 and leaves the count open.
    EXPECT_EQ(post_count_correction(t.db(), id).outcome, Outcome::Posted);
    EXPECT_DOUBLE_EQ(stock(item, loc), 78);
    // The stock is 78 against 80 on the line, but the missing 2 are the count's own correction and
    // do not make the line outdated.
    EXPECT_TRUE(outdated_count_lines(t.db(), id).empty());
    // 75 - 80 = -5 with 2 already posted, so the one new document carries the remaining 3.
    EXPECT_EQ(close(id, {{line, 75.0}}).correction.documents.size(), 1u);
    EXPECT_DOUBLE_EQ(stock(item, loc), 75);
}

// A blind count's untouched line confirms nothing: closing asks, and only then counts it as 0.
TEST_F(ShelfFixture, UncountedLinesOfABlindCountAreNamedBeforeClosing)
{
    t.add_layer(item, wh, loc, QVariant(), 6, 2);
    const qint64 id = create_count(t.db(), {"POP-B", wh, QDate(2024, 3, 5), true, true});
    const qint64 line = only_line(id);
    // NULL, not 0: a line nobody has counted must stay distinct from one counted as empty.
    EXPECT_TRUE(query("SELECT counted_qty FROM inventory_lines").front().is_null("counted_qty"));

    CountClosing closing = close(id);
    EXPECT_EQ(closing.outcome, CountClosing::Outcome::Uncounted);
    EXPECT_EQ(closing.uncounted, 1);
    EXPECT_EQ(get_count(t.db(), id)->status, "OPEN");
    // Posting directly passes over the uncounted line instead of taking it as a shortage of 6.
    EXPECT_EQ(post_count_correction(t.db(), id).outcome, Outcome::NothingPosted);
    EXPECT_DOUBLE_EQ(stock(item, loc), 6);

    // The line is passed on as still uncounted. It is the second option that lets the closing take
    // it as 0 and post the 6 as missing.
    closing = close(id, {{line, std::nullopt}}, {false, true});
    EXPECT_EQ(closing.outcome, CountClosing::Outcome::Closed);
    EXPECT_DOUBLE_EQ(stock(item, loc), 0);
}

// Differences are decimals of two places: what rounds to 0.00 is noise, 0.01 is a layer of
// exactly 0.01.
TEST_F(ShelfFixture, QuantitiesAreDecimalsOfTwoPlaces)
{
    const qint64 id = count_at(10.1);
    const qint64 line = only_line(id);
    struct Case {
        double counted;
        double expected_stock;
    };
    for (const Case& c :
         std::vector<Case>{{10.104, 10.1}, {10.11, 10.11}, {10.09, 10.09}, {10.12, 10.12}, {10.3, 10.3}}) {
        SCOPED_TRACE(c.counted);
        // The cases build on each other, since earlier postings stay. Against a system quantity of
        // 10.1 they post nothing, then +0.01, -0.02, +0.03 and +0.18.
        recalc_count_line(t.db(), line, c.counted);
        post_count_correction(t.db(), id);
        EXPECT_NEAR(stock(item, loc), c.expected_stock, 1e-9);
    }
    // Stored rounded: no layer carries float noise.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM stock_layers WHERE source_doc_id IS NOT NULL "
                     "AND qty_in NOT IN (0.01, 0.03, 0.18)"),
              0);
    // The system quantity is still 10.1 and the last count 10.3. In doubles that difference is not
    // exactly 0.2, so this text appears only if the variance is rounded before it is stored.
    EXPECT_EQ(query("SELECT variance_qty FROM inventory_lines").front().value(0).toString(), "0.2");
}

// A surplus costs what the layers at the place are worth, weighted and in their currency; the
// value shown while counting is the value posted, for surpluses and shortages alike.
TEST_F(ShelfFixture, ValueShownIsValuePostedInTheLayersCurrency)
{
    const qint64 drill = t.add_item("D1");
    t.add_layer(drill, wh, loc, QVariant(), 1, 12000, 0, 9, "RSD");
    t.add_layer(item, wh, QVariant(), QVariant(), 3, 10, 0, 9, "EUR");
    t.add_layer(item, wh, QVariant(), QVariant(), 6, 19, 0, 4, "EUR");
    const qint64 surplus = add_line(1, 2, loc, QVariant(), drill);
    // The layers hold 3 + 6 = 9 as the line says, and the missing 5 span both costs, so a value at
    // a single cost would not match.
    const qint64 shortage = add_line(9, 4);  // takes the 3 at 10 and 2 at 19
    const double shown_surplus = recalc_count_line(t.db(), surplus, std::nullopt).value;
    const double shown_shortage = recalc_count_line(t.db(), shortage, std::nullopt).value;
    EXPECT_DOUBLE_EQ(shown_surplus, 12000);
    // Negative for a shortage: 3 x 10 + 2 x 19 = 68.
    EXPECT_DOUBLE_EQ(shown_shortage, -(3 * 10 + 2 * 19));

    ASSERT_EQ(post_count_correction(t.db(), count_id).outcome, Outcome::Posted);
    const Rows lines = query("SELECT d.doc_type, dl.qty, dl.unit_price, dl.currency FROM doc_lines dl "
                             "JOIN documents d ON d.id = dl.doc_id ORDER BY dl.id");
    // Ordered by line id, the surplus comes first because the ENTRY is written before the EXIT.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text("currency"), "RSD");
    // Surplus and shortage are in different currencies, so they are compared line by line and not
    // added up.
    EXPECT_DOUBLE_EQ(lines[0].real("qty") * lines[0].real("unit_price"), shown_surplus);
    EXPECT_EQ(lines[1].text("currency"), "EUR");
    // The document keeps the quantity positive, so the sign is turned here. Its unit price is the
    // average 68 / 5 = 13.6, which times 5 gives the 68 shown.
    EXPECT_DOUBLE_EQ(-lines[1].real("qty") * lines[1].real("unit_price"), shown_shortage);
    EXPECT_DOUBLE_EQ(
        query("SELECT variance_value FROM inventory_lines WHERE id = ?", {shortage}).front().value(0).toDouble(),
        shown_shortage);
}
