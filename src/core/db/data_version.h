#pragma once
// A stamp that changes whenever the data behind a cached read may have changed: rows written on
// this connection (not its bookkeeping, see BookkeepingWrites), a commit by any other connection
// or process, or a change of the schema.

#include <QtGlobal>

namespace tarvo {

class Database;

struct DataVersion {
    qint64 own_changes = 0;    // rows this program has written, its own bookkeeping left out
    qint64 other_commits = 0;  // SQLite's data_version: moves with other connections' commits
    qint64 schema = 0;         // schema_version: tables and indexes made or dropped

    bool operator==(const DataVersion& other) const
    {
        return own_changes == other.own_changes && other_commits == other.other_commits && schema == other.schema;
    }
    bool operator!=(const DataVersion& other) const { return !(*this == other); }
};

// Throws DatabaseError.
DataVersion current_data_version(Database& db);

}  // namespace tarvo
