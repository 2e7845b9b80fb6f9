// The reports view driven as a user would: filters, the three tables, reloads and failures.

#include "core/base/console.h"
#include "core/db/database.h"
#include "qt_printers.h"
#include "scripted_prompts.h"
#include "openpyxl_sheet.h"
#include "temp_database.h"
#include "ui/reports/aging_analysis_models.h"
#include "ui/reports/aging_analysis_widget.h"
#include "ui/widgets/row_buttons_delegate.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Flattens the summary to one string per row, cells joined by " | ", so a test can compare the
// whole table with a list. Hidden details such as alignment or colour do not take part.
QStringList summary_rows(const AgingAnalysisWidget& w)
{
    QStringList rows;
    QTableWidget* t = w.summary_table();
    for (int r = 0; r < t->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < t->columnCount(); ++c) {
            // item() returns null for a cell that was never set, so the widget has to fill each
            // cell, also in the zero rows of an empty database; a gap would crash here instead of
            // failing a check.
            cells << t->item(r, c)->text();
        }
        rows << cells.join(" | ");
    }
    return rows;
}

// Reads the display text of a model through data(), as a view would. A negative column count means
// all columns; a positive one keeps only the leading ones. Only rows the model has already fetched
// are counted, so for a paged list this is not the whole result.
QStringList model_rows(QAbstractItemModel* model, int columns = -1)
{
    QStringList rows;
    const int n = columns < 0 ? model->columnCount() : columns;
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < n; ++c) {
            cells << model->index(r, c).data().toString();
        }
        rows << cells.join(" | ");
    }
    return rows;
}

QStringList combo_texts(QComboBox* combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i) {
        texts << combo->itemText(i);
    }
    return texts;
}

// Collects console lines for as long as it lives. The sink holds a pointer to this object, so it
// must not be copied or moved; declare it before the widget, so that it is destroyed after it.
struct ConsoleCapture {
    QStringList lines;
    ConsoleCapture()
    {
        tarvo::set_console_sink([this](const QString& line) { lines << line; });
    }
    // An empty sink replaces the lambda, otherwise the next console line would be appended to a
    // destroyed list.
    ~ConsoleCapture() { tarvo::set_console_sink({}); }
};

}  // namespace

