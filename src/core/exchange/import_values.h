#pragma once
// How a cell of an imported sheet becomes the value of its table column: numbers read as the
// forms read them, whole numbers, flags, codes from the program's lists and dates. A cell that
// cannot become its column's value refuses the row with the row, column, value and reason.

#include "core/base/localization.h"

#include <QString>
#include <QVariant>

namespace tarvo {

enum class Conversion { AsRead, Real, SignedReal, Flag, Integer, DayDate, Timestamp, Lot };

Conversion conversion_for(const QString& column);

// One sheet column that supplies a table column.
struct Mapping {
    int sheet_column;
    QString sheet_name;
    QString table_column;
    Conversion conversion;
};

// A record refused before it reached the database; `text` says where and why, in words.
struct RowRejected {
    QString text;
};

// How a cell read from a sheet is shown in a refusal.
QString shown_cell_value(const QVariant& value);

// The refusal texts: a cell's ("Row 3, column type, value "ABC": ...") and a whole row's.
QString cell_refusal(const Localization& l10n, int row, const QString& column, const QVariant& value,
                     const QString& reason);
QString row_refusal(const Localization& l10n, int row, const QString& reason);

// The column's value for the cell; an empty cell is NULL. Throws RowRejected.
QVariant convert_cell(const Mapping& m, const QString& table, const QVariant& value, int row, const Localization& l10n);

}  // namespace tarvo
