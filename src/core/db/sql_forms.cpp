/*
 * Builds pieces of SQL as text, in PostgreSQL's or SQLite's spelling according to the engine
 * behind db; nothing is run here. Arguments are pasted in as they stand, so they must already be
 * SQL expressions.
 */
#include "core/db/sql_forms.h"

#include "core/db/database.h"
#include "core/storage/storage_connection.h"

namespace tarvo {

namespace {

bool on_server(Database& db)
{
    return db.storage().engine() == StorageEngine::PostgreSql;
}

QString ascii_lower(const QString& expression)
{
    // The inner parentheses make COLLATE cover the whole expression; in a || b it would otherwise
    // bind to b alone.
    return QStringLiteral("lower((%1) COLLATE \"C\")").arg(expression);
}

}  // namespace

QString per_group(Database& db, const QString& column)
{
    return on_server(db) ? QStringLiteral("MIN(%1)").arg(column) : column;
}

QString case_blind_key(Database& db, const QString& expression)
{
    if (on_server(db)) {
        return ascii_lower(expression);
    }
    return expression + QStringLiteral(" COLLATE NOCASE");
}

QString like_any_case(Database& db, const QString& text, const QString& pattern, const QString& escape)
{
    // An empty escape gives ESCAPE '', which turns escaping off in PostgreSQL; SQLite demands
    // exactly one character, so its branch leaves the clause out.
    const QString escape_clause = QStringLiteral(" ESCAPE '%1'").arg(escape);
    if (on_server(db)) {
        // The server's LIKE is case-sensitive and takes \ as its escape unless told otherwise.
        return ascii_lower(text) + QStringLiteral(" LIKE ") + ascii_lower(pattern) + escape_clause;
    }
    return text + QStringLiteral(" LIKE ") + pattern + (escape.isEmpty() ? QString() : escape_clause);
}

QString id_list_rows(Database& db)
{
    if (on_server(db)) {
        // The elements come out as text, hence the cast before they are compared with integer ids.
        return QStringLiteral("SELECT CAST(value AS bigint) FROM json_array_elements_text(CAST(? AS json))");
    }
    return QStringLiteral("SELECT value FROM json_each(?)");
}

}  // namespace tarvo
