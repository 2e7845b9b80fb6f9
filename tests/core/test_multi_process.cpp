// The program beside other processes on the same file: postings of several processes never
// collide on a number, readers open and read while another process writes, and a restore waits
// for a writer, never mixes old and new content and never leaves a damaged file.

#include "core/db/backup_restore.h"
#include "core/db/integrity.h"
#include "lock_holder.h"
#include "temp_database.h"
#include "cli_runner.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <thread>

using namespace tarvo;

namespace {

QString worker_path()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/crash_worker");
}

qint64 count(Database& db, const char* table)
{
    return db.execute_query(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)))
        .front()
        .value(0)
        .toLongLong();
}

QStringList warehouse_codes(Database& db)
{
    QStringList codes;
    for (const Row& row : db.execute_query(QStringLiteral("SELECT code FROM warehouses ORDER BY code"))) {
        codes << row.text(QStringLiteral("code"));
    }
    return codes;
}

// SQLite's own verdict on the file and on the references between tables.
void expect_sound(Database& db)
{
    const auto [file_ok, file_message] = check_database_integrity(db);
    EXPECT_TRUE(file_ok) << file_message.toStdString();
    const auto [keys_ok, key_messages] = check_foreign_keys(db);
    EXPECT_TRUE(keys_ok) << key_messages.join(QLatin1Char('\n')).toStdString();
}

// A backup of the file with exactly these warehouses (and one item).
QString backup_with(TempDatabase& t, const QString& name, const QStringList& warehouses)
{
    const QString path = t.file(name);
    Database db(path);
    db.execute_query(QStringLiteral("INSERT INTO items (code, name, type, uom) VALUES ('A', 'A', 'MAT', 'kom')"));
    for (const QString& code : warehouses) {
        db.execute_query(QStringLiteral("INSERT INTO warehouses (code, name) VALUES (?, ?)"), {code, code});
    }
    return path;
}

}  // namespace

// The number is checked and the document written in one write transaction, so processes that
// propose the same numbers (the form's, by the second) still post every document.
TEST(MultiProcess, FourProcessesPostEveryAutoNumberedEntry)
{
    TempDatabase t;
    t.add_item(QStringLiteral("A"));
    t.add_warehouse(QStringLiteral("W1"));
    constexpr int processes = 4;
    constexpr int each = 150;
    std::vector<std::unique_ptr<QProcess>> workers;
    for (int i = 0; i < processes; ++i) {
        workers.push_back(std::make_unique<QProcess>());
        workers.back()->start(worker_path(), {QStringLiteral("number"), t.path(), QString::number(each)});
    }
    QSet<QString> numbers;
    for (auto& worker : workers) {
        ASSERT_TRUE(worker->waitForFinished(300000));
        EXPECT_EQ(worker->exitCode(), 0) << worker->readAllStandardError().toStdString();
        const QStringList lines = QString::fromUtf8(worker->readAllStandardOutput()).split(QLatin1Char('\n'));
        EXPECT_TRUE(lines.contains(QStringLiteral("DONE")));
        for (const QString& line : lines) {
            if (line.startsWith(QLatin1String("POSTED "))) {
                numbers.insert(line.mid(7));
            }
        }
    }
    EXPECT_EQ(numbers.size(), processes * each);
    EXPECT_EQ(count(t.db(), "documents"), processes * each);
    EXPECT_EQ(count(t.db(), "stock_layers"), processes * each);
}

// Opening a file whose schema is current only reads it, so the program and its reading
// commands work while another process holds a write transaction.
TEST(MultiProcess, OpeningAndReadingWhileAnotherProcessWrites)
{
    TempDatabase t;
    const qint64 item = t.add_item(QStringLiteral("A"));
    const qint64 wh = t.add_warehouse(QStringLiteral("W1"));
    t.add_layer(item, wh, QVariant(), QVariant(), 7, 2);
    LockHolder holder(t.path());
    ASSERT_TRUE(holder.wait_for("LOCKED")) << holder.errors().toStdString();

    QElapsedTimer waited;
    waited.start();
    Database other(t.path());
    EXPECT_EQ(count(other, "stock_layers"), 1);
    EXPECT_LT(waited.elapsed(), 4000) << "opening waited for the writer";

    const CliResult stock = run_cli({QStringLiteral("--db"), t.path(), QStringLiteral("stock")});
    EXPECT_EQ(stock.status, 0) << stock.err.toStdString();
    EXPECT_TRUE(stock.out.contains(QStringLiteral("\t7"))) << stock.out.toStdString();
    const CliResult check = run_cli({QStringLiteral("--db"), t.path(), QStringLiteral("check")});
    EXPECT_EQ(check.status, 0) << check.err.toStdString();
    const CliResult exported = run_cli(
        {QStringLiteral("--db"), t.path(), QStringLiteral("export"), QStringLiteral("items"), t.file("items.xlsx")});
    EXPECT_EQ(exported.status, 0) << exported.err.toStdString();
    EXPECT_LT(waited.elapsed(), 4000 + 3 * 4000);  // none of them waited out the busy time
}

