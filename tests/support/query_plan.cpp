/*
 * Asks SQLite itself how it would run a statement, and records statements as they run through its
 * trace hook.
 */
#include "query_plan.h"

#include "core/db/database.h"

#include "sqlite_handle.h"

#include <sqlite3.h>

QString plan_of(tarvo::Database& db, const QString& sql)
{
    QStringList steps;
    for (const tarvo::Row& row : db.execute_query(QStringLiteral("EXPLAIN QUERY PLAN ") + sql)) {
        steps << row.text(QStringLiteral("detail"));
    }
    return steps.join(QLatin1Char('\n'));
}

namespace {

int on_statement(unsigned, void* log, void* stmt, void*)
{
    // The expanded text is allocated by SQLite and must be released with sqlite3_free; it is null
    // when memory runs out.
    if (char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(stmt))) {
        static_cast<QStringList*>(log)->append(QString::fromUtf8(sql));
        sqlite3_free(sql);
    }
    return 0;
}

}  // namespace

QStringList statements_run(tarvo::Database& db, const std::function<void()>& work)
{
    QStringList log;
    // The hook holds a pointer to the local log, so it must be removed on both ways out, return
    // and exception.
    sqlite3_trace_v2(sqlite_handle(db), SQLITE_TRACE_STMT, on_statement, &log);
    try {
        work();
    } catch (...) {
        sqlite3_trace_v2(sqlite_handle(db), 0, nullptr, nullptr);
        throw;
    }
    sqlite3_trace_v2(sqlite_handle(db), 0, nullptr, nullptr);
    return log;
}
