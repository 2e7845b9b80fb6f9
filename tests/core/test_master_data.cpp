// Items, warehouses and locations: storing, the barcode rule and the deletion plans.

#include "core/base/localization.h"
#include "core/db/database.h"
#include "core/db/record_usage.h"
#include "core/ledger/master_data.h"
#include "foreign_keys_off.h"
#include "qt_printers.h"
#include "temp_database.h"

#include <functional>
#include <gtest/gtest.h>
#include <iterator>

using namespace tarvo;

namespace {

// The table name is spliced into the SQL because a placeholder can bind only values, so pass
// nothing but fixed table names here. COUNT(*) yields one row even for an empty table, which keeps
// front() valid.
qint64 count_rows(TempDatabase& t, const char* table)
{
    return t.db()
        .execute_query(QStringLiteral("SELECT COUNT(*) AS n FROM %1").arg(QLatin1String(table)))
        .front()
        .integer("n");
}

// A document with one line naming the item and locations, and a consumption record of the layer.
qint64 add_document_line(TempDatabase& t, qint64 item_id, qint64 wh_from, QVariant loc_from, qint64 layer_id = 0)
{
    // Static, so it counts on across the tests of one run and no document number repeats: IZ-1,
    // IZ-2 and so on. A test must not expect a particular number from here.
    static int number = 0;
    const qint64 doc = t.db().execute_insert(
        QStringLiteral(
            "INSERT INTO documents (doc_type, doc_no, date, wh_from) VALUES ('EXIT', ?, '2024-01-01T00:00:00', ?)"),
        {QStringLiteral("IZ-%1").arg(++number), wh_from});
    // An empty QVariant for loc_from is stored as NULL. Such a line names no location, and the
    // document then refers to the warehouse through its header alone.
    const qint64 line = t.db().execute_insert(
        QStringLiteral("INSERT INTO doc_lines (doc_id, item_id, loc_from, qty) VALUES (?, ?, ?, 1)"),
        {doc, item_id, loc_from});
    // Zero means that no layer was consumed. Otherwise the record takes quantity 1, so the callers
    // pass a layer that was created with 1 already issued.
    if (layer_id != 0) {
        t.db().execute_query(QStringLiteral("INSERT INTO stock_consumptions (layer_id, line_id, qty) VALUES (?, ?, 1)"),
                             {layer_id, line});
    }
    return line;
}

}  // namespace