// A restore writes through the program's connection under SQLite's write lock: while another
// process holds a write transaction it waits the busy time, then fails with nothing changed (no
// copy set aside either); once the lock is gone it goes through.
TEST(MultiProcess, RestoreWaitsForAWriterFailsCleanlyAndSucceedsAfter)
{
    TARVO_SQLITE_ONLY();
    TempDatabase t;
    t.add_warehouse(QStringLiteral("OLD"));
    const QString backup = backup_with(t, QStringLiteral("chosen.db"), {QStringLiteral("NEW")});
    BackupRestoreManager manager(t.path(), &t.db());

    LockHolder holder(t.path());
    ASSERT_TRUE(holder.wait_for("LOCKED")) << holder.errors().toStdString();
    QElapsedTimer waited;
    waited.start();
    try {
        manager.restore_backup(backup);
        ADD_FAILURE() << "restored while another process was writing";
    } catch (const DatabaseError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Restore failed: another program is saving a change to the "
                                                  "database; nothing was changed, try again later"));
    }
    EXPECT_GE(waited.elapsed(), 4500);
    EXPECT_EQ(warehouse_codes(t.db()), QStringList({QStringLiteral("OLD")}));
    EXPECT_TRUE(
        QDir(manager.backup_dir()).entryList({QStringLiteral("tarvo_ims_pre_restore_*")}, QDir::Files).isEmpty());

    holder.release();
    ASSERT_TRUE(holder.wait_for("RELEASED")) << holder.errors().toStdString();
    ASSERT_TRUE(manager.restore_backup(backup));
    EXPECT_EQ(warehouse_codes(t.db()), QStringList({QStringLiteral("NEW")}));
    EXPECT_EQ(count(t.db(), "settings"), 0) << "the other process's uncommitted row is in neither file";
    Database pre_restore(manager.last_pre_restore_path());
    EXPECT_EQ(warehouse_codes(pre_restore), QStringList({QStringLiteral("OLD")}));
    EXPECT_EQ(count(pre_restore, "settings"), 0);
    expect_sound(t.db());
}

// Restores while another process keeps posting: each restore either waits its turn or fails
// cleanly, and the file never ends with an integrity error.
TEST(MultiProcess, RestoresInterleavedWithAWriterLeaveASoundFile)
{
    TARVO_SQLITE_ONLY();
    TempDatabase t;
    t.add_item(QStringLiteral("A"));
    t.add_item(QStringLiteral("B"));
    const qint64 w1 = t.add_warehouse(QStringLiteral("W1"));
    t.add_warehouse(QStringLiteral("W2"));
    t.add_location(w1, QStringLiteral("A-1"));
    BackupRestoreManager manager(t.path(), &t.db());
    const QString backup = manager.create_backup(t.file("seed.db"));

    QProcess worker;
    worker.start(worker_path(), {QStringLiteral("post"), t.path(), QStringLiteral("x"), QStringLiteral("7")});
    ASSERT_TRUE(worker.waitForStarted(10000));
    ASSERT_TRUE(worker.waitForReadyRead(20000)) << worker.readAllStandardError().toStdString();
    int restored = 0;
    for (int i = 0; i < 6; ++i) {
        try {
            restored += manager.restore_backup(backup) ? 1 : 0;
        } catch (const DatabaseError& error) {
            EXPECT_TRUE(error.message().startsWith(QStringLiteral("Restore failed: another program")))
                << error.message().toStdString();
        }
        if (!manager.last_pre_restore_path().isEmpty()) {
            QFile::remove(manager.last_pre_restore_path());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    worker.kill();
    worker.waitForFinished(20000);
    EXPECT_GT(restored, 0);
    Database reopened(t.path());
    expect_sound(reopened);
}

// A restore killed at any moment leaves the old or the new content, never a mix.
TEST(MultiProcess, KilledRestoreLeavesOldOrNewContent)
{
    TARVO_SQLITE_ONLY();
    TempDatabase t;
    const QStringList a{QStringLiteral("A1"), QStringLiteral("A2")};
    QStringList b;
    for (int i = 0; i < 400; ++i) {
        b << QStringLiteral("B%1").arg(i, 3, 10, QLatin1Char('0'));  // several pages, so a kill can land mid-copy
    }
    const QString backup_a = backup_with(t, QStringLiteral("a.db"), a);
    const QString backup_b = backup_with(t, QStringLiteral("b.db"), b);
    std::mt19937 random(11);
    for (int round = 0; round < 15; ++round) {
        QProcess worker;
        worker.start(worker_path(), {QStringLiteral("restore"), t.path(), backup_a, backup_b});
        ASSERT_TRUE(worker.waitForStarted(10000));
        ASSERT_TRUE(worker.waitForReadyRead(20000)) << worker.readAllStandardError().toStdString();
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 30000)(random)));
        worker.kill();
        worker.waitForFinished(20000);

        Database reopened(t.path());
        const QStringList codes = warehouse_codes(reopened);
        EXPECT_TRUE(codes == a || codes == b) << "round " << round << ": " << codes.size() << " warehouses";
        expect_sound(reopened);
    }
}

