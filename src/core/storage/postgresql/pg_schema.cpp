#include "core/storage/postgresql/pg_schema.h"

namespace tarvo {

bool pg_schema_is_current(StorageConnection& /*storage*/)
{
    return true;
}

void apply_pg_migrations(StorageConnection& /*storage*/)
{
}

}  // namespace tarvo
