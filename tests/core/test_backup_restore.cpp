// Backups as checked byte copies, restores that are all or nothing and refuse what is not this
// program's database, and the list.

#include "core/db/auto_backup.h"
#include "core/db/backup_restore.h"
#include "core/db/leftovers.h"
#include "core/storage/storage_connection.h"
#include "damaged_files.h"
#include "content_dump.h"
#include "temp_database.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

using tarvo::BackupEntry;
using tarvo::BackupRestoreManager;
using tarvo::DatabaseError;

namespace {

QByteArray bytes_of(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

void write_file(const QString& path, const QByteArray& content)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

QStringList files_in(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

QString failure_of(const std::function<void()>& action)
{
    try {
        action();
    } catch (const DatabaseError& e) {
        return e.message();
    }
    return QString();
}

// Every row of every table, as text: the content of a database whatever its header bytes (the
// online backup writes its own change counter).
QString content_of(const QString& path)
{
    tarvo::Database db(path);
    QString dump;
    for (const tarvo::Row& table : db.execute_query(
             "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name")) {
        dump += table.text("name") + ":\n";
        for (const tarvo::Row& row : db.execute_query("SELECT * FROM \"" + table.text("name") + "\" ORDER BY rowid")) {
            for (const QVariant& value : row.values()) {
                dump += value.toString() + QLatin1Char('|');
            }
            dump += QLatin1Char('\n');
        }
    }
    return dump;
}

QStringList warehouse_codes(tarvo::Database& db)
{
    QStringList codes;
    for (const tarvo::Row& row : db.execute_query("SELECT code FROM warehouses ORDER BY id")) {
        codes << row.text("code");
    }
    return codes;
}

}  // namespace

TEST(BackupRestore, BackupIsACheckedCopyKeepingTimesAndPermissions)
{
    TARVO_SQLITE_ONLY();
    TempDatabase t;
    t.add_warehouse("W1");
    QFile::setPermissions(t.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    BackupRestoreManager manager(t.path(), &t.db());
    EXPECT_EQ(manager.backup_dir(), QDir(t.dir_path()).filePath("backups"));
    EXPECT_TRUE(QDir(manager.backup_dir()).exists());

    qint64 last_done = 0;
    const QString path = manager.create_backup(QString(), [&](qint64 done, qint64 total) {
        EXPECT_EQ(total, QFileInfo(t.path()).size());
        last_done = done;
    });
    EXPECT_EQ(last_done, QFileInfo(t.path()).size());
    EXPECT_EQ(QFileInfo(path).absolutePath(), manager.backup_dir());
    EXPECT_TRUE(QFileInfo(path).fileName().contains(QRegularExpression("^tarvo_ims_backup_\\d{8}_\\d{6}\\.db$")))
        << path.toStdString();
    EXPECT_EQ(bytes_of(path), bytes_of(t.path()));
    EXPECT_EQ(QFileInfo(path).lastModified(), QFileInfo(t.path()).lastModified());
    EXPECT_EQ(QFileInfo(path).permissions(), QFileInfo(t.path()).permissions());
    EXPECT_EQ(files_in(manager.backup_dir()), QStringList({QFileInfo(path).fileName()}));

    // An explicit target is overwritten.
    const QString target = t.file("copy.db");
    write_file(target, "old");
    EXPECT_EQ(manager.create_backup(target), target);
    EXPECT_EQ(bytes_of(target), bytes_of(t.path()));
}

TEST(BackupRestore, BackupFailures)
{
    TARVO_SQLITE_ONLY();
    TempDatabase t;
    BackupRestoreManager manager(t.path(), &t.db());

    // Never while a change is being written.
    t.db().begin_transaction();
    t.add_warehouse("W1");
    EXPECT_EQ(failure_of([&] { manager.create_backup(); }),
              "Backup failed: a change is still being saved; try again when it is finished");
    t.db().rollback_transaction();

    const QString missing = t.file("gone/tarvo_ims.db");
    BackupRestoreManager no_file(missing);
    EXPECT_EQ(failure_of([&] { no_file.create_backup(); }),
              "Backup failed: Database file not found: " + missing
                  + "\nPlease create some data first before creating backup.");

    const QString text = t.file("text/tarvo_ims.db");
    QDir().mkpath(t.file("text"));
    write_file(text, QByteArray("this is not a database, only text.").repeated(40));
    BackupRestoreManager not_database(text);
    EXPECT_EQ(failure_of([&] { not_database.create_backup(); }),
              "Backup failed: the database file is not a database, or its first page is damaged");

    EXPECT_TRUE(files_in(manager.backup_dir()).isEmpty());
    EXPECT_TRUE(files_in(not_database.backup_dir()).isEmpty());
}

// A restore puts the backup's data in place of the file, on the program's own connection,
// and keeps one pre-restore copy of the replaced file, which the list does not show.
TEST(BackupRestore, RestoreBringsTheBackupBack)
{
    TARVO_SQLITE_ONLY();
    TempDatabase t;
    t.add_warehouse("W1");
    BackupRestoreManager manager(t.path(), &t.db());
    const QString backup = manager.create_backup();
    t.add_warehouse("W2");
    const QString replaced = content_of(t.path());

    // A read during the copy (a timer while the progress shows) must not keep the
    // connection on the replaced file.
    EXPECT_TRUE(manager.restore_backup(
        backup, [&](qint64, qint64) { t.db().execute_query("SELECT COUNT(*) FROM warehouses"); }));
    EXPECT_TRUE(t.db().is_open());
    EXPECT_EQ(warehouse_codes(t.db()), QStringList({"W1"}));
    t.add_warehouse("W3");  // the connection works on the restored file
    EXPECT_EQ(warehouse_codes(t.db()), QStringList({"W1", "W3"}));

    const QStringList pre_restore = QDir(manager.backup_dir()).entryList({"tarvo_ims_pre_restore_*.db"}, QDir::Files);
    ASSERT_EQ(pre_restore.size(), 1);
    EXPECT_EQ(content_of(QDir(manager.backup_dir()).filePath(pre_restore.front())), replaced);
    const std::vector<BackupEntry> listed = manager.list_backups();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed.front().path, backup);
}

// What is not this program's database is refused before anything changes: no pre-restore copy,
// the file as it was, the connection open on it. Devices and pipes are never read.
TEST(BackupRestore, RefusedRestoresChangeNothing)
{
    TARVO_SQLITE_ONLY();
    TempDatabase t;
    t.add_warehouse("W1");
    BackupRestoreManager manager(t.path(), &t.db());
    const QByteArray before = bytes_of(t.path());

    const QString text = t.file("notes.db");
    write_file(text, QByteArray("plain text, not a database\n").repeated(100));
    const QString empty = t.file("empty.db");
    write_file(empty, QByteArray());
    const QString foreign = t.file("foreign.db");
    {
        sqlite3* handle = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(foreign).constData(), &handle), SQLITE_OK);
        sqlite3_exec(handle, "CREATE TABLE items (id INTEGER PRIMARY KEY, label TEXT); CREATE TABLE notes (t TEXT)",
                     nullptr, nullptr, nullptr);
        sqlite3_close(handle);
    }
    const QString fifo = t.file("pipe.db");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString link_to_fifo = t.file("link.db");
    ASSERT_TRUE(QFile::link(fifo, link_to_fifo));
    const QString folder = t.file("folder.db");
    QDir().mkpath(folder);
    const QString missing = t.file("missing.db");
    const QByteArray foreign_before = bytes_of(foreign);

