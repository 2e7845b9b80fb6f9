#pragma once
// The stock export workbook of a past day: the columns and cell kinds of the current stock's
// export, filled with the stock as it stood at the end of that day.

#include "core/exchange/excel_import_export.h"

#include <QString>

namespace tarvo {

class Database;

// Every item, warehouse, location and lot (and currency) held at the end of day (YYYY-MM-DD).
// Returns the rows written; 0 writes nothing. Throws DatabaseError or XlsxError.
int export_stock_at(Database& db, const QString& day, const QString& path, const ExcelProgress& progress = {});

}  // namespace tarvo
