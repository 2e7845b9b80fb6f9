#include "core/storage/postgresql/pg_errors.h"

namespace tarvo {

ErrorKind pg_error_kind(const QString& sqlstate)
{
    static const struct {
        const char* code;  // a full code, or a class of two characters
        ErrorKind kind;
    } kinds[] = {
        {"23505", ErrorKind::Unique},
        {"23503", ErrorKind::ForeignKey},
        {"23514", ErrorKind::Check},
        {"23502", ErrorKind::Check},  // a NOT NULL column left empty
        {"P0001", ErrorKind::Check},  // a trigger's refusal, as SQLite's RAISE
        {"55P03", ErrorKind::Busy},   // the write lock was not free within the wait
        {"40P01", ErrorKind::Busy},   // a deadlock: the other side went on, try again
        {"40001", ErrorKind::Busy},
        {"57014", ErrorKind::Interrupted},
        {"42501", ErrorKind::Permission},
        {"28000", ErrorKind::Permission},
        {"28P01", ErrorKind::Permission},
        {"25006", ErrorKind::ReadOnly},
        {"53100", ErrorKind::Full},
        {"XX001", ErrorKind::Corrupt},
        {"XX002", ErrorKind::Corrupt},
        {"3D000", ErrorKind::NotFound},   // no such database
        {"08", ErrorKind::Unreachable},   // the connection failed
        {"57P", ErrorKind::Unreachable},  // the server is shutting down
        {"53", ErrorKind::Full},          // out of resources
        {"58", ErrorKind::Io},
    };
    for (const auto& entry : kinds) {
        if (sqlstate.startsWith(QLatin1String(entry.code))) {
            return entry.kind;
        }
    }
    return ErrorKind::Engine;
}

}  // namespace tarvo