// Each age lies half a day past a whole number, to pin the bucket limits. Buckets go by whole
// days: 30.5 counts as 30 and stays in 0-30, 180.5 stays in 91-180, while 365.5 counts as 365 and
// already falls in 365+.
TEST(AgingAnalysisWidget, BucketsSummaryDetailAndDeadStock)
{
    TempDatabase t;
    ScriptedPrompts prompts;
    {
        tarvo::TransactionGuard tx(t.db());
        const qint64 wh = t.add_warehouse("W1", "Glavno");
        const qint64 loc = t.add_location(wh, "A-01");
        const double ages[] = {30.5, 90.5, 180.5, 364.5, 365.5};
        for (double age : ages) {
            // int() cuts the fraction, so the code carries the day count the view will show: 30.5
            // gives I30. Each layer is 10 pieces at 100, thus 1,000.
            t.add_layer(t.add_item(QString("I%1").arg(int(age)), "Roba"), wh, loc, "LOT", 10, 100, 0, age);
        }
        // 179.9 days: in the detail list, not dead stock.
        t.add_layer(t.add_item("FRESH", "Sveže"), wh, QVariant(), QVariant(), 1234.5, 1000, 0, 179.9, "EUR");
        // Committed before the widget is built, so its loads read the finished layers.
        tx.commit();
    }

    AgingAnalysisWidget w(t.db());
    // The constructor fills this filter before any load. Its order matters: the tests choose
    // groups by index.
    EXPECT_EQ(combo_texts(w.group_filter()),
              QStringList({"Sve grupe", "0-30 dana", "31-90 dana", "91-180 dana", "181-365 dana", "365+ dana"}));
    w.load_data();
    // The load runs to its end inside load_data(), so the tables can be checked right after the
    // call.
    EXPECT_FALSE(w.is_loading());

    // Age order; two currencies are never added: each bucket lists its values and its share of
    // each currency's own total (USD 5,000 in five buckets, EUR 1,234,500 in one).
    EXPECT_EQ(w.summary_table()->horizontalHeaderItem(3)->text(), "Procenat (po valuti)");
    // Quantities are added across currencies, values are not: 91-180 holds I180 and FRESH, so 10 +
    // 1234.5 = 1244.50 kom, beside 1234.5 × 1000 = 1,234,500 EUR and 10 × 100 = 1,000 USD. The USD
    // share is 1,000 / 5,000 = 20.0%.
    EXPECT_EQ(summary_rows(w),
              QStringList({
                  "0-30 dana | 10.00 kom | 1,000.00 USD | 20.0% USD",
                  "31-90 dana | 10.00 kom | 1,000.00 USD | 20.0% USD",
                  "91-180 dana | 1244.50 kom | 1,234,500.00 EUR · 1,000.00 USD | 100.0% EUR · 20.0% USD",
                  "181-365 dana | 10.00 kom | 1,000.00 USD | 20.0% USD",
                  "365+ dana | 10.00 kom | 1,000.00 USD | 20.0% USD",
              }));

    // Oldest first: I365, I364, I180, FRESH, I90, I30. The row numbers below rest on this order.
    QStringList detail = model_rows(w.detail_model());
    ASSERT_EQ(detail.size(), 6);
    EXPECT_EQ(w.detail_model()->headerData(9, Qt::Horizontal).toString(), "Dana staro");
    // The entry date depends on when the test runs, so it is taken from the row itself; only its
    // length is checked, and the other cells are then compared exactly.
    const QString oldest_date = detail[0].split(" | ")[8];
    EXPECT_EQ(oldest_date.size(), 10);
    EXPECT_EQ(detail[0],
              "I365 - Roba | Glavno | A-01 | LOT | 10.00 | 100.00 | USD | 1,000.00 | " + oldest_date + " | 365 | ");
    // A layer without location and lot shows two empty cells, not a placeholder.
    EXPECT_TRUE(detail[3].startsWith("FRESH - Sveže | Glavno |  |  | 1234.50 | 1000.00 | EUR | 1,234,500.00 | "));
    // Days are cut, not rounded: 179.9 shows as 179. The empty text after the last separator is
    // the expiry column.
    EXPECT_TRUE(detail[3].endsWith(" | 179 | "));
    EXPECT_TRUE(detail[5].endsWith(" | 30 | "));

    // "Sve grupe": more than 180 real days, longest idle first; 179.9 is not listed.
    QStringList dead = model_rows(w.dead_stock_model());
    // The limit is compared with the fractional age, so I180 at 180.5 days is listed although it
    // shows 180.
    ASSERT_EQ(dead.size(), 3);
    EXPECT_TRUE(dead[0].startsWith("I365 - Roba | Glavno | A-01 | 10.00 | 1,000.00 USD | "));
    EXPECT_TRUE(dead[0].endsWith(" | 365 | Akcija"));
    EXPECT_TRUE(dead[2].startsWith("I180 - Roba"));
    EXPECT_TRUE(dead[2].endsWith(" | 180 | Akcija"));

    // A group chosen: every stock group of that age, fresh stock included; the summary reloads too.
    w.group_filter()->setCurrentIndex(3);  // 91-180 dana
    // Changing the index reloads at once through the combo's signal; no load_data() call is
    // needed.
    dead = model_rows(w.dead_stock_model(), 1);
    EXPECT_EQ(dead, QStringList({"I180 - Roba", "FRESH - Sveže"}));
    w.group_filter()->setCurrentIndex(1);  // 0-30 dana
    EXPECT_EQ(model_rows(w.dead_stock_model(), 1), QStringList({"I30 - Roba"}));
    w.group_filter()->setCurrentIndex(0);
    EXPECT_EQ(w.dead_stock_model()->rowCount(), 3);
}

