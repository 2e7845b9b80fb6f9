// Delete-all and the full reset as the user meets them: questions, boxes, reloads.

#include "core/db/database.h"
#include "core/db/settings.h"
#include "qt_printers.h"
#include "scripted_prompts.h"
#include "temp_database.h"
#include "ui/documents/documents_model.h"
#include "ui/documents/documents_view.h"
#include "ui/reports/aging_analysis_widget.h"
#include "ui/shell/main_window.h"
#include "ui/shell/settings_view.h"
#include "ui/stock/stock_table_model.h"
#include "ui/stock/stock_view.h"

#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

// Runs the full reset and the deletion of one kind of data through the main window and checks the
// questions asked, the rows left and the views afterwards. A test fills a temporary database with
// rows in ten tables, opens the window on the same path, queues yes/no answers and triggers the
// action. Row counts taken before and after show whether a refusal left everything in place. The
// answers must be queued before the action, because a question without one is taken as No.
qint64 count_rows(TempDatabase& t, const char* table)
{
    // A table name cannot be a bound parameter, so it is put into the text; the callers pass fixed
    // names. COUNT(*) gives one row even for an empty table, so front() has something to return.
    return t.db()
        .execute_query(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)))
        .front()
        .value(0)
        .toLongLong();
}

// Adds up the ten tables that a reset empties. Settings are left out because they survive it. A
// total of 0 proves each table empty, while an unchanged total shows only that the number of rows
// is the same.
qint64 all_data_rows(TempDatabase& t)
{
    qint64 n = 0;
    for (const char* table : {"items", "warehouses", "locations", "stock_layers", "documents", "doc_lines",
                              "inventory_counts", "inventory_lines", "partners", "users"}) {
        n += count_rows(t, table);
    }
    return n;
}

// Puts at least one row into each table that all_data_rows counts, so a table missed by the reset
// shows up in the total. The commit comes before the window opens the database by its path, so the
// window finds the rows.
void fill(TempDatabase& t)
{
    tarvo::TransactionGuard tx(t.db());
    const qint64 wh = t.add_warehouse("W1");
    const qint64 item = t.add_item("A");
    // The stock that the views show: 5 pieces, which the reset test finds in the 31-90 day bucket
    // of the report.
    t.add_layer(item, wh, t.add_location(wh, "L1"), QVariant(), 5, 2, 0, 40);
    const qint64 doc =
        t.db().execute_insert("INSERT INTO documents (doc_type, doc_no, date) VALUES ('ENTRY', 'UL-1', '2025-01-01')");
    t.db().execute_insert("INSERT INTO doc_lines (doc_id, item_id, qty) VALUES (?, ?, 5)", {doc, item});
    const qint64 count = t.db().execute_insert(
        "INSERT INTO inventory_counts (doc_no, wh_id, date_start) VALUES ('POP-1', ?, '2025-01-01')", {wh});
    // This line keeps the item from being deleted and the count above keeps the warehouse; the
    // delete test relies on both.
    t.db().execute_insert("INSERT INTO inventory_lines (count_id, item_id) VALUES (?, ?)", {count, item});
    t.db().execute_insert("INSERT INTO partners (code, name) VALUES ('P', 'P')");
    t.db().execute_insert("INSERT INTO users (username, password_hash) VALUES ('u', 'h')");
    // A stored setting to look for after the reset, which must leave it alone.
    tarvo::set_setting(t.db(), tarvo::SETTING_SYSTEM_CURRENCY, "EUR");
    tx.commit();
}

// The long warning of the first question. The second question is shorter, and its text is checked
// where both are answered.
const QString FIRST_RESET_QUESTION = "Da li ste SIGURNI da želite da obrišete SVE podatke iz aplikacije?\n\n"
                                     "Ovo će obrisati: sve artikle, sva skladišta, sve lokacije, sve dokumente, sve "
                                     "popise i sve zalihe.\n\n"
                                     "Napomena: Podešavanja sistema se ne brišu.\n\n"
                                     "OVA AKCIJA SE NE MOŽE PONIŠTITI!\n\n"
                                     "Preporučuje se kreiranje backup-a pre brisanja.";

}  // namespace

