/*
 * Creates a trigger that makes a chosen kind of change to a table fail with a given message, in
 * the dialect of the connected engine.
 */
#include "refusing_trigger.h"

#include "core/storage/storage_connection.h"

namespace {

QString quoted(const QString& text)
{
    // Quotes inside the text are doubled: can't becomes 'can''t'.
    QString doubled = text;
    return QLatin1Char('\'') + doubled.replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}

}  // namespace

void add_refusing_trigger(tarvo::Database& db, const QString& name, const QString& event, const QString& table,
                          const QString& message, const QString& when)
{
    if (db.storage().engine() == tarvo::StorageEngine::PostgreSql) {
        // NEW is null in a DELETE trigger, so OLD stands for the row there.
        const QString row = event == QLatin1String("DELETE") ? QStringLiteral("OLD") : QStringLiteral("NEW");
        // The message is an argument to the '%' format, so a percent sign in it is printed as it
        // is.
        db.execute_query(QStringLiteral("CREATE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS "
                                        "$body$ BEGIN RAISE EXCEPTION '%', %2; RETURN %3; END $body$")
                             .arg(name, quoted(message), row));
        // PostgreSQL wants the condition in parentheses; with an empty one the trigger fires for
        // every row.
        db.execute_query(
            QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW %4 EXECUTE FUNCTION %1()")
                .arg(name, event, table, when.isEmpty() ? QString() : QStringLiteral("WHEN (%1)").arg(when)));
        return;
    }
    db.execute_query(
        QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 %4 BEGIN SELECT RAISE(ABORT, %5); END")
            .arg(name, event, table, when.isEmpty() ? QString() : QStringLiteral("WHEN ") + when, quoted(message)));
}
