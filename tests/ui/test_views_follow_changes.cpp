// The views follow the database's change events: what a commit touched is read again by the
// views that show it, without anyone telling them, also when another program committed.

#include "core/db/data_changes.h"
#include "core/db/database.h"
#include "core/ledger/posting.h"
#include "scripted_prompts.h"
#include "temp_database.h"
#include "ui/counts/inventory_count_widget.h"
#include "ui/documents/documents_model.h"
#include "ui/documents/documents_view.h"
#include "ui/master_data/items_tab.h"
#include "ui/master_data/locations_tab.h"
#include "ui/master_data/master_data_view.h"
#include "ui/master_data/warehouses_tab.h"
#include "ui/reports/aging_analysis_models.h"
#include "ui/reports/aging_analysis_widget.h"
#include "ui/shell/main_window.h"
#include "ui/shell/settings_view.h"
#include "ui/stock/stock_table_model.h"
#include "ui/stock/stock_view.h"
#include "ui/widgets/data_follower.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using tarvo::DataChange;
using tarvo::DataSubject;

namespace {

// A stand-in view that counts its reloads and what they were for.
struct CountingView {
    // Owns the top-level widget in both modes. When standing alone, view points to this same
    // object; when embedded, view is its child and is deleted with it.
    std::unique_ptr<QWidget> parent;
    QWidget* view = nullptr;
    DataFollower* follower = nullptr;
    std::vector<DataChange> reloads;

    // The flag picks the follower's two ways of reloading: a child of another widget (true) or a
    // top-level widget of its own (false). The database must outlive this object, so tests declare
    // it first.
    CountingView(tarvo::Database& db, bool embedded)
    {
        if (embedded) {
            parent = std::make_unique<QWidget>();
            view = new QWidget(parent.get());
        } else {
            parent = std::make_unique<QWidget>();
            view = parent.get();
        }
        // The callback captures this, so a CountingView has to stay where it was built; moving it
        // would leave the follower calling into the old address. Only items and warehouses are
        // followed, which lets a settings commit serve as the unrelated change.
        follower = new DataFollower(db.change_events(), {DataSubject::Items, DataSubject::Warehouses}, view,
                                    [this](const DataChange& change) { reloads.push_back(change); });
    }
};

}  // namespace

TEST(DataFollower, AViewInAWindowReloadsAtOnceForTheSubjectsItShows)
{
    TempDatabase t;
    CountingView v(t.db(), true);
    // Neither the window nor the view was ever shown: it still follows, as at start.
    t.add_item("A");
    // ASSERT rather than EXPECT, because the next line indexes the vector and would read past its
    // end if no reload had come.
    ASSERT_EQ(v.reloads.size(), 1u);
    EXPECT_TRUE(v.reloads[0].touches(DataSubject::Items));
    t.add_warehouse("W");
    EXPECT_EQ(v.reloads.size(), 2u);
    // Settings are not shown by this view.
    t.db().execute_query("INSERT INTO settings (key, value) VALUES ('x', 'y')");
    EXPECT_EQ(v.reloads.size(), 2u);
    EXPECT_FALSE(v.follower->stale());

    // A bulk change holds the announcements: one reload at its end, with every subject.
    {
        // Holds until the closing brace, so the count is checked both inside the block (still 2)
        // and after it (3): two commits add one reload.
        const tarvo::HeldChanges held(t.db().change_events());
        t.add_item("B");
        t.add_warehouse("W2");
        EXPECT_EQ(v.reloads.size(), 2u);
    }
    ASSERT_EQ(v.reloads.size(), 3u);
    EXPECT_TRUE(v.reloads[2].touches(DataSubject::Items));
    EXPECT_TRUE(v.reloads[2].touches(DataSubject::Warehouses));
}

