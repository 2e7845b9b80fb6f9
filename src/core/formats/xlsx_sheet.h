#pragma once
// What every sheet of the spreadsheet format is, for the reader and the writer alike: the most
// rows, columns and characters in a cell the format holds, and the names of its columns.

#include <QString>

namespace tarvo {

constexpr int XLSX_MAX_ROWS = 1048576;
constexpr int XLSX_MAX_COLUMNS = 16384;
// The most characters one cell may hold; a longer text is refused as soon as it is seen.
constexpr int XLSX_MAX_CELL_CHARS = 32767;

// "A", "B", ..., "Z", "AA", ... for a 1-based column number.
QString xlsx_column_name(int column);

}  // namespace tarvo
