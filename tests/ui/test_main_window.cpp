// The main window shell: sidebar, top bar, the stack of six views, details pane, navigation,
// the global search, closing, and the start that cannot open its database.

#include "core/db/database.h"
#include "core/ledger/posting.h"
#include "scripted_prompts.h"
#include "ui/counts/inventory_count_widget.h"
#include "ui/documents/documents_view.h"
#include "ui/documents/entry_dialog.h"
#include "ui/documents/exit_dialog.h"
#include "ui/documents/transfer_dialog.h"
#include "ui/master_data/items_tab.h"
#include "ui/master_data/master_data_view.h"
#include "ui/master_data/warehouses_tab.h"
#include "ui/reports/aging_analysis_widget.h"
#include "ui/shell/about_dialog.h"
#include "ui/shell/main_window.h"
#include "ui/shell/settings_view.h"
#include "ui/shell/startup.h"
#include "ui/stock/stock_view.h"

#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// highlighted() compares these two strings with the whole style sheet of a button, character for
// character. A change of colour, spacing or property order in the window has to be repeated here,
// or highlighted() returns an empty string and the navigation checks fail.
const char* const ACTIVE = "background-color: #3498db;";
const char* const INACTIVE = "background-color: #34495e;";

// What is expected of one sidebar button: the key that navigation_button() and show_view() take,
// the label as UTF-8 bytes, and the position of its view in the stack.
struct Navigation {
    const char* key;
    const char* text;
    int index;
};
// The order is part of the expectation: the button of entry i must sit at layout position i + 1,
// below the title. The length matters too. A seventh entry would also need a new count of plain
// buttons in highlighted(), and new button and view counts in ShellInSerbian.
const Navigation NAVIGATION[] = {
    {"stock", "📦 Zalihe", 0},      {"documents", "📄 Dokumenti", 1},    {"inventory", "📋 Popis", 2},
    {"reports", "📊 Izveštaji", 3}, {"master_data", "📚 Šifrarnici", 4}, {"settings", "⚙️ Podešavanja", 5},
};

// Gives each test a fresh window on a new database file in its own temporary directory. The window
// is built but not shown, so a test that asks isVisible() has to call show() first. Boxes raised
// by the window are collected in prompts, which is why many tests end by checking that nothing was
// seen.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The path comes first because the window's constructor already opens the database. The
        // prompts member exists by the time SetUp() runs, so it is in place while the window is
        // being built.
        db_path = dir.filePath("tarvo_ims.db");
        window = std::make_unique<MainWindow>(db_path);
    }

    // Which navigation button carries the highlight, or "" when the styles are not exactly one
    // highlighted and five plain.
    QString highlighted() const
    {
        // Stays a null string until a highlighted button is found. With two highlighted buttons
        // the later key would overwrite the earlier one, but then at most four buttons are plain
        // and the key is dropped at the end.
        QString active;
        int plain = 0;
        for (const Navigation& nav : NAVIGATION) {
            const QString style = window->navigation_button(nav.key)->styleSheet();
            if (style == ACTIVE) {
                active = nav.key;
            } else if (style == INACTIVE) {
                ++plain;
            }
        }
        // With six entries, five plain ones leave a single button over. If that one has the
        // highlight, its key is returned; if its style is neither of the two, active is still
        // empty. Two highlighted buttons give plain = 4 and so an empty string.
        return plain == 5 ? active : QString();
    }

    // Members are destroyed in reverse order: the window goes first, while prompts still exists,
    // and the directory with the database file goes last. Moving dir below window would remove the
    // directory under an open database.
    QTemporaryDir dir;
    QString db_path;
    ScriptedPrompts prompts;
    std::unique_ptr<MainWindow> window;
};

}  // namespace

