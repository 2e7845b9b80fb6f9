// Emptying master-data tables and the full reset: whole plans or nothing.

#include "core/db/bulk_delete.h"
#include "core/db/record_usage.h"
#include "core/db/database.h"
#include "core/db/settings.h"
#include "qt_printers.h"
#include "temp_database.h"

#include <gtest/gtest.h>

using namespace tarvo;

namespace {

// The tables a reset has to leave empty. The settings table is not among them because the reset
// test expects its rows to survive.
const QStringList DATA_TABLES = {"items",     "warehouses", "locations",         "stock_layers",
                                 "documents", "doc_lines",  "inventory_counts",  "inventory_lines",
                                 "partners",  "users",      "stock_consumptions"};

// Puts the table name into the SQL text, since a bound parameter can stand only for a value and
// not for a table name.
qint64 count_rows(TempDatabase& t, const QString& table)
{
    // Table names come from the fixed list above.
    return t.db().execute_query(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).front().value(0).toLongLong();
}

// Takes a snapshot keyed by table name. Two snapshots compare with ==, which is how the refusal
// test shows that no row count changed.
QMap<QString, qint64> counts(TempDatabase& t)
{
    QMap<QString, qint64> result;
    for (const QString& table : DATA_TABLES) {
        result.insert(table, count_rows(t, table));
    }
    return result;
}

// Ids of the rows that fill() creates and the tests look at later. located_layer lies in location
// A1 and free_layer in no location, so deleting locations must treat the two differently.
struct Ledger {
    qint64 wh = 0, loc = 0, item = 0, doc = 0, line = 0, located_layer = 0, free_layer = 0, count = 0;
};

// A warehouse with a location, an entry of two lines with their layers, an exit that consumed
// from one of them, a closed count with a correction document, a partner, a user and settings.
Ledger fill(TempDatabase& t, bool with_count_line = true)
{
    Database& db = t.db();
    TransactionGuard transaction(db);  // one commit keeps the fixture quick
    Ledger l;
    l.wh = t.add_warehouse("W1");
    l.loc = t.add_location(l.wh, "A1");
    l.item = t.add_item("ART1");
    l.doc = db.execute_insert(
        "INSERT INTO documents (doc_type, doc_no, date, wh_to) VALUES ('ENTRY', 'UL-1', '2025-01-01T00:00:00', ?)",
        {l.wh});
    // Both entry lines leave loc_to NULL, so no document line refers to A1 and only layers, or a
    // count line, can tie it down.
    l.line = db.execute_insert(
        "INSERT INTO doc_lines (doc_id, item_id, loc_to, qty, unit_price) VALUES (?, ?, NULL, 10, 2)", {l.doc, l.item});
    const qint64 line2 = db.execute_insert(
        "INSERT INTO doc_lines (doc_id, item_id, loc_to, qty, unit_price) VALUES (?, ?, NULL, 5, 2)", {l.doc, l.item});
    l.located_layer = t.add_layer(l.item, l.wh, l.loc, QVariant(), 10, 2, 4);
    l.free_layer = t.add_layer(l.item, l.wh, QVariant(), QVariant(), 5, 2);
    // The layers are inserted first and tied to their entry document and line afterwards, so they
    // refer to documents and lines as well as to the item and warehouse.
    db.execute_query("UPDATE stock_layers SET source_doc_id = ?, source_line_id = ? WHERE id = ?",
                     {l.doc, l.line, l.located_layer});
    db.execute_query("UPDATE stock_layers SET source_doc_id = ?, source_line_id = ? WHERE id = ?",
                     {l.doc, line2, l.free_layer});
    const qint64 exit_doc = db.execute_insert(
        "INSERT INTO documents (doc_type, doc_no, date, wh_from) VALUES ('EXIT', 'IZ-1', '2025-01-02T00:00:00', ?)",
        {l.wh});
    const qint64 exit_line =
        db.execute_insert("INSERT INTO doc_lines (doc_id, item_id, qty) VALUES (?, ?, 4)", {exit_doc, l.item});
    // The exit takes 4 of the 10 pieces entered, which leaves the 6 that the count line gives as
    // both system and counted quantity. previous_line_id keeps the entry line, because the next
    // update points the layer at the exit line instead.
    db.execute_insert("INSERT INTO stock_consumptions (layer_id, line_id, qty, previous_line_id) VALUES (?, ?, 4, ?)",
                      {l.located_layer, exit_line, l.line});
    // From here the layer's source document is still the entry while its source line belongs to
    // the exit, so its references span two documents.
    db.execute_query("UPDATE stock_layers SET source_line_id = ? WHERE id = ?", {exit_line, l.located_layer});
    l.count = db.execute_insert("INSERT INTO inventory_counts (doc_no, wh_id, status, date_start) VALUES ('POP-1', ?, "
                                "'CLOSED', '2025-01-03T00:00:00')",
                                {l.wh});
    // The count line refers to both the item and the location, and that is enough to have the
    // deletion of either refused. Tests that expect those deletions to succeed pass false; the
    // count itself is still there and refers to the warehouse.
    if (with_count_line) {
        db.execute_insert(
            "INSERT INTO inventory_lines (count_id, item_id, loc_id, system_qty, counted_qty) VALUES (?, ?, ?, 6, 6)",
            {l.count, l.item, l.loc});
    }
    // The correction has no lines and refers to the count through source_count_id, so documents
    // point at inventory_counts as well as at warehouses.
    db.execute_insert("INSERT INTO documents (doc_type, doc_no, date, wh_to, source_count_id) VALUES ('ENTRY', 'UL-2', "
                      "'2025-01-03T00:00:00', ?, ?)",
                      {l.wh, l.count});
    db.execute_insert("INSERT INTO partners (code, name) VALUES ('P1', 'Partner')");
    db.execute_insert("INSERT INTO users (username, password_hash) VALUES ('ana', 'x')");
    set_setting(db, SETTING_SYSTEM_CURRENCY, "EUR");
    set_setting(db, SETTING_BACKUP_AUTO_ENABLED, "true");
    transaction.commit();
    return l;
}

}  // namespace

