// The spreadsheet dialog driven through its widgets: export, import with both options, the
// summary with at most ten errors, and the failure boxes.

#include "core/base/localization.h"
#include "core/exchange/excel_import_export.h"
#include "core/formats/xlsx_reader.h"
#include "core/formats/xlsx_writer.h"
#include "qt_printers.h"
#include "scripted_prompts.h"
#include "temp_database.h"
#include "ui/documents/documents_model.h"
#include "ui/documents/documents_view.h"
#include "ui/exchange/excel_import_export_dialog.h"
#include "ui/master_data/items_tab.h"
#include "ui/shell/main_window.h"
#include "ui/master_data/master_data_view.h"
#include "ui/widgets/record_list_model.h"
#include "ui/stock/stock_view.h"

#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTextEdit>
#include <gtest/gtest.h>

using prompts::Kind;

namespace {

// Collects the captions of the group boxes, labels and push buttons at any depth, since
// findChildren searches the whole tree below the parent. The list is grouped by widget class and
// not by position on screen, so it suits a check that a text is present, not a check of the
// layout.
QStringList texts_of_children(QWidget& parent)
{
    QStringList texts;
    for (auto* group : parent.findChildren<QGroupBox*>()) {
        texts << group->title();
    }
    for (auto* label : parent.findChildren<QLabel*>()) {
        texts << label->text();
    }
    for (auto* button : parent.findChildren<QPushButton*>()) {
        texts << button->text();
    }
    return texts;
}

// Keeps the order of the combo, so comparing the result with a list checks the order of the
// entries as well as their texts.
QStringList combo_items(QComboBox* combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) {
        items << combo->itemText(i);
    }
    return items;
}

// The table name is joined into the SQL because SQLite cannot bind a name as a parameter, so
// callers pass fixed names only. COUNT(*) gives one row even for an empty table, which makes
// front() valid here.
int count_rows(tarvo::Database& db, const QString& table)
{
    return db.execute_query("SELECT COUNT(*) FROM " + table).front().value(0).toInt();
}

}  // namespace

// The dialog is built and read without being shown or run, and with no language passed, so the
// Serbian captions are the ones expected.
TEST(ExcelImportExportDialog, LayoutAndPreselection)
{
    TempDatabase t;
    ExcelImportExportDialog dialog(t.db(), "locations");
    EXPECT_EQ(dialog.windowTitle(), "Excel Import/Export");
    EXPECT_EQ(dialog.minimumWidth(), 700);
    EXPECT_EQ(combo_items(dialog.table_combo()), tarvo::excel_tables());
    EXPECT_EQ(dialog.table_combo()->currentText(), "locations");
    EXPECT_EQ(combo_items(dialog.option_combo()), QStringList({"Dodaj nove zapise", "Ažuriraj postojeće (po šifri)"}));
    EXPECT_EQ(dialog.option_combo()->currentIndex(), 0);
    EXPECT_TRUE(dialog.results_text()->isReadOnly());
    EXPECT_EQ(dialog.results_text()->maximumHeight(), 150);
    const QStringList texts = texts_of_children(dialog);
    for (const char* text : {"Izaberi tabelu", "Tabela:", "Izvezi u Excel", "Uvezi iz Excel-a", "Izaberi Excel fajl",
                             "Opcija:", "Rezultati:", "Zatvori"}) {
        // The caption is streamed into the failure message because all of them share this one
        // check.
        EXPECT_TRUE(texts.contains(QString::fromUtf8(text))) << text;
    }

    // The combo does not offer this table, so the name given to the constructor cannot be
    // preselected and "items" is chosen instead.
    ExcelImportExportDialog unknown(t.db(), "stock_layers");
    EXPECT_EQ(unknown.table_combo()->currentText(), "items");
    // Closing counts as accepting: a caller that reads the result of the dialog gets Accepted, not
    // Rejected.
    unknown.close_button()->click();
    EXPECT_EQ(unknown.result(), QDialog::Accepted);
}

