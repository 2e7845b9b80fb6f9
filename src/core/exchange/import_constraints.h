#pragma once
// The rules of a table that an imported row must keep, checked before the row is written so that
// a refusal names the row, the column and the value in words instead of the engine's text.

#include "core/base/localization.h"
#include "core/db/row.h"
#include "core/exchange/import_values.h"

#include <QStringList>
#include <vector>

namespace tarvo {

class Database;
class DatabaseError;

struct TableRules {
    QString table;
    QStringList not_null;  // columns that must have a value
    struct Reference {
        QString column;
        QString parent_table;
        QString parent_column;
    };
    std::vector<Reference> references;
    // The column sets whose values no two rows share: the primary key first, then the unique
    // indexes over plain columns (a partial or expression index cannot be checked by its values).
    std::vector<QStringList> unique_keys;
};

// The table's own description; names come only from SQLite.
TableRules read_table_rules(Database& db, const QString& table);

// The refusal of a converted row (values in the order of `ordered`), or an empty text.
QString rules_problem(Database& db, const TableRules& rules, const std::vector<const Mapping*>& ordered,
                      const Params& values, int row, const Localization& l10n);

// A refusal of the database itself in words. A value already taken names the columns and values
// of the first unique key whose values another row holds, found by asking the table once the
// write failed (the transaction still open).
QString database_refusal(Database& db, const TableRules& rules, const DatabaseError& error,
                         const std::vector<const Mapping*>& ordered, const Params& values, int row,
                         const Localization& l10n);

}  // namespace tarvo
