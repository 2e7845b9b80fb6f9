/*
 * Compares the number stored in the database with an ordered list of SQL scripts and runs those
 * above it, in list order.
 */
#include "core/storage/postgresql/pg_schema.h"

#include "core/storage/postgresql/pg_schema_sql.h"

#include <string>

namespace tarvo {

namespace {

const std::string& first_migration()
{
    // Static because the migration list keeps only the c_str() pointer, which would dangle if this
    // string were a temporary.
    static const std::string sql =
        std::string(pg_time_functions_sql()) + pg_other_functions_sql() + pg_tables_sql() + pg_triggers_sql();
    return sql;
}

}  // namespace

const std::vector<PgMigration>& pg_migrations()
{
    static const std::vector<PgMigration> migrations = {
        {1, "the tables, indexes and triggers; SQLite's functions", first_migration().c_str()},
    };
    return migrations;
}

int pg_migration_reached(StorageConnection& storage)
{
    // Stays 0 when the row is absent, so every migration then runs; storage_meta itself must
    // already exist.
    qint64 reached = 0;
    storage.run(QStringLiteral("SELECT value FROM storage_meta WHERE key = 'migration'"), {},
                [&](const RowSource& row) { reached = row.integer(0); });
    return static_cast<int>(reached);
}

bool pg_schema_is_current(StorageConnection& storage)
{
    // A database ahead of the list, say at 2 when the last is 1, also passes.
    return pg_migration_reached(storage) >= pg_migrations().back().number;
}

void apply_pg_migrations(StorageConnection& storage)
{
    const int reached = pg_migration_reached(storage);
    for (const PgMigration& migration : pg_migrations()) {
        if (migration.number <= reached) {
            continue;
        }
        storage.run_script(QString::fromUtf8(migration.sql));
        // The upsert serves both the first note, when no row exists, and later ones.
        storage.run(QStringLiteral("INSERT INTO storage_meta (key, value) VALUES ('migration', ?) "
                                   "ON CONFLICT (key) DO UPDATE SET value = excluded.value"),
                    {migration.number}, [](const RowSource&) {});
    }
}

}  // namespace tarvo