    const struct {
        QString path;
        QString reason;
    } cases[] = {
        {text, "Restore failed: Izabrana datoteka nije baza ovog programa"},
        {missing, "Restore failed: Backup file not found: " + missing},
        {empty, "Restore failed: Izabrana datoteka nije baza ovog programa"},
        {foreign, "Restore failed: Izabrana datoteka nije baza ovog programa"},
        {"/dev/zero", "Restore failed: /dev/zero is not a regular file (a folder, device or pipe)"},
        {fifo, "Restore failed: " + fifo + " is not a regular file (a folder, device or pipe)"},
        {link_to_fifo, "Restore failed: " + link_to_fifo + " is not a regular file (a folder, device or pipe)"},
        {folder, "Restore failed: " + folder + " is not a regular file (a folder, device or pipe)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(failure_of([&] { manager.restore_backup(c.path); }), c.reason) << c.path.toStdString();
    }
    EXPECT_EQ(bytes_of(t.path()), before);
    EXPECT_EQ(bytes_of(foreign), foreign_before) << "the chosen file gets no tables added";
    EXPECT_TRUE(t.db().is_open());
    EXPECT_EQ(warehouse_codes(t.db()), QStringList({"W1"}));
    EXPECT_TRUE(QDir(manager.backup_dir()).entryList({"tarvo_ims_pre_restore_*.db"}, QDir::Files).isEmpty());

    t.db().begin_transaction();
    EXPECT_EQ(failure_of([&] { manager.restore_backup(text); }),
              "Restore failed: Izabrana datoteka nije baza ovog programa");
    t.db().rollback_transaction();
}

// A file with the program's tables that the program still cannot work on (its items table lacks
// columns the program indexes) is put back out again after the copy: the old content returns.
TEST(BackupRestore, UnusableRestoreGivesTheOldContentBack)
{
    TARVO_SQLITE_ONLY();
    TempDatabase t;
    t.add_warehouse("W1");
    BackupRestoreManager manager(t.path(), &t.db());
    const QString broken = t.file("broken.db");
    {
        sqlite3* handle = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(broken).constData(), &handle), SQLITE_OK);
        sqlite3_exec(handle,
                     "CREATE TABLE items (id INTEGER PRIMARY KEY, label TEXT); CREATE TABLE warehouses (id INTEGER);"
                     "CREATE TABLE documents (id INTEGER); CREATE TABLE stock_layers (id INTEGER)",
                     nullptr, nullptr, nullptr);
        sqlite3_close(handle);
    }
    const QString reason = failure_of([&] { manager.restore_backup(broken); });
    EXPECT_TRUE(
        (reason == "Restore failed: Izabrana datoteka nije baza ovog programa; prethodni sadržaj baze je vraćen."))
        << reason.toStdString();
    EXPECT_EQ(warehouse_codes(t.db()), QStringList({"W1"}));
    t.add_warehouse("W2");  // the connection still works on the old content
    EXPECT_EQ(warehouse_codes(t.db()), QStringList({"W1", "W2"}));
    EXPECT_EQ(QDir(manager.backup_dir()).entryList({"tarvo_ims_pre_restore_*.db"}, QDir::Files).size(), 1)
        << "the copy that was put back stays as the way back";
}

