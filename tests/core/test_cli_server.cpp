// The command line and a server database: making it ready, moving a file's data into an empty one
// (refused into one with data), and backing it up into a file that opens on any desktop.

#include "cli_runner.h"
#include "content_dump.h"
#include "core/demo/demo_data.h"
#include "core/storage/storage_connection.h"
#include "temp_database.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// No server answers on this socket; the password must never be shown.
const QString NOWHERE = "postgresql://ana:tajna@/nema?host=/nonexistent/socket&connect_timeout=2";

// The sample data is loaded for a fixed day, so it does not depend on when the test runs. The
// local Database is gone before the caller gets the path, and the file lives as long as dir does.
QString demo_file(const QTemporaryDir& dir)
{
    const QString path = dir.filePath("demo.db");
    tarvo::Database db(path);
    tarvo::load_demo_data(db, QDate(2025, 6, 30));
    return path;
}

// Takes a file path or a server address alike, which lets one comparison of texts serve both. The
// connection is closed on return and does not stand in the way of the next command.
QString dump_of(const QString& location)
{
    const auto storage = tarvo::open_storage(location, tarvo::StorageAccess::ReadOnly);
    return content_dump(*storage);
}

}  // namespace

TEST(CliServer, WrongArgumentsAndUnreachableServersAreRefusedInWords)
{
    TARVO_SQLITE_ONLY();
    QTemporaryDir dir;
    const QString file = demo_file(dir);
    // Status 2 stands for arguments that are wrong in themselves, 1 for a well-formed command that
    // fails when it runs. Only the start of the message is compared, as the rest can hold paths or
    // the engine's own words.
    const struct {
        QStringList args;
        int status;
        QString err_starts;
    } cases[] = {
        {{"server", "init"}, 2, "tarvo-ims-cli: missing argument\nUsage: tarvo-ims-cli [--db PATH] server init URI"},
        {{"server", "init", file}, 2, "tarvo-ims-cli: Ovo nije adresa serverske baze (postgresql://…): " + file},
        {{"copy", file}, 2, "tarvo-ims-cli: missing argument\nUsage: tarvo-ims-cli [--db PATH] copy FILE.db URI"},
        {{"copy", file, dir.filePath("other.db")}, 2, "tarvo-ims-cli: Ovo nije adresa serverske baze"},
        {{"copy", "postgresql://server/a", "postgresql://server/b"},
         2,
         "tarvo-ims-cli: Izvor mora biti datoteka baze (.db), ne server: postgresql://server/a"},
        {{"copy", dir.filePath("missing.db"), "postgresql://server/b"}, 1, "Baza podataka ne postoji: "},
        {{"copy", file, NOWHERE}, 1, "Baza podataka se ne može otvoriti: postgresql://ana@/nema?host="},
        {{"server", "init", NOWHERE}, 1, "Baza podataka se ne može otvoriti: postgresql://ana@/nema?host="},
        {{"--db", NOWHERE, "backup", dir.filePath("b.db")}, 1, "Greška pri kreiranju backup-a:\nBackup failed: "},
    };
    // Taken before the cases run, since several of them name this file as the source of a copy and
    // none may change it.
    const QString before = dump_of(file);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CliResult result = run_cli(c.args);
        EXPECT_EQ(result.status, c.status);
        EXPECT_TRUE(result.err.startsWith(c.err_starts)) << result.err.toStdString();
        EXPECT_FALSE(result.err.contains("tajna")) << result.err.toStdString();
        EXPECT_EQ(result.out, "");
    }
    EXPECT_EQ(dump_of(file), before);
    // A refused target must not be left behind as a new, empty file.
    EXPECT_FALSE(QFile::exists(dir.filePath("other.db")));
    EXPECT_FALSE(QFile::exists(dir.filePath("b.db")));
}