TEST(Barcode, TypeAndCleanedCode)
{
    struct Case {
        const char* type;
        const char* code;
        const char* barcode;
    };
    // The code is upper-cased and stripped to letters and digits, then put behind the type:
    // "ab-12/3" becomes AB123 and, with TOOL, TOOLAB123. An empty type counts as MAT. A blank code
    // gives no barcode at all, while "--" is not blank but cleans to nothing, so the bare prefix
    // OS remains. The "šđ" case shows that letters outside ASCII are kept and upper-cased too.
    const Case cases[] = {
        {"TOOL", "ab-12/3", "TOOLAB123"},
        {"MAT", "1234567890123", "MAT1234567890"},
        {"PP", "a b", "PPAB"},
        {"", "x", "MATX"},
        {"FG", "  šđ-7  ", "FGŠĐ7"},
        {"MAT", "ABCDEFGHIJKLMNOPQRST", "MATABCDEFGHIJ"},
        {"MAT", "   ", ""},
        {"MAT", "", ""},
        {"OS", "--", "OS"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(generate_barcode(QString::fromUtf8(c.type), QString::fromUtf8(c.code)), QString::fromUtf8(c.barcode))
            << c.code;
    }
    // The limit covers the whole barcode with its prefix: three letters of MAT leave room for ten
    // characters of the code, so a longer type leaves fewer.
    EXPECT_EQ(generate_barcode("MAT", "ABCDEFGHIJKLMNOPQRST").size(), 13);
}

TEST(Items, SaveTrimsAndStoresEmptiesAsTheFormSays)
{
    // Each test makes its own database, which is why the row counts below can be exact numbers.
    TempDatabase t;
    ItemRecord item;
    item.code = QStringLiteral("  A-1 ");
    item.name = QStringLiteral(" Bolt ");
    item.type = QStringLiteral("TOOL");
    item.uom = QString();
    item.pallet = true;
    item.min_qty = 2.5;
    item.max_qty = 10;
    // The record has no id yet, so this inserts and returns the new id. Saving a record that
    // carries an id updates that row and returns the same id.
    const qint64 id = save_item(t.db(), item);
    const Row row = t.db().execute_query(QStringLiteral("SELECT * FROM items WHERE id = ?"), {id}).front();
    EXPECT_EQ(row.value("code"), QVariant("A-1"));
    EXPECT_EQ(row.value("name"), QVariant("Bolt"));
    EXPECT_EQ(row.value("uom"), QVariant(""));  // empty text, not NULL
    // Saving does not generate a barcode. One that was never set stays NULL, even though the type
    // and code needed to build it are there.
    EXPECT_TRUE(row.is_null("barcode"));
    EXPECT_TRUE(row.is_null("standard_packaging"));
    EXPECT_TRUE(row.is_null("group_id"));
    EXPECT_EQ(row.integer("pallet_flag"), 1);
    EXPECT_EQ(row.integer("bulk_flag"), 0);
    EXPECT_DOUBLE_EQ(row.real("min_qty"), 2.5);

    // Edit keeps the id, stores the barcode and packaging exactly, and sets updated_at.
    t.db().execute_query(QStringLiteral("UPDATE items SET updated_at = '2000-01-01 00:00:00' WHERE id = ?"), {id});
    // Starting from the loaded record carries over the id and the fields not touched here, which
    // the check of the type below relies on. The dereference needs the row to exist, since
    // load_item returns an empty optional for an unknown id.
    ItemRecord edited = *load_item(t.db(), id);
    // Blanks around the barcode and the unit must survive the save, unlike those around the code
    // and the name.
    edited.barcode = QStringLiteral(" 123 ");
    edited.standard_packaging = QStringLiteral("box of 10");
    edited.uom = QStringLiteral(" kg ");
    EXPECT_EQ(save_item(t.db(), edited), id);
    const ItemRecord reloaded = *load_item(t.db(), id);
    EXPECT_EQ(reloaded.barcode, " 123 ");
    EXPECT_EQ(reloaded.uom, " kg ");
    EXPECT_EQ(reloaded.standard_packaging, "box of 10");
    EXPECT_EQ(reloaded.type, "TOOL");
    // The stamp was set back to the year 2000 first, because a save within the same second as the
    // insert could otherwise leave an equal text and hide a missing update.
    EXPECT_NE(t.db()
                  .execute_query(QStringLiteral("SELECT updated_at FROM items WHERE id = ?"), {id})
                  .front()
                  .text("updated_at"),
              "2000-01-01 00:00:00");

    // A code that differs only by blanks is the same code after trimming.
    ItemRecord duplicate;
    duplicate.code = QStringLiteral("A-1  ");
    duplicate.name = QStringLiteral("Other");
    // A try block instead of EXPECT_THROW, because both the kind and the message of the error are
    // examined. FAIL records the failure and leaves the test if nothing was thrown.
    try {
        save_item(t.db(), duplicate);
        FAIL() << "duplicate accepted";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.kind(), ErrorKind::Unique);
        // The kind must be the same on every engine, but the wording belongs to the engine, so the
        // text is compared only when the tests do not run on a server.
        if (!testing_on_server()) {
            EXPECT_EQ(e.message(), "UNIQUE constraint failed: items.code");  // SQLite's own words
        }
    }
    EXPECT_EQ(count_rows(t, "items"), 1);
    EXPECT_FALSE(load_item(t.db(), 999).has_value());
}