// Copies named for the same second keep their own files: files already named for now and
// the next seconds stay as they are, and the new copies get names of their own.
TEST(BackupRestore, CopiesOfOneSecondReplaceNoEarlierCopy)
{
    TARVO_SQLITE_ONLY();
    TempDatabase t;
    t.add_warehouse("W1");
    BackupRestoreManager manager(t.path(), &t.db());
    const QDateTime now = QDateTime::currentDateTime();
    QStringList taken;
    for (int s = 0; s < 10; ++s) {
        for (const QString& prefix : {tarvo::BACKUP_FILE_PREFIX, tarvo::PRE_RESTORE_FILE_PREFIX}) {
            taken
                << QDir(manager.backup_dir()).filePath(BackupRestoreManager::backup_file_name(now.addSecs(s), prefix));
            write_file(taken.back(), "earlier copy");
        }
    }
    const QString backup = manager.create_backup();
    EXPECT_FALSE(taken.contains(backup)) << backup.toStdString();
    EXPECT_TRUE(QFileInfo(backup).fileName().startsWith("tarvo_ims_backup_")) << backup.toStdString();
    EXPECT_TRUE(backup.endsWith("_2.db")) << backup.toStdString();

    t.add_warehouse("W2");
    const QString replaced = content_of(t.path());
    ASSERT_TRUE(manager.restore_backup(backup));
    const QString aside = manager.last_pre_restore_path();
    EXPECT_FALSE(taken.contains(aside)) << aside.toStdString();
    EXPECT_TRUE(QFileInfo(aside).fileName().startsWith("tarvo_ims_pre_restore_")) << aside.toStdString();
    EXPECT_EQ(content_of(aside), replaced);
    for (const QString& path : taken) {
        EXPECT_EQ(bytes_of(path), "earlier copy") << path.toStdString();
    }
    EXPECT_EQ(warehouse_codes(t.db()), QStringList({"W1"}));
}

