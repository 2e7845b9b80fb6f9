#pragma once
// How often the start-up checks run in full: once a day at most while they find nothing; a
// check that found a problem is not recorded, so the warning comes again at the next start.

#include <QDateTime>

namespace tarvo {

class Database;

constexpr qint64 INTEGRITY_CHECK_PERIOD_SECS = 24 * 60 * 60;

// True when no passed check is recorded, the record cannot be read, or it is a day old (or
// lies in the future). Never throws.
bool integrity_check_due(Database& db, const QDateTime& now_utc);

// Stores `when` as the time of the last passed check. Throws DatabaseError.
void record_integrity_check(Database& db, const QDateTime& when_utc);

}  // namespace tarvo
