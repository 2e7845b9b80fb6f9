// The start-up checks of the database file and of the ledger's references.

#include "core/db/database.h"
#include "core/db/integrity.h"
#include "damaged_files.h"
#include "foreign_keys_off.h"
#include "qt_printers.h"
#include "temp_database.h"

#include <gtest/gtest.h>

using namespace tarvo;

// Puts the start-up checks in front of healthy and deliberately broken databases and compares
// their answers. Both checks return a pair: whether they passed, and a message or list of
// messages. check_database_integrity looks at the file itself, while check_foreign_keys looks for
// rows whose references lead nowhere. The broken cases start from sound data, then change the file
// or delete referenced rows while a ForeignKeysOff guard is alive, and check afterwards. The last
// test makes the reference check itself fail.
TEST(Integrity, HealthyFilePassesBothChecks)
{
    TempDatabase t;
    const qint64 wh = t.add_warehouse("W1");
    // A layer without a location is not an orphan.
    t.add_layer(t.add_item("A"), wh, QVariant(), QVariant(), 1, 1);
    t.db().close();  // the checks open the connection themselves
    EXPECT_EQ(check_database_integrity(t.db()), std::make_pair(true, QString("Database integrity check passed")));
    EXPECT_EQ(check_foreign_keys(t.db()), std::make_pair(true, QStringList()));
}

TEST(Integrity, DamagedIndexFailsTheFileCheck)
{
    TARVO_SQLITE_ONLY();
    TempDatabase t;
    // The connection is closed while the file is changed through its path and opened again
    // afterwards, so the check reads the changed file.
    t.db().close();
    break_an_index(t.path());
    t.reopen();
    const auto [passed, message] = check_database_integrity(t.db());
    EXPECT_FALSE(passed);
    EXPECT_EQ(message, "Database integrity check failed: row 1 missing from index damage_probe_a");
}

TEST(Integrity, OrphansAreCountedPerTable)
{
    TempDatabase t;
    const qint64 wh = t.add_warehouse("W1");
    const qint64 item = t.add_item("A");
    const qint64 gone_item = t.add_item("GONE");
    const qint64 loc = t.add_location(wh, "L1");
    const qint64 gone_loc = t.add_location(wh, "L2");
    const qint64 doc =
        t.db().execute_insert("INSERT INTO documents (doc_type, doc_no, date) VALUES ('ENTRY', 'UL-1', '2025-01-01')");
    const qint64 gone_doc =
        t.db().execute_insert("INSERT INTO documents (doc_type, doc_no, date) VALUES ('ENTRY', 'UL-2', '2025-01-01')");
    t.add_layer(item, wh, loc, QVariant(), 1, 1);
    t.add_layer(item, wh, gone_loc, QVariant(), 1, 1);         // orphan: location missing
    t.add_layer(gone_item, wh, QVariant(), QVariant(), 1, 1);  // orphan: item missing
    t.db().execute_insert("INSERT INTO doc_lines (doc_id, item_id, qty) VALUES (?, ?, 1)", {doc, item});
    t.db().execute_insert("INSERT INTO doc_lines (doc_id, item_id, qty) VALUES (?, ?, 1)", {gone_doc, item});
    t.db().execute_insert("INSERT INTO doc_lines (doc_id, item_id, qty) VALUES (?, ?, 1)", {doc, gone_item});

    {
        // The deletions leave rows that still refer to what is gone, which enforced foreign keys
        // would not allow. The guard ends with the block, before the check runs.
        const ForeignKeysOff unchecked(t.db());
        t.db().execute_query("DELETE FROM items WHERE id = ?", {gone_item});
        t.db().execute_query("DELETE FROM locations WHERE id = ?", {gone_loc});
        t.db().execute_query("DELETE FROM documents WHERE id = ?", {gone_doc});
    }

    // Both tables keep one sound row and get two broken ones: the layers miss a location and an
    // item, the lines a document and an item. The list is compared whole, so stock_layers must
    // come before doc_lines.
    EXPECT_EQ(check_foreign_keys(t.db()), std::make_pair(false, QStringList({"Found 2 orphan stock_layers records",
                                                                             "Found 2 orphan doc_lines records"})));

    TempDatabase one;
    make_orphan_stock_layer(one);
    EXPECT_EQ(check_foreign_keys(one.db()),
              std::make_pair(false, QStringList({"Found 1 orphan stock_layers records"})));
}