TEST(AgingAnalysisWidget, WarehouseFilterSurvivesRefills)
{
    TempDatabase t;
    ScriptedPrompts prompts;
    // W2 is inserted before W1 to show that the filter is sorted by code, not by insertion.
    const qint64 w2 = t.add_warehouse("W2", "Drugo");
    const qint64 w1 = t.add_warehouse("W1", "Prvo");
    const qint64 item = t.add_item("A");
    // The two layers differ in quantity and age, so each table shows which warehouse it was loaded
    // for: only W1's is old enough for dead stock.
    t.add_layer(item, w1, QVariant(), QVariant(), 1, 1, 0, 200);
    t.add_layer(item, w2, QVariant(), QVariant(), 2, 1, 0, 10);

    AgingAnalysisWidget w(t.db());
    EXPECT_EQ(combo_texts(w.warehouse_filter()), QStringList({"Sva skladišta", "W1 - Prvo", "W2 - Drugo"}));
    w.load_data();
    EXPECT_EQ(w.detail_model()->rowCount(), 2);

    // Choosing a warehouse reloads all three tables for it.
    w.warehouse_filter()->setCurrentIndex(2);
    EXPECT_EQ(model_rows(w.detail_model(), 2), QStringList({"A - A | Drugo"}));
    EXPECT_EQ(w.dead_stock_model()->rowCount(), 0);
    // Row 0 is the 0-30 bucket, where W2's layer of 10 days belongs.
    EXPECT_EQ(w.summary_table()->item(0, 1)->text(), "2.00 kom");

    // A refill keeps the choice and starts no load by itself.
    t.add_warehouse("W0", "Nulto");
    t.add_layer(item, w2, QVariant(), QVariant(), 5, 1, 0, 1);
    // W0 sorts first and pushes W2 from index 2 to 3, so the choice has to be found again by
    // warehouse and not by position.
    w.load_warehouses();
    EXPECT_EQ(w.warehouse_filter()->currentText(), "W2 - Drugo");
    EXPECT_EQ(w.warehouse_filter()->count(), 4);
    // Still one row although W2 now has two layers: the new one appears only after the refresh
    // button.
    EXPECT_EQ(w.detail_model()->rowCount(), 1);
    w.refresh_button()->click();
    EXPECT_EQ(w.detail_model()->rowCount(), 2);

    // A warehouse that is gone falls back to all warehouses when the view is shown again.
    t.db().execute_query("DELETE FROM stock_layers WHERE wh_id = ?", {w2});
    // The warehouse goes after its layers, so no layer is left pointing at a missing row.
    t.db().execute_query("DELETE FROM warehouses WHERE id = ?", {w2});
    // The show event is delivered before show() returns, so the refilled filter and tables can be
    // checked without running the event loop.
    w.show();
    EXPECT_EQ(w.warehouse_filter()->currentText(), "Sva skladišta");
    EXPECT_EQ(model_rows(w.detail_model(), 2), QStringList({"A - A | Prvo"}));
}

