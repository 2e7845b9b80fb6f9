// A day's use on a laptop: the window fits and remembers its layout, lists sort and search,
// the keys work, questions name what they delete, an empty database welcomes the user, forms
// opened from a stock row start filled, and Qt's own buttons speak the chosen language.

#include "core/db/database.h"
#include "core/demo/demo_data.h"
#include "core/ledger/posting.h"
#include "scripted_prompts.h"
#include "status_notes.h"
#include "ui/documents/item_cell.h"
#include "temp_database.h"
#include "ui/documents/documents_model.h"
#include "ui/documents/documents_view.h"
#include "ui/documents/exit_dialog.h"
#include "ui/documents/posting_form.h"
#include "ui/master_data/items_tab.h"
#include "ui/master_data/master_data_view.h"
#include "ui/master_data/warehouses_tab.h"
#include "ui/shell/about_dialog.h"
#include "ui/shell/main_window.h"
#include "ui/stock/stock_table_model.h"
#include "ui/stock/stock_view.h"
#include "ui/widgets/record_list_model.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace tarvo;

namespace {

// Stock of three items whose quantities sort differently as texts and as numbers.
void add_stock(TempDatabase& t)
{
    // The tests rely on the insertion order in a fresh database: warehouse id 1, and item ids 1 to
    // 3 for Alfa, Beta and Gama.
    const qint64 wh = t.add_warehouse("W1", "Glavno");
    const qint64 loc = t.add_location(wh, "A-01");
    // Only Alfa has a location and a lot, so tests that look for A-01 or L1 know which row they
    // got. As texts the quantities would sort 100.00, 40.00, 5.00; as numbers they sort 5, 40,
    // 100.
    t.add_layer(t.add_item("A", "Alfa"), wh, loc, "L1", 100, 2, 0, 10);
    t.add_layer(t.add_item("B", "Beta"), wh, QVariant(), QVariant(), 5, 3, 0, 200);
    t.add_layer(t.add_item("C", "Gama"), wh, QVariant(), QVariant(), 40, 4, 0, 50);
}

// Reads the display text row by row from the model it is given, so passing a table's own model
// yields the order the user sees.
QStringList column_texts(const QAbstractItemModel* model, int column)
{
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row) {
        texts << model->index(row, column).data().toString();
    }
    return texts;
}

// Gives each test a fresh temporary database and a recorder for the questions asked. Windows are
// locals of the test bodies, so they are destroyed before either of these members.
class DesktopUseTest : public ::testing::Test {
protected:
    std::unique_ptr<MainWindow> open_window()
    {
        // Loads the stock directly, so a test can check rows at once without waiting for the load
        // that otherwise runs from the event loop.
        auto window = std::make_unique<MainWindow>(t.path());
        window->stock_view()->load_stock_data();
        return window;
    }

    ScriptedPrompts prompts;
    TempDatabase t;
};

}  // namespace

TEST_F(DesktopUseTest, WindowFitsALaptopAndTheDetailsCollapse)
{
    add_stock(t);
    auto window = open_window();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // Every view together: the stack asks for the widest and tallest of them.
    const QSize minimum = window->minimumSizeHint().expandedTo(window->minimumSize());
    // A 1024 x 700 screen holds the window.
    EXPECT_LE(minimum.width(), 1024);
    // The hint and the explicit minimum can each hold the window open, so the larger of the two is
    // what has to fit.
    EXPECT_LE(minimum.height(), 700);

    // Unchecking the details box hides its content; the stock table gets the height.
    StockView* stock = window->stock_view();
    // Starts from the smallest supported size; the events must be processed before measuring, or
    // the height would come from the old layout.
    window->resize(1024, 700);
    QCoreApplication::processEvents();
    const int table_height = stock->stock_table()->height();
    stock->details_box()->setChecked(false);
    QCoreApplication::processEvents();
    EXPECT_TRUE(stock->details_content()->isHidden());
    // The 60 pixel margin shows that the freed space really went to the table, not just a small
    // shift in the layout.
    EXPECT_GT(stock->stock_table()->height(), table_height + 60);
    stock->details_box()->setChecked(true);
    EXPECT_FALSE(stock->details_content()->isHidden());

    // On a 1366 x 768 laptop the stock table needs no sideways scrolling.
    window->resize(1366, 740);
    QCoreApplication::processEvents();
    EXPECT_FALSE(stock->stock_table()->horizontalScrollBar()->isVisible());
}

