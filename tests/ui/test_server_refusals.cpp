// Users whom the server's roles allow less than everything see, in the window's boxes, what they
// may not do: no question before a deletion the server would refuse anyway, and no words of the
// server.

#include "core/base/localization.h"
#include "core/db/database.h"
#include "core/ledger/posting.h"
#include "posting_lines.h"
#include "qt_printers.h"
#include "scripted_prompts.h"
#include "server_login.h"
#include "temp_database.h"
#include "core/counts/inventory_count.h"
#include "ui/counts/count_lines_model.h"
#include "ui/counts/inventory_count_widget.h"
#include "ui/documents/documents_view.h"
#include "ui/documents/entry_dialog.h"
#include "ui/documents/item_cell.h"
#include "ui/master_data/warehouse_dialog.h"
#include "ui/shell/bulk_changes.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

using namespace tarvo;

namespace {

// Item A and warehouse W1 with one entry (UL-1), written by the schema's owner; the same
// database opened by a user of the reading group.
class ReadingUserWindow : public ::testing::Test {
protected:
    // A skip here keeps the test body from running, but TearDown is still called, with db empty;
    // resetting an empty pointer does nothing. The entry is posted through the owner's connection
    // before the reading user is made, because that user could not post it.
    void SetUp() override
    {
        if (!testing_on_server()) {
            GTEST_SKIP() << "no test server (TARVO_TEST_SERVER)";
        }
        t = std::make_unique<TempDatabase>();
        item = t->add_item(QStringLiteral("A"));
        const qint64 wh = t->add_warehouse(QStringLiteral("W1"));
        EntryRequest entry_request;
        entry_request.head.doc_no = QStringLiteral("UL-1");
        entry_request.head.date = QStringLiteral("2024-06-01T00:00:00");
        entry_request.wh_to = wh;
        entry_request.lines = {entry_line(item, 4, 2.5, QVariant(), QVariant())};
        entry = post_entry(t->db(), entry_request).doc_id;
        // Making a user needs rights the test server may not grant, so a refusal skips the test
        // instead of failing it. Only this step is inside the try: a database error while
        // preparing the data still counts as a failure.
        try {
            reader = std::make_unique<ServerLogin>(QStringLiteral("tarvo_reader"), t->path());
        } catch (const DatabaseError& error) {
            GTEST_SKIP() << "the test server gives the test no user of its own: " << error.message().toStdString();
        }
        db = std::make_unique<Database>(reader->location());
    }

    void TearDown() override
    {
        db.reset();  // before its user goes
    }

    // Counts through the owner's connection, not the reading user's, so the result does not depend
    // on what the user under test may see.
    qint64 documents()
    {
        return t->db()
            .execute_query(QStringLiteral("SELECT COUNT(*) AS n FROM documents"))
            .front()
            .integer(QStringLiteral("n"));
    }

    // Destruction runs from the last member to the first, so the order matters: the user's
    // connection, then the login, then the database both depend on.
    std::unique_ptr<TempDatabase> t;
    std::unique_ptr<ServerLogin> reader;
    std::unique_ptr<Database> db;
    qint64 item = 0;
    qint64 entry = 0;
};

}  // namespace

// The refusal has to come in the language of the localization given to the view, so the same
// deletion is tried in Serbian and in English.
TEST_F(ReadingUserWindow, ARefusedDeletionSaysSoWithoutAsking)
{
    const struct {
        const char* language;
        const char* text;
    } cases[] = {
        {"sr", "Greška pri brisanju: Nemate pravo da brišete dokumente"},
        {"en", "Error deleting: You are not allowed to delete documents"},
    };
    for (const auto& c : cases) {
        Localization l10n{QString::fromLatin1(c.language)};
        DocumentsView view(*db, l10n);
        ScriptedPrompts prompts;
        // A yes is kept ready in case the view asks. A question would then show up as a further
        // box, and the count of one below would fail.
        prompts.answers = {true};
        view.delete_document(entry, QStringLiteral("ENTRY"));
        ASSERT_EQ(prompts.seen.size(), 1u) << prompts.texts().join('\n').toStdString();
        EXPECT_EQ(prompts.last().kind, prompts::Kind::Warning);
        EXPECT_EQ(prompts.last().text, QString::fromUtf8(c.text));
    }
    EXPECT_EQ(documents(), 1);
}

// Reading is allowed, so the form opens and the item can be chosen; only saving meets the refusal.
// The single document counted at the end is UL-1 from SetUp, which shows that UL-2 was not
// written.
TEST_F(ReadingUserWindow, ARefusedPostingSaysSo)
{
    ScriptedPrompts prompts;
    EntryDialog dialog(*db);
    // The field is cleared first so that the typed number stands alone, whatever the form offered.
    dialog.doc_no_input()->clear();
    QTest::keyClicks(dialog.doc_no_input(), QStringLiteral("UL-2"));
    QTableWidget* table = dialog.items_table();
    ASSERT_TRUE(qobject_cast<ItemCell*>(table->cellWidget(0, EntryDialog::ITEM))->choose(item));
    auto* quantity = qobject_cast<QDoubleSpinBox*>(table->cellWidget(0, EntryDialog::QUANTITY));
    // Selecting the contents makes the typed digit replace the value shown in the box; otherwise
    // it would be inserted among the digits already there. The price below is handled the same
    // way.
    quantity->selectAll();
    QTest::keyClicks(quantity, QStringLiteral("3"));
    auto* price = qobject_cast<QDoubleSpinBox*>(table->cellWidget(0, EntryDialog::PRICE));
    price->selectAll();
    QTest::keyClicks(price, QStringLiteral("2"));
    dialog.save_button()->click();
    ASSERT_EQ(prompts.seen.size(), 1u) << prompts.texts().join('\n').toStdString();
    EXPECT_EQ(prompts.last().kind, prompts::Kind::Critical);
    EXPECT_EQ(prompts.last().text, QString::fromUtf8("Greška pri čuvanju: Nemate pravo da knjižite dokumente"));
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(documents(), 1);
}