TEST(AgingAnalysisWidget, EmptyDatabaseAndFailedLoads)
{
    TempDatabase t;
    ScriptedPrompts prompts;
    ConsoleCapture console;
    AgingAnalysisWidget w(t.db());
    w.load_data();
    // All five buckets stay listed without stock, with bare zeros, since there is no unit or
    // currency to name. The zero total must not break the percentage.
    EXPECT_EQ(summary_rows(w), QStringList({"0-30 dana | 0.00 | 0.00 | 0.0%", "31-90 dana | 0.00 | 0.00 | 0.0%",
                                            "91-180 dana | 0.00 | 0.00 | 0.0%", "181-365 dana | 0.00 | 0.00 | 0.0%",
                                            "365+ dana | 0.00 | 0.00 | 0.0%"}));
    EXPECT_EQ(w.detail_model()->rowCount(), 0);
    EXPECT_EQ(w.dead_stock_model()->rowCount(), 0);
    EXPECT_TRUE(console.lines.isEmpty());

    // The ledger cannot be read: the tables empty, the flag clears, the user sees nothing.
    t.db().execute_query("ALTER TABLE stock_layers RENAME TO stock_layers_gone");
    w.load_data();
    EXPECT_FALSE(w.is_loading());
    // No rows at all, unlike the five zero rows of an empty ledger: a failed load does not pass
    // for an empty stock.
    EXPECT_EQ(w.summary_table()->rowCount(), 0);
    // Comparing the whole list also proves that one failed load reports one line, not one for each
    // table.
    EXPECT_EQ(console.lines, QStringList({"Error in load_data (getting aging data): no such table: stock_layers"}));
    // This refill still succeeds and adds no line; only the one after the rename fails.
    w.load_warehouses();
    t.db().execute_query("ALTER TABLE warehouses RENAME TO warehouses_gone");
    w.load_warehouses();
    EXPECT_EQ(console.lines.last(), "Error loading warehouses: no such table: warehouses");
    // The filter keeps one entry even when the warehouses cannot be read.
    EXPECT_EQ(w.warehouse_filter()->count(), 1);
    EXPECT_TRUE(prompts.seen.empty());
}

namespace {

// Every sheet of a workbook as "name: row | row | ..." with cells joined by ";", read back by
// openpyxl, plus the header style of the first sheet.
QString read_workbook(const QString& path)
{
    QProcess python;
    // With -c, Python puts the path that follows the script in sys.argv[1].
    python.start("/usr/bin/python3", {"-c", R"PY(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
for ws in wb.worksheets:
    rows = [";".join("" if c is None else str(c) for c in row) for row in ws.iter_rows(values_only=True)]
    print(ws.title + ": " + " | ".join(rows))
h = wb.worksheets[0]["A1"]
print("header:", h.font.b, h.border.left.style, h.border.top.style, h.alignment.horizontal, h.alignment.vertical,
      type(wb.worksheets[0]["B2"].value).__name__)
)PY",
                                      path});
    python.waitForFinished(30000);
    // Error output is appended, so a Python failure shows up in the compared text instead of as an
    // unexplained empty result.
    return QString::fromUtf8(python.readAllStandardOutput()) + QString::fromUtf8(python.readAllStandardError());
}

}  // namespace