// Clicks export three times: with no file chosen, with a filled table and with an empty one. The
// prompts are recorded instead of shown, and each path pushed to prompts.files answers one file
// dialog.
TEST(ExcelImportExportDialog, ExportWritesTheChosenTable)
{
    TempDatabase t;
    ScriptedPrompts prompts;
    t.add_warehouse("W1", "Glavno");
    ExcelImportExportDialog dialog(t.db(), "items");
    // The export must follow what the combo shows at the click, not the table named when the
    // dialog was built.
    dialog.table_combo()->setCurrentText("warehouses");

    dialog.export_button()->click();  // cancelled file dialog: nothing happens
    // The only request is the one for the file name, so cancelling brings up no success or failure
    // box.
    ASSERT_EQ(prompts.seen.size(), 1u);
    const prompts::Request& save = prompts.seen[0];
    EXPECT_EQ(save.kind, Kind::SaveFile);
    EXPECT_EQ(save.title, "Sačuvaj Excel fajl");
    // The proposed name joins the table and the day, for example warehouses_export_20250201.xlsx
    // on 1 February 2025. It is found in the directory field, as Qt's save dialog takes its
    // suggested file name through that argument.
    EXPECT_EQ(save.directory, "warehouses_export_" + QDate::currentDate().toString("yyyyMMdd") + ".xlsx");
    EXPECT_EQ(save.filter, "Excel Files (*.xlsx);;All Files (*.*)");
    EXPECT_TRUE(dialog.results_text()->toPlainText().isEmpty());

    const QString path = t.file("out.xlsx");
    prompts.files.push_back(path);
    dialog.export_button()->click();
    EXPECT_EQ(prompts.last().kind, Kind::Information);
    EXPECT_EQ(prompts.last().title, "Uspeh");
    EXPECT_EQ(prompts.last().text, "Podaci su izveženi u:\n" + path);
    EXPECT_EQ(dialog.results_text()->toPlainText(), "Izvoz uspešan!\nFajl: " + path);
    // Reads the workbook back, so the test rests on what was written and not just on the message.
    // The columns carry the names of the database fields, not translated captions.
    const tarvo::XlsxTable sheet = tarvo::read_xlsx(path);
    EXPECT_EQ(sheet.header, QStringList({"id", "code", "name", "address", "created_at"}));
    ASSERT_EQ(sheet.records.size(), 1u);
    // Cell 2 is the name, third in the header checked above.
    EXPECT_EQ(sheet.records[0].cells[2], QVariant("Glavno"));

    // An empty table: a header-only template, and the box says so.
    const QString empty = t.file("empty.xlsx");
    prompts.files.push_back(empty);
    // Nothing has been added to documents, so the table has columns but no rows.
    dialog.table_combo()->setCurrentText("documents");
    dialog.export_button()->click();
    EXPECT_EQ(prompts.last().kind, Kind::Information);
    EXPECT_EQ(prompts.last().title, "Uspeh");
    EXPECT_EQ(prompts.last().text,
              "Tabela je prazna: izvezen je samo red sa nazivima kolona (šablon za uvoz) u:\n" + empty);
    EXPECT_EQ(dialog.results_text()->toPlainText(),
              "Tabela je prazna: izvezen je samo red sa nazivima kolona.\nFajl: " + empty);
    const tarvo::XlsxTable template_sheet = tarvo::read_xlsx(empty);
    // value(0) gives an empty string when the header is empty, so a missing header fails the check
    // instead of reading past the end.
    EXPECT_EQ(template_sheet.header.value(0), "id");
    EXPECT_TRUE(template_sheet.header.contains("doc_no"));
    EXPECT_TRUE(template_sheet.records.empty());
}

