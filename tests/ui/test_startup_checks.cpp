// The warnings of the start: a damaged file and orphaned ledger rows, before the window is built.

#include "damaged_files.h"
#include "qt_printers.h"
#include "scripted_prompts.h"
#include "temp_database.h"
#include "ui/shell/main_window.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

const QString ADVICE = "\n\nPreporučuje se kreiranje backup-a i provera podataka.";

// True when a main window exists but its views are not built yet.
bool window_not_built_yet()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<MainWindow*>(widget)) {
            return window->view_stack() == nullptr && !window->isVisible();
        }
    }
    return false;
}

}  // namespace

TEST(StartupChecks, HealthyFileShowsNothing)
{
    TempDatabase t;
    t.add_layer(t.add_item("A"), t.add_warehouse("W1"), QVariant(), QVariant(), 1, 1);
    ScriptedPrompts prompts;
    MainWindow window(t.path());
    EXPECT_TRUE(prompts.seen.empty()) << prompts.texts().join("\n").toStdString();
}

TEST(StartupChecks, OrphanLayerWarnsBeforeTheWindowIsBuilt)
{
    TempDatabase t;
    make_orphan_stock_layer(t);
    ScriptedPrompts prompts;
    bool before_ui = false;
    prompts.on_ask = [&](const prompts::Request&) { before_ui = window_not_built_yet(); };

    MainWindow window(t.path());
    ASSERT_EQ(prompts.seen.size(), 1u);
    const prompts::Request& box = prompts.seen[0];
    EXPECT_EQ(box.kind, prompts::Kind::Warning);
    EXPECT_EQ(box.title, "Upozorenje - Strani ključevi");
    EXPECT_EQ(box.text, "Pronađeni su problemi sa stranim ključevima!");
    EXPECT_EQ(box.informative, "Found 1 orphan stock_layers records" + ADVICE);
    EXPECT_TRUE(before_ui);
    // The start goes on.
    EXPECT_NE(window.view_stack(), nullptr);
}

TEST(StartupChecks, DamagedFileAndOrphansGiveTwoBoxes)
{
    TempDatabase t;
    make_orphan_stock_layer(t);
    const qint64 doc =
        t.db().execute_insert("INSERT INTO documents (doc_type, doc_no, date) VALUES ('ENTRY', 'UL-1', '2025-01-01')");
    t.db().execute_insert("INSERT INTO doc_lines (doc_id, item_id, qty) VALUES (?, ?, 1)", {doc, t.add_item("B")});
    t.db().execute_query("PRAGMA foreign_keys = OFF");
    t.db().execute_query("DELETE FROM documents");
    t.db().close();
    break_an_index(t.path());

    ScriptedPrompts prompts;
    MainWindow window(t.path());
    ASSERT_EQ(prompts.seen.size(), 2u);
    EXPECT_EQ(prompts.seen[0].title, "Upozorenje - Integritet baze");
    EXPECT_EQ(prompts.seen[0].text, "Baza podataka možda ima probleme sa integritetom!");
    EXPECT_EQ(prompts.seen[0].informative,
              "Database integrity check failed: row 1 missing from index damage_probe_a" + ADVICE);
    EXPECT_EQ(prompts.seen[1].title, "Upozorenje - Strani ključevi");
    EXPECT_EQ(prompts.seen[1].informative,
              "Found 1 orphan stock_layers records\nFound 1 orphan doc_lines records" + ADVICE);
}