// The welcome panel of an empty database and the settings page fit the same laptop screen.
TEST_F(DesktopUseTest, WelcomePanelAndSettingsFitALaptop)
{
    // No stock is added here, because the welcome panel shows only while the database is empty.
    auto window = open_window();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // Stops the test if the panel is hidden, since the measured minimum would then say nothing
    // about it.
    ASSERT_FALSE(window->stock_view()->welcome_panel()->isHidden());
    const QSize minimum = window->minimumSizeHint().expandedTo(window->minimumSize());
    EXPECT_LE(minimum.width(), 1024);
    EXPECT_LE(minimum.height(), 700);
}

// Changes the layout in one window, closes it, and expects a second window on the same database to
// open with the same layout.
TEST_F(DesktopUseTest, SizeSplittersAndColumnWidthsAreRemembered)
{
    add_stock(t);
    QList<int> chosen;
    {
        // The block destroys the first window before the second is built, so the second can only
        // get its layout from what was saved.
        auto window = open_window();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->resize(1200, 690);
        window->stock_view()->stock_table()->setColumnWidth(StockTableModel::Lot, 133);
        auto* splitter = window->stock_view()->findChild<QSplitter*>("stock_splitter");
        // setSizes is a request: QSplitter fits the numbers to the space and the minimum sizes of
        // its parts. The sizes it settled on are read back below and compared later, rather than
        // 120 and 400.
        splitter->setSizes({120, 400});
        QCoreApplication::processEvents();
        chosen = splitter->sizes();
        window->close();
    }
    auto window = open_window();
    window->show();
    // The splitter has its final sizes only after the window has been shown and laid out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    EXPECT_EQ(window->size(), QSize(1200, 690));
    EXPECT_EQ(window->stock_view()->stock_table()->columnWidth(StockTableModel::Lot), 133);
    EXPECT_EQ(window->stock_view()->findChild<QSplitter*>("stock_splitter")->sizes(), chosen);
}

TEST_F(DesktopUseTest, HeadersSortNumbersAsNumbersAndDatesAsDates)
{
    add_stock(t);
    auto window = open_window();
    QTableView* table = window->stock_view()->stock_table();
    // Until a header is clicked the rows keep the query's order (by item code).
    EXPECT_EQ(column_texts(table->model(), StockTableModel::Quantity), QStringList({"100.00", "5.00", "40.00"}));

    // Each row has its own quantity, so the quantity column identifies the rows whatever column is
    // sorted: 100 is Alfa, 5 is Beta and 40 is Gama. By last movement the oldest comes first, so
    // Beta at 200 days leads; by age the same rows run the other way.
    const struct {
        int column;
        Qt::SortOrder order;
        QStringList quantities;
    } cases[] = {
        {StockTableModel::Quantity, Qt::AscendingOrder, {"5.00", "40.00", "100.00"}},
        {StockTableModel::Quantity, Qt::DescendingOrder, {"100.00", "40.00", "5.00"}},
        {StockTableModel::Value, Qt::AscendingOrder, {"5.00", "40.00", "100.00"}},  // 15, 160, 200
        {StockTableModel::Age, Qt::AscendingOrder, {"100.00", "40.00", "5.00"}},    // 10, 50, 200 days
        {StockTableModel::LastMovement, Qt::AscendingOrder, {"5.00", "40.00", "100.00"}},
    };
    for (const auto& c : cases) {
        // Does what a header click does, without depending on where the header is drawn.
        table->sortByColumn(c.column, c.order);
        EXPECT_EQ(column_texts(table->model(), StockTableModel::Quantity), c.quantities) << c.column;
    }
    // A reload keeps the chosen order, and the selected row still opens the right details.
    table->sortByColumn(StockTableModel::Quantity, Qt::AscendingOrder);
    // Reads the rows again without touching the sort, so the order must come from the sort the
    // view kept.
    window->stock_view()->load_stock_data();
    EXPECT_EQ(column_texts(table->model(), StockTableModel::Quantity), QStringList({"5.00", "40.00", "100.00"}));
    // Row 2 is now Alfa, which was row 0 before sorting. Its details show A-01 only if the
    // selection is resolved through the sorted order.
    table->selectRow(2);
    EXPECT_EQ(window->stock_view()->locations_table()->item(0, 0)->text(), "A-01");

    // A double click opens the collapsed details.
    window->stock_view()->details_box()->setChecked(false);
    // Emits the signal itself in place of a mouse double click, so no pixel position is needed.
    emit table->doubleClicked(table->model()->index(0, 0));
    EXPECT_TRUE(window->stock_view()->details_box()->isChecked());
}

