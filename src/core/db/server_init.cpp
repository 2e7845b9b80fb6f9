/*
 * Prepares a server database for use: makes the roles on its schema, tests a connection, and fills
 * an empty target from another database. init_server and move_into_empty_database write under a
 * TransactionGuard and commit as their last write step, so an exception before that leaves the
 * target unchanged.
 */
#include "core/db/server_init.h"

#include "core/db/database.h"
#include "core/demo/demo_data.h"
#include "core/storage/postgresql/pg_schema.h"
#include "core/storage/storage_connection.h"

namespace tarvo {

QString server_roles_sql(const QString& schema)
{
    // The roles and their rights are part of the server schema's own definition.
    return pg_roles_sql(schema);
}

ServerInit init_server(Database& db)
{
    StorageConnection& storage = db.connect();
    if (storage.engine() != StorageEngine::PostgreSql) {
        throw DatabaseError(QStringLiteral("only a server database has roles; %1 is a file").arg(db.path()),
                            ErrorKind::RuleRefused);
    }
    ServerInit done;
    // The rights go to the schema this connection works in. PostgreSQL answers NULL when the
    // search path names no existing schema, and text() reads that as empty.
    const Rows rows = db.execute_query(QStringLiteral("SELECT current_schema() AS name"));
    done.schema = rows.empty() ? QString() : rows.front().text(QStringLiteral("name"));
    const QString sql = server_roles_sql(done.schema);
    // Without statements no transaction is opened and done.roles stays false.
    if (!sql.isEmpty()) {
        TransactionGuard transaction(db);
        db.execute_script(sql);
        transaction.commit();
        done.roles = true;
    }
    return done;
}

QString check_server_connection(const QString& location)
{
    if (!is_server_location(location)) {
        throw DatabaseError(QStringLiteral("not a server database: %1").arg(location), ErrorKind::RuleRefused);
    }
    // The temporary connection lives until the end of this statement, long enough for its user
    // name to be read.
    return open_storage(location, StorageAccess::ReadOnly)->engine_user();
}

qint64 move_into_empty_database(Database& from, Database& to, const RowProgress& progress,
                                const CopyCancelled& cancelled, const Localization& l10n)
{
    qint64 moved = 0;
    TransactionGuard transaction(to);
    // Asked under the write lock: no workstation posts between the look and the copy.
    if (!database_is_empty(to)) {
        throw DatabaseError(l10n.get(QStringLiteral("server_target_not_empty")), ErrorKind::RuleRefused);
    }
    replace_content(
        from.storage(), to.storage(),
        [&](qint64 done, qint64 total) {
            // Recorded even when the caller wants no progress, because these reports are the
            // source of the returned count: after reports of 500 and 1200 rows the result is 1200.
            moved = done;
            if (progress) {
                progress(done, total);
            }
        },
        cancelled);
    transaction.commit();
    return moved;
}

}  // namespace tarvo