TEST(Items, DeleteTakesItsLayersOrNothing)
{
    TempDatabase t;
    const qint64 wh = t.add_warehouse("W");
    const qint64 unused = t.add_item("FREE");
    const qint64 used = t.add_item("USED");
    // The free item gets one untouched layer and one issued in full, 5 of 5. Neither holds it
    // back, because no document line names the item. The used item has 1 of 5 issued, matched by
    // the consumption record.
    t.add_layer(unused, wh, {}, {}, 5, 1);
    t.add_layer(unused, wh, {}, {}, 5, 1, 5);
    const qint64 layer = t.add_layer(used, wh, {}, {}, 5, 1, 1);
    add_document_line(t, used, wh, {}, layer);

    delete_item(t.db(), unused);
    EXPECT_FALSE(load_item(t.db(), unused).has_value());
    // Three layers existed and the two of the deleted item went with it, so the one left belongs
    // to the used item.
    EXPECT_EQ(count_rows(t, "stock_layers"), 1);

    try {
        delete_item(t.db(), used);
        FAIL() << "an item on a document line was deleted";
    } catch (const RecordInUseError& e) {
        // No language is passed to delete_item, and the message comes out in Serbian, with the
        // singular form for one document.
        EXPECT_EQ(e.message(), "Artikal se pojavljuje u 1 dokumentu.");
        EXPECT_EQ(e.usage().documents, 1);
    }
    // Rolled back whole: the layer and its consumption record stay.
    EXPECT_TRUE(load_item(t.db(), used).has_value());
    EXPECT_EQ(count_rows(t, "stock_layers"), 1);
    EXPECT_EQ(count_rows(t, "stock_consumptions"), 1);
    // A depth above zero would mean that the refused deletion left its transaction open, and later
    // writes would then become part of it.
    EXPECT_EQ(t.db().transaction_depth(), 0);
}

TEST(Warehouses, SaveListAndAddress)
{
    TempDatabase t;
    WarehouseRecord wh;
    wh.code = QStringLiteral(" W2 ");
    wh.name = QStringLiteral(" Main ");
    // The address is free text of several lines, so its blanks and line break must come back
    // exactly, while the code and name above lose theirs.
    wh.address = QStringLiteral("  Street 1\nCity  ");
    const qint64 id = save_warehouse(t.db(), wh);
    WarehouseRecord blank;
    blank.code = QStringLiteral("W1");
    blank.name = QStringLiteral("Blank");
    // An address of blanks only is stored as it stands. It must not turn into NULL, which is what
    // the third warehouse gets because its address is never assigned.
    blank.address = QStringLiteral("   ");
    save_warehouse(t.db(), blank);
    WarehouseRecord none;
    none.code = QStringLiteral("W3");
    none.name = QStringLiteral("None");
    const qint64 none_id = save_warehouse(t.db(), none);

    // The list comes ordered by code, not by insertion: W2 was saved first but stands second,
    // after W1.
    const std::vector<WarehouseRecord> list = list_warehouses(t.db());
    // ASSERT leaves the test on a wrong size, so the indexing below cannot run past the end of the
    // vector.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].address, "   ");
    EXPECT_EQ(list[1].code, "W2");
    EXPECT_EQ(list[1].name, "Main");
    EXPECT_EQ(list[1].address, "  Street 1\nCity  ");
    // The column itself is asked, because QString treats null and empty as equal and a comparison
    // on the loaded record could not tell NULL from empty text.
    EXPECT_TRUE(t.db()
                    .execute_query(QStringLiteral("SELECT address FROM warehouses WHERE id = ?"), {none_id})
                    .front()
                    .is_null("address"));

    WarehouseRecord edited = *load_warehouse(t.db(), id);
    edited.name = QStringLiteral("Renamed");
    save_warehouse(t.db(), edited);
    EXPECT_EQ(load_warehouse(t.db(), id)->name, "Renamed");
    // Without its id the record is saved as a new warehouse, and its code W2 is already taken by
    // the row it was loaded from.
    edited.id.reset();
    EXPECT_THROW(save_warehouse(t.db(), edited), DatabaseError);
}