TEST(DataFollower, AViewStandingAloneReloadsOnceWhenItIsShown)
{
    TempDatabase t;
    CountingView v(t.db(), false);
    t.add_item("A");
    t.add_warehouse("W");
    // Turning the event loop shows that nothing was queued for the hidden view either; the changes
    // are only remembered as stale.
    QApplication::processEvents();
    EXPECT_TRUE(v.reloads.empty()) << "hidden: only marked";
    EXPECT_TRUE(v.follower->stale());
    v.view->show();
    // No event loop turn stands between show() and this check, so the reload has to happen within
    // show() itself. The item and warehouse commits arrive merged in one change.
    ASSERT_EQ(v.reloads.size(), 1u);
    EXPECT_TRUE(v.reloads[0].touches(DataSubject::Items));
    EXPECT_TRUE(v.reloads[0].touches(DataSubject::Warehouses));
    EXPECT_FALSE(v.follower->stale());

    // Shown: a burst of commits reloads once, when the event loop turns.
    t.add_item("B");
    t.add_item("C");
    EXPECT_EQ(v.reloads.size(), 1u);
    QApplication::processEvents();
    EXPECT_EQ(v.reloads.size(), 2u);
    // A second turn would expose a reload queued per commit instead of one for the burst.
    QApplication::processEvents();
    EXPECT_EQ(v.reloads.size(), 2u);

    // A view's own action does not wait for the event loop.
    t.add_item("D");
    v.follower->flush();
    EXPECT_EQ(v.reloads.size(), 3u);
    // The flush has to use up the reload already queued for "D"; otherwise this turn would read
    // the same change twice.
    QApplication::processEvents();
    EXPECT_EQ(v.reloads.size(), 3u);
    v.follower->flush();
    EXPECT_EQ(v.reloads.size(), 3u) << "nothing waits";
}

TEST(DataFollower, AnotherProgramsCommitReloadsEveryView)
{
    TempDatabase t;
    CountingView v(t.db(), true);
    v.parent->show();
    t.db().change_events().check_others();  // the version the view was loaded at
    {
        // A second connection to the same file stands for the other program. Its commit does not
        // pass through the first database's change events, so only check_others() can find it.
        tarvo::Database other(t.path());
        other.execute_query("INSERT INTO settings (key, value) VALUES ('x', 'y')");
    }
    EXPECT_TRUE(v.reloads.empty());
    t.db().change_events().check_others();
    // The commit touched only settings, which this view does not follow, yet it reloads: a change
    // from elsewhere counts for every subject.
    ASSERT_EQ(v.reloads.size(), 1u);
    EXPECT_TRUE(v.reloads[0].elsewhere);
    t.db().change_events().check_others();
    EXPECT_EQ(v.reloads.size(), 1u) << "nothing new";

    // Hidden, the view reads what another program did when it is shown again, once.
    v.view->hide();
    // Each pass commits and is noticed separately, so two changes are waiting when the view is
    // shown; the count must still go only from 1 to 2.
    for (const char* value : {"a", "b"}) {
        tarvo::Database other(t.path());
        other.execute_query("UPDATE settings SET value = ? WHERE key = 'x'", {QString::fromLatin1(value)});
        t.db().change_events().check_others();
    }
    EXPECT_EQ(v.reloads.size(), 1u) << "a hidden view waits";
    v.view->show();
    ASSERT_EQ(v.reloads.size(), 2u);
    EXPECT_TRUE(v.reloads[1].elsewhere);
}

namespace {

// Runs the real main window on a temporary file holding one warehouse and one item. Tests commit
// either through the window's own database or through a second one on the same path, then compare
// model row counts.
class ViewsFollowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        wh = t.add_warehouse("W1", "Glavno");
        item = t.add_item("A-1", "Vijak");
        window = std::make_unique<MainWindow>(t.path());
        window->resize(1366, 768);
        window->show();
        window->show_view("documents");  // read the list once, then leave it
        // Leaves stock in sight and documents loaded but hidden, the state the test of another
        // program's posting relies on.
        window->show_view("stock");
        window->stock_view()->load_stock_data();
        window->reports_view()->load_data();
    }

    // Posts a one-line receipt into the warehouse through whichever connection is passed. The
    // counter gives each posting in a test its own number: UL-1, then UL-2.
    void post_entry(tarvo::Database& db, double qty)
    {
        tarvo::EntryRequest entry;
        entry.head.doc_no = QStringLiteral("UL-%1").arg(++posted);
        entry.head.date = "2026-01-05T00:00:00";
        entry.wh_to = wh;
        tarvo::EntryLine line;
        line.item_id = item;
        line.qty = qty;
        line.unit_price = 2;
        line.currency = "RSD";
        entry.lines.push_back(line);
        // The qualification is needed: a plain post_entry would find this member function and not
        // the ledger's.
        tarvo::post_entry(db, entry);
    }

    // Counts what the model last read, not what the database holds, so a view that missed a change
    // shows up as an old number.
    int documents() const { return window->documents_view()->model()->rowCount(); }
    int stock_rows() const { return window->stock_view()->stock_model()->rowCount(); }

    // Declared before the window so that it is destroyed after it; the window works on this file
    // until its end.
    TempDatabase t;
    ScriptedPrompts prompts;
    qint64 wh = 0;
    qint64 item = 0;
    int posted = 0;
    std::unique_ptr<MainWindow> window;
};

}  // namespace

