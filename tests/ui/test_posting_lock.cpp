// The entry form meets a file that another process keeps locked for writing: after the busy
// time-out the form's failure box says in words that the database is busy, nothing is written, the
// form stays open, and saving again once the lock is gone posts the document.

#include "lock_holder.h"
#include "scripted_prompts.h"
#include "status_notes.h"
#include "ui/documents/item_cell.h"
#include "temp_database.h"
#include "ui/documents/entry_dialog.h"

#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

qint64 count(tarvo::Database& db, const char* table)
{
    return db.execute_query(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)))
        .front()
        .value(0)
        .toLongLong();
}

}  // namespace

TEST(PostingLock, EntryFormReportsTheLockAndSavesAfterIt)
{
    TempDatabase t;
    t.add_warehouse(QStringLiteral("W1"), QStringLiteral("Glavno"));
    t.add_item(QStringLiteral("A-1"), QStringLiteral("Vijak"));

    ScriptedPrompts prompts;
    EntryDialog dialog(t.db());
    dialog.doc_no_input()->setText(QStringLiteral("UL-LOCK-1"));
    qobject_cast<ItemCell*>(dialog.items_table()->cellWidget(0, EntryDialog::ITEM))->choose(1);
    qobject_cast<QDoubleSpinBox*>(dialog.items_table()->cellWidget(0, EntryDialog::QUANTITY))->setValue(3);
    qobject_cast<QDoubleSpinBox*>(dialog.items_table()->cellWidget(0, EntryDialog::PRICE))->setValue(1.5);

    LockHolder holder(t.path());
    ASSERT_TRUE(holder.wait_for("LOCKED")) << holder.errors().toStdString();

    QElapsedTimer waited;
    waited.start();
    dialog.save_entry();
    EXPECT_GE(waited.elapsed(), 4500);  // it waited for the busy time-out first
    ASSERT_EQ(prompts.seen.size(), 1u) << prompts.texts().join(" | ").toStdString();
    EXPECT_EQ(prompts.last().kind, prompts::Kind::Critical);
    EXPECT_EQ(prompts.last().title, QString::fromUtf8("Greška"));
    EXPECT_EQ(prompts.last().text,
              QString::fromUtf8("Greška pri čuvanju: Baza je zauzeta: drugi program upravo čuva izmene i nije završio "
                                "ni posle 5 sekundi. Ništa nije sačuvano; pokušajte ponovo za nekoliko trenutaka."));
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(count(t.db(), "documents"), 0);
    EXPECT_EQ(count(t.db(), "doc_lines"), 0);
    EXPECT_EQ(count(t.db(), "stock_layers"), 0);
    EXPECT_EQ(t.db().transaction_depth(), 0);

    holder.release();
    ASSERT_TRUE(holder.wait_for("RELEASED")) << holder.errors().toStdString();

    StatusNotes notes;
    dialog.save_entry();
    ASSERT_EQ(prompts.seen.size(), 1u) << prompts.texts().join(" | ").toStdString();
    EXPECT_EQ(notes.last(), QString::fromUtf8("Ulaz je uspešno sačuvan! (UL-LOCK-1)"));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const tarvo::Rows rows = t.db().execute_query(
        QStringLiteral("SELECT d.doc_no, dl.qty, sl.qty_in FROM documents d JOIN doc_lines dl ON dl.doc_id = d.id "
                       "JOIN stock_layers sl ON sl.source_line_id = dl.id"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front().text(QStringLiteral("doc_no")), QStringLiteral("UL-LOCK-1"));
    EXPECT_DOUBLE_EQ(rows.front().real(QStringLiteral("qty_in")), 3.0);
    // The other process's uncommitted row never landed.
    EXPECT_TRUE(t.db().execute_query(QStringLiteral("SELECT 1 FROM settings WHERE key = 'lock_holder'")).empty());
}
