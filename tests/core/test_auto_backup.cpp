// The automatic backup: when one is due and which are pruned, read from a real folder of named
// files, and the backups it takes of a live file.

#include "core/db/auto_backup.h"
#include "core/db/settings.h"
#include "temp_database.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

using tarvo::AUTO_BACKUP_FILE_PREFIX;
using tarvo::plan_auto_backups;
using tarvo::run_auto_backup;

namespace {

const qint64 HOUR = 3600;

QString auto_name(const QDateTime& taken, const QString& suffix = QString())
{
    return AUTO_BACKUP_FILE_PREFIX + taken.toString("yyyyMMdd_HHmmss") + suffix + ".db";
}

void touch(const QString& dir, const QString& name)
{
    QDir().mkpath(dir);
    QFile f(QDir(dir).filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << name.toStdString();
    f.write("x");
}

QStringList names_in(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

QStringList file_names(const QStringList& paths)
{
    QStringList names;
    for (const QString& path : paths) {
        names << QFileInfo(path).fileName();
    }
    names.sort();
    return names;
}

QStringList warehouse_codes_in(const QString& path)
{
    tarvo::Database db(path);
    QStringList codes;
    for (const tarvo::Row& row : db.execute_query("SELECT code FROM warehouses ORDER BY id")) {
        codes << row.text("code");
    }
    return codes;
}

}  // namespace

// Due when no automatic backup was taken in the last 24 hours; the user's own files and names
// that do not read as an automatic backup never count.
TEST(AutoBackupRule, WhenOneIsDue)
{
    const QDateTime now(QDate(2026, 3, 14), QTime(12, 0, 0));
    const QString manual = "tarvo_ims_backup_" + now.addSecs(-HOUR).toString("yyyyMMdd_HHmmss") + ".db";
    const QString pre_restore = "tarvo_ims_pre_restore_" + now.addSecs(-HOUR).toString("yyyyMMdd_HHmmss") + ".db";
    struct Case {
        const char* what;
        QStringList files;
        bool due;
    };
    const std::vector<Case> cases = {
        {"no folder content", {}, true},
        {"only the user's own backups", {manual, pre_restore}, true},
        {"23 hours old", {auto_name(now.addSecs(-23 * HOUR))}, false},
        {"exactly 24 hours old", {auto_name(now.addSecs(-24 * HOUR))}, true},
        {"25 hours old", {auto_name(now.addSecs(-25 * HOUR)), manual}, true},
        {"the newest counts", {auto_name(now.addSecs(-40 * HOUR)), auto_name(now.addSecs(-2 * HOUR))}, false},
        {"half an hour ahead (clock turned back an hour)", {auto_name(now.addSecs(HOUR / 2))}, false},
        {"days ahead (a clock that was wrong)", {auto_name(now.addDays(3))}, true},
        {"renamed", {AUTO_BACKUP_FILE_PREFIX + "kopija.db", AUTO_BACKUP_FILE_PREFIX + "20261399_000000.db"}, true},
        {"not ending in .db", {auto_name(now.addSecs(-HOUR)) + ".bak"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        for (const QString& name : c.files) {
            touch(dir.path(), name);
        }
        EXPECT_EQ(plan_auto_backups(dir.path(), now).due, c.due);
        EXPECT_TRUE(plan_auto_backups(dir.path(), now).prune.isEmpty());
    }
    QTemporaryDir empty;
    EXPECT_TRUE(plan_auto_backups(empty.filePath("missing"), now).due);
}

// The newest 14 automatic backups stay; older ones go; the user's own files and unreadable
// names stay whatever their age.
TEST(AutoBackupRule, WhichArePruned)
{
    const QDateTime now(QDate(2026, 3, 14), QTime(12, 0, 0));
    QTemporaryDir dir;
    QStringList automatic;  // newest first
    for (int day = 0; day < 17; ++day) {
        automatic << auto_name(now.addDays(-day).addSecs(-HOUR));
    }
    automatic.insert(1, auto_name(now.addSecs(-HOUR), "_2"));  // a second one in the same second
    for (const QString& name : automatic) {
        touch(dir.path(), name);
    }
    const QStringList own = {"tarvo_ims_backup_20200101_000000.db", "tarvo_ims_pre_restore_20200101_000000.db",
                             AUTO_BACKUP_FILE_PREFIX + "kopija.db", "notes.txt"};
    for (const QString& name : own) {
        touch(dir.path(), name);
    }

    const std::vector<tarvo::AutoBackupFile> listed = tarvo::list_auto_backups(dir.path());
    ASSERT_EQ(listed.size(), 18u);
    EXPECT_EQ(listed[0].name, automatic[1]) << "the later copy of one second is the newer";
    EXPECT_EQ(listed[1].name, automatic[0]);
    EXPECT_EQ(listed[17].taken, now.addDays(-16).addSecs(-HOUR));
    EXPECT_EQ(listed[5].path, QDir(dir.path()).filePath(listed[5].name));

    tarvo::AutoBackupPlan plan = plan_auto_backups(dir.path(), now);
    EXPECT_FALSE(plan.due);
    EXPECT_EQ(file_names(plan.prune), file_names(automatic.mid(14)));
    EXPECT_EQ(plan.prune.size(), 4);

    // Partial copies left by a crash go once nothing has written to them for a day.
    const QString stale = QDir(dir.path()).filePath("." + automatic[0] + ".AbC123");
    const QString under_way = QDir(dir.path()).filePath("." + automatic[1] + ".XyZ789");
    for (const QString& path : {stale, under_way}) {
        touch(dir.path(), QFileInfo(path).fileName());
    }
    QFile stale_file(stale);
    ASSERT_TRUE(stale_file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(stale_file.setFileTime(now.addSecs(-25 * HOUR), QFileDevice::FileModificationTime));
    stale_file.close();
    QFile fresh_file(under_way);
    ASSERT_TRUE(fresh_file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(fresh_file.setFileTime(now.addSecs(-HOUR), QFileDevice::FileModificationTime));
    fresh_file.close();
    plan = plan_auto_backups(dir.path(), now);
    EXPECT_EQ(file_names(plan.prune), file_names(automatic.mid(14) << stale));
    QFile::remove(stale);

    // The backup just taken stays even when a clock set back dated it before all the others.
    const QString just_taken = QDir(dir.path()).filePath(auto_name(now.addYears(-5)));
    touch(dir.path(), QFileInfo(just_taken).fileName());
    plan = plan_auto_backups(dir.path(), now, just_taken);
    EXPECT_FALSE(plan.prune.contains(just_taken));
    EXPECT_EQ(file_names(plan.prune), file_names(automatic.mid(14)));
}

TEST(AutoBackupRule, OnUnlessSwitchedOff)
{
    TempDatabase t;
    EXPECT_TRUE(tarvo::auto_backup_enabled(t.db()));
    tarvo::set_setting(t.db(), tarvo::SETTING_BACKUP_AUTO_ENABLED, "0");
    EXPECT_FALSE(tarvo::auto_backup_enabled(t.db()));
    tarvo::set_setting(t.db(), tarvo::SETTING_BACKUP_AUTO_ENABLED, "1");
    EXPECT_TRUE(tarvo::auto_backup_enabled(t.db()));
}

// A backup of the live file when due: a complete database under the automatic name, then nothing
// until it is a day old; taken with 14 old ones present, the oldest goes and the user's stay.
TEST(AutoBackupRun, TakesWhenDueAndPrunes)
{
    TARVO_SQLITE_ONLY();
    TempDatabase t;
    t.add_warehouse("W1");
    const QString backups = t.file("backups");
    const QDateTime now = QDateTime::currentDateTime();
    touch(backups, auto_name(now.addSecs(-25 * HOUR)));
    for (int day = 2; day <= 14; ++day) {
        touch(backups, auto_name(now.addDays(-day)));
    }
    touch(backups, "tarvo_ims_backup_20200101_000000.db");
    touch(backups, "tarvo_ims_pre_restore_20200101_000000.db");

    const tarvo::AutoBackupResult first = run_auto_backup(t.path(), backups);
    EXPECT_TRUE(first.error.isEmpty()) << first.error.toStdString();
    ASSERT_FALSE(first.path.isEmpty());
    EXPECT_TRUE(QFileInfo(first.path).fileName().startsWith(AUTO_BACKUP_FILE_PREFIX));
    EXPECT_EQ(QFileInfo(first.path).absolutePath(), QFileInfo(backups).absoluteFilePath());
    EXPECT_EQ(warehouse_codes_in(first.path), QStringList({"W1"}));
    EXPECT_EQ(file_names(first.pruned), QStringList({auto_name(now.addDays(-14))}));

    const QStringList left = names_in(backups);
    EXPECT_EQ(left.size(), 16) << left.join(", ").toStdString();  // 14 automatic, 2 of the user's
    EXPECT_TRUE(left.contains("tarvo_ims_backup_20200101_000000.db"));
    EXPECT_TRUE(left.contains("tarvo_ims_pre_restore_20200101_000000.db"));
    EXPECT_EQ(tarvo::list_auto_backups(backups).size(), 14u);

    const tarvo::AutoBackupResult second = run_auto_backup(t.path(), backups);
    EXPECT_TRUE(second.path.isEmpty());
    EXPECT_TRUE(second.error.isEmpty());
    EXPECT_TRUE(second.pruned.isEmpty());
    EXPECT_EQ(names_in(backups), left);
}

// Another connection in the middle of a write: the copy still completes, with what is committed.
TEST(AutoBackupRun, CopiesTheCommittedStateBesideAWriter)
{
    TARVO_SQLITE_ONLY();
    TempDatabase t;
    t.add_warehouse("W1");
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(t.path()).constData(), &writer), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(writer, "BEGIN IMMEDIATE; INSERT INTO warehouses (code, name) VALUES ('W2', 'x');", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    const tarvo::AutoBackupResult result = run_auto_backup(t.path(), t.file("backups"));
    sqlite3_exec(writer, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(writer);
    ASSERT_TRUE(result.error.isEmpty()) << result.error.toStdString();
    EXPECT_EQ(warehouse_codes_in(result.path), QStringList({"W1"}));
    EXPECT_EQ(warehouse_codes_in(t.path()), QStringList({"W1", "W2"}));
}

TEST(AutoBackupRun, FailuresAndCancel)
{
    TempDatabase t;
    const QString backups = t.file("backups");
    const QDateTime now = QDateTime::currentDateTime();

    // A file where the folder belongs: the failure is told, nothing else happens.
    touch(t.dir_path(), "backups");
    tarvo::AutoBackupResult result = run_auto_backup(t.path(), backups);
    EXPECT_EQ(result.error, "Backup failed: Cannot create the folder " + backups);
    EXPECT_TRUE(result.path.isEmpty());
    QFile::remove(backups);

    // A failed backup prunes nothing: the old ones are all there is.
    for (int day = 2; day <= 17; ++day) {
        touch(backups, auto_name(now.addDays(-day)));
    }
    result = run_auto_backup(t.file("missing.db"), backups);
    EXPECT_TRUE(result.error.startsWith("Backup failed: Database file not found: ")) << result.error.toStdString();
    EXPECT_TRUE(result.pruned.isEmpty());
    EXPECT_EQ(names_in(backups).size(), 16);

    // Stopped (the program closing): no backup, no partial or temporary file.
    const std::atomic<bool> cancel{true};
    result = run_auto_backup(t.path(), backups, &cancel);
    EXPECT_TRUE(result.path.isEmpty());
    EXPECT_TRUE(result.error.isEmpty());
    EXPECT_EQ(names_in(backups).size(), 16);
}

// A server's automatic backup is a file of the program with the server's content; a cancelled
// one leaves nothing behind.
TEST(AutoBackupRun, AServerIsCopiedIntoAFileOfTheProgram)
{
    if (!testing_on_server()) {
        GTEST_SKIP() << "no test server (TARVO_TEST_SERVER)";
    }
    TempDatabase t;
    t.add_warehouse("W1");
    const std::atomic<bool> cancel{true};
    const tarvo::AutoBackupResult cancelled = run_auto_backup(t.path(), t.file("cancelled"), &cancel);
    EXPECT_TRUE(cancelled.path.isEmpty());
    EXPECT_TRUE(cancelled.error.isEmpty()) << cancelled.error.toStdString();
    EXPECT_TRUE(names_in(t.file("cancelled")).isEmpty()) << names_in(t.file("cancelled")).join(", ").toStdString();

    const tarvo::AutoBackupResult taken = run_auto_backup(t.path(), t.file("backups"));
    EXPECT_TRUE(taken.error.isEmpty()) << taken.error.toStdString();
    EXPECT_TRUE(QFileInfo(taken.path).fileName().startsWith(tarvo::auto_backup_file_prefix(t.path())));
    EXPECT_EQ(warehouse_codes_in(taken.path), QStringList{"W1"});
    EXPECT_EQ(names_in(t.file("backups")), QStringList{QFileInfo(taken.path).fileName()});
}