TEST(Warehouses, DeletePlanAndItsRefusals)
{
    TempDatabase t;
    const qint64 item = t.add_item("A");

    // Locations and unlocated stock only: everything goes.
    const qint64 plain = t.add_warehouse("PLAIN");
    t.add_location(plain, "L1");
    t.add_location(plain, "L2");
    t.add_layer(item, plain, {}, {}, 3, 1);
    delete_warehouse(t.db(), plain);
    EXPECT_EQ(count_rows(t, "warehouses"), 0);
    EXPECT_EQ(count_rows(t, "locations"), 0);
    EXPECT_EQ(count_rows(t, "stock_layers"), 0);

    // Each case adds one kind of reference to a fresh warehouse and its location. The loop then
    // expects the same outcome for all: the deletion is refused and nothing changes.
    struct Case {
        const char* what;
        std::function<void(qint64 wh, qint64 loc)> refer;
    };
    // The first layer has 3 of 3 issued, so it holds no stock and still blocks the deletion,
    // because what counts is that it lies at a location. The lambdas capture the database and the
    // item by reference and are called only within this test.
    const Case cases[] = {
        {"a layer at one of its locations, even issued in full",
         [&](qint64 wh, qint64 loc) { t.add_layer(item, wh, loc, {}, 3, 1, 3); }},
        {"a document line from one of its locations",
         [&](qint64 wh, qint64 loc) { add_document_line(t, item, wh, loc); }},
        {"a document naming the warehouse", [&](qint64 wh, qint64) { add_document_line(t, item, wh, {}); }},
        {"a count of the warehouse",
         [&](qint64 wh, qint64) {
             // The warehouse id goes into the count number, so the number stays distinct if more
             // cases insert counts.
             t.db().execute_query(QStringLiteral("INSERT INTO inventory_counts (doc_no, wh_id, date_start) "
                                                 "VALUES (?, ?, '2024-01-01T00:00:00')"),
                                  {QStringLiteral("POP-%1").arg(wh), wh});
         }},
    };
    // The refused warehouses stay in the shared database, so each round needs a code of its own:
    // W1, W2 and so on.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const qint64 wh = t.add_warehouse(QStringLiteral("W%1").arg(++n));
        const qint64 loc = t.add_location(wh, "L1");
        // This layer has no location and would not block the deletion by itself, as PLAIN showed.
        // It is here so that a deletion that stops halfway would show as a missing layer.
        t.add_layer(item, wh, {}, {}, 2, 1);
        c.refer(wh, loc);
        // Counted after the reference is added, since the first case adds a layer itself and
        // earlier rounds leave theirs behind. A fixed number would not fit all the cases.
        const qint64 layers = count_rows(t, "stock_layers");
        EXPECT_THROW(delete_warehouse(t.db(), wh), DatabaseError);
        EXPECT_TRUE(load_warehouse(t.db(), wh).has_value());
        EXPECT_TRUE(load_location(t.db(), loc).has_value());
        EXPECT_EQ(count_rows(t, "stock_layers"), layers);
        EXPECT_EQ(t.db().transaction_depth(), 0);
    }
}