// Checks the window as its constructor leaves it, without showing it or pressing anything, so
// these are the values a user meets at the first start.
TEST_F(MainWindowTest, ShellInSerbian)
{
    EXPECT_EQ(window->windowTitle(), "TARVO IMS v1.0.12");
    // 1400 x 900 where the screen has room, otherwise nine tenths of the available screen.
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // boundedTo() takes the smaller width and the smaller height separately. An available area of
    // 1366 x 728 gives 1229 x 655, since the integer division drops the fraction; 1920 x 1040
    // gives 1728 x 936, so there 1400 x 900 stands.
    EXPECT_EQ(window->geometry().size(),
              QSize(1400, 900).boundedTo(QSize(available.width() * 9 / 10, available.height() * 9 / 10)));
    EXPECT_EQ(window->statusBar()->currentMessage(), "Spremno");
    EXPECT_EQ(window->localization().language(), "sr");
    EXPECT_EQ(window->current_language(), "sr");

    // Sidebar: the title, then the six buttons in order.
    auto* sidebar = window->findChild<QWidget*>("sidebar");
    // ASSERT and not EXPECT, because the following lines use the pointer; a missing sidebar then
    // ends this test instead of crashing the whole run.
    ASSERT_NE(sidebar, nullptr);
    EXPECT_EQ(sidebar->width(), 200);
    auto* title = sidebar->findChild<QLabel*>("sidebar_title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), "TARVO IMS");
    EXPECT_EQ(sidebar->layout()->itemAt(0)->widget(), title);
    // Six navigation buttons and, at the bottom, the About button.
    ASSERT_EQ(sidebar->findChildren<QPushButton*>().size(), 7);
    EXPECT_NE(sidebar->findChild<QPushButton*>("about_button"), nullptr);
    for (std::size_t i = 0; i < std::size(NAVIGATION); ++i) {
        const Navigation& nav = NAVIGATION[i];
        QPushButton* button = window->navigation_button(nav.key);
        ASSERT_NE(button, nullptr) << nav.key;
        EXPECT_EQ(button->text(), QString::fromUtf8(nav.text));
        // Position 0 belongs to the title, so stock (i = 0) is looked for at position 1 and
        // settings (i = 5) at position 6. The cast is there because itemAt() takes an int.
        EXPECT_EQ(sidebar->layout()->itemAt(static_cast<int>(i) + 1)->widget(), button) << nav.key;
    }

    // Top bar.
    EXPECT_EQ(window->findChild<QLabel*>("search_label")->text(), "Pretraga:");
    EXPECT_EQ(window->global_search_field()->placeholderText(), "Pretraga...");
    EXPECT_GE(window->global_search_field()->minimumWidth(), 400);
    EXPECT_EQ(window->findChild<QLabel*>("language_label")->text(), "Jezik:");
    QComboBox* languages = window->language_combo();
    QStringList entries;
    for (int i = 0; i < languages->count(); ++i) {
        // Joins the shown name with the stored code, so a correct name with another language's
        // code fails as well, for example "Deutsch=es".
        entries << languages->itemText(i) + "=" + languages->itemData(i).toString();
    }
    EXPECT_EQ(entries, QStringList({"Srpski=sr", "English=en", "Español=es", "Deutsch=de", "中文=zh"}));
    EXPECT_EQ(languages->currentIndex(), 0);

    // The stack: six views, the stock view first and current.
    ASSERT_EQ(window->view_stack()->count(), 6);
    // Compares pointers, so each getter has to return the very widget that lies in the stack.
    // These positions are the ones the index values in NAVIGATION count on.
    EXPECT_EQ(window->view_stack()->widget(0), window->stock_view());
    EXPECT_EQ(window->view_stack()->widget(1), window->documents_view());
    EXPECT_EQ(window->view_stack()->widget(2), window->inventory_view());
    EXPECT_EQ(window->view_stack()->widget(3), window->reports_view());
    EXPECT_EQ(window->view_stack()->widget(4), window->master_data_view());
    EXPECT_EQ(window->view_stack()->widget(5), window->settings_view());
    EXPECT_EQ(window->view_stack()->currentIndex(), 0);
    EXPECT_EQ(highlighted(), "stock");

    // Details pane: 300 wide, empty and read-only, and hidden from the start so that the views
    // get its width on a laptop screen.
    QWidget* details = window->details_pane();
    ASSERT_NE(details, nullptr);
    // isHidden() tells whether the pane itself was hidden. isVisible() would prove nothing here,
    // because it is false for every child of a window that has not been shown.
    EXPECT_TRUE(details->isHidden());
    // Equal minimum and maximum widths fix the pane at 300. The limits are read instead of
    // width(), which need not be settled before the window has been laid out.
    EXPECT_EQ(details->minimumWidth(), 300);
    EXPECT_EQ(details->maximumWidth(), 300);
    EXPECT_EQ(details->findChild<QLabel*>()->text(), "Detalji");
    auto* details_text = details->findChild<QTextEdit*>();
    EXPECT_TRUE(details_text->isReadOnly());
    EXPECT_TRUE(details_text->toPlainText().isEmpty());

    // The joined texts are printed just on failure, where they name the box that should not have
    // appeared.
    EXPECT_TRUE(prompts.seen.empty()) << prompts.texts().join(" | ").toStdString();
}

// Takes both ways into a view, the button click and show_view() with a key, and expects the stack
// position and the highlight to move together in both.
TEST_F(MainWindowTest, NavigationButtonsSwitchViewsAndHighlight)
{
    window->show();
    // The details pane checks below use isVisible(), which can be true only inside a shown window.
    // Without this wait they would pass even if the pane had been opened.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    ASSERT_FALSE(window->details_pane()->isVisible());

    // The current view's own button: the view stays, the details pane stays hidden.
    window->navigation_button("stock")->click();
    EXPECT_EQ(window->view_stack()->currentIndex(), 0);
    EXPECT_EQ(highlighted(), "stock");
    EXPECT_FALSE(window->details_pane()->isVisible());

    for (const Navigation& nav : NAVIGATION) {
        window->navigation_button(nav.key)->click();
        EXPECT_EQ(window->view_stack()->currentIndex(), nav.index) << nav.key;
        EXPECT_EQ(highlighted(), nav.key);
        EXPECT_FALSE(window->details_pane()->isVisible());
    }
    // Back and forth in reverse keeps exactly one highlight.
    for (auto it = std::rbegin(NAVIGATION); it != std::rend(NAVIGATION); ++it) {
        // The forward loop ended on settings, so the first step here asks for the view that is
        // already shown. The walk then ends on stock.
        window->show_view(it->key);
        EXPECT_EQ(window->view_stack()->currentIndex(), it->index);
        EXPECT_EQ(highlighted(), it->key);
    }
}

TEST_F(MainWindowTest, UnknownViewKeyChangesNothing)
{
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // Near misses on purpose: "Stock" differs from a real key in one capital, and
    // "inventory_count" begins with a real key, so a match that ignores case or accepts a prefix
    // would be caught.
    for (const char* key : {"", "inventory_count", "Stock", "labels"}) {
        window->show_view(key);
        EXPECT_EQ(window->view_stack()->currentIndex(), 0) << key;
        EXPECT_EQ(highlighted(), "stock") << key;
        // Not even the details pane is touched.
        EXPECT_FALSE(window->details_pane()->isVisible()) << key;
    }
    window->show_view("reports");
    // Repeated from another view, because in the loop above a fall back to the first view would
    // look the same as doing nothing. Here such a fallback would give 0 instead of 3.
    window->show_view("nowhere");
    EXPECT_EQ(window->view_stack()->currentIndex(), 3);
    EXPECT_EQ(highlighted(), "reports");
}

// Follows one text from the global field to the stock view's own field and watches three things:
// which view is shown, what the stock field holds, and whether that field announced the change.
TEST_F(MainWindowTest, GlobalSearchGoesToTheStockView)
{
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QLineEdit* global = window->global_search_field();
    QLineEdit* stock_search = window->stock_view()->search_field();
    stock_search->setText("staro");
    // Attached after "staro" was set, so the count covers just what the global search does to the
    // field.
    QSignalSpy stock_changes(stock_search, &QLineEdit::textChanged);
    // Starts from a view other than stock, otherwise the switch to it could not be seen.
    window->show_view("settings");

    // Blanks only: nothing happens.
    QTest::keyClicks(global, "   ");
    EXPECT_EQ(window->view_stack()->currentIndex(), 5);
    EXPECT_EQ(highlighted(), "settings");
    // keyClicks() sends one key at a time, so the search ran with one, two and three blanks, and
    // none of them may touch the old text.
    EXPECT_EQ(stock_search->text(), "staro");
    // Emptied: the stock is no longer filtered by an old text.
    global->clear();
    // The blanks typed before are what make this work: clear() on a field that is already empty
    // would emit no textChanged, and the stock field would keep "staro".
    EXPECT_EQ(stock_search->text(), "");

    // Text: the stock view comes forward and gets the text as typed, without its own change
    // signal (so its own handling does not run a second load).
    QTest::keyClicks(global, " abc");
    EXPECT_EQ(window->view_stack()->currentIndex(), 0);
    EXPECT_EQ(highlighted(), "stock");
    EXPECT_FALSE(window->details_pane()->isVisible());
    // Blanks are ignored when deciding whether there is something to search for, but they are not
    // trimmed from what is passed on, so the leading blank arrives too.
    EXPECT_EQ(stock_search->text(), " abc");
    EXPECT_EQ(stock_changes.count(), 0);
    // Signals left blocked would make the stock field silent for the user's own typing as well, so
    // the block has to end with the call.
    EXPECT_FALSE(stock_search->signalsBlocked());

    // Clearing the global field clears the stock view's search too.
    global->clear();
    EXPECT_EQ(stock_search->text(), "");
    EXPECT_EQ(window->view_stack()->currentIndex(), 0);

    // Typing while the stock view already shows keeps it and updates the text.
    QTest::keyClicks(global, "x");
    EXPECT_EQ(stock_search->text(), "x");
    EXPECT_EQ(window->view_stack()->currentIndex(), 0);
    EXPECT_TRUE(prompts.seen.empty()) << prompts.texts().join(" | ").toStdString();
}

TEST_F(MainWindowTest, StockQuickActionsOpenTheDocumentsViewsForms)
{
    StockView* stock = window->stock_view();
    QStringList opened;
    // The runner takes the place of the modal loop: it gets the finished dialog and returns a
    // result at once. Setting it on the documents view also shows that the stock view's buttons
    // reach the forms through that view.
    window->documents_view()->set_dialog_runner([this, &opened](QDialog& dialog) {
        if (qobject_cast<EntryDialog*>(&dialog) != nullptr) {
            opened << "entry";
        } else if (qobject_cast<ExitDialog*>(&dialog) != nullptr) {
            opened << "exit";
        } else if (qobject_cast<TransferDialog*>(&dialog) != nullptr) {
            opened << "transfer";
        }
        // Parented to the window, as every form the shell opens.
        EXPECT_EQ(dialog.parentWidget(), window.get());
        // Rejected ends each form as if it had been cancelled, so nothing is posted.
        return int(QDialog::Rejected);
    });
    stock->entry_button()->click();
    stock->exit_button()->click();
    stock->transfer_button()->click();
    EXPECT_EQ(opened, QStringList({"entry", "exit", "transfer"}));
    // A type without a posting form is answered with false, and the list staying at three shows
    // that no dialog was run for it.
    EXPECT_FALSE(window->open_posting_form("COUNT"));
    EXPECT_EQ(opened.size(), 3);
    EXPECT_TRUE(prompts.seen.empty()) << prompts.texts().join(" | ").toStdString();
}

TEST_F(MainWindowTest, ClosingTheWindowClosesTheDatabase)
{
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    ASSERT_TRUE(window->database().is_open());
    ASSERT_NE(window->auto_backup_timer(), nullptr);
    EXPECT_TRUE(window->auto_backup_timer()->isActive());

    // close() returns true when the window accepts the close event. The object itself lives on in
    // the fixture's pointer, so its database and timer can still be asked afterwards.
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->database().is_open());
    // The timer has to stop together with the database, since a timer left running could fire
    // after the connection is closed.
    EXPECT_FALSE(window->auto_backup_timer()->isActive());
    EXPECT_TRUE(prompts.seen.empty()) << prompts.texts().join(" | ").toStdString();
}

