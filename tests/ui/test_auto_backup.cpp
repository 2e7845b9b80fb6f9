// The main window's automatic backup: taken in the background at start and hourly when the newest
// is a day old, told once in the status bar when it fails, shown in the backup dialog; and the
// dialog's restore, after which the views are built again.

#include "core/base/localization.h"
#include "core/db/auto_backup.h"
#include "core/db/backup_restore.h"
#include "core/db/database.h"
#include "core/db/settings.h"
#include "scripted_prompts.h"
#include "ui/shell/auto_backup_scheduler.h"
#include "ui/shell/backup_dialog.h"
#include "ui/shell/main_window.h"
#include "ui/shell/settings_view.h"
#include "ui/stock/stock_view.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

constexpr qint64 HOUR = 3600;

class AutoBackupTest : public ::testing::Test {
protected:
    // A database file with this setting (none: never set) and automatic backups of these ages in
    // hours, then the window on it.
    void start(const QString& enabled, const std::vector<qint64>& hours_old = {})
    {
        db_path = dir.filePath("tarvo_ims.db");
        backups = dir.filePath("backups");
        {
            tarvo::Database db(db_path);
            db.execute_insert("INSERT OR IGNORE INTO warehouses (code, name) VALUES ('W1', 'Prvo')");
            if (!enabled.isNull()) {
                tarvo::set_setting(db, tarvo::SETTING_BACKUP_AUTO_ENABLED, enabled);
            }
        }
        const QDateTime now = QDateTime::currentDateTime();
        for (qint64 hours : hours_old) {
            add_automatic(now.addSecs(-hours * HOUR));
        }
        window = std::make_unique<MainWindow>(db_path);
    }

