// The warnings of the start: a damaged file and orphaned ledger rows, found on a copy of the
// file in the background after the window is built, at most once a day while nothing is wrong.

#include "damaged_files.h"
#include "qt_printers.h"
#include "scripted_prompts.h"
#include "temp_database.h"
#include "core/audit/audit_records.h"
#include "core/db/integrity_schedule.h"
#include "core/db/settings.h"
#include "ui/shell/main_window.h"
#include "ui/shell/startup_check.h"

#include <QApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {

// Opens whole main windows on prepared files and checks which warnings the background check shows
// and whether its run is remembered. A test writes its rows, puts a ScriptedPrompts object in
// place, opens the window on the file's path and, where it needs the result, turns the event loop
// until the check has stopped. The boxes are then read from the prompts in the order they were
// shown. The other trace is the stored time of the last passed check, which decides whether the
// next window checks at all. This constant is the advice that ends each expected informative text.
const QString ADVICE = "\n\nPreporučuje se kreiranje backup-a i provera podataka.";

// Lets the background checks of the window finish and show their boxes.
void wait_for_checks(MainWindow& window)
{
    QElapsedTimer waited;
    waited.start();
    // Events have to be processed while waiting, or the finished check could not show its boxes on
    // this thread. The limit of 20 seconds turns a hanging check into a failure instead of an
    // endless loop.
    while (window.startup_check()->running() && waited.elapsed() < 20000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // A failed assertion leaves only this helper; the calling test goes on with its own checks.
    ASSERT_FALSE(window.startup_check()->running());
}

}  // namespace

TEST(StartupChecks, HealthyFileShowsNothing)
{
    TempDatabase t;
    // The layer points to an existing item and warehouse, so the search for orphans has a row to
    // look at and nothing to report.
    t.add_layer(t.add_item("A"), t.add_warehouse("W1"), QVariant(), QVariant(), 1, 1);
    ScriptedPrompts prompts;
    MainWindow window(t.path());
    wait_for_checks(window);
    EXPECT_TRUE(prompts.seen.empty()) << prompts.texts().join("\n").toStdString();
    // A passed check is remembered, so the next start within a day skips it.
    EXPECT_FALSE(tarvo::integrity_check_due(window.database(), QDateTime::currentDateTimeUtc()));
}

TEST(StartupChecks, OrphanLayerWarnsAfterTheWindowIsBuilt)
{
    TempDatabase t;
    make_orphan_stock_layer(t);
    ScriptedPrompts prompts;
    bool ui_built = false;
    MainWindow* opened = nullptr;
    // Runs at the moment a box is asked for. The pointer is still null while the window is being
    // constructed, so a box shown that early would leave ui_built false.
    prompts.on_ask = [&](const prompts::Request&) { ui_built = opened != nullptr && opened->view_stack() != nullptr; };

    MainWindow window(t.path());
    opened = &window;
    // The window does not wait for the checks.
    EXPECT_TRUE(prompts.seen.empty());
    wait_for_checks(window);
    ASSERT_EQ(prompts.seen.size(), 1u);
    const prompts::Request& box = prompts.seen[0];
    EXPECT_EQ(box.kind, prompts::Kind::Warning);
    EXPECT_EQ(box.title, "Upozorenje - Strani ključevi");
    EXPECT_EQ(box.text, "Pronađeni su problemi sa stranim ključevima!");
    EXPECT_EQ(box.informative, "Found 1 orphan stock_layers records" + ADVICE);
    EXPECT_TRUE(ui_built);
    // A check that found something is not remembered: the next start warns again.
    EXPECT_TRUE(tarvo::integrity_check_due(window.database(), QDateTime::currentDateTimeUtc()));
}

