#include "core/db/data_version.h"

#include "core/db/database.h"

namespace tarvo {

DataVersion current_data_version(Database& db)
{
    DataVersion version;
    db.connect();
    version.own_changes = db.data_changes();
    version.other_commits =
        db.execute_query(QStringLiteral("PRAGMA data_version")).front().integer(QStringLiteral("data_version"));
    version.schema =
        db.execute_query(QStringLiteral("PRAGMA schema_version")).front().integer(QStringLiteral("schema_version"));
    return version;
}

}  // namespace tarvo