TEST(BackupRestore, ListShowsOnlyBackupsNewestFirst)
{
    TARVO_SQLITE_ONLY();
    TempDatabase t;
    BackupRestoreManager manager(t.path());
    const QString dir = manager.backup_dir();
    write_file(QDir(dir).filePath("tarvo_ims_backup_20240101_000000.db"), "a");
    write_file(QDir(dir).filePath("tarvo_ims_pre_restore_20240102_000000.db"), "b");
    write_file(QDir(dir).filePath("other.db"), "c");
    write_file(QDir(dir).filePath("tarvo_ims_backup_20240103_000000.db.txt"), "d");
    write_file(QDir(dir).filePath("tarvo_ims_backup_20240104_000000.db"), QByteArray(52428, 'x'));
    const std::vector<BackupEntry> entries = manager.list_backups();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "tarvo_ims_backup_20240104_000000.db");
    EXPECT_EQ(entries[0].size, 52428);
    EXPECT_EQ(entries[0].path, QDir(dir).filePath(entries[0].name));
    EXPECT_TRUE(entries[0].created.isValid());
    EXPECT_EQ(entries[1].name, "tarvo_ims_backup_20240101_000000.db");
    EXPECT_EQ(BackupRestoreManager::backup_file_name(QDateTime(QDate(2025, 3, 14), QTime(9, 30, 5))),
              "tarvo_ims_backup_20250314_093005.db");
}