// Targets that are not regular files are refused and stay as they are; a link is followed.
TEST(MultiProcess, CommandsRefuseTargetsThatAreNotRegularFiles)
{
    TARVO_SQLITE_ONLY();
    TempDatabase t;
    const qint64 wh = t.add_warehouse(QStringLiteral("W1"));
    t.add_layer(t.add_item(QStringLiteral("A")), wh, QVariant(), QVariant(), 3, 1);
    const QString fifo = t.file("pipe");
    ASSERT_EQ(QProcess::execute(QStringLiteral("mkfifo"), {fifo}), 0);
    const QString dangling = t.file("dangling.db");
    ASSERT_TRUE(QFile::link(t.file("nowhere/missing.db"), dangling));
    const QString followed = t.file("followed.db");
    const QString real = t.file("real.db");
    {
        QFile f(real);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    ASSERT_TRUE(QFile::link(real, followed));
    const QString db = t.path();

    const struct {
        QStringList args;
        QString target;
    } refused[] = {
        {{QStringLiteral("backup"), fifo}, fifo},
        {{QStringLiteral("backup"), dangling}, dangling},
        {{QStringLiteral("export"), QStringLiteral("items"), fifo}, fifo},
        {{QStringLiteral("stock"), QStringLiteral("--xlsx"), fifo}, fifo},
    };
    for (const auto& c : refused) {
        const CliResult result = run_cli(QStringList{QStringLiteral("--db"), db} + c.args);
        EXPECT_EQ(result.status, 1) << c.args.join(' ').toStdString() << ": " << result.err.toStdString();
        EXPECT_TRUE(result.err.contains(c.target)) << result.err.toStdString();
        EXPECT_EQ(QProcess::execute(QStringLiteral("test"), {QStringLiteral("-p"), fifo}), 0) << "still a pipe";
        EXPECT_TRUE(QFileInfo(dangling).isSymLink());
        EXPECT_FALSE(QFileInfo::exists(t.file("nowhere/missing.db")));
    }

    const CliResult linked = run_cli({QStringLiteral("--db"), db, QStringLiteral("backup"), followed});
    EXPECT_EQ(linked.status, 0) << linked.err.toStdString();
    EXPECT_TRUE(QFileInfo(followed).isSymLink()) << "the link stays a link";
    Database copy(real);
    EXPECT_EQ(warehouse_codes(copy), QStringList({QStringLiteral("W1")}));
}

// restore refuses a device, a pipe, an empty file and another program's database, with the
// database and the chosen file unchanged.
TEST(MultiProcess, RestoreCommandRefusesWhatIsNotOurDatabase)
{
    TempDatabase t;
    t.add_warehouse(QStringLiteral("W1"));
    const QString fifo = t.file("pipe.db");
    ASSERT_EQ(QProcess::execute(QStringLiteral("mkfifo"), {fifo}), 0);
    const QString empty = t.file("empty.db");
    QFile(empty).open(QIODevice::WriteOnly);
    const QString foreign = t.file("foreign.db");
    {
        Database other(foreign);  // a database, but with this program's tables dropped
        other.execute_script(
            QStringLiteral("PRAGMA foreign_keys = OFF; DROP TABLE stock_consumptions; DROP TABLE stock_layers;"));
    }
    QFile foreign_file(foreign);
    ASSERT_TRUE(foreign_file.open(QIODevice::ReadOnly));
    const QByteArray foreign_before = foreign_file.readAll();
    foreign_file.close();

    for (const QString& chosen : {QStringLiteral("/dev/zero"), fifo, empty, foreign}) {
        const CliResult result = run_cli({QStringLiteral("--db"), t.path(), QStringLiteral("restore"), chosen});
        EXPECT_EQ(result.status, 1) << chosen.toStdString();
        EXPECT_TRUE(result.err.startsWith(QStringLiteral("Greška pri učitavanju backup-a:\nRestore failed: ")))
            << result.err.toStdString();
        if (chosen == empty || chosen == foreign) {
            EXPECT_TRUE(result.err.contains(QStringLiteral("Izabrana datoteka nije baza ovog programa")))
                << result.err.toStdString();
        }
    }
    EXPECT_EQ(warehouse_codes(t.db()), QStringList({QStringLiteral("W1")}));
    ASSERT_TRUE(foreign_file.open(QIODevice::ReadOnly));
    EXPECT_EQ(foreign_file.readAll(), foreign_before);
    EXPECT_EQ(QFileInfo(empty).size(), 0);
    EXPECT_TRUE(QDir(t.file("backups")).entryList({QStringLiteral("tarvo_ims_pre_restore_*")}, QDir::Files).isEmpty());
}
