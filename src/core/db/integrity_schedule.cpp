#include "core/db/integrity_schedule.h"

#include "core/base/console.h"
#include "core/db/database.h"
#include "core/db/settings.h"

namespace tarvo {

bool integrity_check_due(Database& db, const QDateTime& now_utc)
{
    try {
        const std::optional<QString> stored = get_setting(db, SETTING_INTEGRITY_CHECKED_AT);
        if (!stored) {
            return true;
        }
        QDateTime last = QDateTime::fromString(*stored, Qt::ISODate);
        if (!last.isValid()) {
            return true;
        }
        last.setTimeSpec(Qt::UTC);
        const qint64 age = last.secsTo(now_utc);
        return age < 0 || age >= INTEGRITY_CHECK_PERIOD_SECS;
    } catch (const DatabaseError& error) {
        // When the last check cannot be read, checking again is the safe side.
        console_line(QStringLiteral("Error reading the last integrity check: ") + error.message());
        return true;
    }
}

void record_integrity_check(Database& db, const QDateTime& when_utc)
{
    // Written in the background: the stock figures and lists stay as they were.
    const BookkeepingWrites bookkeeping(db);
    set_setting(db, SETTING_INTEGRITY_CHECKED_AT, when_utc.toUTC().toString(Qt::ISODate));
}

}  // namespace tarvo