// A sort chosen before closing comes back at the next start, and the table's first load reads
// its first page in that order.
TEST_F(DesktopUseTest, TheStockTablesSortIsRememberedAcrossAStart)
{
    add_stock(t);
    {
        auto window = open_window();
        window->stock_view()->stock_table()->sortByColumn(StockTableModel::Quantity, Qt::AscendingOrder);
        window->close();
    }
    // Built without open_window(), whose explicit load would replace the first load this test is
    // about.
    auto window = std::make_unique<MainWindow>(t.path());
    // Polls until rows arrive, for about five seconds at most; if none come, the checks below fail
    // instead of the test hanging.
    for (int waited = 0; window->stock_view()->stock_model()->rowCount() == 0 && waited < 5000; waited += 10) {
        QTest::qWait(10);  // the first load runs from the event loop
    }
    const auto& sort = window->stock_view()->stock_model()->current_sort();
    // Must hold before the optional is dereferenced in the next lines.
    ASSERT_TRUE(sort.has_value());
    EXPECT_EQ(sort->column, StockOrder::Quantity);
    EXPECT_FALSE(sort->descending);
    EXPECT_EQ(column_texts(window->stock_view()->stock_model(), StockTableModel::Quantity),
              QStringList({"5.00", "40.00", "100.00"}));
}