TEST(BulkDelete, ResetEmptiesEveryDataTableAndKeepsSettings)
{
    TempDatabase t;
    const Ledger l = fill(t);
    // updated_at is read too, so that settings written again with the same values can also show up
    // as a difference. Ordering by key lets the rows be compared by position.
    const Rows settings_before = t.db().execute_query("SELECT key, value, updated_at FROM settings ORDER BY key");

    reset_all_rows(t.db());

    for (const QString& table : DATA_TABLES) {
        EXPECT_EQ(count_rows(t, table), 0) << table.toStdString();
    }
    const Rows settings_after = t.db().execute_query("SELECT key, value, updated_at FROM settings ORDER BY key");
    // These are the two settings from fill(). The size is asserted before the loop because the
    // loop indexes both results.
    ASSERT_EQ(settings_after.size(), 2u);
    for (std::size_t i = 0; i < settings_after.size(); ++i) {
        EXPECT_EQ(settings_after[i].values(), settings_before[i].values());
    }
    // Ids continue after the highest ever used.
    EXPECT_GT(t.add_item("NEW"), l.item);
    EXPECT_GT(t.add_warehouse("W2"), l.wh);
    const qint64 doc =
        t.db().execute_insert("INSERT INTO documents (doc_type, doc_no, date) VALUES ('ENTRY', 'UL-9', '2025-02-01')");
    // The exit document came right after l.doc, so the new id has to lie beyond that one too.
    EXPECT_GT(doc, l.doc + 1);
}

// No document may stay behind as a header without lines.
TEST(BulkDelete, ItemsGoWithLayersLinesAndTheDocumentsLeftEmpty)
{
    TempDatabase t;
    const Ledger l = fill(t, false);
    delete_all_rows(t.db(), "items");
    const QMap<QString, qint64> after = counts(t);
    EXPECT_EQ(after["items"], 0);
    EXPECT_EQ(after["stock_layers"], 0);
    EXPECT_EQ(after["doc_lines"], 0);
    EXPECT_EQ(after["stock_consumptions"], 0);
    // UL-1 and IZ-1 lose their lines together with the item. UL-2 never had any, and it has to go
    // as well.
    EXPECT_EQ(after["documents"], 0);
    EXPECT_EQ(after["locations"], 1);
    EXPECT_GT(t.add_item("NEW"), l.item);
}