TEST(AgingAnalysisWidget, ExportWritesTheShownTables)
{
    TempDatabase t;
    ScriptedPrompts prompts;
    const qint64 wh = t.add_warehouse("W1", "Glavno");
    // A is worth 1500 × 2 = 3000 and B 3 × 1 = 3, together 3003 USD; only A, at 400 days, is dead
    // stock.
    t.add_layer(t.add_item("A", "Šraf"), wh, QVariant(), QVariant(), 1500, 2, 0, 400);
    t.add_layer(t.add_item("B", "Ključ"), wh, QVariant(), "L7", 3, 1, 0, 5);

    AgingAnalysisWidget w(t.db());
    w.load_data();

    // Cancelling the file dialog writes nothing; the proposed name carries the time.
    w.export_button()->click();
    // No file is queued in the prompts, which stands for a cancelled dialog: the one prompt seen
    // is the file dialog, with no success or failure box after it.
    ASSERT_EQ(prompts.seen.size(), 1u);
    EXPECT_EQ(prompts.seen[0].kind, prompts::Kind::SaveFile);
    EXPECT_EQ(prompts.seen[0].title, "Izvezi u Excel");
    EXPECT_EQ(prompts.seen[0].filter, "Excel Files (*.xlsx);;All Files (*.*)");
    EXPECT_TRUE(QRegularExpression("^izvestaji_\\d{8}_\\d{6}\\.xlsx$")
                    .match(QFileInfo(prompts.seen[0].directory).fileName())
                    .hasMatch())
        << prompts.seen[0].directory.toStdString();
    EXPECT_EQ(QFileInfo(prompts.seen[0].directory).absolutePath(), QDir::currentPath());

    const QString path = t.file("aging.xlsx");
    // Queued before the click, because the dialog is answered while click() runs.
    prompts.files.push_back(path);
    w.export_button()->click();
    EXPECT_EQ(prompts.last().kind, prompts::Kind::Information);
    EXPECT_EQ(prompts.last().title, "Uspeh");
    EXPECT_EQ(prompts.last().text, "Podaci su izveženi u:\n" + path);

    // Row 0 is A and row 1 is B, oldest first; the dates shown in the view are the ones expected
    // in the workbook.
    const QString date_a = w.detail_model()->text(0, AgingDetailModel::DateIn);
    const QString date_b = w.detail_model()->text(1, AgingDetailModel::DateIn);
    const QStringList lines = read_workbook(path).trimmed().split('\n');
    // One line for each of the three sheets and the header style line; trimmed() drops the final
    // newline that would count as a fifth.
    ASSERT_EQ(lines.size(), 4) << lines.join('\n').toStdString();
    // Figures are numbers and days dates, formatted below to look as the view shows them; the
    // money of each currency stands in its own columns.
    EXPECT_EQ(lines[0], "Pregled po starosti: Starost;Količina;Vrednost USD;Procenat USD | 0-30 dana;3;3;0.001 | "
                        "31-90 dana;0;0;0 | 91-180 dana;0;0;0 | 181-365 dana;0;0;0 | 365+ dana;1500;3000;0.999");
    // openpyxl returns date cells as datetimes, hence the 00:00:00; it shows that the stored day
    // carries no time. The closing semicolon is the empty expiry cell.
    EXPECT_EQ(lines[1],
              "Detaljna analiza: Artikal;Skladište;Lokacija;Lot;Količina;Cena;Valuta;Vrednost USD;Datum ulaza;"
              "Dana staro;Rok trajanja | A - Šraf;Glavno;;;1500;2;USD;3000;"
                  + date_a
                  + " 00:00:00;400; | "
                    "B - Ključ;Glavno;;L7;3;1;USD;3;"
                  + date_b + " 00:00:00;5;");
    // The button column of the view is left out, and the last exit is empty because nothing was
    // issued.
    EXPECT_EQ(lines[2], "Dead Stock: Artikal;Skladište;Lokacija;Količina;Vrednost USD;Poslednji ulaz;Poslednji izlaz;"
                        "Dana bez kretanja | A - Šraf;Glavno;;1500;3000;"
                            + date_a + " 00:00:00;;400");
    // The closing "int" is the type of B2: the quantity is stored as a number, not as the text
    // "3.00 kom".
    EXPECT_EQ(lines[3], "header: True thin thin center top int");
    const auto summary = openpyxl::read_sheet(path, "Pregled po starosti");
    // The header and five buckets, so index 5 is the 365+ row holding A.
    ASSERT_EQ(summary.size(), 6u);
    // Quantities keep their unit, also as a number.
    EXPECT_EQ(summary[5][1].format, "0.00 \"kom\"");
    EXPECT_EQ(summary[5][2].format, "#,##0.00");
    // The share is stored as a fraction: 3000 / 3003 is written as 0.999 and shown as 99.9%.
    EXPECT_EQ(summary[5][3].format, "0.0%");
    const auto detail = openpyxl::read_sheet(path, "Detaljna analiza");
    ASSERT_EQ(detail.size(), 3u);
    EXPECT_DOUBLE_EQ(detail[1][7].number + detail[2][7].number, 3003);
    EXPECT_EQ(detail[1][8].kind, "date");
    EXPECT_EQ(detail[1][8].format, "yyyy-mm-dd");
    EXPECT_EQ(openpyxl::read_sheet(path, "Dead Stock")[1][4].format, "#,##0.00");

    // Only the summary has rows: a workbook of that one sheet.
    t.db().execute_query("DELETE FROM stock_layers");
    // The summary keeps its five zero rows, so there is still something to export, while the two
    // other tables are empty and get no sheet.
    w.load_data();
    const QString summary_only = t.file("summary.xlsx");
    prompts.files.push_back(summary_only);
    w.export_button()->click();
    EXPECT_EQ(prompts.last().title, "Uspeh");
    const QStringList sheets = read_workbook(summary_only).trimmed().split('\n');
    ASSERT_EQ(sheets.size(), 2);  // the one sheet and the header style line
    EXPECT_TRUE(sheets[0].startsWith("Pregled po starosti: Starost;"));

    // A folder that does not exist: the failure box with the writer's reason.
    prompts.files.push_back(t.file("missing/aging.xlsx"));
    w.export_button()->click();
    EXPECT_EQ(prompts.last().kind, prompts::Kind::Critical);
    EXPECT_EQ(prompts.last().title, "Greška");
    // Only the opening is compared, as the reason after it comes from the writer.
    EXPECT_TRUE(prompts.last().text.startsWith("Greška pri izvozu:\n")) << prompts.last().text.toStdString();
    EXPECT_FALSE(QFile::exists(t.file("missing/aging.xlsx")));
}

