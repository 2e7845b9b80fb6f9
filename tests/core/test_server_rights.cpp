// A user whom the server lets only read: the core's posting and deletion fail as a refused right,
// and the command line says what the user may not do instead of what the server answered.

#include "cli_runner.h"
#include "core/db/database.h"
#include "core/ledger/posting.h"
#include "core/ledger/reversal.h"
#include "posting_lines.h"
#include "qt_printers.h"
#include "server_login.h"
#include "temp_database.h"

#include <QUrl>
#include <QUrlQuery>
#include <gtest/gtest.h>
#include <memory>

using namespace tarvo;

namespace {

// Item A and warehouse W1 with one entry (UL-1) of 4 A, written by the schema's owner; a user of
// the reading group beside it.
class ReadingUser : public ::testing::Test {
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
        try {
            reader = std::make_unique<ServerLogin>(QStringLiteral("tarvo_reader"), schema_of(t->path()));
        } catch (const DatabaseError& error) {
            GTEST_SKIP() << "the test server's user may not create users: " << error.message().toStdString();
        }
        as_reader = reader->location_as(t->path());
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

    qint64 documents()
    {
        return t->db().execute_query(QStringLiteral("SELECT COUNT(*) FROM documents")).front().integer(0);
    }

    static QString schema_of(const QString& location)
    {
        const QString options = QUrlQuery(QUrl(location)).queryItemValue(QStringLiteral("options"), QUrl::FullyDecoded);
        return options.section(QLatin1Char('='), 1);
    }

    std::unique_ptr<TempDatabase> t;
    std::unique_ptr<ServerLogin> reader;
    QString as_reader;
    qint64 item = 0;
    qint64 wh = 0;
    qint64 entry = 0;
};

}  // namespace

TEST_F(ReadingUser, TheCoreRefusesItsPostingAndDeletionAsARight)
{
    Database db(as_reader);
    EXPECT_EQ(db.author(), reader->name());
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
    EXPECT_EQ(documents(), 1);
}

TEST_F(ReadingUser, TheCommandLineSaysWhatTheUserMayNotDo)
{
    const struct {
        QStringList args;
        const char* words;
    } cases[] = {
        {{"post", "entry", "--warehouse", "W1", "--number", "UL-2", "--line", "A,1,2"},
         "Nemate pravo da knjižite dokumente"},
        {{"delete-document", "UL-1"}, "Nemate pravo da brišete dokumente"},
        {{"count", "new", "--warehouse", "W1"}, "Nemate pravo da upravljate popisima"},
    };
    for (const auto& c : cases) {
        const CliResult result = run_cli(QStringList{"--db", as_reader} + c.args);
        EXPECT_EQ(result.status, 1) << c.words;
        EXPECT_TRUE(result.err.contains(QString::fromUtf8(c.words))) << result.err.toStdString();
        EXPECT_FALSE(result.err.contains(QLatin1String("permission denied"))) << result.err.toStdString();
    }
    // What the user may do still works.
    const CliResult stock = run_cli({"--db", as_reader, "stock"});
    EXPECT_EQ(stock.status, 0) << stock.err.toStdString();
    EXPECT_TRUE(stock.out.contains(QLatin1String("W1"))) << stock.out.toStdString();
    EXPECT_EQ(documents(), 1);
}
