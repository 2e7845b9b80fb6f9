#include "core/storage/postgresql/pg_schema.h"

namespace tarvo {

namespace {

// Each role holds the rights of the roles below it: a manager posts and counts, an administrator
// manages. Memberships, like the roles, belong to the whole cluster.
const char* const ROLES = R"SQL(
DO $roles$
DECLARE
    wanted text;
    grant_pair text[];
BEGIN
    FOREACH wanted IN ARRAY ARRAY['tarvo_reader', 'tarvo_poster', 'tarvo_counter', 'tarvo_manager', 'tarvo_admin'] LOOP
        IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = wanted) THEN
            BEGIN
                EXECUTE format('CREATE ROLE %I NOLOGIN', wanted);
            EXCEPTION WHEN duplicate_object OR unique_violation THEN
                NULL;  -- another session made it in the meantime
            END;
        END IF;
    END LOOP;
    FOREACH grant_pair SLICE 1 IN ARRAY ARRAY[['tarvo_reader', 'tarvo_poster'], ['tarvo_reader', 'tarvo_counter'],
                                               ['tarvo_poster', 'tarvo_manager'], ['tarvo_counter', 'tarvo_manager'],
                                               ['tarvo_manager', 'tarvo_admin']] LOOP
        IF NOT pg_has_role(grant_pair[2], grant_pair[1], 'MEMBER') THEN
            BEGIN
                EXECUTE format('GRANT %I TO %I', grant_pair[1], grant_pair[2]);
            EXCEPTION WHEN duplicate_object OR unique_violation THEN
                NULL;  -- another session granted it in the meantime
            END;
        END IF;
    END LOOP;
END
$roles$;
)SQL";

// %1 is the schema. Everyone reads; everyone takes the write lock (the 'writes' row of
// storage_meta), writes the change log and the settings (the window keeps its layout, language
// and checks there). A poster adds documents with their lines, layers and consumption records;
// a counter types counted quantities, on lines already listed or on new places a scan finds; a
// manager deletes and retakes documents (their lines, layers and consumption records), opens,
// closes, unlocks and deletes counts, and keeps the master data; an administrator may do
// anything (restore, bulk delete, reset, users). The triggers of stock_pair_moves write with the
// rights of whoever posts or deletes.
const char* const RIGHTS = R"SQL(
GRANT USAGE ON SCHEMA %1 TO tarvo_reader;
REVOKE ALL ON ALL TABLES IN SCHEMA %1 FROM tarvo_reader, tarvo_poster, tarvo_counter, tarvo_manager, tarvo_admin;
REVOKE ALL ON ALL SEQUENCES IN SCHEMA %1 FROM tarvo_reader, tarvo_poster, tarvo_counter, tarvo_manager, tarvo_admin;

GRANT SELECT ON ALL TABLES IN SCHEMA %1 TO tarvo_reader;
GRANT SELECT, USAGE ON ALL SEQUENCES IN SCHEMA %1 TO tarvo_reader;
GRANT INSERT ON %1.change_log TO tarvo_reader;
GRANT INSERT, UPDATE ON %1.settings TO tarvo_reader;
GRANT UPDATE (value) ON %1.storage_meta TO tarvo_reader;

GRANT INSERT ON %1.documents, %1.doc_lines, %1.stock_layers, %1.stock_consumptions TO tarvo_poster;
GRANT UPDATE (qty_out, source_line_id) ON %1.stock_layers TO tarvo_poster;
GRANT INSERT, UPDATE ON %1.stock_pair_moves TO tarvo_poster;

GRANT INSERT (count_id, item_id, loc_id, lot, system_qty, counted_qty, variance_qty, variance_value)
    ON %1.inventory_lines TO tarvo_counter;
GRANT UPDATE (counted_qty, variance_qty, variance_value) ON %1.inventory_lines TO tarvo_counter;

GRANT UPDATE, DELETE ON %1.doc_lines, %1.stock_layers, %1.stock_consumptions TO tarvo_manager;
GRANT DELETE ON %1.documents TO tarvo_manager;
GRANT INSERT, UPDATE, DELETE ON %1.inventory_counts, %1.inventory_lines TO tarvo_manager;
GRANT INSERT, UPDATE, DELETE ON %1.items, %1.warehouses, %1.locations, %1.partners TO tarvo_manager;

GRANT ALL ON ALL TABLES IN SCHEMA %1 TO tarvo_admin;
GRANT ALL ON ALL SEQUENCES IN SCHEMA %1 TO tarvo_admin;

ALTER TABLE %1.storage_meta ENABLE ROW LEVEL SECURITY;
DROP POLICY IF EXISTS tarvo_read ON %1.storage_meta;
CREATE POLICY tarvo_read ON %1.storage_meta FOR SELECT USING (true);
DROP POLICY IF EXISTS tarvo_write_lock ON %1.storage_meta;
CREATE POLICY tarvo_write_lock ON %1.storage_meta FOR UPDATE TO tarvo_reader
    USING (key = 'writes') WITH CHECK (key = 'writes');
DROP POLICY IF EXISTS tarvo_admin_all ON %1.storage_meta;
CREATE POLICY tarvo_admin_all ON %1.storage_meta TO tarvo_admin USING (true) WITH CHECK (true);
)SQL";

QString quoted_name(const QString& name)
{
    QString inner = name;
    inner.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

}  // namespace

QString pg_roles_sql(const QString& schema)
{
    return QString::fromUtf8(ROLES) + QString::fromUtf8(RIGHTS).arg(quoted_name(schema));
}

}  // namespace tarvo