TEST(StartupChecks, DamagedFileAndOrphansGiveTwoBoxes)
{
    TempDatabase t;
    make_orphan_stock_layer(t);
    const qint64 doc =
        t.db().execute_insert("INSERT INTO documents (doc_type, doc_no, date) VALUES ('ENTRY', 'UL-1', '2025-01-01')");
    t.db().execute_insert("INSERT INTO doc_lines (doc_id, item_id, qty) VALUES (?, ?, 1)", {doc, t.add_item("B")});
    // With foreign keys enforced, the delete would be refused or take the lines along; switched
    // off, it leaves a document line without its document.
    t.db().execute_query("PRAGMA foreign_keys = OFF");
    t.db().execute_query("DELETE FROM documents");
    // The index is damaged through the file's path, so the test's own connection is closed first.
    t.db().close();
    break_an_index(t.path());

    ScriptedPrompts prompts;
    MainWindow window(t.path());
    wait_for_checks(window);
    ASSERT_EQ(prompts.seen.size(), 2u);
    EXPECT_EQ(prompts.seen[0].title, "Upozorenje - Integritet baze");
    EXPECT_EQ(prompts.seen[0].text, "Baza podataka možda ima probleme sa integritetom!");
    EXPECT_EQ(prompts.seen[0].informative,
              "Database integrity check failed: row 1 missing from index damage_probe_a" + ADVICE);
    EXPECT_EQ(prompts.seen[1].title, "Upozorenje - Strani ključevi");
    // Three findings, two boxes: the damage has its own, while both kinds of orphans share one
    // with a line for each table.
    EXPECT_EQ(prompts.seen[1].informative,
              "Found 1 orphan stock_layers records\nFound 1 orphan doc_lines records" + ADVICE);
}

TEST(StartupChecks, RunInFullOnceADayWhileTheyFindNothing)
{
    TempDatabase t;
    // The orphan stays in the file for all cases, so the absence of a box means that the check was
    // skipped, not that it found nothing.
    make_orphan_stock_layer(t);
    // One time for all cases. The distances to the one-day limit, an hour after the check or a
    // minute past the period, are far larger than the running time of the loop.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const struct {
        const char* name;
        QString stored;  // empty: no record
        // Stands for two things: that a check starts with the window and that it ends in exactly
        // one box.
        bool warns;
    } cases[] = {
        {"never checked", QString(), true},
        {"checked an hour ago", now.addSecs(-3600).toString(Qt::ISODate), false},
        {"checked a day ago", now.addSecs(-tarvo::INTEGRITY_CHECK_PERIOD_SECS - 60).toString(Qt::ISODate), true},
        {"record from the future", now.addDays(3).toString(Qt::ISODate), true},
        {"unreadable record", QStringLiteral("gestern"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the record of the case before; the first case needs the table without one.
        t.db().execute_query("DELETE FROM settings WHERE key = ?", {tarvo::SETTING_INTEGRITY_CHECKED_AT});
        if (!c.stored.isEmpty()) {
            tarvo::set_setting(t.db(), tarvo::SETTING_INTEGRITY_CHECKED_AT, c.stored);
        }
        ScriptedPrompts prompts;
        MainWindow window(t.path());
        // Asked right after construction, before any event is processed, so the decision to check
        // is made while the window is built.
        EXPECT_EQ(window.startup_check()->running(), c.warns);
        wait_for_checks(window);
        EXPECT_EQ(prompts.seen.size(), c.warns ? 1u : 0u);
    }
}

TEST(StartupChecks, ClosingTheWindowStopsARunningCheck)
{
    TempDatabase t;
    make_orphan_stock_layer(t);
    ScriptedPrompts prompts;
    {
        MainWindow window(t.path());
        EXPECT_TRUE(window.startup_check()->running());
    }
    // Delivers whatever the check had queued before the window went; a late result would show its
    // box here.
    QCoreApplication::processEvents();
    // Stopped, or finished before it was asked to stop: either way no box after the window.
    EXPECT_TRUE(prompts.seen.empty());
}

TEST(StartupChecks, AChangeLogEditedByHandWarns)
{
    TempDatabase t;
    tarvo::record_master_deleted(t.db(), QStringLiteral("items"), t.add_item("A"));
    // Changes the entry directly in the table, past the code that wrote it, so the entry no longer
    // agrees with the chain and is named by its number.
    t.db().execute_query("UPDATE change_log SET who = 'neko'");
    ScriptedPrompts prompts;
    MainWindow window(t.path());
    wait_for_checks(window);
    ASSERT_EQ(prompts.seen.size(), 1u) << prompts.texts().join("\n").toStdString();
    EXPECT_EQ(prompts.seen[0].title, "Dnevnik izmena");
    EXPECT_EQ(prompts.seen[0].text, "Lanac dnevnika izmena je prekinut!");
    EXPECT_EQ(prompts.seen[0].informative, "Dnevnik izmena: zapis 1 je izmenjen posle upisa" + ADVICE);
    EXPECT_TRUE(tarvo::integrity_check_due(window.database(), QDateTime::currentDateTimeUtc()));
}