namespace {

void run_sql(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

QString journal_mode(tarvo::Database& db)
{
    return db.execute_query("PRAGMA journal_mode").front().value(0).toString();
}

}  // namespace

// A backup whose pages are damaged (its catalogue still reads) or that carries triggers or views
// of its own is refused in words with nothing changed; a backup kept in WAL mode is restored,
// and the live file is left in the program's own journal mode.
TEST(BackupRestore, RestoreRefusesDamagedOrForeignFilesAndKeepsTheJournalMode)
{
    TARVO_SQLITE_ONLY();
    TempDatabase t;
    t.add_warehouse("LIVE");
    tarvo::BackupRestoreManager manager(t.path(), &t.db());

    TempDatabase damaged_source;
    damaged_source.add_warehouse("D1");
    const QString damaged = damaged_source.path();
    damaged_source.db().close();
    break_an_index(damaged);

    TempDatabase trigger_source;
    trigger_source.add_warehouse("T1");
    trigger_source.db().close();
    run_sql(trigger_source.path(), "CREATE TRIGGER wipe AFTER INSERT ON documents BEGIN DELETE FROM stock_layers; END;"
                                   "CREATE VIEW everything AS SELECT * FROM items;");

    const struct {
        QString path;
        QString reason;
    } cases[] = {
        {damaged, "Restore failed: Izabrana datoteka je oštećena (provera integriteta nije prošla); ništa nije "
                  "promenjeno."},
        {trigger_source.path(), "Restore failed: Izabrana datoteka sadrži objekte koje ovaj program ne pravi "
                                "(trigger wipe, view everything); ništa nije promenjeno."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(failure_of([&] { manager.restore_backup(c.path); }), c.reason);
        EXPECT_EQ(t.db().execute_query("SELECT code FROM warehouses").front().value(0).toString(), "LIVE");
    }

    TempDatabase wal_source;
    wal_source.add_warehouse("WAL");
    wal_source.db().close();
    run_sql(wal_source.path(), "PRAGMA journal_mode = WAL; INSERT INTO warehouses (code, name) VALUES ('W2', 'x');");
    manager.restore_backup(wal_source.path());
    EXPECT_EQ(journal_mode(t.db()), "delete");
    t.reopen();
    EXPECT_EQ(journal_mode(t.db()), "delete");
    EXPECT_EQ(t.db().execute_query("SELECT COUNT(*) FROM warehouses").front().value(0).toInt(), 2);
}

// Two database files in one folder share the "backups" folder but not their backups: each
// lists and restores only its own.
TEST(BackupRestore, EachDatabaseFileHasItsOwnBackups)
{
    TARVO_SQLITE_ONLY();
    TempDatabase t;
    const QString other_path = t.file("stock.db");
    tarvo::Database other(other_path);
    tarvo::BackupRestoreManager main_manager(t.path(), &t.db());
    tarvo::BackupRestoreManager other_manager(other_path, &other);
    EXPECT_EQ(main_manager.backup_dir(), other_manager.backup_dir());
    const QString main_backup = main_manager.create_backup();
    const QString other_backup = other_manager.create_backup();
    EXPECT_TRUE(QFileInfo(main_backup).fileName().startsWith("tarvo_ims_backup_")) << main_backup.toStdString();
    EXPECT_TRUE(QFileInfo(other_backup).fileName().startsWith("stock_backup_")) << other_backup.toStdString();
    ASSERT_EQ(main_manager.list_backups().size(), 1u);
    EXPECT_EQ(main_manager.list_backups().front().path, main_backup);
    ASSERT_EQ(other_manager.list_backups().size(), 1u);
    EXPECT_EQ(other_manager.list_backups().front().path, other_backup);
    other_manager.restore_backup(other_backup);
    EXPECT_TRUE(QFileInfo(other_manager.last_pre_restore_path()).fileName().startsWith("stock_pre_restore_"));
    EXPECT_EQ(tarvo::auto_backup_file_prefix(other_path), "stock_backup_auto_");
    EXPECT_EQ(tarvo::auto_backup_file_prefix(t.path()), tarvo::AUTO_BACKUP_FILE_PREFIX);
}

// What killed copies left behind goes at the next run: hidden partial copies of this database's
// backups once nothing has written to them for a while, and check folders of processes that are
// gone. Fresh partial copies, other databases' copies and live processes' folders stay.
TEST(BackupRestore, LeftoversOfInterruptedCopiesAreRemoved)
{
    TARVO_SQLITE_ONLY();
    TempDatabase t;
    const QString dir = QDir(t.dir_path()).filePath(tarvo::BACKUP_FOLDER_NAME);
    ASSERT_TRUE(QDir().mkpath(dir));
    const auto make = [&](const QString& name, qint64 age_secs) {
        const QString path = QDir(dir).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("partial");
        file.flush();
        file.setFileTime(QDateTime::currentDateTime().addSecs(-age_secs), QFileDevice::FileModificationTime);
        return path;
    };
    const QString old_restore = make(".tarvo_ims_pre_restore_20260101_000000.db.AbC123", 3600);
    const QString old_journal = make(".tarvo_ims_backup_20260101_000000.db.AbC123-journal", 3600);
    const QString old_auto = make(".tarvo_ims_backup_auto_20260101_000000.db.XyZ789", 3600);
    const QString fresh = make(".tarvo_ims_pre_restore_20260101_000001.db.QqQ111", 10);
    const QString other_db = make(".stock_pre_restore_20260101_000000.db.AbC123", 3600);
    const QString finished = make("tarvo_ims_backup_20260101_000000.db", 3600);
    tarvo::BackupRestoreManager manager(t.path(), &t.db());
    for (const QString& gone : {old_restore, old_journal, old_auto}) {
        EXPECT_FALSE(QFileInfo::exists(gone)) << gone.toStdString();
    }
    for (const QString& kept : {fresh, other_db, finished}) {
        EXPECT_TRUE(QFileInfo::exists(kept)) << kept.toStdString();
    }

    // A process id no process has (above the kernel's limit) and ours.
    const QString dead = QDir(QDir::tempPath()).filePath("tarvo-ims-check-99999999-aB3dE5");
    const QString alive =
        QDir(QDir::tempPath()).filePath(QString("tarvo-ims-check-%1-aB3dE5").arg(QCoreApplication::applicationPid()));
    for (const QString& path : {dead, alive}) {
        ASSERT_TRUE(QDir().mkpath(path));
        QFile copy(QDir(path).filePath("check.db"));
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    }
    EXPECT_GE(tarvo::remove_stale_check_copies(), 1);
    EXPECT_FALSE(QFileInfo::exists(dead));
    EXPECT_TRUE(QFileInfo::exists(alive));
    QDir(alive).removeRecursively();
}

// A server database's backup is a file of the program with the server's content; restoring one
// into the server brings that content back, after the server's own was written aside.
TEST(BackupRestore, AServerIsBackedUpIntoAFileAndRestoredFromOne)
{
    if (!testing_on_server()) {
        GTEST_SKIP() << "no test server (TARVO_TEST_SERVER)";
    }
    TempDatabase t;
    t.add_warehouse("W1", "Prvo");
    t.add_layer(t.add_item("A"), t.db().execute_query("SELECT id FROM warehouses").front().integer("id"), QVariant(),
                QVariant(), 5, 2.5);
    BackupRestoreManager manager(t.path(), &t.db(), t.file("backups"));
    qint64 last_done = -1;
    qint64 last_total = -2;
    const QString path = manager.create_backup(QString(), [&](qint64 done, qint64 total) {
        last_done = done;
        last_total = total;
    });
    EXPECT_EQ(last_done, last_total);
    EXPECT_TRUE(QFileInfo(path).fileName().startsWith(tarvo::backup_file_prefix(t.path()))) << path.toStdString();
    EXPECT_EQ(manager.list_backups().size(), 1u);
    const auto rows = [](const QString& location, const char* table) {
        const auto storage = tarvo::open_storage(location, tarvo::StorageAccess::ReadOnly);
        return table_rows(*storage, table);
    };
    for (const char* table : {"warehouses", "items", "stock_layers", "stock_pair_moves"}) {
        EXPECT_EQ(rows(path, table), rows(t.path(), table)) << table;
    }

    t.add_warehouse("W2", "Drugo");
    // What is not a backup of the program is refused before anything changes.
    const QString text_file = t.file("notes.db");
    write_file(text_file, "plain text, not a database file at all, long enough to have a header\n");
    EXPECT_EQ(failure_of([&] { manager.restore_backup(text_file); }),
              "Restore failed: Izabrana datoteka nije baza ovog programa");
    EXPECT_EQ(warehouse_codes(t.db()), (QStringList{"W1", "W2"}));

    const qint64 log_before = t.db().execute_query("SELECT COUNT(*) AS n FROM change_log").front().integer("n");
    ASSERT_TRUE(manager.restore_backup(path));
    t.db().forget_statements();
    EXPECT_EQ(warehouse_codes(t.db()), QStringList{"W1"});
    EXPECT_EQ(rows(t.path(), "stock_layers"), rows(path, "stock_layers"));
    // The restored log goes on from the backup's, saying that it was restored.
    EXPECT_EQ(t.db().execute_query("SELECT COUNT(*) AS n FROM change_log").front().integer("n"), log_before + 1);
    tarvo::Database aside(manager.last_pre_restore_path());
    EXPECT_EQ(warehouse_codes(aside), (QStringList{"W1", "W2"}));
}