TEST_F(ViewsFollowTest, APostingShowsInEveryViewThatShowsIt)
{
    ASSERT_EQ(stock_rows(), 0);
    ASSERT_EQ(documents(), 0);
    post_entry(window->database(), 5);
    EXPECT_EQ(stock_rows(), 1);
    // Documents is hidden here, yet it is already up to date: commits made through the window's
    // own database do not wait for the view to be shown.
    EXPECT_EQ(documents(), 1);
    EXPECT_GT(window->reports_view()->detail_model()->rowCount(), 0);

    // Master data: a new warehouse reaches its tab, the locations' and the stock view's filters.
    const int filter_before = window->stock_view()->warehouse_filter()->count();
    tarvo::Database& db = window->database();
    db.execute_insert("INSERT INTO warehouses (code, name) VALUES ('W2', 'Drugo')");
    EXPECT_EQ(window->stock_view()->warehouse_filter()->count(), filter_before + 1);
    EXPECT_EQ(window->master_data_view()->warehouses_tab()->model()->rowCount(), 2);
    db.execute_insert("INSERT INTO items (code, name, type, uom) VALUES ('B-2', 'Matica', 'MAT', 'kom')");
    EXPECT_EQ(window->master_data_view()->items_tab()->model()->rowCount(), 2);
}

TEST_F(ViewsFollowTest, AnotherProgramsPostingShowsOnceTheWindowLooks)
{
    // Takes the current state as the starting point, so that the next check reports only the
    // posting made in between.
    window->database().change_events().check_others();
    {
        tarvo::Database other(t.path());
        post_entry(other, 3);
    }
    EXPECT_EQ(stock_rows(), 0) << "not noticed yet";
    window->database().change_events().check_others();
    EXPECT_EQ(stock_rows(), 1) << "the view in sight reads at once";
    EXPECT_EQ(documents(), 0) << "a hidden view waits until it is shown";
    window->show_view("documents");
    EXPECT_EQ(documents(), 1);
}

TEST_F(ViewsFollowTest, SettingsBeingTypedAreNotOverwrittenByAnotherProgram)
{
    window->show_view("settings");
    SettingsView* settings = window->settings_view();
    window->database().change_events().check_others();
    // Opens and closes its own connection on each call, so the value is committed from outside the
    // window before check_others() looks.
    const auto other_sets = [this](const char* value) {
        tarvo::Database other(t.path());
        other.execute_query("INSERT OR REPLACE INTO settings (key, value) VALUES ('company_name', ?)",
                            {QString::fromLatin1(value)});
    };
    other_sets("Firma A");
    window->database().change_events().check_others();
    EXPECT_EQ(settings->company_name_edit()->text(), "Firma A");

    // Changes the field without saving it. "Firma B" then reaches the database, but the unsaved
    // text has to stay.
    settings->company_name_edit()->setText("Moja firma");
    other_sets("Firma B");
    window->database().change_events().check_others();
    EXPECT_EQ(settings->company_name_edit()->text(), "Moja firma");
}

// A bulk change commits many times; the views hear of it once, when it is done.
TEST_F(ViewsFollowTest, BulkChangesAreAnnouncedOnce)
{
    // Gives the reset something to remove; without it the zero counts below would hold even if
    // nothing was deleted.
    post_entry(window->database(), 5);
    int heard = 0;
    QObject::connect(&window->database().change_events(), &tarvo::DataChanges::changed,
                     [&heard](const DataChange&) { ++heard; });

    // Scripted replies for the prompts the reset raises, so it runs unattended. If the count is
    // wrong, the failure message lists the prompts' texts.
    prompts.answers = {true, true};
    window->reset_all_data();
    EXPECT_EQ(heard, 1) << prompts.texts().join(" | ").toStdString();
    EXPECT_EQ(stock_rows(), 0);
    EXPECT_EQ(documents(), 0);

    // Cleared so that the demo load is counted apart from the reset.
    heard = 0;
    window->load_demo_data();
    EXPECT_EQ(heard, 1);
    // Lower bounds, so the demo data can change in size without breaking the test.
    EXPECT_GT(stock_rows(), 10);
    EXPECT_GT(documents(), 50);
}
