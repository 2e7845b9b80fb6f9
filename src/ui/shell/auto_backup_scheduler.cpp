#include "ui/shell/auto_backup_scheduler.h"

#include "core/base/console.h"
#include "core/base/localization.h"
#include "core/db/backup_restore.h"
#include "core/db/database.h"

#include <QDateTime>
#include <QFileInfo>
#include <QTimer>

namespace {

constexpr int CHECK_EVERY_MS = 60 * 60 * 1000;
constexpr int RETRY_MS = 60 * 1000;
constexpr int SUCCESS_MESSAGE_MS = 5000;

}  // namespace

AutoBackupScheduler::AutoBackupScheduler(tarvo::Database& db, const tarvo::Localization& l10n, QObject* parent)
    : QObject(parent), db_(db), l10n_(l10n)
{
    // Runs whether or not automatic backup is on: switching it on in the dialog takes effect at
    // the next hour.
    hourly_ = new QTimer(this);
    hourly_->setInterval(CHECK_EVERY_MS);
    connect(hourly_, &QTimer::timeout, this, &AutoBackupScheduler::check);
    hourly_->start();
}

AutoBackupScheduler::~AutoBackupScheduler() = default;  // the job stops a running copy and waits for it

void AutoBackupScheduler::check()
{
    if (running()) {
        return;
    }
    try {
        if (!tarvo::auto_backup_enabled(db_)) {
            return;
        }
    } catch (const tarvo::DatabaseError& error) {
        tarvo::console_line(QStringLiteral("Auto backup error: ") + error.message());
        return;
    }
    // A change is being saved (a long import repaints the window while it runs): look again
    // when it is done rather than make the copy wait on its lock.
    if (db_.transaction_depth() > 0) {
        QTimer::singleShot(RETRY_MS, this, &AutoBackupScheduler::check);
        return;
    }
    const QString db_path = db_.path();
    const QString backup_dir = tarvo::BackupRestoreManager(db_path).backup_dir();
    if (!tarvo::plan_auto_backups(backup_dir, QDateTime::currentDateTime(), QString(),
                                  tarvo::auto_backup_file_prefix(db_path))
             .due) {
        return;  // reading the folder is quick; only the copy needs a thread
    }
    job_.run<tarvo::AutoBackupResult>(
        [db_path, backup_dir](std::atomic<bool>* cancel) {
            return tarvo::run_auto_backup(db_path, backup_dir, cancel);
        },
        [this](std::optional<tarvo::AutoBackupResult> result) {
            report(result);
            emit finished();
        });
}

void AutoBackupScheduler::report(const std::optional<tarvo::AutoBackupResult>& result)
{
    if (!result) {
        return;
    }
    if (!result->error.isEmpty()) {
        // The same failure comes back every hour until its cause is gone: say it once.
        if (result->error != last_error_) {
            last_error_ = result->error;
            emit status_message(l10n_.get(QStringLiteral("auto_backup_failed")).arg(last_error_), 0);
        }
    } else if (!result->path.isEmpty()) {
        last_error_.clear();
        emit status_message(l10n_.get(QStringLiteral("auto_backup_created")).arg(QFileInfo(result->path).fileName()),
                            SUCCESS_MESSAGE_MS);
    }
}
