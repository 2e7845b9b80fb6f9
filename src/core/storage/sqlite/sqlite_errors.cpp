/*
 * Sorts SQLite's result codes into the program's kinds of failure and builds the exception that
 * carries kind, text and code.
 */
#include "core/storage/sqlite/sqlite_errors.h"

#include <sqlite3.h>

namespace tarvo {

ErrorKind sqlite_error_kind(int extended_code)
{
    // Whole extended codes are matched first, because their low byte alone can't tell a duplicate
    // key from a missing parent row.
    switch (extended_code) {
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY:
    case SQLITE_CONSTRAINT_ROWID:
        return ErrorKind::Unique;
    case SQLITE_CONSTRAINT_FOREIGNKEY:
        return ErrorKind::ForeignKey;
    case SQLITE_IOERR_ACCESS:
    case SQLITE_READONLY_DIRECTORY:
        return ErrorKind::Permission;
    default:
        break;
    }
    // The low byte is the primary code: a NOT NULL refusal, 1299, gives 19, SQLITE_CONSTRAINT, and
    // so Check.
    switch (extended_code & 0xff) {
    case SQLITE_CONSTRAINT:
        return ErrorKind::Check;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return ErrorKind::Busy;
    case SQLITE_FULL:
        return ErrorKind::Full;
    case SQLITE_READONLY:
        return ErrorKind::ReadOnly;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return ErrorKind::Corrupt;
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return ErrorKind::Permission;
    case SQLITE_CANTOPEN:
        return ErrorKind::NotFound;
    case SQLITE_IOERR:
        return ErrorKind::Io;
    case SQLITE_INTERRUPT:
        return ErrorKind::Interrupted;
    default:
        return ErrorKind::Engine;
    }
}

DatabaseError sqlite_error(int extended_code, const QString& message)
{
    // Callers should pass the extended code: a bare 19 would give Check even for a duplicate key.
    return DatabaseError(message.isEmpty() ? QString::fromUtf8(sqlite3_errstr(extended_code)) : message,
                         sqlite_error_kind(extended_code), QString::number(extended_code));
}

}  // namespace tarvo
