#pragma once
// The shared texts of a workbook, which its text cells refer to by number.

#include "core/formats/xlsx_package.h"

#include <QString>
#include <vector>

namespace tarvo {

// Every text of the part in order, rich text runs joined and _xHHHH_ escapes decoded; none
// when part is empty or missing. Throws XlsxError beyond a bound on the number of texts.
std::vector<QString> read_xlsx_shared_strings(XlsxPackage& package, const QString& part);

}  // namespace tarvo
