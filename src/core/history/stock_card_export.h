#pragma once
// The stock card written out: every movement of the selection to a workbook, or printed to a PDF
// with the item, the selection and the running figures.

#include "core/base/localization.h"
#include "core/history/stock_card.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <vector>

namespace tarvo {

class Database;

// The field names of the workbook's columns (those of the command line's history).
const QStringList& stock_card_columns();

// Writes every movement of the selection (after an opening row when the card starts on a day).
// Returns the number of movements. Throws DatabaseError or XlsxError.
int write_stock_card_workbook(Database& db, const StockCardFilter& filter, const QString& path);

// The printed card. Throws DatabaseError or PdfError.
QByteArray generate_stock_card_pdf(Database& db, const StockCardFilter& filter, const QDateTime& printed_at);

// "A-1 - Vijak · W1 · R1 · lot P1 · 2024-01-01 – 2024-12-31": the selection in words (the
// printed card's are Serbian, as its other texts).
QString stock_card_selection_text(Database& db, const StockCardFilter& filter,
                                  const Localization& l10n = serbian_localization());

}  // namespace tarvo