TEST(BulkDelete, LocationsGoWithTheirLayersOnly)
{
    TempDatabase t;
    const Ledger l = fill(t, false);
    // Nothing but layers may refer to a location here.
    delete_all_rows(t.db(), "locations");
    EXPECT_EQ(count_rows(t, "locations"), 0);
    const Rows layers = t.db().execute_query("SELECT id FROM stock_layers");
    ASSERT_EQ(layers.size(), 1u);
    // Only the layer in A1 goes with the location; the one without a location stays.
    EXPECT_EQ(layers[0].integer("id"), l.free_layer);
    // The single consumption belongs to the located layer and goes with it, while the two entry
    // lines and the exit line stay.
    EXPECT_EQ(count_rows(t, "stock_consumptions"), 0);
    EXPECT_EQ(count_rows(t, "doc_lines"), 3);
}

// Builds its own rows instead of calling fill(), whose count and documents with lines would have
// the deletion refused.
TEST(BulkDelete, WarehousesGoWhenNothingElseRefers)
{
    TempDatabase t;
    const qint64 wh = t.add_warehouse("W1");
    const qint64 loc = t.add_location(wh, "A1");
    t.add_layer(t.add_item("A"), wh, QVariant(), QVariant(), 1, 1);
    // A document without lines does not hold the warehouse back and is deleted with it.
    t.db().execute_insert(
        "INSERT INTO documents (doc_type, doc_no, date, wh_to) VALUES ('ENTRY', 'UL-1', '2025-01-01', ?)", {wh});
    delete_all_rows(t.db(), "warehouses");
    const QMap<QString, qint64> after = counts(t);
    // Counts cannot be negative, so a sum of 0 means that each of the four tables is empty.
    EXPECT_EQ(after["warehouses"] + after["locations"] + after["stock_layers"] + after["documents"], 0);
    EXPECT_EQ(after["items"], 1);
    EXPECT_GT(t.add_location(t.add_warehouse("W2"), "A1"), loc);
}

// A refused step undoes the steps before it.
TEST(BulkDelete, RefusedPlanDeletesNothing)
{
    // A null refusal means that any DatabaseError will do, whatever its message or exact type.
    struct Case {
        const char* table;
        bool with_count_line;
        const char* refusal;
    };
    // The warehouse case gives 2 documents although fill() creates three: UL-1 and IZ-1 have
    // lines, UL-2 has none and is not counted.
    const Case cases[] = {
        {"items", true, "Artikli se pojavljuju u 1 popisu."},             // a count line refers to the item
        {"warehouses", false, "Skladišta imaju 2 dokumenta i 1 popis."},  // documents with lines, a count
        {"locations", true, "Lokacije se pojavljuju u 1 popisu."},        // a count line refers to the location
        {"shelves", false, nullptr},                                      // not a table of these plans
    };
    for (const Case& c : cases) {
        // Each case gets a fresh database, so its result does not depend on the cases before it.
        TempDatabase t;
        fill(t, c.with_count_line);
        const QMap<QString, qint64> before = counts(t);
        try {
            delete_all_rows(t.db(), c.table);
            ADD_FAILURE() << c.table << " was not refused";
        } catch (const DatabaseError& error) {
            if (c.refusal != nullptr) {
                EXPECT_EQ(error.message(), QString::fromUtf8(c.refusal)) << c.table;
                // The catch takes the base class by reference, which keeps the thrown object's
                // real type, so the cast can tell a record in use from other database errors.
                EXPECT_NE(dynamic_cast<const RecordInUseError*>(&error), nullptr) << c.table;
            }
        }
        EXPECT_EQ(counts(t), before) << c.table;
        // The refusal must also close the transaction it ran in, or later work on this connection
        // would still be inside it.
        EXPECT_EQ(t.db().transaction_depth(), 0);
    }
}
