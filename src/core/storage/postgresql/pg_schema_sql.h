#pragma once
// The texts of the server schema's first migration, in the order it runs them: the functions
// first (the tables' defaults and the triggers call them), then the tables, then the triggers.

namespace tarvo {

const char* pg_time_functions_sql();
const char* pg_other_functions_sql();
const char* pg_tables_sql();
const char* pg_triggers_sql();

}  // namespace tarvo