// Twelve refused records among good ones: the summary lists ten and counts the other two; the
// box's title says rows were refused.
TEST(ExcelImportExportDialog, ImportSummaryShowsTenErrors)
{
    TempDatabase t;
    ScriptedPrompts prompts;
    // This code must be stored before the import, because the twelve records below are refused for
    // colliding with it.
    t.add_warehouse("W0");
    std::vector<QVariantList> records;
    // The header takes row 1 of the sheet, so these records are rows 2 to 13 and the two good ones
    // that follow are rows 14 and 15.
    for (int i = 0; i < 12; ++i) {
        records.push_back({"W0", "dup", QVariant()});
    }
    records.push_back({"W1", "novo", "Adresa"});
    records.push_back({"W2", "novo 2", QVariant()});
    const QString path = t.file("dups.xlsx");
    tarvo::write_xlsx(path, {"code", "name", "address"}, records);

    ExcelImportExportDialog dialog(t.db(), "warehouses");
    prompts.files.push_back(path);
    dialog.import_button()->click();
    // The first request is the file dialog and the last is the summary box, so each is taken from
    // its own end of the list.
    const prompts::Request& open = prompts.seen.front();
    EXPECT_EQ(open.kind, Kind::OpenFile);
    EXPECT_EQ(open.title, "Izaberi Excel fajl");
    EXPECT_EQ(open.filter, "Excel Files (*.xlsx *.xls);;All Files (*.*)");

    QString expected = "Uvoz završen!\nDodato: 2 zapisa\nAžurirano: 0 zapisa\n\nGreške (12):\n";
    QStringList shown;
    // Rows 2 to 11 are the ten errors listed in full. Rows 12 and 13 appear only in the closing
    // count: 12 - 10 = 2.
    for (int row = 2; row <= 11; ++row) {
        shown << QString("Red %1, kolona code, vrednost \"W0\": već postoji").arg(row);
    }
    expected += shown.join('\n') + "\n... i još 2 greške";
    // The import did save rows, yet the box is a warning, because a partly refused file must not
    // look like a plain success.
    EXPECT_EQ(prompts.last().kind, Kind::Warning);
    EXPECT_EQ(prompts.last().title, "Uvoz završen uz odbijene redove");
    EXPECT_EQ(prompts.last().text, expected);
    EXPECT_EQ(dialog.results_text()->toPlainText(), expected);
    // W0 from before plus W1 and W2: the refused rows did not undo the good ones.
    EXPECT_EQ(count_rows(t.db(), "warehouses"), 3);
}

// One dialog goes through four imports in turn, and later steps build on earlier ones: the
// warehouse must still be unchanged after the refused import for the update to show its effect.
TEST(ExcelImportExportDialog, ImportOptionsAndFailures)
{
    TempDatabase t;
    ScriptedPrompts prompts;
    t.add_warehouse("W1", "Staro");
    const QString path = t.file("warehouses.xlsx");
    tarvo::write_xlsx(path, {"code", "name", "address"}, {{"W1", "Novo", "Adresa"}});
    ExcelImportExportDialog dialog(t.db(), "warehouses");

    dialog.import_button()->click();  // cancelled
    EXPECT_EQ(prompts.count(Kind::Information) + prompts.count(Kind::Critical), 0u);

    // Adding the same code: every row fails for one reason, which is named; nothing changes.
    prompts.files.push_back(path);
    // The option is still the first one, adding new records, so the stored W1 blocks the only row
    // of the file.
    dialog.import_button()->click();
    EXPECT_EQ(prompts.last().kind, Kind::Critical);
    EXPECT_EQ(prompts.last().text, "Greška pri uvozu:\nNijedan red nije uvezen; ništa nije sačuvano.\nRed 2, kolona "
                                   "code, vrednost \"W1\": već postoji");
    // The results field starts with a shorter prefix than the box, while the reason after it is
    // the same.
    EXPECT_EQ(dialog.results_text()->toPlainText(), "Greška: Nijedan red nije uvezen; ništa nije sačuvano.\n"
                                                    "Red 2, kolona code, vrednost \"W1\": već postoji");

    // Switches to updating by code. The same file that was just refused now finds its W1 and
    // changes it.
    dialog.option_combo()->setCurrentIndex(1);
    prompts.files.push_back(path);
    dialog.import_button()->click();
    // The noun follows the number: "zapis" for 1, "zapisa" for 0. With no errors the summary ends
    // after the line break, without an error heading.
    EXPECT_EQ(prompts.last().text, "Uvoz završen!\nDodato: 0 zapisa\nAžurirano: 1 zapis\n");
    EXPECT_EQ(t.db().execute_query("SELECT name FROM warehouses").front().text("name"), "Novo");

    const QString items = t.file("items.xlsx");
    // The header has the item columns except barcode. The column itself is required even though
    // its cells may be empty, as the import from the items tab further down shows.
    tarvo::write_xlsx(items,
                      {"code", "name", "type", "uom", "pallet_flag", "bulk_flag", "group_id", "min_qty", "max_qty",
                       "standard_packaging"},
                      {{"A", "a", "MAT", "kom", 0, 0, QVariant(), 0, 0, QVariant()}});
    dialog.table_combo()->setCurrentText("items");
    prompts.files.push_back(items);
    dialog.import_button()->click();
    EXPECT_EQ(prompts.last().text, "Greška pri uvozu:\nNedostaju obavezne kolone: barcode");
    EXPECT_EQ(dialog.results_text()->toPlainText(), "Greška: Nedostaju obavezne kolone: barcode");
    // A missing column refuses the whole file, so the otherwise complete row is not stored either.
    EXPECT_EQ(count_rows(t.db(), "items"), 0);
    EXPECT_TRUE(dialog.isModal());
}

