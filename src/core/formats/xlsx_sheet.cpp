/*
 * Turns a column number into its letters; zero or less gives an empty text.
 */
#include "core/formats/xlsx_sheet.h"

namespace tarvo {

QString xlsx_column_name(int column)
{
    QString name;
    while (column > 0) {
        // There is no letter for zero, hence the minus 1: 28 gives B, then 1 gives A, together
        // "AB".
        const int rest = (column - 1) % 26;
        name.prepend(QChar('A' + rest));
        column = (column - 1) / 26;
    }
    return name;
}

}  // namespace tarvo
