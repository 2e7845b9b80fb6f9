#pragma once
// Cell values the writer library cannot write as they are, set right in the finished workbook:
// it writes numbers with 16 significant digits, which loses the last digit of some doubles,
// and it writes an empty text as no cell at all, which reads back as a missing value.

#include <QByteArray>
#include <QString>
#include <vector>

namespace tarvo {

struct XlsxCellFix {
    QByteArray ref;   // "B2"
    QByteArray text;  // the cell's value as it must stand in the sheet's XML (already escaped)
};

// The cell reference of a 0-based row and column ("A1" for 0, 0).
QByteArray xlsx_cell_ref(unsigned row, int column);

// The digits the library writes for a number when they read back as the same double, or else
// the shortest digits that do (which then need a fix).
bool xlsx_number_needs_fix(double value, QByteArray& exact_text);

// Sets the value of each listed cell of each sheet (sheet i is sheets[i], 1-based part name
// sheet<i+1>.xml) in the workbook file, fixes in the order the cells were written. Throws
// XlsxError when the file cannot be read or written.
void apply_xlsx_cell_fixes(const QString& path, const std::vector<std::vector<XlsxCellFix>>& sheets);

}  // namespace tarvo
