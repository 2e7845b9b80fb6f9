// Look-ups behind the forms that fail while the user works: the form carries on with what it has,
// the status bar says why (never a guess such as "unknown code" or a quantity of zero), and what
// the form only tried in passing is written to the console.

#include "core/base/console.h"
#include "core/counts/inventory_count.h"
#include "posting_fixture.h"
#include "scripted_prompts.h"
#include "status_notes.h"
#include "typing.h"
#include "ui/counts/count_line_dialog.h"
#include "ui/documents/entry_dialog.h"
#include "ui/documents/exit_dialog.h"
#include "ui/labels/item_selection_dialog.h"

#include <QLabel>
#include <QTableWidget>
#include <gtest/gtest.h>

using namespace posting_fixture;

namespace {

const QString LOAD_FAILED = QString::fromUtf8("Greška pri učitavanju: ");

struct ConsoleCapture {
    QStringList lines;
    ConsoleCapture()
    {
        tarvo::set_console_sink([this](const QString& line) { lines << line; });
    }
    ~ConsoleCapture() { tarvo::set_console_sink({}); }
};

// The stock can no longer be read (its tables are gone), the rest of the file still can.
void lose_stock(Database& db)
{
    db.execute_script(
        QStringLiteral("PRAGMA foreign_keys = OFF; DROP TABLE stock_consumptions; DROP TABLE stock_layers;"));
}

bool any_starts_with(const QStringList& lines, const QString& start)
{
    for (const QString& line : lines) {
        if (line.startsWith(start)) {
            return true;
        }
    }
    return false;
}

}  // namespace

TEST(FailedLookups, TypedCodeWhenTheItemsCannotBeRead)
{
    Fixture f;
    ScriptedPrompts prompts;
    StatusNotes notes;
    ConsoleCapture console;
    EntryDialog dialog(f.db);
    typing::show_active(&dialog);
    f.db.execute_script(QStringLiteral("PRAGMA foreign_keys = OFF; DROP TABLE items;"));

    typing::scan("ZZZ-404");
    EXPECT_TRUE(notes.last().startsWith(LOAD_FAILED)) << notes.last().toStdString();
    EXPECT_FALSE(item_cell(dialog.items_table(), 0)->item_id().has_value());
    EXPECT_TRUE(any_starts_with(console.lines, "Error looking up a scanned code: "))
        << console.lines.join('\n').toStdString();

    // What the cell already holds still answers a typed name.
    typing::keys("Vijak");
    typing::key(Qt::Key_Tab);
    EXPECT_EQ(item_cell(dialog.items_table(), 0)->item_id(), f.item);
    EXPECT_TRUE(prompts.seen.empty()) << prompts.texts().join('\n').toStdString();
}

TEST(FailedLookups, StockHintAndOffersWhenTheStockCannotBeRead)
{
    Fixture f;
    f.layer_on(f.item, f.w1, QVariant(), QVariant(), 5, 2, "2024-01-10T00:00:00");
    ScriptedPrompts prompts;
    StatusNotes notes;
    ConsoleCapture console;
    {
        EntryDialog entry(f.db);
        typing::show_active(&entry);
        lose_stock(f.db);
        ASSERT_TRUE(item_cell(entry.items_table(), 0)->choose(f.item));
        EXPECT_EQ(entry.stock_hint()->text(), "");
        EXPECT_TRUE(notes.last().startsWith(LOAD_FAILED)) << notes.last().toStdString();
    }

    // An exit offers what the place holds: nothing to offer, and the note says why.
    notes.seen.clear();
    ExitDialog exit(f.db);
    EXPECT_EQ(item_cell(exit.items_table(), 0)->count(), 0);
    EXPECT_TRUE(any_starts_with(notes.seen, LOAD_FAILED)) << notes.seen.join('\n').toStdString();
    EXPECT_TRUE(any_starts_with(console.lines, "Error reading the places that hold stock: "))
        << console.lines.join('\n').toStdString();
    EXPECT_TRUE(prompts.seen.empty()) << prompts.texts().join('\n').toStdString();
}

TEST(FailedLookups, CountLineAndLabelPickerWhenTheStockCannotBeRead)
{
    Fixture f;
    ScriptedPrompts prompts;
    StatusNotes notes;
    Localization l10n{QStringLiteral("sr")};
    const qint64 count_id = create_count(f.db, {"POP-1", f.w1, QDate(2024, 3, 5), false, false});
    lose_stock(f.db);

    // Unknown is not zero: the system quantity stays empty.
    CountLineDialog line(f.db, l10n, count_id, std::nullopt);
    EXPECT_EQ(line.system_qty_label()->text(), "");
    EXPECT_TRUE(notes.last().startsWith(LOAD_FAILED)) << notes.last().toStdString();

    notes.seen.clear();
    ItemSelectionDialog picker(f.db, l10n);
    EXPECT_EQ(picker.table()->rowCount(), 0);
    EXPECT_TRUE(notes.last().startsWith(LOAD_FAILED)) << notes.last().toStdString();
    EXPECT_TRUE(prompts.seen.empty()) << prompts.texts().join('\n').toStdString();
}

// A failure of the file or the machine is said in words the user can act on, by its kind.
TEST(FailedLookups, TheNoteWordsTheFailureByItsKind)
{
    StatusNotes notes;
    const Localization sr{QStringLiteral("sr")};
    const Localization en{QStringLiteral("en")};
    status_note::show_load_failure(nullptr, sr, DatabaseError("engine text", ErrorKind::Busy));
    EXPECT_EQ(notes.last(), LOAD_FAILED + sr.get("failure_busy"));
    status_note::show_load_failure(nullptr, en, DatabaseError("engine text", ErrorKind::Full));
    EXPECT_EQ(notes.last(), "Error loading: " + en.get("failure_disk_full"));
    status_note::show_load_failure(nullptr, sr, DatabaseError("engine text", ErrorKind::Engine));
    EXPECT_EQ(notes.last(), LOAD_FAILED + "engine text");
}
