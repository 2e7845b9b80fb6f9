// The main window's automatic backup (timer and daily check with its status-bar messages) and
// the backup dialog it opens, including the rebuild of the views after a restore.

#include "core/db/backup_restore.h"
#include "core/base/console.h"
#include "core/db/database.h"
#include "core/db/settings.h"
#include "scripted_prompts.h"
#include "ui/shell/backup_dialog.h"
#include "ui/shell/main_window.h"
#include "ui/shell/settings_view.h"
#include "ui/stock/stock_view.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class AutoBackupTest : public ::testing::Test {
protected:
    // A database file with these settings, then the window on it (settings are read at start).
    void start(const QString& enabled, const QString& interval = QString())
    {
        db_path = dir.filePath("tarvo_ims.db");
        {
            tarvo::Database db(db_path);
            if (!enabled.isNull()) {
                tarvo::set_setting(db, tarvo::SETTING_BACKUP_AUTO_ENABLED, enabled);
            }
            if (!interval.isNull()) {
                tarvo::set_setting(db, tarvo::SETTING_BACKUP_INTERVAL, interval);
            }
        }
        window = std::make_unique<MainWindow>(db_path);
        backups = QDir(dir.path()).filePath("backups");
    }

    QStringList backup_files() const
    {
        return QDir(backups).entryList({"tarvo_ims_backup_*.db"}, QDir::Files, QDir::Name);
    }

    QString status() const { return window->statusBar()->currentMessage(); }

    QTemporaryDir dir;
    QString db_path;
    QString backups;
    ScriptedPrompts prompts;
    std::unique_ptr<MainWindow> window;
};

}  // namespace

TEST_F(AutoBackupTest, NoTimerWhenOffAtStart)
{
    start("0");
    EXPECT_EQ(window->auto_backup_timer(), nullptr);
    // Switched on later: the daily check of this run still has no timer to run it, but a check
    // honours the stored setting.
    tarvo::set_setting(window->database(), tarvo::SETTING_BACKUP_AUTO_ENABLED, "1");
    EXPECT_EQ(window->auto_backup_timer(), nullptr);
}

// On at start: a repeating 24-hour timer; no backup at start; the first check backs up at
// once into an empty folder, the next one within the interval does nothing.
TEST_F(AutoBackupTest, FirstCheckBacksUpThenWaitsForTheInterval)
{
    start("1", "7");
    QTimer* timer = window->auto_backup_timer();
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_FALSE(timer->isSingleShot());
    EXPECT_EQ(timer->interval(), 86400000);
    EXPECT_TRUE(backup_files().isEmpty());

    window->check_auto_backup();
    ASSERT_EQ(backup_files().size(), 1);
    EXPECT_EQ(status(), "Prvi auto backup kreiran: " + backup_files().front());

    window->statusBar()->showMessage("x");
    window->check_auto_backup();
    EXPECT_EQ(backup_files().size(), 1);
    EXPECT_EQ(status(), "x");

    // Switched off during the run: the next check makes nothing.
    tarvo::set_setting(window->database(), tarvo::SETTING_BACKUP_AUTO_ENABLED, "0");
    QDir(backups).removeRecursively();
    window->check_auto_backup();
    EXPECT_TRUE(backup_files().isEmpty());
    EXPECT_EQ(status(), "x");
}

TEST_F(AutoBackupTest, PreRestoreCopiesDoNotCount)
{
    start("1");
    QDir().mkpath(backups);
    QFile f(QDir(backups).filePath("tarvo_ims_pre_restore_20240101_000000.db"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    window->check_auto_backup();
    EXPECT_EQ(backup_files().size(), 1);
    EXPECT_TRUE(status().startsWith("Prvi auto backup kreiran: tarvo_ims_backup_"));
}

TEST_F(AutoBackupTest, FailuresOfTheCheck)
{
    start("1", "abc");
    QStringList console;
    tarvo::set_console_sink([&](const QString& line) { console << line; });
    window->check_auto_backup();  // no backup yet: the interval is not needed
    EXPECT_EQ(backup_files().size(), 1);
    window->check_auto_backup();
    EXPECT_EQ(console, QStringList({"Auto backup error: backup_interval is not a whole number: 'abc'"}));
    EXPECT_EQ(backup_files().size(), 1);

    // A change being saved is never copied.
    QDir(backups).removeRecursively();
    window->database().begin_transaction();
    window->check_auto_backup();
    window->database().rollback_transaction();
    EXPECT_TRUE(backup_files().isEmpty());
    tarvo::set_console_sink({});
}

TEST_F(AutoBackupTest, FailedFirstBackupShowsInTheStatusBar)
{
    start("1");
    // A file where the backup folder belongs: the folder cannot be made.
    QDir(backups).removeRecursively();
    QFile blocker(backups);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    window->check_auto_backup();
    EXPECT_EQ(status(), "Greška pri kreiranju prvog backup-a: Backup failed: Cannot create the folder " + backups);
}

// The settings view's button opens the dialog on the window's database; after a restore the
// views are built again from the restored file.
TEST_F(AutoBackupTest, RestoreRebuildsTheViews)
{
    start("0");
    tarvo::Database& db = window->database();
    db.execute_insert("INSERT INTO warehouses (code, name) VALUES ('W1', 'Prvo')");
    const QString backup = tarvo::BackupRestoreManager(db_path).create_backup();
    db.execute_insert("INSERT INTO warehouses (code, name) VALUES ('W2', 'Drugo')");
    tarvo::set_setting(db, tarvo::SETTING_BACKUP_AUTO_ENABLED, "1");  // not in the backup

    const StockView* old_view = window->stock_view();
    window->set_dialog_runner([&](QDialog& dialog) {
        auto& backup_dialog = dynamic_cast<BackupDialog&>(dialog);
        EXPECT_EQ(backup_dialog.parentWidget(), window.get());
        prompts.files.push_back(backup);
        prompts.answers.push_back(true);
        backup_dialog.restore_button()->click();
        return backup_dialog.result();
    });
    window->settings_view()->backup_button()->click();
    EXPECT_EQ(prompts.last().text, "Backup je uspešno učitan!\nProgram nastavlja rad sa učitanom bazom.");
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_NE(window->stock_view(), old_view);
    EXPECT_EQ(window->auto_backup_timer(), nullptr) << "the restored file has automatic backup off";
    const tarvo::Rows rows = window->database().execute_query("SELECT code FROM warehouses ORDER BY id");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].text("code"), "W1");
}
