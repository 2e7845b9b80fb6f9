/*
 * Supplies the SQL fragments for time in SQLite's own functions; moments become Julian day
 * numbers, so the difference of two is in days.
 */
#pragma once

#include "core/storage/sql_dialect.h"

namespace tarvo {

class SqliteDialect : public SqlDialect {
public:
    QString name() const override { return QStringLiteral("sqlite"); }
    QString moment(const QString& expression) const override { return QStringLiteral("julianday(%1)").arg(expression); }
    QString now_moment() const override { return QStringLiteral("julianday('now')"); }
    QString now_text() const override { return QStringLiteral("CURRENT_TIMESTAMP"); }
};

}  // namespace tarvo