TEST_F(DesktopUseTest, MasterListsAndDocumentsSearchAndSort)
{
    add_stock(t);
    // One request is posted three times with a new number and date. The posting order December,
    // January, March matches neither newest first nor oldest first, so a list in insertion order
    // would fail both checks.
    EntryRequest entry;
    entry.head.doc_no = "UL-20261215-101500";
    entry.head.date = "2026-12-15T00:00:00";
    entry.wh_to = 1;
    entry.lines.push_back({1, 3, 1, "RSD", QVariant(), QVariant(), std::nullopt});
    post_entry(t.db(), entry);
    entry.head.doc_no = "UL-20260102-080000";
    entry.head.date = "2026-01-02T00:00:00";
    post_entry(t.db(), entry);
    entry.head.doc_no = "UL-20260310-080000";
    entry.head.date = "2026-03-10T00:00:00";
    post_entry(t.db(), entry);
    auto window = open_window();

    ItemsTab* items = window->master_data_view()->items_tab();
    // "am" occurs in Gama but not in Alfa or Beta.
    items->search_field()->setText("am");  // Gama only (case ignored, any column)
    EXPECT_EQ(column_texts(items->model(), 0), QStringList({"C"}));
    items->search_field()->setText("");
    // Clearing the search brings all three items back; by descending name they run Gama, Beta,
    // Alfa.
    items->table()->sortByColumn(1, Qt::DescendingOrder);
    EXPECT_EQ(column_texts(items->model(), 0), QStringList({"C", "B", "A"}));
    // Row buttons and Delete act on the row as shown.
    EXPECT_EQ(items->model()->id_at(0), 3);

    // The documents list sorts and searches in the database, page by page: the list opens
    // newest first and each header click reads it again.
    DocumentsView* documents = window->documents_view();
    // The documents were posted straight to the database, so the list is read explicitly before
    // its order is checked.
    documents->load_all_documents();
    EXPECT_EQ(column_texts(documents->model(), DocumentsModel::DOC_NO),
              QStringList({"UL-20261215-101500", "UL-20260310-080000", "UL-20260102-080000"}));
    documents->table()->sortByColumn(DocumentsModel::DATE, Qt::AscendingOrder);
    EXPECT_EQ(column_texts(documents->model(), DocumentsModel::DOC_NO),
              QStringList({"UL-20260102-080000", "UL-20260310-080000", "UL-20261215-101500"}));
    // Typing only starts a timer, and the search runs when it fires. Checking the rows earlier
    // would see the previous result. The wait is bounded, so a timer that never stops ends in a
    // failed check.
    const auto wait_for_search = [documents] {
        for (int waited = 0; documents->search_timer()->isActive() && waited < 5000; waited += 10) {
            QTest::qWait(10);
        }
    };
    // Real key presses here, the later searches set the text at once. Only the March document has
    // "0310" in its number.
    QTest::keyClicks(documents->search_field(), "0310");
    wait_for_search();
    EXPECT_EQ(column_texts(documents->model(), DocumentsModel::DOC_NO), QStringList({"UL-20260310-080000"}));
    // The type's shown name and a warehouse's name find documents too; the order stays.
    documents->search_field()->setText("ulaz");
    // "ulaz" appears in none of the document numbers, so all three rows must be found by the
    // type's displayed name.
    wait_for_search();
    EXPECT_EQ(documents->model()->rowCount(), 3);
    documents->search_field()->setText("glavno");
    // The lower-case text must match "Glavno", and the rows must keep the ascending date order
    // chosen before the searches.
    wait_for_search();
    EXPECT_EQ(column_texts(documents->model(), DocumentsModel::DOC_NO),
              QStringList({"UL-20260102-080000", "UL-20260310-080000", "UL-20261215-101500"}));
    documents->search_field()->setText("nema");
    wait_for_search();
    EXPECT_EQ(documents->model()->rowCount(), 0);
}

// Presses Delete in two lists and checks the wording, the default answer and that a No leaves the
// row in place.
TEST_F(DesktopUseTest, DeleteQuestionsNameTheObjectAndDefaultToNo)
{
    add_stock(t);
    // Takes 10 of Gama's 40, so the documents list holds exactly one document to ask about.
    ExitRequest exit;
    exit.head.doc_no = "IZ-20261215-101500";
    exit.head.date = "2026-12-15T00:00:00";
    exit.wh_from = 1;
    exit.lines.push_back({3, 10, QVariant(), std::nullopt, std::nullopt});
    post_exit(t.db(), exit);
    auto window = open_window();
    window->show();
    // Focus and key handling need an active window, not merely an exposed one.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

    window->show_view("documents");
    DocumentsView* documents = window->documents_view();
    documents->table()->selectRow(0);
    documents->table()->setFocus();
    QTest::keyClick(documents->table(), Qt::Key_Delete);  // answered No
    // Checked with ASSERT because last() below needs a recorded question.
    ASSERT_EQ(prompts.seen.size(), 1u);
    EXPECT_EQ(prompts.last().text, "Obrisati izlaz IZ-20261215-101500? Zalihe će biti vraćene.");
    EXPECT_FALSE(prompts.last().default_yes);
    EXPECT_EQ(documents->model()->rowCount(), 1);

    window->show_view("master_data");
    ItemsTab* items = window->master_data_view()->items_tab();
    // Unsorted, the items are listed by code, so row 1 is Beta; the question has to name that one.
    items->table()->selectRow(1);
    items->table()->setFocus();
    QTest::keyClick(items->table(), Qt::Key_Delete);
    EXPECT_EQ(prompts.last().text, "Da li ste sigurni da želite da obrišete ovaj artikal?");
    EXPECT_EQ(prompts.last().informative, "B - Beta");
    EXPECT_FALSE(prompts.last().default_yes);
    EXPECT_EQ(items->model()->rowCount(), 3);
}

