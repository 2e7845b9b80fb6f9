#pragma once
// Emptying a whole master-data table, and the full reset of every data table. Each plan runs
// in one transaction: a refused step rolls the whole plan back. Settings are never touched,
// and AUTOINCREMENT keeps ids from being reused.

#include <QString>

namespace tarvo {

class Database;

// Empties "items", "warehouses" or "locations" together with the rows the plan of that table
// removes with it (items take the layers, the lines and the documents left without lines). Throws
// RecordInUseError when documents or counts would be left naming removed rows (record_usage.h),
// DatabaseError for an unknown table or a refusal by the foreign keys.
void delete_all_rows(Database& db, const QString& table);

// Empties every data table, keeping settings. Throws DatabaseError.
void reset_all_rows(Database& db);

}  // namespace tarvo
