// Users whom the server's roles allow less than everything: the core's refused posting and
// deletion fail as a refused right, and the command line says what the user may not do, in the
// program's words, while what the role allows still works.

#include "cli_runner.h"
#include "core/counts/inventory_count.h"
#include "core/db/database.h"
#include "core/ledger/posting.h"
#include "core/ledger/reversal.h"
#include "posting_lines.h"
#include "qt_printers.h"
#include "server_login.h"
#include "temp_database.h"

#include <QDir>
#include <gtest/gtest.h>
#include <map>
#include <memory>

using namespace tarvo;

namespace {

// Item A and warehouse W1 with one entry (UL-1) of 4 A and an open count (POP-1), written by the
// schema's owner; users of the program's groups beside it, made when first asked for.
class ServerUsers : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!testing_on_server()) {
            GTEST_SKIP() << "no test server (TARVO_TEST_SERVER)";
        }
        t = std::make_unique<TempDatabase>();
        item = t->add_item(QStringLiteral("A"));
        wh = t->add_warehouse(QStringLiteral("W1"));
        entry = post_entry(t->db(), request(QStringLiteral("UL-1"))).doc_id;
        NewCountRequest count;
        count.doc_no = QStringLiteral("POP-1");
        count.wh_id = wh;
        count.date = QDate(2024, 6, 2);
        create_count(t->db(), count);
        try {
            user(QStringLiteral("tarvo_reader"));
        } catch (const DatabaseError& error) {
            GTEST_SKIP() << "the test server gives the test no user of its own: " << error.message().toStdString();
        }
    }

    // The schema opened as a user of `group`.
    const ServerLogin& user(const QString& group)
    {
        std::unique_ptr<ServerLogin>& login = users[group];
        if (!login) {
            login = std::make_unique<ServerLogin>(group, t->path());
        }
        return *login;
    }

    EntryRequest request(const QString& doc_no) const
    {
        EntryRequest entry_request;
        entry_request.head.doc_no = doc_no;
        entry_request.head.date = QStringLiteral("2024-06-01T00:00:00");
        entry_request.wh_to = wh;
        entry_request.lines = {entry_line(item, 4, 2.5, QVariant(), QVariant())};
        return entry_request;
    }

    qint64 rows(const char* table)
    {
        return t->db()
            .execute_query(QStringLiteral("SELECT COUNT(*) AS n FROM %1").arg(QLatin1String(table)))
            .front()
            .integer(QStringLiteral("n"));
    }

    std::unique_ptr<TempDatabase> t;
    std::map<QString, std::unique_ptr<ServerLogin>> users;  // dropped before the schema
    qint64 item = 0;
    qint64 wh = 0;
    qint64 entry = 0;
};

}  // namespace

TEST_F(ServerUsers, TheCoreRefusesAReadersPostingAndDeletionAsARight)
{
    Database db(user(QStringLiteral("tarvo_reader")).location());
    EXPECT_EQ(db.author(), user(QStringLiteral("tarvo_reader")).name());
    // Reading is what the user may do.
    EXPECT_EQ(db.execute_query(QStringLiteral("SELECT doc_no FROM documents")).front().text(QStringLiteral("doc_no")),
              QStringLiteral("UL-1"));
    try {
        post_entry(db, request(QStringLiteral("UL-2")));
        ADD_FAILURE() << "a reading user posted";
    } catch (const DatabaseError& error) {
        EXPECT_EQ(error.kind(), ErrorKind::Permission) << error.message().toStdString();
    }
    for (const DocumentDeletion& deletion : {preview_document_deletion(db, entry, QStringLiteral("ENTRY")),
                                             delete_document(db, entry, QStringLiteral("ENTRY"))}) {
        EXPECT_EQ(deletion.status, DocumentDeletion::Status::Failed);
        EXPECT_EQ(deletion.kind, ErrorKind::Permission) << deletion.message.toStdString();
        EXPECT_FALSE(deletion.refused);
    }
    EXPECT_EQ(rows("documents"), 1);
}

TEST_F(ServerUsers, TheCommandLineSaysWhatEachRoleMayNotDo)
{
    const QString items_sheet =
        QDir(qEnvironmentVariable("TARVO_TEST_DATA")).filePath(QStringLiteral("openpyxl_items_import.xlsx"));
    const struct {
        const char* group;
        QStringList args;
        const char* words;  // of the refusal; none where the role may do it
    } cases[] = {
        {"tarvo_reader",
         {"post", "entry", "--warehouse", "W1", "--number", "UL-2", "--line", "A,1,2"},
         "Greška pri čuvanju: Nemate pravo da knjižite dokumente"},
        {"tarvo_reader", {"delete-document", "UL-1"}, "Greška pri brisanju: Nemate pravo da brišete dokumente"},
        {"tarvo_reader", {"count", "set", "POP-1", "--line", "A,3"}, "Nemate pravo da unosite popisane količine"},
        {"tarvo_reader", {"import", "items", items_sheet}, "Greška pri uvozu:\nNemate pravo da menjate šifrarnike"},
        {"tarvo_poster", {"delete-document", "UL-1"}, "Greška pri brisanju: Nemate pravo da brišete dokumente"},
        {"tarvo_counter", {"count", "delete", "POP-1"}, "Greška pri brisanju: Nemate pravo da upravljate popisima"},
        {"tarvo_counter", {"count", "refresh", "POP-1"}, "Nemate pravo da upravljate popisima"},
        {"tarvo_counter", {"count", "new", "--warehouse", "W1"}, "Nemate pravo da upravljate popisima"},
        {"tarvo_counter", {"count", "set", "POP-1", "--line", "A,3"}, nullptr},
        {"tarvo_poster", {"post", "entry", "--warehouse", "W1", "--number", "UL-3", "--line", "A,1,2"}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((QLatin1String(c.group) + QLatin1Char(' ') + c.args.join(QLatin1Char(' '))).toStdString());
        const qint64 documents = rows("documents");
        const qint64 counts = rows("inventory_counts");
        const qint64 items = rows("items");
        const CliResult result = run_cli(QStringList{"--db", user(QLatin1String(c.group)).location()} + c.args);
        if (c.words == nullptr) {
            EXPECT_EQ(result.status, 0) << result.err.toStdString();
            continue;
        }
        EXPECT_EQ(result.status, 1);
        // The last lines are the refusal; what came before is the core's diagnostics.
        EXPECT_TRUE(result.err.trimmed().endsWith(QString::fromUtf8(c.words))) << result.err.toStdString();
        EXPECT_EQ(rows("documents"), documents);
        EXPECT_EQ(rows("inventory_counts"), counts);
        EXPECT_EQ(rows("items"), items);
    }
    EXPECT_EQ(rows("documents"), 2);  // the poster's entry
    EXPECT_EQ(t->db()
                  .execute_query(QStringLiteral("SELECT counted_qty FROM inventory_lines"))
                  .front()
                  .real(QStringLiteral("counted_qty")),
              3.0);
}
