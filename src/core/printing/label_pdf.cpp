#include "core/printing/label_pdf.h"

#include "core/base/formatting.h"
#include "core/formats/pdf_canvas.h"
#include "core/formats/qr_code.h"

#include <QHash>

namespace tarvo {

namespace {
// The printed QR code: 6-pixel modules and a narrow quiet zone, shown 80 × 80 points.
constexpr int LABEL_QR_MODULE_PX = 6;
constexpr int LABEL_QR_QUIET_MODULES = 2;
constexpr double LABEL_QR_SIZE = 80;
}  // namespace

LabelLine label_line_from_item(const LabelItem& item)
{
    return {item.code + QStringLiteral(" - ") + item.name, item.warehouse, item.location, item.lot,
            format_quantity(item.quantity)};
}

LabelItem label_item_from_stock_row(const Row& row)
{
    return {row.text(QStringLiteral("item_code")), row.text(QStringLiteral("item_name")),
            row.text(QStringLiteral("wh_name")),   row.text(QStringLiteral("loc_code")),
            row.text(QStringLiteral("lot")),       row.real(QStringLiteral("qty"))};
}

QString generate_label_data(const LabelLine& line)
{
    return QStringList{QStringLiteral("ITEM"), line.item,     QStringLiteral("WH"),  line.warehouse,
                       QStringLiteral("LOC"),  line.location, QStringLiteral("LOT"), line.lot,
                       QStringLiteral("QTY"),  line.quantity}
        .join(QLatin1Char('|'));
}

QByteArray generate_labels_pdf(const std::vector<LabelLine>& lines, const QString& kind_text, int copies,
                               const LabelProgress& progress)
{
    PdfCanvas pdf;
    const double W = pdf.width();
    const double H = pdf.height();
    const double text_width = W - 100;
    const int total = copies * static_cast<int>(lines.size());

    // Copies repeat the same codes; each is made once.
    QHash<QString, QByteArray> codes;
    double y = H - 50;
    int done = 0;
    for (int copy = 0; copy < copies; ++copy) {
        for (const LabelLine& line : lines) {
            if (y < 100) {
                pdf.new_page();
                y = H - 50;
            }
            pdf.draw_text_fitted(50, y, kind_text + QStringLiteral(" Etiketa"), PdfFont::HelveticaBold, 16, text_width);
            y -= 30;
            const QString texts[] = {
                QStringLiteral("Artikal: ") + line.item,      QStringLiteral("Skladište: ") + line.warehouse,
                QStringLiteral("Lokacija: ") + line.location, QStringLiteral("Lot: ") + line.lot,
                QStringLiteral("Količina: ") + line.quantity,
            };
            for (int i = 0; i < 5; ++i) {
                pdf.draw_text_fitted(50, y, texts[i], PdfFont::Helvetica, 12, text_width);
                y -= i < 4 ? 20 : 40;
            }
            const QString payload = generate_label_data(line);
            auto found = codes.find(payload);
            if (found == codes.end()) {
                found = codes.insert(payload, qr_png(payload, LABEL_QR_MODULE_PX, LABEL_QR_QUIET_MODULES));
            }
            pdf.draw_png(found.value(), W - 130, y - LABEL_QR_SIZE, LABEL_QR_SIZE, LABEL_QR_SIZE);
            y -= 100;
            if (progress && !progress(++done, total)) {
                return QByteArray();
            }
        }
    }
    return pdf.to_bytes();
}

}  // namespace tarvo
