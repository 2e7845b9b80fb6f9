// Tables out to workbooks and back in: column mapping, required columns, conversions, update by
// code, per-row failures, one transaction, and the stock export.

#include "core/exchange/excel_import_export.h"
#include "core/formats/xlsx_reader.h"
#include "core/formats/xlsx_writer.h"
#include "openpyxl_sheet.h"
#include "qt_printers.h"
#include "temp_database.h"
#include "xlsx_package.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

using tarvo::ExcelImportExport;
using tarvo::ImportResult;
using tarvo::Row;
using tarvo::Rows;

namespace {

// Full path of a prepared workbook in the directory that the environment variable TARVO_TEST_DATA
// names; the tests that use it need that variable set.
QString fixture(const char* name)
{
    return QDir(qEnvironmentVariable("TARVO_TEST_DATA")).filePath(QString::fromLatin1(name));
}

// The columns an items sheet must have for import: the table's columns without id, created_at and
// updated_at. The order is shared with item_record and with tests that set a cell by its position,
// so change them together.
const QStringList ITEM_COLUMNS = {"code",     "name",    "type",    "uom",     "pallet_flag",       "bulk_flag",
                                  "group_id", "barcode", "min_qty", "max_qty", "standard_packaging"};

// An items record with the given code and min_qty; other columns plain.
QVariantList item_record(const QString& code, const QVariant& min_qty)
{
    // Values stand in the order of ITEM_COLUMNS: pallet_flag is at index 4, min_qty at 8 and
    // max_qty, always 10, at 9. The QVariant() cells are written empty.
    return {code, "Artikal " + code, "MAT", "kom", 0, 0, QVariant(), QVariant(), min_qty, 10, QVariant()};
}

// Gives the message of an import that throws, or an empty text when it goes through. Failures of
// single rows don't throw as long as another row gets in; those are in ImportResult::errors, and
// tests on them call the engine directly.
QString import_failure(ExcelImportExport& engine, const QString& table, const QString& path, bool update = false)
{
    try {
        engine.import_from_excel(table, path, update);
    } catch (const tarvo::DatabaseError& e) {
        return e.message();
    }
    return QString();
}

// Turns each result row into one text with | between the cells, so that a whole table compares
// with a single list. NULL is spelled out, which keeps it apart from an empty text; whole reals
// print without decimals, so 2.0 reads "2".
QStringList column_texts(tarvo::Database& db, const QString& sql)
{
    QStringList texts;
    for (const Row& row : db.execute_query(sql)) {
        QStringList cells;
        for (const QVariant& v : row.values()) {
            cells << (v.isValid() ? v.toString() : QStringLiteral("NULL"));
        }
        texts << cells.join('|');
    }
    return texts;
}

}  // namespace

// Required columns are the table's columns minus those the program fills in itself.
TEST(ExcelImportExport, OfferedTablesAndRequiredColumns)
{
    EXPECT_EQ(tarvo::excel_tables(), QStringList({"items", "warehouses", "locations", "documents", "doc_lines",
                                                  "inventory_counts", "inventory_lines", "change_log"}));
    EXPECT_EQ(ExcelImportExport::required_columns({"id", "code", "name", "address", "created_at"}),
              QStringList({"code", "name", "address"}));
    // The last name is left out although it only contains "created_at": the match is on a part of
    // the name, not on the whole of it.
    EXPECT_EQ(ExcelImportExport::required_columns({"id", "key", "value", "updated_at", "my_created_at_copy"}),
              QStringList({"key", "value"}));
}

// Export writes every column in table order, rows by ascending id, values with their kinds.
// Importing the same file again: adding refuses every row as a duplicate and changes nothing;
// updating by code brings back the exported values.
TEST(ExcelImportExport, ExportThenImportSameFile)
{
    TempDatabase t;
    ExcelImportExport engine(t.db());
    // Id 7 goes in before id 3, so the order in the sheet proves the sort by id and not the order
    // of insertion. The two rows differ in which columns they fill.
    t.db().execute_query("INSERT INTO items (id, code, name, type, uom, min_qty, max_qty, barcode) VALUES (7, 'B', "
                         "'Beta', 'FG', 'kg', 1.5, 20, '123')");
    t.db().execute_query("INSERT INTO items (id, code, name, type, uom) VALUES (3, 'A', 'Alfa', 'MAT', 'kom')");
    const QString path = t.file("items_export.xlsx");
    EXPECT_EQ(engine.export_to_excel("items", path), path);

    const tarvo::XlsxTable sheet = tarvo::read_xlsx(path);
    EXPECT_EQ(sheet.header,
              QStringList({"id", "code", "name", "type", "uom", "pallet_flag", "bulk_flag", "group_id", "barcode",
                           "min_qty", "max_qty", "standard_packaging", "created_at", "updated_at"}));
    ASSERT_EQ(sheet.records.size(), 2u);
    EXPECT_EQ(sheet.records[0].cells[0], QVariant(qlonglong(3)));
    EXPECT_EQ(sheet.records[1].cells[1], QVariant("B"));
    // The barcode looks like a number but must come back as text; as a number it would lose
    // leading zeros.
    EXPECT_EQ(sheet.records[1].cells[8], QVariant("123"));  // a text stays a text
    EXPECT_EQ(sheet.records[1].cells[9], QVariant(1.5));
    EXPECT_FALSE(sheet.records[0].cells[7].isValid());            // NULL is an empty cell
    // 19 characters is the length of "yyyy-mm-dd hh:mm:ss".
    EXPECT_EQ(sheet.records[0].cells[12].toString().size(), 19);  // dates are texts

    const QStringList before = column_texts(t.db(), "SELECT * FROM items ORDER BY id");
    // Every row failed for the same reason, which the message names.
    EXPECT_EQ(import_failure(engine, "items", path),
              "Nijedan red nije uvezen; ništa nije sačuvano.\n"
              "Red 2, kolona id, vrednost \"3\": već postoji\nRed 3, kolona id, vrednost \"7\": već postoji");
    EXPECT_EQ(column_texts(t.db(), "SELECT * FROM items ORDER BY id"), before);

    // Alters both rows first, so the values found after the update can only have come from the
    // file.
    t.db().execute_query("UPDATE items SET name = 'changed', min_qty = 99");
    const ImportResult result = engine.import_from_excel("items", path, true);
    EXPECT_EQ(result.added, 0);
    EXPECT_EQ(result.updated, 2);
    EXPECT_TRUE(result.errors.isEmpty()) << result.errors.join('\n').toStdString();
    // Row 3 was inserted without a min_qty and shows 0, the value it had at export, not the 99 set
    // above.
    EXPECT_EQ(column_texts(t.db(), "SELECT id, name, min_qty FROM items ORDER BY id"),
              QStringList({"3|Alfa|0", "7|Beta|1.5"}));
}

