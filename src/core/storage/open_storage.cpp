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
        throw DatabaseError(QStringLiteral("server databases are not available yet"), ErrorKind::Engine);
    }
    return std::make_unique<SqliteConnection>(location, access);
}

}  // namespace tarvo
