#pragma once
// Warehouse labels: the QR payload of a stock line and the label PDF (three labels a page).

#include "core/db/row.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace tarvo {

// One stock line chosen for labels (as the stock view and the selection dialog hand it over).
struct LabelItem {
    QString code;
    QString name;
    QString warehouse;
    QString location;  // empty when none
    QString lot;       // empty when none
    double quantity = 0;
    QString expiry = QString();  // the day the stock expires ("2026-05-01"); empty when none
};

// The five texts a label prints and encodes, used exactly as they stand.
struct LabelLine {
    QString item;  // code " - " name
    QString warehouse;
    QString location;
    QString lot;
    QString quantity;            // two decimals, decimal point
    QString expiry = QString();  // printed beside the lot, encoded after the quantity; empty when none
};

LabelLine label_line_from_item(const LabelItem& item);

// The label item of one current-stock group (a row of get_current_stock).
LabelItem label_item_from_stock_row(const Row& row);

// ITEM|<item>|WH|<warehouse>|LOC|<location>|LOT|<lot>|QTY|<quantity>, and |EXP|<expiry> when the
// stock has an expiry date; values are not escaped.
QString generate_label_data(const LabelLine& line);

// Reports labels done out of the total; returning false cancels the whole PDF.
using LabelProgress = std::function<bool(int done, int total)>;

// Every line once per copy, in the order copy 1 (all lines), copy 2 (all lines), ...
// kind_text is the chosen kind's shown text (the heading is "<kind> Etiketa"). A line whose QR
// code cannot be made (a payload too long for any QR version) is left out, and its item text
// added to left_out once (and the line's index to left_out_lines); the other labels are written.
// Returns an empty array when cancelled or when every line was left out. Throws PdfError.
QByteArray generate_labels_pdf(const std::vector<LabelLine>& lines, const QString& kind_text, int copies,
                               const LabelProgress& progress = {}, QStringList* left_out = nullptr,
                               std::vector<std::size_t>* left_out_lines = nullptr);

}  // namespace tarvo
