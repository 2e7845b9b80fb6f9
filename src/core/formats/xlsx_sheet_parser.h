#pragma once
// Reads the cells of one sheet part into a table: the first non-blank row names the columns,
// every later non-blank row is a record (see read_xlsx for what the values are).

#include "core/formats/xlsx_number_formats.h"
#include "core/formats/xlsx_package.h"
#include "core/formats/xlsx_reader.h"

#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>
#include <vector>

namespace tarvo {

class XlsxXmlPull;

// What the rest of the workbook tells about the sheet's cells.
struct XlsxSheetContext {
    const std::vector<QString>& shared_strings;
    const XlsxStyles& styles;
    bool date1904 = false;
    int max_rows = 0;
    std::function<void(int)> on_progress;  // rows read so far, every few hundred rows
};

class XlsxSheetParser {
public:
    explicit XlsxSheetParser(XlsxSheetContext context) : context_(std::move(context)) {}

    XlsxTable read(XlsxPartSource& source);

private:
    // The state of the cell being read.
    struct Cell {
        QString ref;
        int column = 0;
        QString type;
        int style = -1;
        QString value;
        bool has_value = false;
        QString inline_text;
        bool has_inline = false;
        bool has_formula = false;
    };

    // The cell starting at the reader's position: its place, kind and style.
    static Cell cell_start(const XlsxXmlPull& xml, int row_number, int previous_column);
    QVariant cell_value(const Cell& cell) const;
    void finish_row(int row_number, QVector<QVariant>& cells, XlsxTable& table);

    XlsxSheetContext context_;
    bool header_found_ = false;
    int width_ = 0;
    qint64 stored_cells_ = 0;
};

}  // namespace tarvo