TEST_F(MainWindowTest, FreshStartCreatesTheDatabaseFile)
{
    EXPECT_TRUE(QFile::exists(db_path));
    EXPECT_EQ(window->database().path(), db_path);
    // sqlite_master has one row per table and table names are unique, so 11 rows for the 11 names
    // mean that none is missing. Further tables would not change the result.
    const auto rows = window->database().execute_query(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name IN ('items', 'warehouses', 'locations', "
        "'stock_layers', 'documents', 'doc_lines', 'inventory_counts', 'inventory_lines', 'partners', 'users', "
        "'settings')");
    EXPECT_EQ(rows.size(), 11u);
}

// A plain TEST, because the fixture would build a working window of its own before the failing
// starts are tried.
TEST(StartUp, DatabaseThatCannotBeOpenedIsReportedOnce)
{
    QTemporaryDir dir;
    // A text file where the database should be; and a database path under a plain file.
    const QString text_file = dir.filePath("tarvo_ims.db");
    const QString blocker = dir.filePath("blocker");
    for (const QString& path : {text_file, blocker}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("this is not a database\n");
    }
    struct Case {
        QString path;
        QString reason;
    };
    // Two different failures: the first path exists but holds plain text, the second needs a
    // directory where a file already stands. The reason is the last part of the message the user
    // gets.
    const Case cases[] = {
        {text_file, "file is not a database"},
        {blocker + "/tarvo_ims.db", "unable to create directory " + blocker},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // The same failure is seen at two levels. The constructor throws, and open_main_window()
        // below turns that into one box and a null pointer.
        EXPECT_THROW(MainWindow window(c.path), tarvo::DatabaseError);

        // Created anew for each case, so seen[0] is the box of this path and not one left from the
        // case before.
        ScriptedPrompts prompts;
        EXPECT_EQ(open_main_window(c.path), nullptr);
        ASSERT_EQ(prompts.seen.size(), 1u);
        EXPECT_EQ(prompts.seen[0].kind, prompts::Kind::Critical);
        EXPECT_EQ(prompts.seen[0].title, QString::fromUtf8("Greška"));
        EXPECT_EQ(prompts.seen[0].text,
                  QString::fromUtf8("Baza podataka se ne može otvoriti:\n") + c.path + "\n\n" + c.reason);
    }
    // Nothing was written to either file.
    for (const QString& path : {text_file, blocker}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("this is not a database\n"));
    }
    // The listing must hold the two files made above and no others, so a failed start leaves no
    // extra file behind. QDir sorts by name, which puts "blocker" first.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList({"blocker", "tarvo_ims.db"}));

    // A good path gives a window and no box.
    ScriptedPrompts prompts;
    // The directory "fresh" does not exist yet, so this start also has to create it.
    EXPECT_NE(open_main_window(dir.filePath("fresh/tarvo_ims.db")), nullptr);
    EXPECT_TRUE(prompts.seen.empty());
}

