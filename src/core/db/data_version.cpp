/*
 * Reads three counters into one stamp, opening the connection first if none is open.
 */
#include "core/db/data_version.h"

#include "core/db/database.h"
#include "core/storage/storage_connection.h"

namespace tarvo {

DataVersion current_data_version(Database& db)
{
    DataVersion version;
    StorageConnection& storage = db.storage();
    // The database's count, unlike the storage's own total, omits bookkeeping and carries on after
    // close().
    version.own_changes = db.data_changes();
    version.other_commits = storage.data_version();
    version.schema = storage.schema_version();
    return version;
}

}  // namespace tarvo
