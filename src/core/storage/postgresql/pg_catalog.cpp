/*
 * Answers questions about the schema by querying PostgreSQL's system catalogues, and keeps the
 * data's form number in the storage_meta table. The results use the engine-neutral structures of
 * the storage interface, with types spelt SQLite's way where the two differ, so callers such as
 * the content copy need not know which engine they face. Lookups cover the connection's current
 * schema or resolve a quoted table name through to_regclass, which yields NULL for an unknown
 * table and so an empty result.
 */
#include "core/storage/postgresql/pg_connection.h"

#include "core/storage/postgresql/pg_sql.h"

#include <QRegularExpression>

// What the server's catalogue says of the schema: tables, columns, keys, indexes and triggers,
// and the form of the program's data.

namespace tarvo {

QStringList PgConnection::table_names()
{
    QStringList names;
    // The kinds 'r' and 'p' are ordinary and partitioned tables, so views stay out. storage_meta
    // is the connection's own bookkeeping and is hidden from callers, which keeps a content copy
    // from touching it.
    run(QStringLiteral("SELECT relname FROM pg_class WHERE relnamespace = current_schema()::regnamespace "
                       "AND relkind IN ('r', 'p') AND relname <> 'storage_meta' ORDER BY relname"),
        {}, [&](const RowSource& row) { names << row.text(0); });
    return names;
}

std::vector<TableColumn> PgConnection::table_columns(const QString& table)
{
    // The server shows a text default with its type, as in 'open'::text; removing the trailing
    // cast leaves 'open'.
    static const QRegularExpression cast(QStringLiteral("::[a-z ]+$"));
    std::vector<TableColumn> columns;
    // The subquery gives the column's place in the primary key, counted from 1, and COALESCE turns
    // a column outside the key into 0. Dropped columns keep a row in pg_attribute, hence the
    // attisdropped test.
    run(QStringLiteral(
            "SELECT a.attname, format_type(a.atttypid, a.atttypmod), a.attnotnull, "
            "pg_get_expr(d.adbin, d.adrelid), "
            "COALESCE((SELECT k.ord FROM pg_index i, unnest(i.indkey::int2[]) WITH ORDINALITY AS k(attnum, ord) "
            "WHERE i.indrelid = a.attrelid AND i.indisprimary AND k.attnum = a.attnum), 0) "
            "FROM pg_attribute a LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum "
            "WHERE a.attrelid = to_regclass(?) AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum"),
        {quoted_identifier(table)}, [&](const RowSource& row) {
            TableColumn column;
            column.name = row.text(0);
            const QString type = row.text(1);
            // Both integer widths become INTEGER and double precision becomes REAL; other types
            // are only put in capitals, so text becomes TEXT.
            column.type = type == QLatin1String("bigint") || type == QLatin1String("integer")
                              ? QStringLiteral("INTEGER")
                          : type == QLatin1String("double precision") ? QStringLiteral("REAL")
                                                                      : type.toUpper();
            column.not_null = row.integer(2) != 0;
            if (!row.is_null(3)) {
                QString value = row.text(3);
                value.remove(cast);
                column.default_value = value;
            }
            column.primary_key = static_cast<int>(row.integer(4));
            columns.push_back(column);
        });
    return columns;
}

std::vector<ForeignKeyColumn> PgConnection::foreign_keys(const QString& table)
{
    std::vector<ForeignKeyColumn> keys;
    // Unnesting both arrays together pairs each referring column with the column it refers to, so
    // a key of two columns gives two entries, each naming the same referred table.
    run(QStringLiteral("SELECT a.attname, f.relname, af.attname "
                       "FROM pg_constraint c, LATERAL unnest(c.conkey, c.confkey) AS k(col, fcol), "
                       "pg_class f, pg_attribute a, pg_attribute af "
                       "WHERE c.conrelid = to_regclass(?) AND c.contype = 'f' AND f.oid = c.confrelid "
                       "AND a.attrelid = c.conrelid AND a.attnum = k.col "
                       "AND af.attrelid = c.confrelid AND af.attnum = k.fcol ORDER BY c.conname"),
        {quoted_identifier(table)}, [&](const RowSource& row) {
            keys.push_back({row.text(0), row.text(1), row.text(2)});
        });
    return keys;
}

std::vector<QStringList> PgConnection::unique_keys(const QString& table)
{
    std::vector<QStringList> keys;
    // No index has the id -1, so the first row always opens a group.
    qint64 current = -1;
    run(QStringLiteral("SELECT i.indexrelid::bigint, a.attname "
                       "FROM pg_index i, LATERAL unnest(i.indkey::int2[]) WITH ORDINALITY AS k(attnum, ord), "
                       "pg_attribute a "
                       "WHERE i.indrelid = to_regclass(?) AND i.indisunique AND NOT i.indisprimary "
                       "AND a.attrelid = i.indrelid AND a.attnum = k.attnum ORDER BY i.indexrelid, k.ord"),
        {quoted_identifier(table)}, [&](const RowSource& row) {
            // Relies on the query's order, which keeps an index's columns together and in key
            // order: the rows (10, a), (10, b), (11, c) give the keys [a, b] and [c].
            if (row.integer(0) != current) {
                current = row.integer(0);
                keys.emplace_back();
            }
            keys.back() << row.text(1);
        });
    return keys;
}

std::vector<SchemaObject> PgConnection::schema_objects()
{
    std::vector<SchemaObject> objects;
    // Tables and views carry an empty definition, indexes and triggers their full text. Internal
    // triggers, which the server makes to enforce foreign keys, are left out. The final ORDER BY
    // sorts the whole union by kind, then name.
    run(QStringLiteral("SELECT CASE relkind WHEN 'v' THEN 'view' ELSE 'table' END, relname, relname, '' FROM pg_class "
                       "WHERE relnamespace = current_schema()::regnamespace AND relkind IN ('r', 'p', 'v') "
                       "AND relname <> 'storage_meta' "
                       "UNION ALL SELECT 'index', indexname, tablename, indexdef FROM pg_indexes "
                       "WHERE schemaname = current_schema() AND tablename <> 'storage_meta' "
                       "UNION ALL SELECT 'trigger', t.tgname, c.relname, pg_get_triggerdef(t.oid) FROM pg_trigger t "
                       "JOIN pg_class c ON c.oid = t.tgrelid "
                       "WHERE NOT t.tgisinternal AND c.relnamespace = current_schema()::regnamespace ORDER BY 1, 2"),
        {}, [&](const RowSource& row) {
            objects.push_back({row.text(0), row.text(1), row.text(2), row.text(3)});
        });
    return objects;
}

int PgConnection::schema_form()
{
    // Stays 0 when no form has been stored yet.
    qint64 form = 0;
    run(QStringLiteral("SELECT value FROM storage_meta WHERE key = 'form'"), {},
        [&](const RowSource& row) { form = row.integer(0); });
    return static_cast<int>(form);
}

void PgConnection::set_schema_form(int form)
{
    // The first call inserts the row and later ones overwrite it, so the caller need not know
    // whether a form exists.
    run(QStringLiteral("INSERT INTO storage_meta (key, value) VALUES ('form', ?) "
                       "ON CONFLICT (key) DO UPDATE SET value = excluded.value"),
        {form}, {});
}

qint64 PgConnection::schema_version()
{
    // Every change of a table (made, dropped, renamed, a column added) writes its catalogue row
    // anew, under the transaction that made it.
    qint64 version = 0;
    // xmin is the transaction that wrote a catalogue row, so a rewritten row changes the sum.
    // Dropping a table can lower it: compare two results for being equal, not for which is larger.
    // COALESCE covers a schema without any relations, where SUM gives NULL.
    run(QStringLiteral("SELECT COALESCE(SUM(xmin::text::bigint), 0) + COUNT(*) FROM pg_class "
                       "WHERE relnamespace = current_schema()::regnamespace"),
        {}, [&](const RowSource& row) { version = row.integer(0); });
    return version;
}

}  // namespace tarvo