// A dead-stock row of the reports view opens an exit of its place, filled, and its item's stock
// card in its warehouse.
TEST_F(MainWindowTest, DeadStockRowsOpenAnExitAndTheStockCard)
{
    tarvo::Database& db = window->database();
    const qint64 wh = db.execute_insert("INSERT INTO warehouses (code, name) VALUES ('W1', 'Glavno')");
    const qint64 loc = db.execute_insert("INSERT INTO locations (wh_id, code) VALUES (?, 'A-01')", {wh});
    const qint64 item =
        db.execute_insert("INSERT INTO items (code, name, type, uom) VALUES ('OLD', 'Staro', 'MAT', 'kom')");
    // The date is counted back from SQLite's own clock, so the layer is 300 days old on whatever
    // day the test runs.
    db.execute_insert("INSERT INTO stock_layers (item_id, wh_id, loc_id, lot, qty_in, unit_cost, date_in) "
                      "VALUES (?, ?, ?, 'L9', 7, 2, datetime('now', '-300 days'))",
                      {item, wh, loc});
    AgingAnalysisWidget* reports = window->reports_view();
    // The rows were inserted by SQL after the window was built, so the report has to load again
    // before it can have a row 0.
    reports->load_data();
    EXPECT_TRUE(reports->item_history_available());
    const std::optional<posting_form::Preset> preset = reports->preset_for_dead_stock_row(0);
    // An empty optional must stop the test here, because *preset is read further down.
    ASSERT_TRUE(preset);

    QStringList opened;
    const auto record = [&](QDialog& dialog) {
        if (auto* exit = qobject_cast<ExitDialog*>(&dialog)) {
            // The line's texts, whether a cell holds an item or an editor.
            QStringList line;
            QTableWidget* lines = exit->items_table();
            // The row count is part of the loop condition, so a form without lines gives an empty
            // text and fails the check for "OLD" below.
            for (int c = 0; lines->rowCount() > 0 && c < lines->columnCount(); ++c) {
                if (const QTableWidgetItem* cell = lines->item(0, c)) {
                    line << cell->text();
                } else if (const auto* edit = qobject_cast<QLineEdit*>(lines->cellWidget(0, c))) {
                    line << edit->text();
                } else if (const auto* combo = qobject_cast<QComboBox*>(lines->cellWidget(0, c))) {
                    line << combo->currentText();
                }
            }
            opened << "exit " + exit->warehouse_combo()->currentText() + " / " + exit->location_combo()->currentText()
                          + " / " + line.join(" ");
        } else {
            // The meta-object gives the class name as text, so the dialog's header is not needed
            // here.
            opened << QString::fromLatin1(dialog.metaObject()->className());
        }
        return int(QDialog::Rejected);
    };
    // Set in two places because the two requests take different routes: the exit form is opened by
    // the documents view, the stock card by the window itself.
    window->documents_view()->set_dialog_runner(record);
    window->set_dialog_runner(record);
    // Emits the view's signals directly in place of a click on the row, so what is tested is how
    // the window answers them.
    emit reports->exit_requested(*preset);
    emit reports->item_history_requested(item, wh);
    ASSERT_EQ(opened.size(), 2) << opened.join(" | ").toStdString();
    EXPECT_TRUE(opened[0].startsWith("exit W1 - Glavno / A-01")) << opened[0].toStdString();
    EXPECT_TRUE(opened[0].contains("OLD")) << opened[0].toStdString();
    EXPECT_EQ(opened[1], "StockCardDialog");
}