// An empty table gives a template: its header row and nothing else.
TEST(ExcelImportExport, ExportOfEmptyTableWritesTheHeaderRow)
{
    TempDatabase t;
    ExcelImportExport engine(t.db());
    const QString path = t.file("empty.xlsx");
    // Starts at -1 so that the 0 expected below shows that the export really set the count.
    qint64 rows = -1;
    EXPECT_EQ(engine.export_to_excel("items", path, {}, &rows), path);
    EXPECT_EQ(rows, 0);
    const tarvo::XlsxTable sheet = tarvo::read_xlsx(path);
    EXPECT_EQ(sheet.header.value(0), "id");
    EXPECT_TRUE(sheet.header.contains("code") && sheet.header.contains("standard_packaging"));
    EXPECT_TRUE(sheet.records.empty());
}

// Date columns go out as date cells that look as stored, and come back in the text form the
// program writes for each column, also when another program typed the day alone.
TEST(ExcelImportExport, DatesRoundTripInTheirColumnsForm)
{
    REQUIRE_OPENPYXL();
    TempDatabase t;
    ExcelImportExport engine(t.db());
    const qint64 wh = t.add_warehouse("W1", "Glavno");
    // The two columns hold different forms, date with a T and created_at with a space. The test
    // follows each form out to the cell format and back.
    t.db().execute_insert("INSERT INTO documents (doc_type, doc_no, date, wh_to, created_at) "
                          "VALUES ('ENTRY', 'UL-1', '2025-03-14T00:00:00', ?, '2025-03-14 08:30:05')",
                          {wh});
    const QString path = t.file("documents.xlsx");
    engine.export_to_excel("documents", path);
    // This list includes the header, so rows[0] is the header row and rows[1] the document. The
    // column positions are looked up by name in the header read back from the same file.
    const auto rows = openpyxl::read_sheet(path);
    ASSERT_EQ(rows.size(), 2u);
    const QStringList header = tarvo::read_xlsx(path).header;
    const auto date = rows[1][static_cast<std::size_t>(header.indexOf("date"))];
    const auto created = rows[1][static_cast<std::size_t>(header.indexOf("created_at"))];
    EXPECT_EQ(date.kind, "date");
    EXPECT_EQ(date.text, "2025-03-14T00:00:00");
    // The cell holds a real date, and its number format, with the quoted T, makes it look like the
    // stored text. created_at has the same kind of cell with a space in its format.
    EXPECT_EQ(date.format, "yyyy-mm-dd\"T\"hh:mm:ss");
    EXPECT_EQ(created.kind, "date");
    EXPECT_EQ(created.text, "2025-03-14T08:30:05");
    EXPECT_EQ(created.format, "yyyy-mm-dd hh:mm:ss");

    // The exported row must go first, or the import would refuse it as a duplicate.
    t.db().execute_query("DELETE FROM documents");
    const ImportResult result = engine.import_from_excel("documents", path, false);
    EXPECT_TRUE(result.errors.isEmpty()) << result.errors.join('\n').toStdString();
    EXPECT_EQ(column_texts(t.db(), "SELECT date, created_at FROM documents"),
              QStringList({"2025-03-14T00:00:00|2025-03-14 08:30:05"}));

    // A sheet from elsewhere with a date cell holding the day alone.
    QProcess python;
    const QString typed = t.file("typed.xlsx");
    // The workbook is written by openpyxl itself, so the cell is a date as another program stores
    // it, with no time of day. The file path is passed as the argument after the script.
    python.start("/usr/bin/python3", {"-c", R"PY(
import sys, datetime, openpyxl
wb = openpyxl.Workbook(); ws = wb.active
ws.append(["code", "name", "address", "created_at"])
ws.append(["W9", "Novo", "Put 1", datetime.date(2025, 3, 14)])
wb.save(sys.argv[1])
)PY",
                                      typed});
    ASSERT_TRUE(python.waitForFinished(30000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const ImportResult typed_result = engine.import_from_excel("warehouses", typed, false);
    EXPECT_TRUE(typed_result.errors.isEmpty()) << typed_result.errors.join('\n').toStdString();
    // The missing time becomes midnight, in the form with a space that created_at uses. A
    // document's date would get the form with a T.
    EXPECT_EQ(column_texts(t.db(), "SELECT created_at FROM warehouses WHERE code = 'W9'"),
              QStringList({"2025-03-14 00:00:00"}));
}

// A workbook written by another program with the columns Code, NAME, address and an extra
// Notes column; the first tab is read.
TEST(ExcelImportExport, ColumnsMapIgnoringCaseAndExtraColumnsAreIgnored)
{
    TempDatabase t;
    ExcelImportExport engine(t.db());
    // An empty address cell arrives as NULL, not as an empty text, and the Notes column raises no
    // error.
    const ImportResult result = engine.import_from_excel("warehouses", fixture("openpyxl_sheet_order.xlsx"), false);
    EXPECT_EQ(result.added, 2);
    EXPECT_EQ(column_texts(t.db(), "SELECT code, name, address FROM warehouses ORDER BY id"),
              QStringList({"W1|Glavno|Beograd", "W2|Pomoćno|NULL"}));
}

// Each of these files or table names is refused as a whole with one message, before any row is
// written.
TEST(ExcelImportExport, RefusedFilesChangeNothing)
{
    TempDatabase t;
    ExcelImportExport engine(t.db());
    // Without barcode 10 of the 11 columns remain, and the record below has 10 values to match
    // them.
    QStringList without_barcode = ITEM_COLUMNS;
    without_barcode.removeAll("barcode");
    const QString no_barcode = t.file("no_barcode.xlsx");
    tarvo::write_xlsx(no_barcode, without_barcode, {{"A", "x", "MAT", "kom", 0, 0, QVariant(), 0, 0, QVariant()}});
    const QString few = t.file("few.xlsx");
    // "NAME" in capitals still counts as name, which is why the message for this file lists
    // neither name nor code.
    tarvo::write_xlsx(few, {"NAME", "code"}, {{"x", "A"}});
    const QString text = t.file("text.xlsx");
    {
        // The inner block closes the file, so its text is on disk before the import opens it.
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("code,name\n");
    }
    struct Case {
        QString table;
        QString path;
        QString failure;
    };
    // Missing columns are listed in the order of the table. The last case pairs an unknown table
    // with a sheet that lacks columns: the message is about the table, so the name is checked
    // against the offered tables first and never gets into an SQL statement.
    const std::vector<Case> cases = {
        {"items", no_barcode, "Nedostaju obavezne kolone: barcode"},
        {"items", few,
         "Nedostaju obavezne kolone: type, uom, pallet_flag, bulk_flag, group_id, barcode, min_qty, "
         "max_qty, standard_packaging"},
        {"warehouses", fixture("openpyxl_header_only.xlsx"), "Excel fajl nema nijedan red sa podacima."},
        {"items", text, "Datoteka nije XLSX radna sveska (nije ZIP arhiva)."},
        {"items; DROP TABLE items", few, "Unknown table: items; DROP TABLE items"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(import_failure(engine, c.table, c.path), c.failure) << c.path.toStdString();
    }
    // Four of the cases aim at items; the table must still be empty after all of them.
    EXPECT_EQ(t.db().execute_query("SELECT COUNT(*) FROM items").front().value(0).toInt(), 0);
}

// Five records, two with abc in min_qty: three added, two texts per bad row, the good rows
// committed. Database refusals report SQLite's reason with the sheet row.
TEST(ExcelImportExport, BadRowsAreSkippedWithTheirReasons)
{
    TempDatabase t;
    ExcelImportExport engine(t.db());
    const QString path = t.file("five.xlsx");
    // Two bad rows sit between good ones, so skipping a row must not stop the import or shift the
    // row numbers: B is the second record and thus row 3, D the fourth and thus row 5. The text
    // "3" for E is read as a number.
    tarvo::write_xlsx(path, ITEM_COLUMNS,
                      {item_record("A", 1), item_record("B", "abc"), item_record("C", 2.5), item_record("D", "abc"),
                       item_record("E", "3")});
    const ImportResult result = engine.import_from_excel("items", path, false);
    EXPECT_EQ(result.added, 3);
    EXPECT_EQ(result.updated, 0);
    EXPECT_EQ(result.errors, QStringList({"Red 3, kolona min_qty, vrednost \"abc\": nije broj",
                                          "Red 5, kolona min_qty, vrednost \"abc\": nije broj"}));
    EXPECT_EQ(column_texts(t.db(), "SELECT code, min_qty FROM items ORDER BY id"),
              QStringList({"A|1", "C|2.5", "E|3"}));

    const QString refused = t.file("refused.xlsx");
    // A is already stored by the first import and the last record has no code, so only F can go
    // in. These two refusals concern the key and the required field, not the conversion of a
    // value.
    tarvo::write_xlsx(
        refused, ITEM_COLUMNS,
        {item_record("A", 1), item_record("F", 1),
         QVariantList{QVariant(), "no code", "MAT", "kom", 0, 0, QVariant(), QVariant(), 0, 0, QVariant()}});
    const ImportResult second = engine.import_from_excel("items", refused, false);
    EXPECT_EQ(second.added, 1);
    EXPECT_EQ(second.errors,
              QStringList({"Red 2, kolona code, vrednost \"A\": već postoji",
                           "Red 4, kolona code, vrednost \"\": polje je obavezno i ne sme biti prazno"}));
}

// Texts longer than the master data keeps are refused row by row, with the field named; when
// rows fail for different reasons, no common cause is named.
TEST(ExcelImportExport, OverlongTextsAreRefusedPerRow)
{
    TempDatabase t;
    ExcelImportExport engine(t.db());
    const QString path = t.file("long.xlsx");
    // The first record sits right on the limits for name and address, 200 and 500 characters, and
    // must pass. Each of the others goes over one limit by a single character.
    tarvo::write_xlsx(path, {"code", "name", "address"},
                      {{"W1", QString(200, 'n'), QString(500, 'a')},
                       {"W2", QString(201, 'n'), "x"},
                       {QString(51, 'c'), "N", "x"},
                       {"W4", "N", QString(501, 'a')}});
    const ImportResult result = engine.import_from_excel("warehouses", path, false);
    EXPECT_EQ(result.added, 1);
    EXPECT_EQ(result.errors, QStringList({"Red 3: Polje \"name\" može imati najviše 200 znakova (uneto: 201)",
                                          "Red 4: Polje \"code\" može imati najviše 50 znakova (uneto: 51)",
                                          "Red 5: Polje \"address\" može imati najviše 500 znakova (uneto: 501)"}));

    const QString mixed = t.file("mixed.xlsx");
    // W1 is in the table from the import above, and W9 has a name that is too long. Nothing gets
    // in, so the import throws, and the message lists each row with its own reason.
    tarvo::write_xlsx(mixed, {"code", "name", "address"}, {{"W1", "N", "x"}, {"W9", QString(201, 'n'), "x"}});
    EXPECT_EQ(import_failure(engine, "warehouses", mixed),
              "Nijedan red nije uvezen; ništa nije sačuvano.\n"
              "Red 2, kolona code, vrednost \"W1\": već postoji\n"
              "Red 3: Polje \"name\" može imati najviše 200 znakova (uneto: 201)");
}

// Conversions by target column, shown on doc_lines, inventory_lines and items.
TEST(ExcelImportExport, ValueConversions)
{
    TempDatabase t;
    ExcelImportExport engine(t.db());
    // The lines below refer to a warehouse, an item, a document and a count by id, so these rows
    // have to exist first; otherwise the reference would be refused before the conversion is seen.
    const qint64 wh = t.add_warehouse("W1");
    const qint64 item = t.add_item("I1");
    const qint64 doc =
        t.db().execute_insert("INSERT INTO documents (doc_type, doc_no, date) VALUES ('ENTRY', 'UL-1', '2025-01-01')");
    const qint64 count = t.db().execute_insert(
        "INSERT INTO inventory_counts (doc_no, wh_id, date_start) VALUES ('POP-1', ?, '2025-01-01')", {wh});

    // doc_lines: a negative qty fails, a whole real in an integer column is truncated, an
    // integer written as text is read, a fractional text in an integer column fails.
    const QString lines = t.file("lines.xlsx");
    // Only the second record is good. If the document's id is 1, its cell holds 1.9 and is cut
    // down to 1, and the item id written as a text is read as a number.
    tarvo::write_xlsx(lines, {"doc_id", "item_id", "loc_from", "loc_to", "lot", "qty", "unit_price", "currency"},
                      {{doc, item, QVariant(), QVariant(), "L1", -3, 1, "EUR"},
                       {double(doc) + 0.9, QString::number(item), QVariant(), QVariant(), QVariant(), 2, 1.25, "EUR"},
                       {doc, "1.5", QVariant(), QVariant(), QVariant(), 2, 1, "EUR"},
                       {doc, item, QVariant(), QVariant(), QVariant(), "-2.5", 1, "EUR"}});
    const ImportResult r1 = engine.import_from_excel("doc_lines", lines, false);
    EXPECT_EQ(r1.added, 1);
    // "-2.5" in row 5 is a text, yet it is turned down for being negative and not for being text:
    // it is converted first and the sign is checked after that.
    EXPECT_EQ(r1.errors, QStringList({"Red 2, kolona qty, vrednost \"-3\": ne sme biti negativan broj",
                                      "Red 4, kolona item_id, vrednost \"1.5\": nije ceo broj",
                                      "Red 5, kolona qty, vrednost \"-2.5\": ne sme biti negativan broj"}));
    EXPECT_EQ(column_texts(t.db(), "SELECT doc_id, item_id, lot, qty, unit_price FROM doc_lines"),
              QStringList({QString("%1|%2|NULL|2|1.25").arg(doc).arg(item)}));

    // inventory_lines: negative variances are fine.
    const QString count_lines = t.file("count_lines.xlsx");
    // The same import that refuses a negative qty in doc_lines must take negative variances, so
    // the sign rule belongs to certain columns and not to all numbers.
    tarvo::write_xlsx(
        count_lines,
        {"count_id", "item_id", "loc_id", "lot", "system_qty", "counted_qty", "variance_qty", "variance_value"},
        {{count, item, QVariant(), QVariant(), 5, 3, -2, -20.5}});
    EXPECT_EQ(engine.import_from_excel("inventory_lines", count_lines, false).added, 1);
    EXPECT_EQ(column_texts(t.db(), "SELECT variance_qty, variance_value FROM inventory_lines"),
              QStringList({"-2|-20.5"}));

    // Flags: texts Da, yes, TRUE, the number 1 and a true cell give 1; ne, no, 0, false give 0;
    // an empty cell gives NULL (not the column default); anything else is refused.
    const std::vector<std::pair<QVariant, QString>> flags = {
        {"Da", "1"}, {"yes", "1"}, {"TRUE", "1"}, {1, "1"},     {true, "1"},  {2.5, ""},
        {"ne", "0"}, {"no", "0"},  {0, "0"},      {false, "0"}, {" da", "1"}, {QVariant(), "NULL"},
    };
    std::vector<QVariantList> records;
    QStringList expected;
    for (std::size_t i = 0; i < flags.size(); ++i) {
        QVariantList record = item_record(QString("F%1").arg(i), 0);
        // Index 4 is pallet_flag in ITEM_COLUMNS.
        record[4] = flags[i].first;
        records.push_back(record);
        // The refused value leaves no row in the table, so it must not be in the expected list
        // either.
        if (!flags[i].second.isEmpty()) {
            expected << QString("F%1|%2").arg(i).arg(flags[i].second);
        }
    }
    const QString flag_file = t.file("flags.xlsx");
    tarvo::write_xlsx(flag_file, ITEM_COLUMNS, records);
    const ImportResult flag_result = engine.import_from_excel("items", flag_file, false);
    // All 12 values but the refused one, so 11. That one is at index 5, which makes it row 7 of
    // the sheet: one row for the header, and counting from 1.
    EXPECT_EQ(flag_result.added, static_cast<int>(flags.size()) - 1);
    EXPECT_EQ(flag_result.errors, QStringList({"Red 7, kolona pallet_flag, vrednost \"2.5\": nije jedna od dozvoljenih "
                                               "vrednosti: 1, 0, true, false, da, ne"}));
    EXPECT_EQ(column_texts(t.db(), "SELECT code, pallet_flag FROM items WHERE code LIKE 'F%' ORDER BY id"), expected);
}

// Update by code: every row with the code is updated, counted once; a code not found is added
// with its id; tables without code always add. A location is found by its warehouse and code,
// so the same code in another warehouse is another location.
TEST(ExcelImportExport, UpdateByCode)
{
    TempDatabase t;
    ExcelImportExport engine(t.db());
    const qint64 w1 = t.add_warehouse("W1");
    const qint64 w2 = t.add_warehouse("W2");
    // The three locations get the ids 1, 2 and 3. C-03 exists in both warehouses, so a match by
    // code alone would change two rows.
    t.add_location(w1, "A-01");
    t.add_location(w1, "C-03");
    t.add_location(w2, "C-03");
    const QString path = t.file("locations.xlsx");
    // The ids in the file differ from the stored ones on purpose. For A-01 and C-03 the stored id
    // has to stay, while B-02 is new in W2 and takes its 901 from the file.
    tarvo::write_xlsx(path, {"id", "wh_id", "code", "zone", "row", "level", "bin"},
                      {{900, w1, "A-01", "Z1", "R1", "L1", "B1"},
                       {901, w2, "B-02", "Z2", QVariant(), QVariant(), QVariant()},
                       {902, w1, "C-03", "Z3", QVariant(), QVariant(), QVariant()}});
    const ImportResult result = engine.import_from_excel("locations", path, true);
    EXPECT_EQ(result.updated, 2);
    EXPECT_EQ(result.added, 1);
    EXPECT_EQ(result.errors, QStringList());
    // Row 3, the C-03 of the other warehouse, keeps its NULL zone: it was not touched. Empty cells
    // in the file are written as NULL, as in the row column of id 2.
    EXPECT_EQ(column_texts(t.db(), "SELECT id, wh_id, code, zone, row FROM locations ORDER BY id"),
              QStringList({QString("1|%1|A-01|Z1|R1").arg(w1), QString("2|%1|C-03|Z3|NULL").arg(w1),
                           QString("3|%1|C-03|NULL|NULL").arg(w2), QString("901|%1|B-02|Z2|NULL").arg(w2)}));

    const QString warehouses = t.file("warehouses.xlsx");
    // This sheet has no id column, so W3 gets the next free id, 3. W2 isn't in the sheet and stays
    // as it was: an update doesn't delete what the file leaves out.
    tarvo::write_xlsx(warehouses, {"code", "name", "address"},
                      {{"W1", "Novo ime", "Adresa"}, {"W3", "Treće", QVariant()}});
    const ImportResult wh_result = engine.import_from_excel("warehouses", warehouses, true);
    EXPECT_EQ(wh_result.updated, 1);
    EXPECT_EQ(wh_result.added, 1);
    EXPECT_EQ(column_texts(t.db(), "SELECT id, code, name FROM warehouses ORDER BY id"),
              QStringList({QString("%1|W1|Novo ime").arg(w1), QString("%1|W2|W2").arg(w2), "3|W3|Treće"}));

    const QString docs = t.file("documents.xlsx");
    tarvo::write_xlsx(docs, {"doc_type", "doc_no", "date", "wh_from", "wh_to", "note", "source_count_id", "created_by"},
                      {{"EXIT", "IZ-1", "2025-02-01T00:00:00", w1, QVariant(), "uvoz", QVariant(), "admin"}});
    // documents has no code column to match by, so even with update switched on the row is added.
    EXPECT_EQ(engine.import_from_excel("documents", docs, true).added, 1);
}

// A location row names its warehouse: an update changes the location of that warehouse and
// code, never one of the same code elsewhere (which would move it, stock and all, to another
// warehouse); a code new to that warehouse is a new location there.
TEST(ExcelImportExport, UpdateMatchesLocationsByWarehouseAndCode)
{
    TempDatabase t;
    ExcelImportExport engine(t.db());
    const qint64 w1 = t.add_warehouse("W1");
    const qint64 w2 = t.add_warehouse("W2");
    const qint64 full = t.add_location(w1, "A-01");
    const qint64 other = t.add_location(w2, "B-02");
    // Stock lies at A-01 in W1, so moving that location to W2 would take stock along to another
    // warehouse.
    t.add_layer(t.add_item("X"), w1, full, {}, 5, 2);
    const QString path = t.file("locations.xlsx");
    // Both rows name W2. B-02 is there already and is updated; A-01 exists only in W1, so for W2
    // it is new.
    tarvo::write_xlsx(path, {"wh_id", "code", "zone", "row", "level", "bin"},
                      {{w2, "A-01", "Z1", QVariant(), QVariant(), QVariant()},
                       {w2, "B-02", "Z2", QVariant(), QVariant(), QVariant()}});
    const ImportResult result = engine.import_from_excel("locations", path, true);
    EXPECT_EQ(result.updated, 1);
    EXPECT_EQ(result.added, 1);
    EXPECT_EQ(result.errors, QStringList());
    // The A-01 of W1 keeps its warehouse and its empty zone, and the new A-01 of W2 gets its own
    // id, 3.
    EXPECT_EQ(column_texts(t.db(), "SELECT id, wh_id, code, zone FROM locations ORDER BY id"),
              QStringList({QString("%1|%2|A-01|NULL").arg(full).arg(w1), QString("%1|%2|B-02|Z2").arg(other).arg(w2),
                           QString("3|%1|A-01|Z1").arg(w2)}));
}

// Codes from the program's lists, numbers typed with a decimal comma, references to missing
// rows, dates typed as text and formulas without a stored result: every refusal names row,
// column, value and reason once, in the language asked for.
TEST(ExcelImportExport, RefusalsInWords)
{
    TempDatabase t;
    ExcelImportExport engine(t.db());
    const qint64 wh = t.add_warehouse("W1");
    const QString items = t.file("items.xlsx");
    // One good row and two bad ones. "12,5" with a decimal comma must be read as 12.5, not refused
    // and not read as 125.
    tarvo::write_xlsx(items,
                      {"code", "name", "type", "uom", "pallet_flag", "bulk_flag", "group_id", "barcode", "min_qty",
                       "max_qty", "standard_packaging"},
                      {{"I1", "Dobar", "MAT", "kom", 0, 0, QVariant(), QVariant(), "12,5", 0, QVariant()},
                       {"I2", "Loš tip", "ABC", "kom", 0, 0, QVariant(), QVariant(), 0, 0, QVariant()},
                       {"I3", "Loš znak", "MAT", "kom", "možda", 0, QVariant(), QVariant(), 0, 0, QVariant()}});
    // The last argument chooses the language of the messages; the import of documents further down
    // leaves it out and gets Serbian.
    const ImportResult english = engine.import_from_excel("items", items, false, {}, tarvo::Localization("en"));
    EXPECT_EQ(english.added, 1);
    EXPECT_EQ(
        english.errors,
        QStringList({"Row 3, column type, value \"ABC\": not one of the allowed values: MAT, OS, FG, TOOL, PP, TR",
                     "Row 4, column pallet_flag, value \"možda\": not one of the allowed values: 1, 0, true, "
                     "false, da, ne"}));
    EXPECT_EQ(column_texts(t.db(), "SELECT code, min_qty FROM items"), QStringList({"I1|12.5"}));

    const QString docs = t.file("documents.xlsx");
    // Only the first record is good, and its date is written day first: "3.12.2026." is 3
    // December. The others fail on a word that is no date, on a warehouse id that doesn't exist,
    // and on a type that isn't in the list.
    tarvo::write_xlsx(docs, {"doc_type", "doc_no", "date", "wh_from", "wh_to", "note", "source_count_id", "created_by"},
                      {{"ENTRY", "UL-1", "3.12.2026.", QVariant(), wh, QVariant(), QVariant(), QVariant()},
                       {"ENTRY", "UL-2", "sutra", QVariant(), wh, QVariant(), QVariant(), QVariant()},
                       {"ENTRY", "UL-3", "2026-12-03", QVariant(), 999, QVariant(), QVariant(), QVariant()},
                       {"ULAZ", "UL-4", "2026-12-03", QVariant(), wh, QVariant(), QVariant(), QVariant()}});
    const ImportResult serbian = engine.import_from_excel("documents", docs, false);
    EXPECT_EQ(serbian.added, 1);
    EXPECT_EQ(serbian.errors,
              QStringList({"Red 3, kolona date, vrednost \"sutra\": nije datum (GGGG-MM-DD ili DD.MM.GGGG.)",
                           "Red 4, kolona wh_to, vrednost \"999\": u tabeli warehouses ne postoji red sa ovim id",
                           "Red 5, kolona doc_type, vrednost \"ULAZ\": nije jedna od dozvoljenih vrednosti: ENTRY, "
                           "EXIT, TRANSFER, CORRECTION, COUNT"}));
    // The date typed as text is stored in the full form with a T and midnight, like the ones the
    // program writes.
    EXPECT_EQ(column_texts(t.db(), "SELECT doc_no, date FROM documents"), QStringList({"UL-1|2026-12-03T00:00:00"}));

    // A formula cell that its program never calculated.
    const QByteArray cell = "<c t=\"inlineStr\"><is><t>%1</t></is></c>";
    QByteArray header = "<row r=\"1\">";
    for (const char* name : {"code", "name", "address"}) {
        header += QByteArray(cell).replace("%1", name);
    }
    header += "</row>";
    // The ampersand of the formula is written as &amp; to keep the XML valid. Cell C2 isn't there
    // at all, and that alone isn't what the import complains about.
    const QByteArray data = "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>W9</t></is></c>"
                            "<c r=\"B2\"><f>A2&amp;\"x\"</f></c></row>";
    const QString formula = t.file("formula.xlsx");
    write_zip(formula, minimal_workbook(header + data));
    // Without a stored result there is nothing to import, and the row is refused rather than
    // stored with an empty name. The value is shown as "=…" in place of the formula's text.
    EXPECT_EQ(import_failure(engine, "warehouses", formula),
              "Nijedan red nije uvezen; ništa nije sačuvano.\n"
              "Red 2, kolona name, vrednost \"=…\": formula bez sačuvanog rezultata; otvorite fajl u tabelarnom "
              "programu i sačuvajte ga");
}

TEST(ExcelImportExport, ManyErrorsAreAllReported)
{
    TempDatabase t;
    ExcelImportExport engine(t.db());
    // W0 exists before the import, so each of the twelve rows that repeat its code clashes with
    // it.
    t.add_warehouse("W0");
    std::vector<QVariantList> records;
    for (int i = 0; i < 12; ++i) {
        records.push_back({"W0", "dup", QVariant()});
    }
    // The one good row at the end keeps the import from throwing, so the errors come back in the
    // result. It also shows that twelve failures in a row don't stop the import.
    records.push_back({"W1", "ok", QVariant()});
    const QString path = t.file("dups.xlsx");
    tarvo::write_xlsx(path, {"code", "name", "address"}, records);
    const ImportResult result = engine.import_from_excel("warehouses", path, false);
    EXPECT_EQ(result.added, 1);
    // Asserted, since first() and last() below need a list that isn't empty. The twelve records
    // take rows 2 to 13.
    ASSERT_EQ(result.errors.size(), 12);
    EXPECT_EQ(result.errors.first(), "Red 2, kolona code, vrednost \"W0\": već postoji");
    EXPECT_EQ(result.errors.last(), "Red 13, kolona code, vrednost \"W0\": već postoji");
}

// Documents come in as rows only; dates in date-formatted cells become the program's texts.
TEST(ExcelImportExport, ImportedDocumentsPostNothing)
{
    TempDatabase t;
    ExcelImportExport engine(t.db());
    const qint64 wh = t.add_warehouse("W1");
    const qint64 item = t.add_item("I1");
    // A layer of 10 gives the stock something to change, should the ENTRY or the EXIT be posted.
    t.add_layer(item, wh, QVariant(), QVariant(), 10, 1);
    const QByteArray cell = "<c t=\"inlineStr\"><is><t>%1</t></is></c>";
    QByteArray header = "<row r=\"1\">";
    for (const char* name :
         {"doc_type", "doc_no", "date", "wh_from", "wh_to", "note", "source_count_id", "created_by"}) {
        header += QByteArray(cell).replace("%1", name);
    }
    header += "</row>";
    // Excel counts days: 45365 is 14 March 2024, and the .5 in the second row adds half a day, so
    // noon. s="1" points to the cell format that makes the number a date. Columns without a value
    // have no cell, so the values must be placed by their references (E2, C3) and not by their
    // order.
    const QByteArray data = "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>ENTRY</t></is></c><c r=\"B2\" "
                            "t=\"inlineStr\"><is><t>UL-9</t></is></c>"
                            "<c r=\"C2\" s=\"1\"><v>45365</v></c><c r=\"E2\"><v>"
                            + QByteArray::number(wh)
                            + "</v></c></row>"
                              "<row r=\"3\"><c r=\"A3\" t=\"inlineStr\"><is><t>EXIT</t></is></c><c r=\"B3\" "
                              "t=\"inlineStr\"><is><t>IZ-9</t></is></c>"
                              "<c r=\"C3\" s=\"1\"><v>45365.5</v></c></row>";
    const QString path = t.file("documents.xlsx");
    // The extra format is the one that s="1" refers to. Number format 22 is a built-in date and
    // time format of Excel; without it, 45365 would be a plain number.
    write_zip(path, minimal_workbook(header + data, QByteArray(), "<xf numFmtId=\"22\"/>"));
    EXPECT_EQ(engine.import_from_excel("documents", path, false).added, 2);
    // A whole day is stored in the form with a T, a date with a time of day in the form with a
    // space. The EXIT row has no E cell, so its wh_to is NULL.
    EXPECT_EQ(column_texts(t.db(), "SELECT doc_no, date, wh_to FROM documents ORDER BY id"),
              QStringList({QString("UL-9|2024-03-14T00:00:00|%1").arg(wh), "IZ-9|2024-03-14 12:00:00|NULL"}));
    // Still one layer with 10 left: the imported ENTRY added no layer and the EXIT took nothing
    // out.
    EXPECT_EQ(column_texts(t.db(), "SELECT COUNT(*), SUM(qty_in - qty_out) FROM stock_layers"), QStringList({"1|10"}));
}

// Imported lines follow the one rule of "no lot": blanks and "None" in any case are stored as
// NULL, other lots trimmed.
TEST(ExcelImportExport, ImportedLotsAreNormalised)
{
    TempDatabase t;
    ExcelImportExport engine(t.db());
    const qint64 item = t.add_item("I1");
    const qint64 doc =
        t.db().execute_insert("INSERT INTO documents (doc_type, doc_no, date) VALUES ('ENTRY', 'UL-1', '2025-01-01')");
    const QString path = t.file("doc_lines.xlsx");
    {
        // Writes the sheet row by row with the writer itself. finish() has to come before the
        // import, which reads the completed file.
        tarvo::XlsxWriter writer(path);
        writer.add_sheet(tarvo::DEFAULT_SHEET_NAME,
                         {"doc_id", "item_id", "loc_from", "loc_to", "lot", "qty", "unit_price", "currency"});
        // Two spellings of "none", one of them with blanks around it, a lot of blanks only, and a
        // real lot with blanks around it. The first three must end as NULL and the last as "K-1".
        for (const char* lot : {"none", " NONE ", "  ", " K-1 "}) {
            writer.add_row(QVariantList{doc, item, QVariant(), QVariant(), QString::fromLatin1(lot), 1, 1, "USD"});
        }
        writer.finish();
    }
    EXPECT_EQ(engine.import_from_excel("doc_lines", path, false).added, 4);
    EXPECT_EQ(column_texts(t.db(), "SELECT lot FROM doc_lines ORDER BY id"),
              QStringList({"NULL", "NULL", "NULL", "K-1"}));
}

TEST(ExcelImportExport, StockExportWritesTheCurrentStockUnfiltered)
{
    TempDatabase t;
    const QString path = t.file("stock.xlsx");
    // With no stock the export returns 0 and creates no file, unlike the export of an empty table,
    // which writes its header row.
    EXPECT_EQ(tarvo::export_current_stock(t.db(), path), 0);
    EXPECT_FALSE(QFile::exists(path));

    const qint64 wh = t.add_warehouse("W1", "Glavno");
    const qint64 loc = t.add_location(wh, "A-01");
    const qint64 item = t.add_item("I1", "Šraf");
    // 10 in and 4 out leave 6, the quantity expected in the sheet. The next layer has neither
    // location nor lot, so it makes a row of its own.
    t.add_layer(item, wh, loc, "L1", 10, 2, 4);
    t.add_layer(item, wh, QVariant(), QVariant(), 5, 1);
    t.add_layer(item, wh, QVariant(), QVariant(), 5, 1, 5);  // used up: not stock
    EXPECT_EQ(tarvo::export_current_stock(t.db(), path), 2);
    const tarvo::XlsxTable sheet = tarvo::read_xlsx(path);
    EXPECT_EQ(sheet.header, tarvo::current_stock_export_columns());
    EXPECT_EQ(sheet.header.size(), 14);
    ASSERT_EQ(sheet.records.size(), 2u);
    for (const auto& record : sheet.records) {
        EXPECT_EQ(record.cells[0], QVariant(item));
        EXPECT_EQ(record.cells[2], QVariant("Šraf"));
        EXPECT_EQ(record.cells[4], QVariant("Glavno"));
    }
    // The order of the two rows is left open. The one with column 5 filled is the one with a
    // location; the other has neither location nor lot.
    const auto located = sheet.records[0].cells[5].isValid() ? sheet.records[0] : sheet.records[1];
    EXPECT_EQ(located.cells[6], QVariant("A-01"));
    EXPECT_EQ(located.cells[7], QVariant("L1"));
    EXPECT_EQ(located.cells[8], QVariant(qlonglong(6)));

    // Quantities and costs carry the stock view's look; the layer days are dates.
    if (openpyxl::available()) {
        // The number formats can only be seen through openpyxl, so this part runs only where it is
        // installed; the checks above run everywhere. Three rows are the header and the two
        // records.
        const auto rows = openpyxl::read_sheet(path);
        ASSERT_EQ(rows.size(), 3u);
        const QStringList& columns = tarvo::current_stock_export_columns();
        // Finds a cell of the first data row by its column's name, so these checks survive a
        // change in the order of the columns.
        const auto at = [&](const char* name) { return rows[1][static_cast<std::size_t>(columns.indexOf(name))]; };
        EXPECT_EQ(at("qty").format, "0.00");
        EXPECT_EQ(at("avg_cost").format, "#,##0.00");
        EXPECT_EQ(at("first_date_in").kind, "date");
        EXPECT_EQ(at("last_date_in").kind, "date");
    }
}

// The texts are those that Python's repr gives for a float: a whole number keeps its ".0", the
// exponent has a sign and at least two digits, and minus zero keeps its sign. 0.0001 is still
// written out, while 1e16 and -1e-7 take the exponent form.
TEST(ExcelImportExport, FloatTexts)
{
    const std::vector<std::pair<double, const char*>> cases = {
        {-3.0, "-3.0"},     {2.5, "2.5"}, {-1e-7, "-1e-07"}, {1e16, "1e+16"},       {123456789.0, "123456789.0"},
        {0.0001, "0.0001"}, {0.1, "0.1"}, {-0.0, "-0.0"},    {1.5e300, "1.5e+300"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tarvo::float_text(c.first), QString::fromLatin1(c.second)) << c.second;
    }
}