TEST(Locations, SaveTrimsAndIsUniquePerWarehouse)
{
    TempDatabase t;
    const qint64 w1 = t.add_warehouse("W1", "First");
    // The second warehouse has the code that sorts first. Only so can the list below show that it
    // is ordered by code and not by id.
    const qint64 w2 = t.add_warehouse("W0", "Second");
    LocationRecord loc;
    loc.wh_id = w1;
    loc.code = QStringLiteral(" A-01 ");
    loc.zone = QStringLiteral(" Z1 ");
    // A row of blanks is trimmed to nothing and stored as NULL, just like the level and bin that
    // were never set. A warehouse address of blanks, by contrast, is kept.
    loc.row = QStringLiteral("   ");
    const qint64 id = save_location(t.db(), loc);
    const Row row = t.db().execute_query(QStringLiteral("SELECT * FROM locations WHERE id = ?"), {id}).front();
    EXPECT_EQ(row.value("code"), QVariant("A-01"));
    EXPECT_EQ(row.value("zone"), QVariant("Z1"));
    EXPECT_TRUE(row.is_null("row"));
    EXPECT_TRUE(row.is_null("level"));
    EXPECT_TRUE(row.is_null("bin"));

    // The record never gets an id, so each of these saves is an insert. Only the pair of warehouse
    // and code has to be unique: the save in W0 passes and the one back in W1 collides with the
    // first.
    loc.wh_id = w2;
    save_location(t.db(), loc);  // the same code in another warehouse
    loc.wh_id = w1;
    try {
        save_location(t.db(), loc);
        FAIL() << "duplicate location accepted";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.kind(), ErrorKind::Unique);
        if (!testing_on_server()) {
            EXPECT_EQ(e.message(), "UNIQUE constraint failed: locations.wh_id, locations.code");  // SQLite's own words
        }
    }
    const std::vector<LocationListRow> list = list_locations(t.db());
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].wh_code, "W0");  // ordered by warehouse code
    EXPECT_EQ(list[0].wh_name, "Second");
    EXPECT_EQ(list[1].location.zone, "Z1");

    // A location that holds stock cannot move to another warehouse: its layers would stay behind.
    const qint64 layer = t.add_layer(t.add_item("A"), w1, id, {}, 1, 1);
    LocationRecord moved = *load_location(t.db(), id);
    // Both the warehouse and the code change here, which shows that the refusal names the location
    // by its stored code A-01 and not by the new B-01.
    moved.wh_id = w2;
    moved.code = QStringLiteral("B-01");
    try {
        save_location(t.db(), moved);
        // ADD_FAILURE records the failure but goes on, so the stored warehouse is still checked
        // afterwards.
        ADD_FAILURE() << "a location with stock moved";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.message(), QString::fromUtf8("Lokacija \"A-01\" ima zalihe ili se pojavljuje u dokumentima ili "
                                                 "popisima; ne može preći u drugo skladište."));
    }
    EXPECT_EQ(load_location(t.db(), id)->wh_id, w1);
    // Renaming in place is fine.
    LocationRecord renamed = *load_location(t.db(), id);
    renamed.code = QStringLiteral("A-02");
    // The layer is still in stock here. Only a change of warehouse is held back by it, not a
    // change of code.
    EXPECT_NO_THROW(save_location(t.db(), renamed));

    // Used up, and no document or count names it: it may move.
    t.db().execute_query(QStringLiteral("UPDATE stock_layers SET qty_out = qty_in WHERE id = ?"), {layer});
    // An empty text means that the move is allowed. A layer issued in full does not hold a
    // location in its warehouse, although it does stop the deletion of the whole warehouse.
    EXPECT_TRUE(location_move_problem(t.db(), id, w2).isEmpty());
    // A document line that names it keeps it where it is.
    const qint64 doc = t.db().execute_insert(
        QStringLiteral("INSERT INTO documents (doc_type, doc_no, date) VALUES ('EXIT', 'IZ-1', '2024-01-01')"));
    // The item id 1 is that of the only item added to this fresh database. The document header
    // names no warehouse, so the line's loc_from is the one reference that can cause the refusal.
    t.db().execute_insert(QStringLiteral("INSERT INTO doc_lines (doc_id, item_id, loc_from, qty) VALUES (?, 1, ?, 1)"),
                          {doc, id});
    EXPECT_FALSE(location_move_problem(t.db(), id, w2).isEmpty());
    EXPECT_TRUE(location_move_problem(t.db(), id, w1).isEmpty());  // staying is always fine
}