TEST(CliServer, AFileMovesIntoAnEmptyServerWhoseBackupOpensAsTheSameFile)
{
    if (!testing_on_server()) {
        GTEST_SKIP() << "no test server (TARVO_TEST_SERVER)";
    }
    QTemporaryDir dir;
    const QString file = demo_file(dir);
    ServerSchema schema;
    const QString server = schema.location();

    const CliResult copy = run_cli({"copy", file, server});
    ASSERT_EQ(copy.status, 0) << copy.err.toStdString();
    EXPECT_TRUE(copy.out.startsWith("Preneto je ")) << copy.out.toStdString();
    // Progress goes to the error stream and the closing summary to the output, so the two are
    // checked apart.
    const QStringList steps = copy.err.split('\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(steps.isEmpty());
    EXPECT_TRUE(steps.back().startsWith("Preneto 100% (")) << copy.err.toStdString();
    EXPECT_LE(steps.size(), 10) << "at most a line at each tenth";

    // The roles are made by a user who may make them: the cluster's administrator.
    QUrl admin_url(server);
    // Only the user name changes. The rest of the address, and with it the schema, stays that of
    // the copied data.
    admin_url.setUserName("postgres");
    const QString admin = admin_url.toString(QUrl::FullyEncoded);
    const CliResult init = run_cli({"server", "init", admin});
    // Recorded as a failure without ending the test, because the steps below need only the
    // ordinary user.
    if (init.err.startsWith("Baza podataka se ne može otvoriti")) {
        ADD_FAILURE() << "the test cluster lets no administrator in: " << init.err.toStdString();
    } else {
        ASSERT_EQ(init.status, 0) << init.err.toStdString();
        EXPECT_EQ(init.out, "Serverska baza je spremna: " + admin + " (šema " + schema.name()
                                + ").\nUloge i njihova prava su napravljeni.\n");
        EXPECT_EQ(run_cli({"server", "init", admin}).status, 0) << "a second time changes nothing";
        const auto storage = tarvo::open_storage(server, tarvo::StorageAccess::ReadOnly);
        bool reads = false;
        // Asks the server itself whether the role may read items, so the test does not rest on the
        // printed message alone.
        storage->run("SELECT has_table_privilege('tarvo_reader', 'items', 'SELECT')", {},
                     [&](const tarvo::RowSource& row) { reads = row.integer(0) != 0; });
        EXPECT_TRUE(reads);
    }

    // Into a server with data: refused, nothing changed.
    const QString on_server = dump_of(server);
    const CliResult again = run_cli({"copy", file, server});
    EXPECT_EQ(again.status, 1);
    EXPECT_TRUE(again.err.startsWith("Ciljna baza nije prazna")) << again.err.toStdString();
    EXPECT_EQ(dump_of(server), on_server);

    const QString backup = dir.filePath("server_backup.db");
    const CliResult made = run_cli({"--db", server, "backup", backup});
    ASSERT_EQ(made.status, 0) << made.err.toStdString();
    EXPECT_EQ(made.out, backup + "\n");
    // The data has gone from file to server to file by now, so equal dumps show that nothing was
    // lost or altered either way.
    EXPECT_EQ(dump_of(backup), dump_of(file));
    // The backup opens as a file of the program on any desktop.
    EXPECT_EQ(run_cli({"--db", backup, "check"}).status, 0);

    // Restored into the server after a change: the server holds the backup's content again, and the
    // copy aside holds the change.
    const auto rows_of = [](const QString& location, const char* table) {
        // Opens a connection for one table and closes it again, so the server and the files can be
        // read in turn between commands.
        const auto storage = tarvo::open_storage(location, tarvo::StorageAccess::ReadOnly);
        return table_rows(*storage, table);
    };
    // One more document makes the server differ from the backup. Without it a restore that did
    // nothing would pass.
    ASSERT_EQ(run_cli({"--db", server, "post", "entry", "--warehouse", "GL", "--line", "FG-001,5,10"}).status, 0);
    const CliResult restored = run_cli({"--db", server, "restore", backup});
    ASSERT_EQ(restored.status, 0) << restored.err.toStdString();
    const QStringList lines = restored.out.split('\n', Qt::SkipEmptyParts);
    // The first line is the location of the copy set aside, which is opened below.
    ASSERT_EQ(lines.size(), 2) << restored.out.toStdString();
    for (const char* table : {"documents", "doc_lines", "stock_layers", "stock_consumptions"}) {
        EXPECT_EQ(rows_of(server, table), rows_of(backup, table)) << table;
    }
    // The copy aside was taken before the content was replaced, so it has the one document posted
    // after the backup.
    EXPECT_EQ(rows_of(lines.front(), "documents").size(), rows_of(backup, "documents").size() + 1);
}
