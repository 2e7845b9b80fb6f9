#pragma once
// The server's schema, made and upgraded by numbered steps.

#include "core/storage/storage_connection.h"

namespace tarvo {

bool pg_schema_is_current(StorageConnection& storage);
void apply_pg_migrations(StorageConnection& storage);

}  // namespace tarvo