TEST(Locations, DeleteTakesItsLayersUnlessADocumentRefers)
{
    TempDatabase t;
    const qint64 wh = t.add_warehouse("W");
    const qint64 item = t.add_item("A");
    const qint64 free_loc = t.add_location(wh, "FREE");
    const qint64 used_loc = t.add_location(wh, "USED");
    // Three layers of the same item: one at each location and one without a location. Deleting
    // FREE may take only its own, which leaves two.
    t.add_layer(item, wh, free_loc, {}, 4, 1);
    t.add_layer(item, wh, {}, {}, 4, 1);
    const qint64 layer = t.add_layer(item, wh, used_loc, {}, 4, 1, 1);
    add_document_line(t, item, wh, used_loc, layer);

    delete_location(t.db(), free_loc);
    EXPECT_FALSE(load_location(t.db(), free_loc).has_value());
    EXPECT_EQ(count_rows(t, "stock_layers"), 2);

    // The location still has its layer, 1 of 4 issued, with a document line and a consumption
    // record behind it, so all of them must outlive the refused deletion.
    EXPECT_THROW(delete_location(t.db(), used_loc), DatabaseError);
    EXPECT_TRUE(load_location(t.db(), used_loc).has_value());
    EXPECT_EQ(count_rows(t, "stock_layers"), 2);
    EXPECT_EQ(count_rows(t, "stock_consumptions"), 1);
}

// Codes keep at most 50 characters, names 200, other texts 500; a longer one is refused with a
// message naming the field, and nothing is written.
TEST(MasterData, TextLengthLimits)
{
    TempDatabase t;
    const qint64 wh = t.add_warehouse("W1");
    // These texts have exactly the permitted length, so adding a single "x" gives the shortest
    // text that must be refused.
    const QString c50(50, 'c');
    const QString n200(200, 'n');
    const QString o500(500, 'o');

    // Turns a save into a comparable text: the message if it was refused, otherwise an empty
    // string. Only DatabaseError is caught, so an exception of another type fails the test instead
    // of passing for a refusal.
    const auto refusal = [](const std::function<void()>& save) {
        try {
            save();
        } catch (const tarvo::DatabaseError& e) {
            return e.message();
        }
        return QString();
    };
    const auto item = [](const QString& code, const QString& name, const QString& packaging) {
        tarvo::ItemRecord r;
        r.code = code;
        r.name = name;
        r.uom = "kom";
        r.standard_packaging = packaging;
        return r;
    };
    const auto warehouse = [](const QString& code, const QString& name, const QString& address) {
        tarvo::WarehouseRecord r;
        r.code = code;
        r.name = name;
        r.address = address;
        return r;
    };
    const auto location = [wh](const QString& code, const QString& bin) {
        tarvo::LocationRecord r;
        r.wh_id = wh;
        r.code = code;
        r.bin = bin;
        return r;
    };
    // The cases share one database, so the codes of those that are saved must differ, or a
    // uniqueness error would stand in for the expected empty text.
    const struct {
        std::function<void()> save;
        QString refused;  // empty: saved
    } cases[] = {
        {[&] { tarvo::save_item(t.db(), item(c50, n200, o500)); }, ""},
        {[&] { tarvo::save_item(t.db(), item(c50 + "x", "N", "")); },
         "Polje \"code\" može imati najviše 50 znakova (uneto: 51)"},
        {[&] { tarvo::save_item(t.db(), item("I2", n200 + "x", "")); },
         "Polje \"name\" može imati najviše 200 znakova (uneto: 201)"},
        {[&] { tarvo::save_item(t.db(), item("I3", "N", o500 + "x")); },
         "Polje \"standard_packaging\" može imati najviše 500 znakova (uneto: 501)"},
        {[&] { tarvo::save_item(t.db(), item("  " + c50.left(49) + "d  ", "N", "")); }, ""},  // measured trimmed
        {[&] { tarvo::save_warehouse(t.db(), warehouse("W2", "N", o500 + "x")); },
         "Polje \"address\" može imati najviše 500 znakova (uneto: 501)"},
        {[&] { tarvo::save_warehouse(t.db(), warehouse(c50 + "x", "N", "")); },
         "Polje \"code\" može imati najviše 50 znakova (uneto: 51)"},
        {[&] { tarvo::save_location(t.db(), location("L1", o500 + "x")); },
         "Polje \"bin\" može imati najviše 500 znakova (uneto: 501)"},
        {[&] { tarvo::save_location(t.db(), location(c50, o500)); }, ""},
    };
    // In the trimmed case the raw code has 2 + 50 + 2 = 54 characters but is measured as 50. Its
    // closing "d" keeps it apart from the fifty "c" saved by the first case.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(refusal(cases[i].save), cases[i].refused) << "case " << i;
    }
    // The first and the trimmed item were saved. The single warehouse is the one added at the
    // start, as both warehouse saves were refused, and one of the two location saves passed.
    EXPECT_EQ(count_rows(t, "items"), 2);
    EXPECT_EQ(count_rows(t, "warehouses"), 1);
    EXPECT_EQ(count_rows(t, "locations"), 1);
}

