/*
 * Opens the live file read-only and lets that connection do the copying; a failure to open becomes
 * the returned message instead of an exception.
 */
#include "core/db/stepwise_copy.h"

#include "core/storage/storage_connection.h"

namespace tarvo {

QString copy_database_in_steps(const QString& live_path, const QString& copy_path, const std::atomic<bool>* cancel)
{
    std::unique_ptr<StorageConnection> source;
    try {
        source = open_storage(live_path, StorageAccess::ReadOnly);
    } catch (const DatabaseError& error) {
        return error.message();
    }
    return source->copy_in_steps_to(copy_path, cancel);
}

}  // namespace tarvo