// A load asked for while one runs (here: by a table refill) is dropped, not run inside it.
TEST(AgingAnalysisWidget, LoadDuringALoadIsDropped)
{
    TempDatabase t;
    ScriptedPrompts prompts;
    t.add_layer(t.add_item("A"), t.add_warehouse("W1"), QVariant(), QVariant(), 1, 1, 0, 3);
    AgingAnalysisWidget w(t.db());
    int resets = 0;
    // Starts true and is combined with each reset, so one reset outside a load would leave it
    // false. It proves nothing unless the slot ran, which the count of resets shows.
    bool loading_seen = true;
    // The slot runs directly inside the model's reset, in the middle of the outer load. Were the
    // inner load_data() not dropped, it would reset the model again and recurse without end.
    QObject::connect(w.detail_model(), &QAbstractItemModel::modelReset, &w, [&] {
        ++resets;
        loading_seen = loading_seen && w.is_loading();
        w.load_data();
    });
    w.load_data();
    EXPECT_EQ(resets, 1);
    EXPECT_TRUE(loading_seen);
    EXPECT_FALSE(w.is_loading());
    EXPECT_EQ(w.detail_model()->rowCount(), 1);
}

// Long lists come a page at a time as they scroll; the workbook still holds every row.
TEST(AgingAnalysisWidget, LongListsComePageByPageAndExportWhole)
{
    TempDatabase t;
    ScriptedPrompts prompts;
    const qint64 wh = t.add_warehouse("W1", "Glavno");
    // Makes 1100 items, each with one layer of 1 piece at 2 USD. The code is padded to four
    // digits: 7 becomes '00007', whose last four give ART0007. Ages are 200 + id days, so 201 to
    // 1300, and all of them are dead stock.
    t.db().execute_script(
        QStringLiteral(
            "WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < 1100) "
            "INSERT INTO items (code, name, type, uom) SELECT 'ART' || substr('0000' || n, -4), 'Vijak', 'MAT', 'kom' "
            "FROM s;"
            "INSERT INTO stock_layers (item_id, wh_id, qty_in, unit_cost, currency, date_in) "
            "SELECT id, %1, 1, 2, 'USD', datetime('now', '-' || (200 + id) || ' days') FROM items;")
            .arg(wh));
    AgingAnalysisWidget w(t.db());
    // The size gives the tables a real viewport, so that they page as on screen.
    w.resize(1200, 800);
    w.show();
    QTest::qWait(300);  // its own first load, shortly after it is built
    // The summary counts every layer at once.
    EXPECT_EQ(summary_rows(w).at(3), "181-365 dana | 164.00 kom | 328.00 USD | 14.9%");
    EXPECT_LT(w.detail_model()->rowCount(), 1100);
    EXPECT_FALSE(w.detail_model()->complete());
    EXPECT_LT(w.dead_stock_model()->rowCount(), 1100);
    EXPECT_EQ(w.detail_model()->text(0, AgingDetailModel::Item), "ART1100 - Vijak");  // the oldest first

    // Measured after showing, since the view may already have fetched more than the first page to
    // fill itself.
    const int first = w.detail_model()->rowCount();
    w.detail_table()->scrollToBottom();
    QCoreApplication::processEvents();
    EXPECT_GT(w.detail_model()->rowCount(), first);

    const QString path = t.file("aging.xlsx");
    prompts.files.push_back(path);
    w.export_button()->click();
    EXPECT_EQ(prompts.last().title, "Uspeh") << prompts.last().text.toStdString();
    // 1100 rows and the header: the export does not stop at the rows fetched for the view.
    EXPECT_EQ(openpyxl::read_sheet(path, "Detaljna analiza").size(), 1101u);
    EXPECT_EQ(openpyxl::read_sheet(path, "Dead Stock").size(), 1101u);
}

