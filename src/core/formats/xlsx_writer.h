#pragma once
// Writes XLSX workbooks: one or more named sheets, each with one header row (bold, thin border
// on four sides, centred, top-aligned) and data rows from row 2. Numbers become numeric cells,
// texts text cells, booleans boolean cells, and a null or invalid QVariant an empty cell;
// XlsxNumber and XlsxDate (xlsx_cells.h) become numbers and dates with their number format.
// Column widths are left alone.
//
// The workbook is assembled in a temporary file beside the target and moved over it only when
// complete, so a failure never leaves a half-written file (nor destroys an existing one).
// Failures throw XlsxError.

#include "core/formats/xlsx_error.h"

#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>
#include <vector>

namespace tarvo {

// The sheet name of every single-sheet workbook the program writes.
inline const QString DEFAULT_SHEET_NAME = QStringLiteral("Sheet1");

struct XlsxSheet {
    QString name = DEFAULT_SHEET_NAME;
    QStringList header;
    std::vector<QVariantList> rows;
};

// Writes all sheets in one go.
void write_xlsx(const QString& path, const std::vector<XlsxSheet>& sheets);
// One sheet named Sheet1.
void write_xlsx(const QString& path, const QStringList& header, const std::vector<QVariantList>& rows);

// Streams rows one at a time, for tables too large to collect first:
//   XlsxWriter w(path); w.add_sheet("Sheet1", header); w.add_row(values)...; w.finish();
// Rows go to the sheet added last. Destroying the writer without finish() writes nothing.
class XlsxWriter {
public:
    explicit XlsxWriter(const QString& path);
    ~XlsxWriter();
    XlsxWriter(const XlsxWriter&) = delete;
    XlsxWriter& operator=(const XlsxWriter&) = delete;

    void add_sheet(const QString& name, const QStringList& header);
    void add_row(const QVariantList& values);
    void add_row(const QVector<QVariant>& values);
    // Completes the workbook and moves it to the target path.
    void finish();

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

}  // namespace tarvo
