#pragma once
// Reads the first sheet of an XLSX workbook into named columns with typed cells.
//
// The first non-blank row gives the column names (as texts); every later non-blank row is one
// record and keeps its row number in the sheet. Blank rows are skipped, and cells right of the
// last named column are dropped. Cell values:
//   - texts (shared, inline, rich text runs joined, formula results) -> QString
//   - numbers -> qlonglong when whole (and exactly representable), else double
//   - numbers formatted as dates -> QString "YYYY-MM-DD", or "YYYY-MM-DD HH:MM:SS" when the
//     value has a time of day ("HH:MM:SS" for a pure time below one day)
//   - booleans -> bool; error cells -> their text, such as "#DIV/0!"
//   - empty cells -> an invalid QVariant; an empty text cell -> an empty QString
// Formula cells give their cached values; one without a cached value (a program that does not
// calculate wrote it) -> XlsxFormulaWithoutResult, never a silent empty cell. Anything unreadable or too large throws XlsxError
// with a reason a user can act on.

#include "core/formats/xlsx_error.h"
#include "core/formats/xlsx_sheet.h"

#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <vector>

namespace tarvo {

struct XlsxReadLimits {
    // Total bytes the parts read may expand to; guards against archives that inflate to
    // gigabytes from a few kilobytes.
    qint64 max_uncompressed_bytes = 256LL * 1024 * 1024;
    // Bytes one part (a sheet, the shared texts) may expand to; a part is also refused as
    // soon as it expands beyond the size the archive declares for it.
    qint64 max_part_bytes = 64LL * 1024 * 1024;
    // Records (non-blank rows below the header) accepted from one sheet.
    int max_rows = 500000;
};

struct XlsxFormulaWithoutResult {};

struct XlsxRecord {
    int row_number = 0;       // 1-based row of the sheet
    QVector<QVariant> cells;  // one per header column
};

struct XlsxTable {
    QStringList header;
    std::vector<XlsxRecord> records;
};

// on_progress, when given, is called with the number of sheet rows read so far, every few
// hundred rows, so a caller can keep its window painted during long reads.
XlsxTable read_xlsx(const QString& path, const XlsxReadLimits& limits = XlsxReadLimits(),
                    const std::function<void(int)>& on_progress = {});

}  // namespace tarvo

Q_DECLARE_METATYPE(tarvo::XlsxFormulaWithoutResult)
