#include "query_plan.h"

#include "core/db/database.h"

#include <QStringList>

QString plan_of(tarvo::Database& db, const QString& sql)
{
    QStringList steps;
    for (const tarvo::Row& row : db.execute_query(QStringLiteral("EXPLAIN QUERY PLAN ") + sql)) {
        steps << row.text(QStringLiteral("detail"));
    }
    return steps.join(QLatin1Char('\n'));
}