// One key each for a new entry, exit and transfer from any view; Ctrl+N makes what the view
// shown makes; Ctrl+P prints the selected document; the About box has the page that lists them.
TEST_F(MainWindowTest, ShortcutsOpenWhatTheHelpPageLists)
{
    tarvo::Database& db = window->database();
    const qint64 wh = db.execute_insert("INSERT INTO warehouses (code, name) VALUES ('W1', 'Glavno')");
    const qint64 item =
        db.execute_insert("INSERT INTO items (code, name, type, uom) VALUES ('A-1', 'Vijak', 'MAT', 'kom')");
    tarvo::EntryRequest entry;
    entry.head.doc_no = "UL-1";
    entry.head.date = "2026-01-05T00:00:00";
    entry.wh_to = wh;
    tarvo::EntryLine line;
    line.item_id = item;
    line.qty = 2;
    line.unit_price = 1;
    line.currency = "RSD";
    entry.lines.push_back(line);
    tarvo::post_entry(db, entry);
    // The entry was posted straight to the ledger, past the documents view, so the list has to be
    // read again before there is a row to select for printing.
    window->load_all_documents();

    QStringList opened;
    const auto record = [&opened](QDialog& dialog) {
        opened << dialog.windowTitle();
        return int(QDialog::Rejected);
    };
    // Each of these views opens its forms through its own runner. A form that went through one not
    // replaced here would be missing from the list of titles.
    window->documents_view()->set_dialog_runner(record);
    window->inventory_view()->set_dialog_runner(record);
    window->master_data_view()->items_tab()->set_dialog_runner(record);
    window->master_data_view()->warehouses_tab()->set_dialog_runner(record);
    window->set_dialog_runner([&](QDialog& dialog) {
        auto* about = qobject_cast<AboutDialog*>(&dialog);
        if (about != nullptr) {
            about->show_help();
            // Records the title of the page that show_help() brought forward, not the window
            // title, so the last expected text also proves that the right page is on top.
            opened << about->pages()->tabText(about->pages()->currentIndex());
            const QString help = about->help_text();
            for (const char* key : {"Ctrl+N", "F6", "F7", "F8", "Ctrl+P", "Ctrl+F", "Ctrl+S", "Ctrl+Delete", "Enter"}) {
                EXPECT_TRUE(help.contains(QString::fromLatin1(key))) << key;
            }
        }
        return int(QDialog::Rejected);
    });
    window->show();
    QApplication::setActiveWindow(window.get());
    // Qt delivers window shortcuts to the active window, so the keys below would do nothing before
    // this holds.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

    const auto press = [&](int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(window.get(), Qt::Key(key), modifiers);
        QApplication::processEvents();
    };
    press(Qt::Key_F6);
    press(Qt::Key_F7);
    press(Qt::Key_F8);
    press(Qt::Key_N, Qt::ControlModifier);  // the stock view: an entry
    window->show_view("inventory");
    press(Qt::Key_N, Qt::ControlModifier);
    window->show_view("master_data");
    // In the master data view the current tab decides what Ctrl+N makes, so the tab is chosen
    // before the key is pressed.
    window->master_data_view()->tabs()->setCurrentWidget(window->master_data_view()->items_tab());
    press(Qt::Key_N, Qt::ControlModifier);
    window->master_data_view()->tabs()->setCurrentWidget(window->master_data_view()->warehouses_tab());
    press(Qt::Key_N, Qt::ControlModifier);
    window->show_view("reports");
    press(Qt::Key_N, Qt::ControlModifier);  // nothing to make there
    press(Qt::Key_F1);
    // Nine key presses give eight titles: F6, F7 and F8, four of the five Ctrl+N presses, and F1.
    // The press in the reports view adds nothing, so the help page follows directly after the new
    // warehouse.
    EXPECT_EQ(opened,
              QStringList({"Novi ulaz", "Novi izlaz", "Novi transfer", "Novi ulaz", "Novi popis", "Novi artikal",
                           QString::fromUtf8("Novo skladište"), QString::fromUtf8("Prečice na tastaturi")}));

    // Ctrl+P in the documents view prints the selected document (its file is asked for).
    window->show_view("documents");
    press(Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(prompts.seen.empty());  // nothing selected: nothing to print
    // Row 0 is the entry UL-1 posted at the start, the one document in this new database.
    window->documents_view()->table()->selectRow(0);
    press(Qt::Key_P, Qt::ControlModifier);
    ASSERT_EQ(prompts.seen.size(), 1u) << prompts.texts().join(" | ").toStdString();
    EXPECT_EQ(prompts.seen.front().kind, prompts::Kind::SaveFile);
}
