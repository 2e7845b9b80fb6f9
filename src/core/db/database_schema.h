#pragma once

namespace tarvo {

class Database;

// Creates every missing table and index and upgrades older files in place, keeping their rows.
void create_schema(Database& db);

// True when the file already holds every table, column and index create_schema would make, in
// their current form: opening it then needs no write (and no write lock). Reads only.
bool schema_is_current(Database& db);

// True when the table has a column of that name (read from SQLite's own description).
bool table_has_column(Database& db, const char* table, const char* column);

}  // namespace tarvo