// The links a deletion follows back are checked too: each way of breaking them by hand is
// named.
TEST(Integrity, BrokenLedgerLinksAreReported)
{
    // Each breakage deletes one end of a link. In the third, deleting the EXIT line leaves the
    // consumption without the line it belongs to.
    const struct {
        const char* breakage;
        const char* message;
    } cases[] = {
        {"DELETE FROM documents WHERE doc_type = 'ENTRY'", "Found 1 stock_layers records linked to a missing document"},
        {"DELETE FROM doc_lines WHERE doc_id = (SELECT id FROM documents WHERE doc_type = 'ENTRY')",
         "Found 1 stock_layers records linked to a missing document line"},
        {"DELETE FROM doc_lines WHERE doc_id = (SELECT id FROM documents WHERE doc_type = 'EXIT')",
         "Found 1 orphan stock_consumptions records"},
    };
    for (const auto& c : cases) {
        // A fresh database per case, as one breakage would show up in the next.
        TempDatabase t;
        const qint64 wh = t.add_warehouse("W1");
        const qint64 item = t.add_item("A");
        Database& db = t.db();
        db.execute_query(
            "INSERT INTO documents (doc_type, doc_no, date, wh_to) VALUES ('ENTRY', 'UL-1', '2025-01-01', ?)", {wh});
        db.execute_query(
            "INSERT INTO documents (doc_type, doc_no, date, wh_from) VALUES ('EXIT', 'IZ-1', '2025-01-02', ?)", {wh});
        const qint64 entry_line = db.execute_insert("INSERT INTO doc_lines (doc_id, item_id, qty) VALUES ((SELECT id "
                                                    "FROM documents WHERE doc_no = 'UL-1'), ?, 2)",
                                                    {item});
        const qint64 exit_line = db.execute_insert("INSERT INTO doc_lines (doc_id, item_id, qty) VALUES ((SELECT id "
                                                   "FROM documents WHERE doc_no = 'IZ-1'), ?, 1)",
                                                   {item});
        // The receipt of 2 makes one layer tied to its document and line, and the issue of 1 takes
        // from it, which is why qty_out is 1.
        const qint64 layer = db.execute_insert(
            "INSERT INTO stock_layers (item_id, wh_id, qty_in, qty_out, unit_cost, date_in, source_doc_id, "
            "source_line_id) VALUES (?, ?, 2, 1, 1, '2025-01-01', (SELECT id FROM documents WHERE doc_no = 'UL-1'), ?)",
            {item, wh, entry_line});
        db.execute_insert(
            "INSERT INTO stock_consumptions (layer_id, line_id, qty, previous_line_id) VALUES (?, ?, 1, ?)",
            {layer, exit_line, entry_line});
        // The data must pass before the deletion, or the failure below would prove nothing about
        // it.
        EXPECT_EQ(check_foreign_keys(db), std::make_pair(true, QStringList()));
        {
            const ForeignKeysOff unchecked(db);
            db.execute_script(c.breakage);
        }
        const auto [passed, messages] = check_foreign_keys(db);
        EXPECT_FALSE(passed) << c.breakage;
        // Looks for one message in the list, since a deletion can break more than one link:
        // without the ENTRY document its line is left over as well as the layer.
        EXPECT_TRUE(messages.contains(c.message)) << messages.join('\n').toStdString();
    }
}

// With a table gone the check's query fails, and that error must come back as a failed result with
// its text in the list, not as an exception.
TEST(Integrity, FailureToCheckIsAFailedCheck)
{
    TempDatabase t;
    // A server drops the references to the table with it only when told so.
    t.db().execute_query(testing_on_server() ? "DROP TABLE doc_lines CASCADE" : "DROP TABLE doc_lines");
    const auto [passed, messages] = check_foreign_keys(t.db());
    EXPECT_FALSE(passed);
    if (testing_on_server()) {
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages.front().startsWith("Error checking foreign keys: ")) << messages.front().toStdString();
        EXPECT_TRUE(messages.front().contains("doc_lines")) << messages.front().toStdString();
    } else {
        EXPECT_EQ(messages, QStringList({"Error checking foreign keys: no such table: doc_lines"}));
    }
}