    void add_automatic(const QDateTime& taken)
    {
        QDir().mkpath(backups);
        QFile f(QDir(backups).filePath(tarvo::AUTO_BACKUP_FILE_PREFIX + taken.toString("yyyyMMdd_HHmmss") + ".db"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    // Waits for the backup running in the background; false when none was running.
    bool wait_for_backup()
    {
        if (!window->auto_backup()->running()) {
            return false;
        }
        QSignalSpy done(window->auto_backup(), &AutoBackupScheduler::finished);
        EXPECT_TRUE(done.wait(30000));
        return true;
    }

    QStringList automatic_files() const
    {
        return QDir(backups).entryList({tarvo::AUTO_BACKUP_FILE_PREFIX + "*.db"}, QDir::Files, QDir::Name);
    }

    QString status() const { return window->statusBar()->currentMessage(); }

    QTemporaryDir dir;
    QString db_path;
    QString backups;
    ScriptedPrompts prompts;
    std::unique_ptr<MainWindow> window;
};

}  // namespace

// The newest automatic backup is 25 hours old: the window opens at once, the backup is taken
// beside it and is a whole database.
TEST_F(AutoBackupTest, StartTakesOneWhenTheNewestIsADayOld)
{
    start(QString(), {25, 60});
    EXPECT_TRUE(window->auto_backup()->running()) << "the window does not wait for the copy";
    ASSERT_TRUE(wait_for_backup());
    const QStringList files = automatic_files();
    ASSERT_EQ(files.size(), 3);
    EXPECT_EQ(status(), "Automatski backup kreiran: " + files.last());
    tarvo::Database copy(QDir(backups).filePath(files.last()));
    EXPECT_EQ(copy.execute_query("SELECT code FROM warehouses").size(), 1u);

    // The hourly check: nothing more for a day.
    QTimer* timer = window->auto_backup_timer();
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_FALSE(timer->isSingleShot());
    EXPECT_EQ(timer->interval(), 60 * 60 * 1000);
    window->check_auto_backup();
    EXPECT_FALSE(wait_for_backup());
    EXPECT_EQ(automatic_files(), files);
}

TEST_F(AutoBackupTest, NoneAtStartWhenRecentOrSwitchedOff)
{
    start(QString(), {23});
    EXPECT_FALSE(window->auto_backup()->running());
    EXPECT_EQ(automatic_files().size(), 1);

    // Switched off: the hourly check makes nothing, however old the newest; switched on again
    // during the run, the next check takes one.
    window.reset();
    QDir(backups).removeRecursively();
    start("0");
    EXPECT_FALSE(window->auto_backup()->running());
    window->check_auto_backup();
    EXPECT_FALSE(window->auto_backup()->running());
    EXPECT_TRUE(automatic_files().isEmpty());
    tarvo::set_setting(window->database(), tarvo::SETTING_BACKUP_AUTO_ENABLED, "1");
    window->check_auto_backup();
    ASSERT_TRUE(wait_for_backup());
    EXPECT_EQ(automatic_files().size(), 1);
}

// The user's own backups neither count nor get pruned; the fifteenth automatic one goes.
TEST_F(AutoBackupTest, OwnBackupsNeitherCountNorGo)
{
    db_path = dir.filePath("tarvo_ims.db");
    backups = dir.filePath("backups");
    QDir().mkpath(backups);
    const QStringList own = {"tarvo_ims_backup_" + QDateTime::currentDateTime().toString("yyyyMMdd_HHmmss") + ".db",
                             "tarvo_ims_pre_restore_20240101_000000.db"};
    for (const QString& name : own) {
        QFile f(QDir(backups).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    std::vector<qint64> ages;
    for (int day = 2; day <= 15; ++day) {
        ages.push_back(day * 24);
    }
    start(QString(), ages);
    ASSERT_TRUE(wait_for_backup());
    const QStringList files = automatic_files();
    EXPECT_EQ(files.size(), 14);
    const QString oldest =
        tarvo::AUTO_BACKUP_FILE_PREFIX + QDateTime::currentDateTime().addDays(-15).toString("yyyyMMdd") + "_";
    for (const QString& name : files) {
        EXPECT_FALSE(name.startsWith(oldest)) << name.toStdString();
    }
    for (const QString& name : own) {
        EXPECT_TRUE(QFileInfo::exists(QDir(backups).filePath(name))) << name.toStdString();
    }
}

// A failure shows once in the status bar, not at every hourly retry, and in the backup dialog;
// the next backup that succeeds clears it.
TEST_F(AutoBackupTest, FailureIsToldOnce)
{
    const QString blocker = dir.filePath("backups");
    {
        QFile f(blocker);  // a file where the backup folder belongs
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    start(QString());
    ASSERT_TRUE(wait_for_backup());
    const QString error = "Backup failed: Cannot create the folder " + blocker;
    EXPECT_EQ(status(), "Automatski backup nije uspeo: " + error);
    EXPECT_EQ(window->auto_backup()->last_error(), error);

    window->statusBar()->showMessage("x");
    window->check_auto_backup();
    ASSERT_TRUE(wait_for_backup());
    EXPECT_EQ(status(), "x");
    EXPECT_EQ(prompts.seen.size(), 0u) << "no message box";

    window->set_dialog_runner([&](QDialog& dialog) {
        auto& backup_dialog = dynamic_cast<BackupDialog&>(dialog);
        EXPECT_FALSE(backup_dialog.auto_backup_error_label()->isHidden());
        EXPECT_EQ(backup_dialog.auto_backup_error_label()->text(), "Automatski backup nije uspeo: " + error);
        return QDialog::Accepted;
    });
    window->settings_view()->backup_button()->click();

    QFile::remove(blocker);
    window->check_auto_backup();
    ASSERT_TRUE(wait_for_backup());
    EXPECT_EQ(automatic_files().size(), 1);
    EXPECT_TRUE(window->auto_backup()->last_error().isEmpty());
    EXPECT_EQ(status(), "Automatski backup kreiran: " + automatic_files().front());
}

// Texts in the window's language.
TEST_F(AutoBackupTest, StatusInTheChosenLanguage)
{
    start("0");
    window->language_combo()->setCurrentIndex(window->language_combo()->findData("de"));
    ASSERT_EQ(window->localization().language(), "de");
    tarvo::set_setting(window->database(), tarvo::SETTING_BACKUP_AUTO_ENABLED, "1");
    window->check_auto_backup();
    ASSERT_TRUE(wait_for_backup());
    ASSERT_EQ(automatic_files().size(), 1);
    EXPECT_EQ(status(), "Automatische Sicherung erstellt: " + automatic_files().front());
}

TEST_F(AutoBackupTest, NeverCopiesInTheMiddleOfAChange)
{
    start("0");
    tarvo::set_setting(window->database(), tarvo::SETTING_BACKUP_AUTO_ENABLED, "1");
    window->database().begin_transaction();
    window->check_auto_backup();
    EXPECT_FALSE(window->auto_backup()->running());
    window->database().rollback_transaction();
    EXPECT_TRUE(automatic_files().isEmpty());
}

// The settings view's button opens the dialog on the window's database; after a restore the
// views and the automatic backup are set up again from the restored file.
TEST_F(AutoBackupTest, RestoreRebuildsTheViews)
{
    start("0");
    tarvo::Database& db = window->database();
    const QString backup = tarvo::BackupRestoreManager(db_path).create_backup();
    db.execute_insert("INSERT INTO warehouses (code, name) VALUES ('W2', 'Drugo')");
    tarvo::set_setting(db, tarvo::SETTING_BACKUP_AUTO_ENABLED, "1");  // not in the backup

    const StockView* old_view = window->stock_view();
    const QPointer<AutoBackupScheduler> old_scheduler = window->auto_backup();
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
    EXPECT_TRUE(old_scheduler.isNull());
    EXPECT_FALSE(window->auto_backup()->running()) << "the restored file has automatic backup off";
    EXPECT_TRUE(automatic_files().isEmpty());
    const tarvo::Rows rows = window->database().execute_query("SELECT code FROM warehouses ORDER BY id");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].text("code"), "W1");
}