// Calls the summary function directly, with no dialog or database, to check the wording on both
// sides of the ten-error limit.
TEST(ExcelImportExportDialog, SummaryWithFewErrors)
{
    tarvo::ImportResult result;
    result.added = 3;
    result.errors =
        QStringList({"Row 3: Invalid numeric value in min_qty (abc)", "Row 3: Invalid numeric value in min_qty",
                     "Row 5: Invalid numeric value in min_qty (abc)", "Row 5: Invalid numeric value in min_qty"});
    // Four errors are below the limit, so each is listed as given. Several errors for the same row
    // stay separate and count separately.
    EXPECT_EQ(tarvo::import_summary(result),
              "Uvoz završen!\nDodato: 3 zapisa\nAžurirano: 0 zapisa\n\nGreške (4):\n"
              "Row 3: Invalid numeric value in min_qty (abc)\nRow 3: Invalid numeric value in min_qty\n"
              "Row 5: Invalid numeric value in min_qty (abc)\nRow 5: Invalid numeric value in min_qty");
    // Only the errors are replaced; the three added records stay in the result and appear again in
    // the English summary below.
    result.errors.clear();
    for (int i = 0; i < 10; ++i) {
        result.errors << "e";
    }
    // Exactly ten errors still fit, so there is no closing line for the rest.
    EXPECT_FALSE(tarvo::import_summary(result).contains("i još"));
    // The eleventh error crosses the limit: ten are listed and 11 - 10 = 1 is left over, which
    // also checks the singular "1 more error".
    result.errors << "e";
    EXPECT_EQ(tarvo::import_summary(result, tarvo::Localization("en")),
              "Import finished!\nAdded: 3 records\nUpdated: 0 records\n\nErrors (11):\ne\ne\ne\ne\ne\ne\ne\ne\ne\ne\n"
              "... and 1 more error");
}

// The documents view's export button opens the dialog with "documents" chosen; what the
// dialog imported shows in the list once it closes.
TEST(ExcelImportExportDialog, OpenedFromTheDocumentsView)
{
    TempDatabase t;
    ScriptedPrompts prompts;
    const QString path = t.file("documents.xlsx");
    tarvo::write_xlsx(
        path, {"doc_type", "doc_no", "date", "wh_from", "wh_to", "note", "source_count_id", "created_by"},
        {{"ENTRY", "UL-IMPORT-1", "2025-02-01T00:00:00", QVariant(), QVariant(), "uvoz", QVariant(), QVariant()}});
    MainWindow window(t.path());
    DocumentsView* view = window.documents_view();
    QString preselected;
    // The runner stands in for the modal loop and plays the user, all inside the click on the
    // view's button. It captures locals by reference, so they must outlive that click.
    view->set_dialog_runner([&](QDialog& dialog) {
        // A cast to a reference throws when the dialog is of another class, so opening the wrong
        // form fails the test.
        auto& excel = dynamic_cast<ExcelImportExportDialog&>(dialog);
        preselected = excel.table_combo()->currentText();
        // The path has to be queued before the import click, which asks for the file at once.
        prompts.files.push_back(path);
        excel.import_button()->click();
        excel.close_button()->click();
        return excel.result();
    });
    QPushButton* button = nullptr;
    // The button is found by its Serbian caption, so this relies on the window starting in
    // Serbian.
    for (QPushButton* b : view->findChildren<QPushButton*>()) {
        if (b->text() == "Izvezi u Excel") {
            button = b;
        }
    }
    ASSERT_NE(button, nullptr);
    button->click();
    EXPECT_EQ(preselected, "documents");
    EXPECT_EQ(prompts.last().text, "Uvoz završen!\nDodato: 1 zapis\nAžurirano: 0 zapisa\n");
    // Reads the numbers from the model of the view and not from the database, which proves that
    // the list was refreshed after the dialog closed.
    QStringList numbers;
    for (int r = 0; r < view->model()->rowCount(); ++r) {
        numbers << view->model()->index(r, DocumentsModel::DOC_NO).data().toString();
    }
    EXPECT_TRUE(numbers.contains("UL-IMPORT-1")) << numbers.join(", ").toStdString();
}

