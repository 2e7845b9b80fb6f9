#pragma once
// The printed reorder list: heading, the date printed, one table row per item to order, page
// numbers on every page.

#include "core/reports/reorder_list.h"

#include <QByteArray>
#include <QDateTime>
#include <vector>

namespace tarvo {

// Throws PdfError.
QByteArray generate_reorder_pdf(const std::vector<ReorderRow>& rows, const QDateTime& printed_at);

// Writes the PDF, replacing an existing file only when it was written whole. Throws PdfError.
void write_reorder_pdf(const std::vector<ReorderRow>& rows, const QString& path);

}  // namespace tarvo
