#pragma once
// A count's lines written to a workbook as they are stored: the supervisor's copy, with the
// system quantities also of a blind count.

#include <QString>

namespace tarvo {

class Database;

// One sheet, the columns of the count view's export; quantities and values as numbers, an
// uncounted line's counted quantity, variance and value left empty. Returns the number of lines
// written. Throws DatabaseError for the reads, XlsxError for a file that cannot be written.
int export_count_lines(Database& db, qint64 count_id, const QString& path);

}  // namespace tarvo
