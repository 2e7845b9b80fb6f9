#pragma once
// The server's schema, made and upgraded by numbered steps (migrations), each run once per
// database inside the caller's write transaction; the number reached is kept in storage_meta
// under 'migration'. The first step holds the program's tables, indexes and triggers in the
// server's own form, and the functions that answer the SQLite forms the program's statements use
// (julianday, date, datetime, strftime, printf, ifnull, instr, total, group_concat, a scalar
// max/min of two values and the planner hint `+column` on a text) with SQLite's results.
//
// One SQLite form no function can answer: date('…') with a single literal or an untyped
// parameter, which the server reads as a cast to its own date type before looking for functions.
// Such a call reaches the server as tarvo_date('…'), which reads as date() does.

#include "core/storage/storage_connection.h"

#include <QString>
#include <vector>

namespace tarvo {

struct PgMigration {
    int number;
    const char* what;
    const char* sql;
};

// Every migration, in order of their numbers (1, 2, …).
const std::vector<PgMigration>& pg_migrations();

// The number of the last migration the database holds (0 for a new one).
int pg_migration_reached(StorageConnection& storage);

// True when the database holds every migration of this version.
bool pg_schema_is_current(StorageConnection& storage);

// Runs the migrations the database lacks, in the caller's write transaction, and notes the
// number reached. Throws DatabaseError (the caller rolls back).
void apply_pg_migrations(StorageConnection& storage);

// The group roles of the program's rights on a server.
inline const char* const PG_ROLE_READER = "tarvo_reader";    // reads everything
inline const char* const PG_ROLE_POSTER = "tarvo_poster";    // posts documents
inline const char* const PG_ROLE_COUNTER = "tarvo_counter";  // types counted quantities
inline const char* const PG_ROLE_MANAGER = "tarvo_manager";  // deletes documents, closes counts, master data
inline const char* const PG_ROLE_ADMIN = "tarvo_admin";      // restore, bulk delete, reset, users

// A script that makes the group roles where the cluster lacks them (roles belong to the whole
// cluster; another session may be making them at the same time) and gives them their rights on
// the tables of `schema`. Run by a user that may create roles, after the migrations; running it
// again sets the same rights.
QString pg_roles_sql(const QString& schema);

}  // namespace tarvo
