#pragma once
// The few pieces of SQL that each engine spells its own way, for the same result on both: a
// column that holds one value in each group of a grouped read, texts compared and ordered with
// ASCII letters of either case alike (SQLite's NOCASE and LIKE fold ASCII letters only; on a
// server lower() under the "C" collation does the same, whatever the database's locale), and a
// list of ids bound as one value.

#include <QString>

namespace tarvo {

class Database;

// A column of a grouped read that holds one value in each group (a name joined to the grouped
// key): SQLite reads it as it stands, at no cost; a server takes it only inside an aggregate.
QString per_group(Database& db, const QString& column);

// `expression` as a sort key that ignores the case of ASCII letters.
QString case_blind_key(Database& db, const QString& expression);

// The condition `text LIKE pattern`, ASCII letters of either case alike, with `escape` (one
// character) taking the pattern's next % or _ literally; without one, nothing escapes.
QString like_any_case(Database& db, const QString& text, const QString& pattern, const QString& escape = QString());

// A subquery whose rows are the ids of a JSON array ("[1,2,3]", see id_list) bound to its one
// parameter: "… WHERE id IN (" + id_list_rows(db) + ")".
QString id_list_rows(Database& db);

}  // namespace tarvo
