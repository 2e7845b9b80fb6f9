#pragma once
// Expiry dates of the stock on hand: which layers have expired or soon will, and what that
// stock is worth. Expiry is a day: stock expiring today has not expired yet.

#include "core/db/row.h"
#include "core/valuation/stock_value.h"

#include <QString>

namespace tarvo {

class Database;

// The expiry classes of the stock view's filter, by their data texts: "expired", "30" (not
// expired, expires within 30 days), "90" (within 90 days). An empty text admits everything.
inline const QString EXPIRY_EXPIRED = QStringLiteral("expired");
inline const QString EXPIRY_WITHIN_30 = QStringLiteral("30");
inline const QString EXPIRY_WITHIN_90 = QStringLiteral("90");

// The SQL condition that an expiry column (a stored date text, NULL for none) belongs to the
// class; "1 = 1" for an empty or unknown class. Its values are appended to params.
QString expiry_condition(const QString& column, const QString& expiry_class, Params& params);

// The remaining value, per currency, of the open layers that have not expired yet and will
// within `days` days (today included). Throws DatabaseError.
MoneyByCurrency expiring_value(Database& db, int days);

// The date part of a stored expiry ("2026-05-01"); empty for none.
QString expiry_day(const QString& stored);

}  // namespace tarvo
