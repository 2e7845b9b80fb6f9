#include "foreign_keys_off.h"

#include "test_engine.h"

#include "core/db/database.h"
#include "core/storage/storage_connection.h"

#include <gtest/gtest.h>

ForeignKeysOff::ForeignKeysOff(tarvo::Database& db) : db_(db)
{
    if (!testing_on_server()) {
        db_.execute_script(QStringLiteral("PRAGMA foreign_keys = OFF"));
        return;
    }
    // Only foreign keys of the current schema are read. The text from pg_get_constraintdef can
    // follow ADD CONSTRAINT as it stands.
    const tarvo::Rows constraints =
        db_.execute_query(QStringLiteral("SELECT c.conrelid::regclass::text AS tab, c.confrelid::regclass::text AS "
                                         "ref, c.conname AS name, pg_get_constraintdef(c.oid) AS def "
                                         "FROM pg_constraint c JOIN pg_namespace n ON n.oid = c.connamespace "
                                         "WHERE c.contype = 'f' AND n.nspname = current_schema() ORDER BY c.conname"));
    for (const tarvo::Row& row : constraints) {
        dropped_.push_back({row.text("tab"), row.text("ref"), row.text("name"), row.text("def")});
        db_.execute_script(QStringLiteral("ALTER TABLE %1 DROP CONSTRAINT %2").arg(row.text("tab"), row.text("name")));
    }
}

ForeignKeysOff::~ForeignKeysOff()
{
    if (!testing_on_server()) {
        // An exception leaving a destructor would end the whole test program, so it becomes a test
        // failure.
        try {
            db_.execute_script(QStringLiteral("PRAGMA foreign_keys = ON"));
        } catch (const tarvo::DatabaseError& error) {
            ADD_FAILURE() << "foreign keys stay off: " << error.message().toStdString();
        }
        return;
    }
    try {
        const QStringList tables = db_.storage().table_names();
        for (const Constraint& c : dropped_) {
            // A table the test dropped has nothing left to guard.
            if (tables.contains(c.table) && tables.contains(c.referred)) {
                // NOT VALID skips the check of existing rows, which would refuse the ones left
                // broken.
                db_.execute_script(
                    QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT %2 %3 NOT VALID").arg(c.table, c.name, c.definition));
            }
        }
    } catch (const tarvo::DatabaseError& error) {
        ADD_FAILURE() << "foreign keys stay off: " << error.message().toStdString();
    }
}
