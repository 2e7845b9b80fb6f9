#pragma once
// The automatic backup while the window is open: a check at start and every hour, the copy in a
// thread of its own (the window never waits for it), and one status-bar message per outcome.

#include "core/base/background_job.h"
#include "core/db/auto_backup.h"

#include <QObject>
#include <QString>
#include <optional>

class QTimer;

namespace tarvo {
class Database;
class Localization;
}  // namespace tarvo

class AutoBackupScheduler : public QObject {
    Q_OBJECT
public:
    AutoBackupScheduler(tarvo::Database& db, const tarvo::Localization& l10n, QObject* parent = nullptr);
    // Stops a running copy (its partial file is removed) and waits for its thread.
    ~AutoBackupScheduler() override;

    // Starts a backup in the background when automatic backup is on and one is due (see
    // plan_auto_backups); does nothing while one is running.
    void check();
    bool running() const { return job_.running(); }

    QTimer* timer() const { return hourly_; }
    // Why the last automatic backup failed; empty once one succeeds.
    const QString& last_error() const { return last_error_; }

signals:
    // A text for the status bar, and how long it stays (0: until replaced).
    void status_message(const QString& text, int timeout_ms);
    // A check that started a backup has ended (taken, failed or cancelled).
    void finished();

private:
    void report(const std::optional<tarvo::AutoBackupResult>& result);

    tarvo::Database& db_;
    const tarvo::Localization& l10n_;
    QTimer* hourly_ = nullptr;
    tarvo::BackgroundJob job_;
    QString last_error_;
};
