// The stock view's two exports: the whole current stock and the stock-by-location table as
// shown.

#include "core/exchange/excel_import_export.h"
#include "core/formats/xlsx_reader.h"
#include "scripted_prompts.h"
#include "openpyxl_sheet.h"
#include "temp_database.h"
#include "ui/stock/stock_excel_export.h"

#include <QFile>
#include <QStandardItemModel>
#include <gtest/gtest.h>

using prompts::Kind;

// Runs both exports with scripted file choices and reads the written workbook back. An export
// first asks for a path and then reports success, missing data or an error in a further box, so a
// path has to be queued before each call that should get past the question. The first test exports
// the stock held in the database, the second a table model whose displayed texts become numbers
// again. Both also check that an export without data leaves no file behind.
TEST(StockExcelExport, CurrentStock)
{
    TempDatabase t;
    ScriptedPrompts prompts;
    const QString path = t.file("stock.xlsx");

    export_stock_table_to_excel(nullptr, t.db());  // cancelled
    // No path was queued, which counts as cancelling: the question is the only box and no message
    // follows it.
    ASSERT_EQ(prompts.seen.size(), 1u);
    EXPECT_EQ(prompts.seen[0].kind, Kind::SaveFile);
    EXPECT_EQ(prompts.seen[0].title, "Izvezi u Excel");
    EXPECT_TRUE(prompts.seen[0].directory.isEmpty());
    EXPECT_EQ(prompts.seen[0].filter, "Excel Files (*.xlsx)");

    prompts.files.push_back(path);
    export_stock_table_to_excel(nullptr, t.db());
    EXPECT_EQ(prompts.last().kind, Kind::Warning);
    EXPECT_EQ(prompts.last().title, "Upozorenje");
    EXPECT_EQ(prompts.last().text, "Nema podataka za izvoz!");
    EXPECT_FALSE(QFile::exists(path));

    const qint64 wh = t.add_warehouse("W1");
    const qint64 item = t.add_item("I1");
    t.add_layer(item, wh, QVariant(), "L1", 4, 2.5);
    // The earlier path was used up by the export that found no data, so it is queued again.
    prompts.files.push_back(path);
    export_stock_table_to_excel(nullptr, t.db());
    EXPECT_EQ(prompts.last().kind, Kind::Information);
    EXPECT_EQ(prompts.last().title, "Uspeh");
    EXPECT_EQ(prompts.last().text, "Podaci su izveženi u Excel!");
    const tarvo::XlsxTable sheet = tarvo::read_xlsx(path);
    EXPECT_EQ(sheet.header, tarvo::current_stock_export_columns());
    ASSERT_EQ(sheet.records.size(), 1u);
    // The reader gives a whole number back as an integer and 2.5 as a double, hence the two
    // different types.
    EXPECT_EQ(sheet.records[0].cells[8], QVariant(qlonglong(4)));
    EXPECT_EQ(sheet.records[0].cells[9], QVariant(2.5));

    // The folder is not created on the way; the message names the folder and not the file.
    prompts.files.push_back(t.file("missing/stock.xlsx"));
    export_stock_table_to_excel(nullptr, t.db());
    EXPECT_EQ(prompts.last().kind, Kind::Warning);
    EXPECT_EQ(prompts.last().title, "Greška");
    EXPECT_EQ(prompts.last().text, "Greška pri izvozu: Folder does not exist: " + t.file("missing"));
}

TEST(StockExcelExport, StockByLocationAsShown)
{
    TempDatabase t;
    ScriptedPrompts prompts;
    // The model gets no header texts, so the column names expected in the sheet come from the
    // export itself.
    QStandardItemModel model(0, 3);
    const QString path = t.file("locations.xlsx");

    prompts.files.push_back(path);
    export_locations_to_excel(nullptr, &model);
    EXPECT_EQ(prompts.last().text, "Nema podataka za izvoz!");
    EXPECT_FALSE(QFile::exists(path));

    model.appendRow({new QStandardItem("A-01"), new QStandardItem("12.00"), new QStandardItem("1,234.50")});
    model.appendRow({new QStandardItem("Bez lokacije"), new QStandardItem("3.00")});  // no value cell
    prompts.files.push_back(path);
    export_locations_to_excel(nullptr, &model);
    EXPECT_EQ(prompts.last().title, "Uspeh");
    EXPECT_EQ(prompts.last().text, "Podaci su izveženi u Excel!");
    const tarvo::XlsxTable sheet = tarvo::read_xlsx(path);
    EXPECT_EQ(sheet.header, QStringList({"Lokacija", "Količina", "Vrednost"}));
    ASSERT_EQ(sheet.records.size(), 2u);
    // Shown figures become numbers that look the same.
    EXPECT_EQ(sheet.records[0].cells, QVector<QVariant>({"A-01", qlonglong(12), 1234.5}));
    // Number formats are checked only where openpyxl can be used. Row 0 is the header there, so
    // rows[1] is the first record: "12.00" keeps two decimals, and "1,234.50" also its thousands
    // separator.
    if (openpyxl::available()) {
        const auto rows = openpyxl::read_sheet(path);
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_EQ(rows[1][1].format, "0.00");
        EXPECT_EQ(rows[1][2].format, "#,##0.00");
    }
    EXPECT_EQ(sheet.records[1].cells[0], QVariant("Bez lokacije"));
    // The missing item leaves an empty cell, not a zero.
    EXPECT_FALSE(sheet.records[1].cells[2].isValid());
}
