#pragma once
// Checks run at every start: SQLite's own check of the file, and rows of the stock ledger
// that point at rows which no longer exist. They only report; nothing is repaired.

#include <QString>
#include <QStringList>
#include <utility>

namespace tarvo {

class Database;

// (passed, message). Never throws: a failure to check is a failed check.
std::pair<bool, QString> check_database_integrity(Database& db);

// (passed, messages): one message per kind of orphan row found, stock layers first.
// Never throws: a failure to check is a failed check with one message.
std::pair<bool, QStringList> check_foreign_keys(Database& db);

}  // namespace tarvo