TEST_F(DesktopUseTest, ShortcutsSwitchSearchAndRefresh)
{
    add_stock(t);
    auto window = open_window();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // Digit key codes are consecutive, so the view at stack index 0 answers to Ctrl+1, index 1 to
    // Ctrl+2 and so on. Adding a view extends this check by itself.
    for (const auto& view : MainWindow::view_indices()) {
        QTest::keyClick(window.get(), static_cast<Qt::Key>(Qt::Key_1 + view.second), Qt::ControlModifier);
        EXPECT_EQ(window->view_stack()->currentIndex(), view.second) << view.first.toStdString();
    }
    QTest::keyClick(window.get(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(window->global_search_field()->hasFocus());

    // F5 reads the database again: a warehouse added elsewhere appears in the list.
    window->show_view("master_data");
    window->master_data_view()->tabs()->setCurrentIndex(1);
    // Written directly to the database without telling the window, so the second row can appear
    // only through the refresh.
    t.add_warehouse("W9", "Novo");
    QTest::keyClick(window.get(), Qt::Key_F5);
    EXPECT_EQ(window->master_data_view()->warehouses_tab()->model()->rowCount(), 2);
}

// Loads the sample data from the welcome panel and checks that each view picks it up, then that a
// second load is refused.
TEST_F(DesktopUseTest, EmptyDatabaseWelcomesAndLoadsTheSampleData)
{
    auto window = open_window();
    StockView* stock = window->stock_view();
    EXPECT_FALSE(stock->welcome_panel()->isHidden());
    // Found by object name, so renaming the button's object breaks this test. The null check
    // guards the click.
    auto* demo = stock->welcome_panel()->findChild<QPushButton*>("load_demo_data");
    ASSERT_NE(demo, nullptr);
    EXPECT_EQ(demo->text(), "Učitaj primer podataka");
    demo->click();
    EXPECT_TRUE(stock->welcome_panel()->isHidden());
    EXPECT_GT(stock->stock_table()->model()->rowCount(), 10);
    // The documents and warehouses were not reloaded here, so these counts show that loading the
    // sample refreshes the other views as well.
    EXPECT_GT(window->documents_view()->model()->rowCount(), 50);
    EXPECT_EQ(window->master_data_view()->warehouses_tab()->model()->rowCount(), 3);
    EXPECT_TRUE(prompts.seen.empty()) << prompts.texts().join(" | ").toStdString();

    // A second time the database holds data: refused, nothing doubled.
    window->load_demo_data();
    EXPECT_EQ(prompts.last().text, "Baza nije prazna. Primer podataka se učitava samo u praznu bazu.");
    // Still three warehouses: the refusal came before anything was added.
    EXPECT_EQ(window->master_data_view()->warehouses_tab()->model()->rowCount(), 3);
}

TEST_F(DesktopUseTest, QuickExitStartsFromTheSelectedRow)
{
    add_stock(t);
    auto window = open_window();
    StockView* stock = window->stock_view();
    // No sort is active, so row 0 is Alfa, the only item with both a location and a lot to carry
    // over.
    stock->stock_table()->selectRow(0);  // A - Alfa, W1, A-01, lot L1, 100
    // Filled inside the runner, because the form exists only while the button's click is being
    // handled; the checks run after it is gone.
    QString seen;
    // Receives the dialog in place of the user. Returning Rejected ends it like a cancel, so the
    // prefilled exit is not posted.
    window->documents_view()->set_dialog_runner([&](QDialog& dialog) {
        auto* form = qobject_cast<ExitDialog*>(&dialog);
        // Any other dialog leaves the text empty, which fails both checks at the end.
        if (form != nullptr) {
            QTableWidget* lines = form->items_table();
            seen = form->warehouse_combo()->currentText() + " | " + form->location_combo()->currentText() + " | "
                   + QString::number(lines->rowCount()) + " | "
                   + qobject_cast<ItemCell*>(lines->cellWidget(0, 0))->item_text() + " | "
                   + qobject_cast<QAbstractSpinBox*>(lines->cellWidget(0, 1))->text() + " | "
                   + qobject_cast<QComboBox*>(lines->cellWidget(0, 2))->currentText();
        }
        return int(QDialog::Rejected);
    });
    stock->exit_button()->click();
    // Compared from both ends, which leaves open whatever the location label shows after its code.
    EXPECT_TRUE(seen.startsWith("W1 - Glavno | A-01")) << seen.toStdString();
    EXPECT_TRUE(seen.endsWith("| 1 | A - Alfa | 100.00 | L1")) << seen.toStdString();
}

TEST_F(DesktopUseTest, FormKeysSaveAndAskBeforeDroppingLines)
{
    add_stock(t);
    // Declared before the forms, so it is destroyed after them. In the other order the parent
    // would try to delete forms that live on the stack.
    QWidget parent;
    ExitDialog form(t.db(), nullptr, &parent);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    // Esc with no lines closes at once.
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_TRUE(prompts.seen.empty());

    ExitDialog typed(t.db(), nullptr, &parent);
    typed.show();
    typed.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&typed));
    // Looks the warehouse up by its id, so the test does not depend on its position in the list.
    const int wh = typed.warehouse_combo()->findData(1);
    typed.warehouse_combo()->setCurrentIndex(wh);
    typed.location_combo()->setCurrentIndex(0);
    // The preset gives the form a line of 4 from Gama's stock of 40: something to lose on Esc, and
    // enough stock for the later save to succeed.
    posting_form::Preset preset;
    preset.wh_id = 1;
    preset.item_id = 3;
    preset.item_text = "C - Gama";
    preset.qty = 4;
    typed.apply_preset(preset);

    // Esc with lines asks (default No) and keeps the form on No.
    QTest::keyClick(&typed, Qt::Key_Escape);
    ASSERT_EQ(prompts.seen.size(), 1u);
    EXPECT_EQ(prompts.last().text, "Odbaciti unete stavke?");
    EXPECT_FALSE(prompts.last().default_yes);
    // The No answer must leave the form open with its line, as the rest of the test goes on to
    // save it.
    EXPECT_TRUE(typed.isVisible());

    // Enter in the lines table belongs to the lines; Ctrl+S posts.
    typed.items_table()->setFocus();
    // If Return reached the form's buttons, it could save or close the form. No new question may
    // appear, and the document count at the end shows that nothing was posted twice.
    QTest::keyClick(typed.items_table(), Qt::Key_Return);
    EXPECT_EQ(prompts.seen.size(), 1u);
    // Has to exist before the save, since it collects the notes shown from then on.
    StatusNotes notes;
    QTest::keyClick(&typed, Qt::Key_S, Qt::ControlModifier);
    // Success is told as a status note, not a box, so the Esc question remains the only prompt.
    EXPECT_EQ(prompts.seen.size(), 1u) << prompts.texts().join(" | ").toStdString();
    EXPECT_TRUE(notes.last().startsWith(QString::fromUtf8("Izlaz je uspešno sačuvan!"))) << notes.last().toStdString();
    EXPECT_EQ(t.db().execute_query("SELECT COUNT(*) AS n FROM documents").front().integer("n"), 1);
}

TEST_F(DesktopUseTest, AboutBoxAndQtButtonsFollowTheLanguage)
{
    auto window = open_window();
    // The paths are passed in, so the box must show this test's own database and backup folder.
    AboutDialog about(window->localization(), t.path(), t.file("backups"), window.get());
    EXPECT_TRUE(about.text().contains("1.0.12"));
    EXPECT_TRUE(about.text().contains(t.path()));
    EXPECT_TRUE(about.text().contains(t.file("backups")));

    // English comes last, so a translation left active from Spanish would still give "&Sí" and
    // fail.
    const struct {
        const char* code;
        const char* yes;
    } cases[] = {{"sr", "&Da"}, {"de", "&Ja"}, {"es", "&Sí"}, {"en", "&Yes"}};
    for (const auto& c : cases) {
        // Picks the language by the code stored with the entry, not by its position or shown name.
        window->language_combo()->setCurrentIndex(window->language_combo()->findData(c.code));
        // Asks in the context under which Qt keeps its standard button texts. translate() returns
        // the source text when no translation is found, so English needs no entry of its own.
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), QString::fromUtf8(c.yes)) << c.code;
    }
}