// A dead-stock row's button asks for an exit of that place, filled with its item, lot and
// quantity; the item's history is offered only once something shows it.
TEST(AgingAnalysisWidget, DeadStockRowsOpenAnExitOfTheirPlace)
{
    TempDatabase t;
    const qint64 wh = t.add_warehouse("W1", "Glavno");
    const qint64 loc = t.add_location(wh, "A-01");
    const qint64 item = t.add_item("OLD", "Staro");
    t.add_layer(item, wh, loc, "L9", 7, 2, 0, 300);
    AgingAnalysisWidget w(t.db());
    w.resize(1200, 800);
    w.show();
    w.load_data();
    // Stops the test here if the row is missing, as the clicks below need its cell.
    ASSERT_EQ(w.dead_stock_model()->rowCount(), 1);
    RowButtonsDelegate* buttons = w.dead_stock_buttons();
    ASSERT_NE(buttons, nullptr);
    ASSERT_EQ(buttons->buttons().size(), 1);
    EXPECT_EQ(buttons->buttons()[0].text, "Otvori izlaz");

    std::vector<posting_form::Preset> asked;
    QObject::connect(&w, &AgingAnalysisWidget::exit_requested,
                     [&asked](const posting_form::Preset& preset) { asked.push_back(preset); });
    QSignalSpy history(&w, &AgingAnalysisWidget::item_history_requested);
    QTableView* table = w.dead_stock_table();
    const QRect cell = table->visualRect(w.dead_stock_model()->index(0, DeadStockModel::Action));
    // The buttons are drawn by the delegate and are not widgets, so the click goes to the viewport
    // at the centre of the rectangle the delegate reports for button 0.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, buttons->button_rect(cell, 0).center());
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].item_id, item);
    EXPECT_EQ(asked[0].wh_id, wh);
    EXPECT_EQ(asked[0].loc_id, std::optional<qint64>(loc));
    EXPECT_EQ(asked[0].lot, "L9");
    EXPECT_DOUBLE_EQ(asked[0].qty, 7);
    EXPECT_EQ(asked[0].item_text, "OLD - Staro");
    // The exit button must not also ask for the history.
    EXPECT_EQ(history.count(), 0);

    w.set_item_history_available(true);
    ASSERT_EQ(buttons->buttons().size(), 2);
    EXPECT_EQ(buttons->buttons()[1].text, "Istorija artikla");
    // The cell is measured again, because the second button may have changed the column's width
    // and the old rectangle could miss it.
    const QRect wider = table->visualRect(w.dead_stock_model()->index(0, DeadStockModel::Action));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, buttons->button_rect(wider, 1).center());
    ASSERT_EQ(history.count(), 1);
    // The signal carries the item first and the warehouse second.
    EXPECT_EQ(history.at(0).at(0).toLongLong(), item);
    EXPECT_EQ(history.at(0).at(1).toLongLong(), wh);
}
