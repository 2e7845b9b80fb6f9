#include "ui/shell/startup_check.h"

#include "core/base/console.h"
#include "core/base/localization.h"
#include "core/db/database.h"
#include "core/db/integrity_schedule.h"
#include "core/db/leftovers.h"
#include "ui/widgets/prompts.h"

#include <QDateTime>
#include <QTimer>

namespace {

constexpr int RECHECK_EVERY_MS = 60 * 60 * 1000;

}  // namespace

StartupCheck::StartupCheck(tarvo::Database& db, const tarvo::Localization& l10n, QObject* parent)
    : QObject(parent), db_(db), l10n_(l10n), copy_dir_(tarvo::check_copy_dir_template())
{
    // A window killed during its check left its copy of the database behind.
    tarvo::remove_stale_check_copies();
    hourly_ = new QTimer(this);
    hourly_->setInterval(RECHECK_EVERY_MS);
    connect(hourly_, &QTimer::timeout, this, &StartupCheck::start_if_due);
    hourly_->start();
}

StartupCheck::~StartupCheck() = default;  // the job stops a running check and waits for it

void StartupCheck::start_if_due()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // A check that found a problem is not recorded in the file; this session still waits a
    // day before it runs (and warns) again.
    const bool ran_lately = last_started_.isValid() && last_started_.secsTo(now) < tarvo::INTEGRITY_CHECK_PERIOD_SECS;
    if (running() || ran_lately || !tarvo::integrity_check_due(db_, now)) {
        return;
    }
    last_started_ = now;
    const QString live = db_.path();
    const QString copy =
        copy_dir_.isValid() ? copy_dir_.filePath(QStringLiteral("check.db")) : live + QStringLiteral(".check");
    // No report when the check was stopped or could not copy the file.
    using Checked = std::optional<tarvo::IntegrityReport>;
    job_.run<Checked>([live, copy](std::atomic<bool>* cancel) { return tarvo::check_copy_of(live, copy, cancel); },
                      [this](std::optional<Checked> result) {
                          if (result && *result) {
                              report(**result);
                          }
                          emit finished();
                      });
}

void StartupCheck::report(const tarvo::IntegrityReport& result)
{
    // Warn, advise a backup, and let the work go on: nothing is repaired here.
    const QString advice = QStringLiteral("\n\n") + l10n_.get(QStringLiteral("shell_integrity_advice"));
    if (!result.file.first) {
        prompts::warning(nullptr, l10n_.get(QStringLiteral("shell_integrity_title")),
                         l10n_.get(QStringLiteral("shell_integrity_problem")), result.file.second + advice);
    }
    if (!result.keys.first) {
        prompts::warning(nullptr, l10n_.get(QStringLiteral("shell_foreign_keys_title")),
                         l10n_.get(QStringLiteral("shell_foreign_keys_problem")),
                         result.keys.second.join(QLatin1Char('\n')) + advice);
    }
    if (!result.log.first) {
        prompts::warning(nullptr, l10n_.get(QStringLiteral("hist_change_log")),
                         l10n_.get(QStringLiteral("hist_chain_broken")),
                         result.log.second.join(QLatin1Char('\n')) + advice);
    }
    if (!result.passed()) {
        return;
    }
    try {
        tarvo::record_integrity_check(db_, QDateTime::currentDateTimeUtc());
    } catch (const tarvo::DatabaseError& error) {
        tarvo::console_line(QStringLiteral("Database integrity check error: ") + error.message());
    }
}
