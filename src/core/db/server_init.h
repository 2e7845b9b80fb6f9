#pragma once
// Making a server database ready for its workstations: its schema (made when a Database opens
// it) and the roles whose rights the server enforces.

#include "core/base/localization.h"
#include "core/storage/content_copy.h"

#include <QString>

namespace tarvo {

class Database;

struct ServerInit {
    QString schema;      // the server schema the program's tables live in
    bool roles = false;  // the roles and their rights were (re)made
};

// Makes the roles of the server database `db` is open on and grants their rights on its schema,
// in one transaction; running it again changes nothing. Refused (ErrorKind::RuleRefused) on a
// file. Throws DatabaseError.
ServerInit init_server(Database& db);

// The statements that make the roles and grant their rights on `schema`.
QString server_roles_sql(const QString& schema);

// Opens the server database at `location` to see that it answers, changing nothing, and returns
// the user the server knows this workstation as. Throws DatabaseError (RuleRefused for a file).
QString check_server_connection(const QString& location);

// Moves the whole content of `from` into `to` (a file into a server), which must hold no data: no
// item, warehouse, location, document or count (its settings and log are replaced). One write
// transaction of `to`, so a refusal, a failure or a cancel leave it as it was. Returns the rows
// moved. Throws DatabaseError (ErrorKind::RuleRefused, in l10n's words, for a target with data).
qint64 move_into_empty_database(Database& from, Database& to, const RowProgress& progress = {},
                                const CopyCancelled& cancelled = {}, const Localization& l10n = serbian_localization());

}  // namespace tarvo