TEST(ResetAllData, AnythingButTwoYesesChangesNothing)
{
    // The three ways to stop: no answer at all, a No to the first question, and a Yes followed by
    // a No to the second.
    for (const std::deque<bool>& answers :
         {std::deque<bool>{}, std::deque<bool>{false}, std::deque<bool>{true, false}}) {
        // Each round gets its own database and window, so nothing left by one set of answers can
        // affect the next.
        TempDatabase t;
        fill(t);
        const qint64 before = all_data_rows(t);
        ScriptedPrompts prompts;
        MainWindow window(t.path());
        prompts.answers = answers;
        window.settings_view()->reset_button()->click();
        EXPECT_EQ(all_data_rows(t), before);
        // Neither success nor failure is reported, since nothing was attempted.
        EXPECT_EQ(prompts.count(prompts::Kind::Information) + prompts.count(prompts::Kind::Critical), 0u);
        // Guards the indexing below, which would read past the end if no question had been asked.
        ASSERT_FALSE(prompts.seen.empty());
        EXPECT_EQ(prompts.seen[0].title, "⚠️ Potvrda");
        EXPECT_EQ(prompts.seen[0].text, FIRST_RESET_QUESTION);
        EXPECT_FALSE(prompts.seen[0].default_yes);
    }
}

TEST(ResetAllData, EmptiesTheDataKeepsSettingsAndReloads)
{
    TempDatabase t;
    fill(t);
    // Remembered before the reset, when the row can still be read, and compared with the id of the
    // first new item.
    const qint64 last_item = t.db().execute_query("SELECT MAX(id) FROM items").front().value(0).toLongLong();
    ScriptedPrompts prompts;
    MainWindow window(t.path());
    window.reports_view()->load_data();
    // The report must show stock before the reset; otherwise the 0.00 checked later would not
    // prove that it was loaded again.
    ASSERT_EQ(window.reports_view()->summary_table()->item(1, 1)->text(), "5.00");  // 31-90 dana

    prompts.answers = {true, true};
    window.settings_view()->reset_button()->click();
    // Two questions and the success box. Any other number would make the indexes below point at
    // the wrong prompt.
    ASSERT_EQ(prompts.seen.size(), 3u) << prompts.texts().join("\n").toStdString();
    EXPECT_EQ(prompts.seen[1].title, "⚠️ Potvrda");
    EXPECT_EQ(prompts.seen[1].text, "Da li ste SIGURNI da želite da obrišete SVE podatke iz aplikacije?\n\n"
                                    "OVA AKCIJA SE NE MOŽE PONIŠTITI!");
    EXPECT_FALSE(prompts.seen[1].default_yes);
    EXPECT_EQ(prompts.seen[2].kind, prompts::Kind::Information);
    EXPECT_EQ(prompts.seen[2].title, "Uspeh");
    EXPECT_EQ(prompts.seen[2].text, "Svi podaci su obrisani!\n\nAplikacija je resetovana na početno stanje.\n"
                                    "Možete početi sa unosom novih podataka.");

    // Has to come before the new item is added below, which would make the total 1.
    EXPECT_EQ(all_data_rows(t), 0);
    EXPECT_EQ(tarvo::get_system_currency(t.db()), "EUR");
    // Ids are not used again after a reset: the first new item gets a higher one than the last
    // deleted item had.
    EXPECT_GT(t.add_item("NEW"), last_item);
    // The reports view shows its five empty buckets.
    EXPECT_EQ(window.reports_view()->summary_table()->rowCount(), 5);
    // The same cell that held 5.00, now loaded from the empty tables.
    EXPECT_EQ(window.reports_view()->summary_table()->item(1, 1)->text(), "0.00");
    // The stock view and its warehouse filter no longer show what is gone.
    EXPECT_EQ(window.stock_view()->stock_model()->rowCount(), 0);
    EXPECT_EQ(window.stock_view()->warehouse_filter()->count(), 1);
}

