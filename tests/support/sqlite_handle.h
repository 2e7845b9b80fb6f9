#pragma once
// SQLite's own handle behind a database, for the tests that look inside SQLite itself (its
// tracing, functions of their own). They exist only for the SQLite storage.

#include "core/db/database.h"
#include "core/storage/sqlite/sqlite_connection.h"

inline sqlite3* sqlite_handle(tarvo::Database& db)
{
    return dynamic_cast<tarvo::SqliteConnection&>(db.storage()).handle();
}
