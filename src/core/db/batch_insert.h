#pragma once
// Many rows into one table, or changed in it, in a few statements: one multi-row statement per
// batch of rows, so a document of fifty lines costs a handful of statements instead of fifty.

#include "core/db/row.h"

#include <vector>

namespace tarvo {

class Database;

// Rows per statement: far below SQLite's limit of bound values for any of our tables.
constexpr int INSERT_BATCH_ROWS = 200;

// Inserts the rows (each with the values of `head`'s columns, in order) and returns their new
// ids, in the order of the rows. `head` is "INSERT INTO table (columns) VALUES" from the code,
// never from outside input. Inside the caller's write transaction the ids of one statement's
// rows are consecutive (nothing else writes between them), which is how they are known.
std::vector<qint64> insert_rows(Database& db, const QString& head, const std::vector<Params>& rows);

// Changes many rows by the values given for each, in one statement per batch of rows. `sql`
// (from the code, never from outside input) names the rows "v" and holds "%1" where their
// values go: "WITH v(id, qty) AS (VALUES %1) UPDATE t SET qty = v.qty FROM v WHERE t.id = v.id".
// Every row has the same number of values. Returns how many rows the statements changed.
int update_rows(Database& db, const QString& sql, const std::vector<Params>& rows);

}  // namespace tarvo