TEST(ResetAllData, RefusedResetDeletesNothing)
{
    TempDatabase t;
    fill(t);
    // Makes the database itself refuse one of the deletions, so the reset fails after both
    // questions have been answered with Yes.
    t.db().execute_query(
        "CREATE TRIGGER keep_users BEFORE DELETE ON users BEGIN SELECT RAISE(ABORT, 'users are kept'); END");
    const qint64 before = all_data_rows(t);
    ScriptedPrompts prompts;
    MainWindow window(t.path());
    prompts.answers = {true, true};
    window.reset_all_data();
    EXPECT_EQ(prompts.last().kind, prompts::Kind::Critical);
    EXPECT_EQ(prompts.last().title, "Greška");
    // The trigger's own words reach the user after the fixed opening.
    EXPECT_EQ(prompts.last().text, "Greška pri brisanju podataka:\nusers are kept");
    // Rows deleted before the refusal must be back: the reset is all or nothing.
    EXPECT_EQ(all_data_rows(t), before);
}

TEST(DeleteAllData, QuestionSuccessAndRefusal)
{
    TempDatabase t;
    fill(t);
    ScriptedPrompts prompts;
    MainWindow window(t.path());

    // No is the default and changes nothing.
    window.delete_all_data("items");
    // No answer was queued, so the question is the only prompt and no result box follows.
    ASSERT_EQ(prompts.seen.size(), 1u);
    EXPECT_EQ(prompts.seen[0].kind, prompts::Kind::Question);
    EXPECT_EQ(prompts.seen[0].title, "Potvrda brisanja");
    EXPECT_EQ(prompts.seen[0].text,
              "Da li ste SIGURNI da želite da obrišete SVE artikle?\n\nOva akcija se NE MOŽE poništiti!");
    EXPECT_FALSE(prompts.seen[0].default_yes);
    EXPECT_EQ(count_rows(t, "items"), 1);

    // A count line refers to the item: refused as a whole, saying what keeps the items.
    prompts.answers = {true};
    window.delete_all_data("items");
    EXPECT_EQ(prompts.last().kind, prompts::Kind::Warning);
    EXPECT_EQ(prompts.last().title, "Brisanje nije moguće");
    EXPECT_EQ(prompts.last().text, "Artikli se pojavljuju u 1 popisu.");
    // Stock and document lines would go together with the items, so a refusal must leave them as
    // well.
    EXPECT_EQ(count_rows(t, "stock_layers"), 1);
    EXPECT_EQ(count_rows(t, "doc_lines"), 1);

    // Removes what blocks the items but leaves the count itself, which is needed for the refusal
    // on warehouses at the end.
    t.db().execute_query("DELETE FROM inventory_lines");
    prompts.answers = {true};
    window.delete_all_data("items");
    EXPECT_EQ(prompts.last().kind, prompts::Kind::Information);
    EXPECT_EQ(prompts.last().title, "Uspeh");
    EXPECT_EQ(prompts.last().text, "sve artikle su obrisani!");
    // Deleting the items takes their stock and document lines along; a sum of 0 proves all three
    // tables empty.
    EXPECT_EQ(count_rows(t, "items") + count_rows(t, "stock_layers") + count_rows(t, "doc_lines"), 0);
    EXPECT_EQ(count_rows(t, "documents"), 0);  // no header stays without its lines
    // Both views must have loaded again on their own, as nothing here asks them to.
    EXPECT_EQ(window.stock_view()->stock_model()->rowCount(), 0);
    EXPECT_EQ(window.documents_view()->model()->rowCount(), 0);

    prompts.answers = {true};
    // Possible now because the stock and count lines that could point at a location are already
    // gone.
    window.delete_all_data("locations");
    // The success box is the last prompt, so the question is the one before it.
    EXPECT_EQ(prompts.seen[prompts.seen.size() - 2].text,
              "Da li ste SIGURNI da želite da obrišete SVE lokacije?\n\nOva akcija se NE MOŽE poništiti!");
    EXPECT_EQ(prompts.last().text, "sve lokacije su obrisani!");
    EXPECT_EQ(count_rows(t, "locations"), 0);

    // The count still names the warehouse; in English the refusal says so in English.
    window.language_combo()->setCurrentIndex(window.language_combo()->findData("en"));
    prompts.answers = {true};
    window.delete_all_data("warehouses");
    EXPECT_EQ(prompts.last().title, "Cannot delete");
    EXPECT_EQ(prompts.last().text, "The warehouses have 1 inventory count.");
    // The refusal leaves the warehouse in place.
    EXPECT_EQ(count_rows(t, "warehouses"), 1);
}