TEST_F(ReadingUserWindow, ARefusedChangeOfMasterDataSaysSo)
{
    ScriptedPrompts prompts;
    WarehouseDialog dialog(*db);
    // Both code and name are filled in, so that the missing right is the one thing left to report.
    QTest::keyClicks(dialog.code_input(), QStringLiteral("W2"));
    QTest::keyClicks(dialog.name_input(), QStringLiteral("Drugo"));
    dialog.save_button()->click();
    ASSERT_EQ(prompts.seen.size(), 1u) << prompts.texts().join('\n').toStdString();
    EXPECT_EQ(prompts.last().kind, prompts::Kind::Critical);
    EXPECT_EQ(prompts.last().text, QString::fromUtf8("Greška pri čuvanju: Nemate pravo da menjate šifrarnike"));
    EXPECT_NE(dialog.result(), QDialog::Accepted);
}

// Emptying the whole database is the administrator's: a manager, who may delete the master
// data, is refused it as well, and nothing goes; the administrator empties it.
TEST_F(ReadingUserWindow, AResetIsTheAdministratorsAlone)
{
    ServerLogin manager(QStringLiteral("tarvo_manager"), t->path());
    // Each round opens its own connection as one of the two users. The widget is declared after
    // the database and the localization, so it is destroyed before them, together with the object
    // that has it as parent.
    for (const QString& location : {reader->location(), manager.location()}) {
        Database user_db(location);
        Localization l10n{QStringLiteral("sr")};
        QWidget owner;
        auto* changes = new BulkChanges(user_db, l10n, &owner);
        ScriptedPrompts prompts;
        // Two yes answers let the reset get past its questions. Only the last box is compared, so
        // the test does not fix how many questions come before the refusal.
        prompts.answers = {true, true};
        changes->reset_all_data();
        EXPECT_EQ(prompts.last().kind, prompts::Kind::Critical);
        EXPECT_EQ(prompts.last().text,
                  QString::fromUtf8("Greška pri brisanju podataka:\nNemate pravo da upravljate bazom i korisnicima"))
            << location.toStdString();
    }
    // UL-1 is still there after both attempts, which also gives the administrator's reset
    // something to remove.
    EXPECT_EQ(documents(), 1);
    // The administrator's reset goes through.
    ServerLogin admin(QStringLiteral("tarvo_admin"), t->path());
    Database admin_db(admin.location());
    Localization l10n{QStringLiteral("sr")};
    QWidget owner;
    auto* changes = new BulkChanges(admin_db, l10n, &owner);
    ScriptedPrompts prompts;
    prompts.answers = {true, true};
    changes->reset_all_data();
    EXPECT_EQ(prompts.last().kind, prompts::Kind::Information) << prompts.texts().join('\n').toStdString();
    EXPECT_EQ(documents(), 0);
}

// Typing counted quantities is the counter's: the reading user's typed quantity is refused as
// that, and the counter's goes in.
TEST_F(ReadingUserWindow, TypedCountsAreTheCountersWork)
{
    // The owner creates the count, so the two users differ only in whether they may type into it.
    // W1 is the only warehouse here, so the first row is the right one.
    NewCountRequest request;
    request.doc_no = QStringLiteral("POP-1");
    request.wh_id =
        t->db().execute_query(QStringLiteral("SELECT id FROM warehouses")).front().integer(QStringLiteral("id"));
    request.date = QDate(2024, 6, 2);
    create_count(t->db(), request);
    ServerLogin counter(QStringLiteral("tarvo_counter"), t->path());
    // The logins are held by reference, which is sound because both outlive the array. The reading
    // user goes first, so the quantity found at the end is checked after the counter's turn.
    const struct {
        const ServerLogin& user;
        const char* refusal;  // none when the user may type
    } cases[] = {
        {*reader, "Greška pri izračunavanju: Nemate pravo da unosite popisane količine"},
        {counter, nullptr},
    };
    for (const auto& c : cases) {
        Database user_db(c.user.location());
        Localization l10n{QStringLiteral("sr")};
        InventoryCountWidget view(user_db, l10n);
        ASSERT_EQ(view.count_list()->count(), 2);  // the choice of none, and POP-1
        // Index 0 is the choice of none, so POP-1 is at 1; it must be selected before a quantity
        // can be typed into its first line.
        view.count_list()->setCurrentIndex(1);
        view.lines_model()->set_box_value(0, 3);
        // Made after the typing, so the boxes it records are those that follow the click on
        // calculate.
        ScriptedPrompts prompts;
        view.button(QStringLiteral("calculate"))->click();
        // Asserted, not merely expected, because last() below needs at least one box.
        ASSERT_FALSE(prompts.seen.empty());
        if (c.refusal != nullptr) {
            EXPECT_EQ(prompts.last().kind, prompts::Kind::Warning);
            EXPECT_EQ(prompts.last().text, QString::fromUtf8(c.refusal));
        } else {
            EXPECT_EQ(prompts.last().kind, prompts::Kind::Information) << prompts.texts().join('\n').toStdString();
        }
    }
    // Read through the owner's connection: the 3 that the counter typed has reached the table and
    // is not just shown in the view.
    EXPECT_EQ(t->db()
                  .execute_query(QStringLiteral("SELECT counted_qty FROM inventory_lines"))
                  .front()
                  .real(QStringLiteral("counted_qty")),
              3.0);
}
