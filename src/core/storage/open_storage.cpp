/*
 * Chooses the storage engine from the location's prefix: a PostgreSQL URI opens a server
 * connection, and any other text is handed to SQLite, with the requested access passed on either
 * way.
 */
#include "core/storage/postgresql/pg_connection.h"
#include "core/storage/sqlite/sqlite_connection.h"
#include "core/storage/storage_connection.h"

namespace tarvo {

bool is_server_location(const QString& location)
{
    return location.startsWith(QLatin1String("postgresql://")) || location.startsWith(QLatin1String("postgres://"));
}

std::unique_ptr<StorageConnection> open_storage(const QString& location, StorageAccess access)
{
    if (is_server_location(location)) {
        return std::make_unique<PgConnection>(location, access);
    }
    return std::make_unique<SqliteConnection>(location, access);
}

}  // namespace tarvo