// What keeps a record, counted the same whatever foreign keys the file has, and said in each
// language with the number's own plural form.
TEST(RecordUsage, RefusalsNameTheDocumentsAndCountsInEveryLanguage)
{
    TempDatabase t;
    const qint64 wh = t.add_warehouse("W");
    const qint64 other_wh = t.add_warehouse("W2");
    const qint64 loc = t.add_location(wh, "L1");
    const qint64 item = t.add_item("A");
    const qint64 other_item = t.add_item("B");
    // The headers of these three documents name the other warehouse, yet they count for this one
    // because their lines take from its location. With the one document added below that makes 4
    // for the warehouse, but 3 for the item and the location.
    for (int i = 0; i < 3; ++i) {
        add_document_line(t, item, other_wh, loc);  // names the warehouse only through its location
    }
    add_document_line(t, other_item, wh, {});
    // One count with a single line reaches all three records: the warehouse through its header,
    // the item and the location through the line.
    const qint64 count = t.db().execute_insert(
        "INSERT INTO inventory_counts (doc_no, wh_id, date_start) VALUES ('POP-1', ?, '2024-01-01T00:00:00')", {wh});
    t.db().execute_query(
        "INSERT INTO inventory_lines (count_id, item_id, loc_id, system_qty, counted_qty) VALUES (?, ?, ?, 1, 1)",
        {count, item, loc});
    // It has a name so that it lives to the end of the test. An unnamed temporary would be
    // destroyed at the end of this statement.
    const ForeignKeysOff unchecked(t.db());  // as in a file upgraded from the older schema

    struct Case {
        RecordKind kind;
        qint64 id;
        qint64 documents, counts;
        const char* sr;
        const char* en;
        const char* de;
    };
    // The noun's form depends on the sentence as well as on the number: German has "in 3
    // Dokumenten" for the item but "hat 4 Dokumente" for the warehouse. A number of zero is left
    // out altogether, as in the last case, which has no counts.
    const Case cases[] = {
        {RecordKind::Item, item, 3, 1, "Artikal se pojavljuje u 3 dokumenta i 1 popisu.",
         "The item appears in 3 documents and 1 inventory count.",
         "Der Artikel kommt in 3 Dokumenten und 1 Inventur vor."},
        {RecordKind::Warehouse, wh, 4, 1, "Skladište ima 4 dokumenta i 1 popis.",
         "The warehouse has 4 documents and 1 inventory count.", "Das Lager hat 4 Dokumente und 1 Inventur."},
        {RecordKind::Location, loc, 3, 1, "Lokacija se pojavljuje u 3 dokumenta i 1 popisu.",
         "The location appears in 3 documents and 1 inventory count.",
         "Der Lagerplatz kommt in 3 Dokumenten und 1 Inventur vor."},
        {RecordKind::Item, other_item, 1, 0, "Artikal se pojavljuje u 1 dokumentu.", "The item appears in 1 document.",
         "Der Artikel kommt in 1 Dokument vor."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sr);
        const RecordUsage usage = usage_of(t.db(), c.kind, c.id);
        EXPECT_EQ(usage.documents, c.documents);
        EXPECT_EQ(usage.counts, c.counts);
        EXPECT_EQ(record_in_use_text(Localization("sr"), c.kind, false, usage), QString::fromUtf8(c.sr));
        EXPECT_EQ(record_in_use_text(Localization("en"), c.kind, false, usage), c.en);
        EXPECT_EQ(record_in_use_text(Localization("de"), c.kind, false, usage), QString::fromUtf8(c.de));
        // Spanish and Chinese are checked loosely: the number of documents must appear, and no
        // percent sign or underscore may be left in the text.
        for (const char* language : {"es", "zh"}) {
            const QString text = record_in_use_text(Localization(language), c.kind, false, usage);
            EXPECT_TRUE(text.contains(QString::number(c.documents)) && !text.contains('%') && !text.contains('_'))
                << language << ": " << text.toStdString();
        }
    }

    // Without the foreign keys the refusal still holds, and nothing is deleted.
    const qint64 layers = count_rows(t, "stock_layers");
    // With the foreign keys off the database itself would let these rows go, so the refusal has to
    // come from counting the references before deleting.
    EXPECT_THROW(delete_item(t.db(), item), RecordInUseError);
    EXPECT_THROW(delete_warehouse(t.db(), wh), RecordInUseError);
    EXPECT_THROW(delete_location(t.db(), loc), RecordInUseError);
    EXPECT_EQ(count_rows(t, "items"), 2);
    EXPECT_EQ(count_rows(t, "locations"), 1);
    EXPECT_EQ(count_rows(t, "stock_layers"), layers);
    EXPECT_EQ(t.db().transaction_depth(), 0);
}

