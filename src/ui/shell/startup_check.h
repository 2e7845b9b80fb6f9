#pragma once
// The integrity and orphan checks of the start, off the path to the first window: they run on
// a copy of the file in a thread of their own and warn, with the usual boxes, when they finish.
// They run in full when due (see integrity_schedule), at start and then hourly while open.

#include "core/base/background_job.h"
#include "core/db/integrity_copy.h"

#include <QDateTime>
#include <QObject>
#include <QTemporaryDir>
class QTimer;

namespace tarvo {
class Database;
class Localization;
}  // namespace tarvo

class StartupCheck : public QObject {
    Q_OBJECT
public:
    // The warnings speak the language of `l10n` at the time they are shown.
    StartupCheck(tarvo::Database& db, const tarvo::Localization& l10n, QObject* parent = nullptr);
    // Stops a running check and waits for its thread.
    ~StartupCheck() override;

    // Starts the checks unless they are running or not due.
    void start_if_due();
    bool running() const { return job_.running(); }

signals:
    // The checks ended and their warnings, if any, were shown.
    void finished();

private:
    void report(const tarvo::IntegrityReport& report);

    tarvo::Database& db_;
    const tarvo::Localization& l10n_;
    QTemporaryDir copy_dir_;
    QTimer* hourly_ = nullptr;
    QDateTime last_started_;
    tarvo::BackgroundJob job_;
};
