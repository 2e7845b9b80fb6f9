// Files of earlier versions are mended once when first opened, after a copy of them is taken:
// no lot becomes NULL, dates take one text form, and moved stock takes the receipt date of the
// stock it came from.

#include "core/db/ledger_upgrade.h"
#include "core/ledger/posting.h"
#include "qt_printers.h"
#include "temp_database.h"

#include <QFileInfo>
#include <gtest/gtest.h>

using namespace tarvo;

namespace {

// A file as an earlier version left it: its ledger written by the current posting, then put
// back into the earlier forms by hand.
void write_earlier_forms(TempDatabase& t)
{
    Database& db = t.db();
    const qint64 item = t.add_item("A");
    const qint64 w1 = t.add_warehouse("W1");
    const qint64 w2 = t.add_warehouse("W2");
    EntryRequest entry;
    entry.head.doc_no = "UL-1";
    entry.head.date = "2025-03-01T00:00:00";
    entry.wh_to = w1;
    EntryLine line;
    line.item_id = item;
    line.qty = 10;
    line.unit_price = 2;
    entry.lines = {line};
    post_entry(db, entry);
    TransferRequest first;
    first.head.doc_no = "TR-1";
    first.head.date = "2025-06-01T00:00:00";
    first.wh_from = w1;
    first.wh_to = w2;
    IssueLine moved;
    moved.item_id = item;
    moved.qty = 6;
    first.lines = {moved};
    post_transfer(db, first);
    TransferRequest back = first;
    back.head.doc_no = "TR-2";
    back.head.date = "2025-09-01T00:00:00";
    back.wh_from = w2;
    back.wh_to = w1;
    back.lines[0].qty = 4;
    post_transfer(db, back);
    // The earlier forms: transfers dated their layers with the transfer, lots were stored as
    // typed, and the database clock wrote its own date form.
    db.execute_script(
        "UPDATE stock_layers SET date_in = (SELECT date FROM documents d WHERE d.id = stock_layers.source_doc_id);"
        "UPDATE stock_layers SET lot = 'None' WHERE source_doc_id = (SELECT id FROM documents WHERE doc_no = 'TR-1');"
        "UPDATE doc_lines SET lot = ' ' WHERE doc_id = (SELECT id FROM documents WHERE doc_no = 'UL-1');"
        "UPDATE documents SET date = '2025-03-01 15:00:00' WHERE doc_no = 'UL-1';"
        "UPDATE stock_layers SET date_in = '2025-03-01 15:00:00' WHERE source_doc_id = "
        "  (SELECT id FROM documents WHERE doc_no = 'UL-1');"
        "PRAGMA user_version = 0;");
}

QStringList column(Database& db, const char* sql)
{
    QStringList values;
    for (const Row& row : db.execute_query(QString::fromLatin1(sql))) {
        values << (row.value(0).isValid() ? row.value(0).toString() : QStringLiteral("NULL"));
    }
    return values;
}

}  // namespace

TEST(LedgerUpgrade, EarlierFileIsCopiedThenMendedOnce)
{
    TARVO_SQLITE_ONLY();
    TempDatabase t;
    write_earlier_forms(t);
    EXPECT_TRUE(ledger_needs_mending(t.db()));
    t.reopen();
    Database& db = t.db();

    const QString copy = t.file("tarvo_ims.pre-upgrade.db");
    EXPECT_EQ(db.upgrade_copy(), copy);
    ASSERT_TRUE(QFileInfo::exists(copy));
    {
        Database before(copy);  // the copy holds the file as it was (opening it mends the copy alone)
    }
    EXPECT_FALSE(ledger_needs_mending(db));

    // Layers in id order: the receipt, TR-1's layer in W2, TR-2's layer back in W1.
    EXPECT_EQ(column(db, "SELECT date_in FROM stock_layers ORDER BY id"),
              QStringList({"2025-03-01T15:00:00", "2025-03-01T15:00:00", "2025-03-01T15:00:00"}));
    EXPECT_EQ(column(db, "SELECT date FROM documents ORDER BY id"),
              QStringList({"2025-03-01T15:00:00", "2025-06-01T00:00:00", "2025-09-01T00:00:00"}));
    EXPECT_EQ(column(db, "SELECT COUNT(*) FROM stock_layers WHERE lot IS NOT NULL"), QStringList({"0"}));
    EXPECT_EQ(column(db, "SELECT COUNT(*) FROM doc_lines WHERE lot IS NOT NULL"), QStringList({"0"}));

    // Opened again, nothing more is copied or changed.
    db.execute_query("UPDATE stock_layers SET date_in = '2025-01-01T00:00:00' WHERE id = 3");
    t.reopen();
    EXPECT_EQ(column(t.db(), "SELECT date_in FROM stock_layers WHERE id = 3"), QStringList({"2025-01-01T00:00:00"}));
    EXPECT_TRUE(t.db().upgrade_copy().isEmpty());
}

TEST(LedgerUpgrade, NewAndEmptyFilesAreCurrentWithoutACopy)
{
    TARVO_SQLITE_ONLY();
    TempDatabase t;
    EXPECT_FALSE(ledger_needs_mending(t.db()));
    EXPECT_EQ(column(t.db(), "PRAGMA user_version"), QStringList({QString::number(LEDGER_FORM_VERSION)}));
    EXPECT_FALSE(QFileInfo::exists(t.file("tarvo_ims.pre-upgrade.db")));
}

TEST(LedgerUpgrade, DatesTakeOneTextForm)
{
    const struct {
        const char* stored;
        const char* canonical;
    } cases[] = {{"2026-01-06 15:00:00", "2026-01-06T15:00:00"},
                 {"2026-01-06T00:00:00", "2026-01-06T00:00:00"},
                 {"2026-01-06", "2026-01-06"},
                 {"6.1.2026", "6.1.2026"}};
    for (const auto& c : cases) {
        EXPECT_EQ(canonical_date_text(QString::fromLatin1(c.stored)), QString::fromLatin1(c.canonical));
    }
}