// The items tab's import button opens the dialog with "items" chosen and the list shows what
// was imported; the stock view's export buttons write their workbooks.
TEST(ExcelImportExportDialog, OpenedFromTheItemsTabAndTheStockView)
{
    TempDatabase t;
    ScriptedPrompts prompts;
    const QString items = t.file("items.xlsx");
    // The pallet flag is given as the word "da" and the bulk flag as 0. The summary below reports
    // one added record and no errors, so both forms are accepted.
    tarvo::write_xlsx(items,
                      {"code", "name", "type", "uom", "pallet_flag", "bulk_flag", "group_id", "barcode", "min_qty",
                       "max_qty", "standard_packaging"},
                      {{"UVOZ-1", "Uvezeni artikal", "MAT", "kom", "da", 0, QVariant(), QVariant(), 0, 0, QVariant()}});
    MainWindow window(t.path());
    QString preselected;
    // Here the runner is set on the window, while the documents view above had its own: the import
    // button of the items tab reaches the dialog through the window.
    window.set_dialog_runner([&](QDialog& dialog) {
        auto& excel = dynamic_cast<ExcelImportExportDialog&>(dialog);
        preselected = excel.table_combo()->currentText();
        prompts.files.push_back(items);
        excel.import_button()->click();
        excel.close_button()->click();
        return excel.result();
    });
    ItemsTab* tab = window.master_data_view()->items_tab();
    QPushButton* import = nullptr;
    for (QPushButton* b : tab->findChildren<QPushButton*>()) {
        if (b->text() == "Uvezi iz Excel-a") {
            import = b;
        }
    }
    ASSERT_NE(import, nullptr);
    import->click();
    EXPECT_EQ(preselected, "items");
    EXPECT_EQ(prompts.last().text, "Uvoz završen!\nDodato: 1 zapis\nAžurirano: 0 zapisa\n");
    QStringList shown;
    for (int r = 0; r < tab->model()->rowCount(); ++r) {
        // Every cell is gathered, so the check does not depend on which column holds the code.
        for (int c = 0; c < tab->model()->columnCount(); ++c) {
            shown << tab->model()->index(r, c).data().toString();
        }
    }
    EXPECT_TRUE(shown.contains("UVOZ-1")) << shown.join(", ").toStdString();

    // The stock is written straight to the database while the window is open. It comes after the
    // import because the layer needs the id of the imported item.
    const qint64 wh = t.add_warehouse("W1");
    const qint64 loc = t.add_location(wh, "A-01");
    const qint64 item = t.db().execute_query("SELECT id FROM items WHERE code = 'UVOZ-1'").front().integer("id");
    t.add_layer(item, wh, loc, QVariant(), 3, 2);
    StockView* stock = window.stock_view();
    // The view must be reloaded by hand, since the layer was added without going through the
    // window.
    stock->load_stock_data();
    const QString stock_file = t.file("stock.xlsx");
    prompts.files.push_back(stock_file);
    stock->export_button()->click();
    EXPECT_EQ(prompts.last().text, "Podaci su izveženi u Excel!");
    // One item in one warehouse makes one exported row.
    EXPECT_EQ(tarvo::read_xlsx(stock_file).records.size(), 1u);

    // The export by location writes the details of one item in one warehouse, so these are loaded
    // before its button is clicked.
    stock->load_stock_details(item, wh);
    const QString locations_file = t.file("locations.xlsx");
    prompts.files.push_back(locations_file);
    stock->locations_export_button()->click();
    EXPECT_EQ(prompts.last().text, "Podaci su izveženi u Excel!");
    const tarvo::XlsxTable by_location = tarvo::read_xlsx(locations_file);
    // These headers are the Serbian captions of the view, unlike the field names that the
    // spreadsheet dialog writes.
    EXPECT_EQ(by_location.header, QStringList({"Lokacija", "Količina", "Vrednost"}));
    ASSERT_EQ(by_location.records.size(), 1u);
    EXPECT_EQ(by_location.records[0].cells[0], QVariant("A-01"));
    EXPECT_EQ(by_location.records[0].cells[1], QVariant(qlonglong(3)));  // a number, shown as 3.00
}