TEST(RecordUsage, SerbianPluralForms)
{
    struct Case {
        qint64 documents;
        const char* text;
    };
    // The last digits choose the form: 1 takes "dokument", 2 to 4 take "dokumenta", the rest
    // "dokumenata". The numbers ending in 11 to 14 are exceptions and take "dokumenata", so 21 and
    // 1001 are singular in form while 11 and 111 are not.
    const Case cases[] = {
        {1, "Skladište ima 1 dokument."},       {2, "Skladište ima 2 dokumenta."},
        {4, "Skladište ima 4 dokumenta."},      {5, "Skladište ima 5 dokumenata."},
        {11, "Skladište ima 11 dokumenata."},   {12, "Skladište ima 12 dokumenata."},
        {14, "Skladište ima 14 dokumenata."},   {21, "Skladište ima 21 dokument."},
        {22, "Skladište ima 22 dokumenta."},    {111, "Skladište ima 111 dokumenata."},
        {112, "Skladište ima 112 dokumenata."}, {1001, "Skladište ima 1001 dokument."},
    };
    const Localization sr("sr");
    for (const Case& c : cases) {
        EXPECT_EQ(record_in_use_text(sr, RecordKind::Warehouse, false, {c.documents, 0}), QString::fromUtf8(c.text));
    }
    // The flag true speaks of several records, so the subject and the verb become plural. With no
    // documents, only the counts are mentioned.
    EXPECT_EQ(record_in_use_text(sr, RecordKind::Location, true, {0, 2}), "Lokacije se pojavljuju u 2 popisa.");
    // Each noun follows its own number, 1 document but 2 inventory counts, while the plural
    // subject comes from the flag alone.
    EXPECT_EQ(record_in_use_text(Localization("en"), RecordKind::Warehouse, true, {1, 2}),
              "The warehouses have 1 document and 2 inventory counts.");
}
