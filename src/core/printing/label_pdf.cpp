#include "core/printing/label_pdf.h"

#include "core/reports/expiry.h"

#include "core/base/formatting.h"
#include "core/formats/pdf_canvas.h"
#include "core/formats/qr_code.h"

#include <map>
#include <utility>

namespace tarvo {

namespace {
// The printed QR code: a narrow quiet zone, 80 × 80 points in all.
constexpr int LABEL_QR_QUIET_MODULES = 2;
constexpr double LABEL_QR_SIZE = 80;

constexpr double ITEM_SIZE = 12;
constexpr double ITEM_MIN_SIZE = 8;
constexpr int ITEM_MAX_LINES = 3;

struct ItemLines {
    QStringList lines;
    double size = ITEM_SIZE;
    double leading = ITEM_SIZE;
};

// The item text in as few lines as it needs at 12 points, then at smaller sizes down to 8; only
// a text that three lines at 8 points cannot hold is cut, with an ellipsis.
ItemLines fit_item_lines(PdfCanvas& pdf, const QString& text, double width)
{
    ItemLines out;
    for (double size = ITEM_SIZE; size >= ITEM_MIN_SIZE; size -= 1) {
        out.size = size;
        out.leading = size * 1.15;
        out.lines = pdf.wrap_text(text, PdfFont::Helvetica, size, width);
        if (out.lines.size() <= ITEM_MAX_LINES) {
            return out;
        }
    }
    out.lines = out.lines.mid(0, ITEM_MAX_LINES);
    QString& last = out.lines.last();
    const QString ellipsis(QChar(0x2026));
    while (!last.isEmpty() && pdf.text_width(last + ellipsis, PdfFont::Helvetica, out.size) > width) {
        last.chop(1);
    }
    last += ellipsis;
    return out;
}

}  // namespace

LabelLine label_line_from_item(const LabelItem& item)
{
    return {item.code + QStringLiteral(" - ") + item.name,
            item.warehouse,
            item.location,
            item.lot,
            format_quantity(item.quantity),
            item.expiry};
}

LabelItem label_item_from_stock_row(const Row& row)
{
    return {row.text(QStringLiteral("item_code")),
            row.text(QStringLiteral("item_name")),
            row.text(QStringLiteral("wh_name")),
            row.text(QStringLiteral("loc_code")),
            row.text(QStringLiteral("lot")),
            row.real(QStringLiteral("qty")),
            expiry_day(row.text(QStringLiteral("expiry_date")))};
}

QString generate_label_data(const LabelLine& line)
{
    QStringList fields{QStringLiteral("ITEM"), line.item,     QStringLiteral("WH"),  line.warehouse,
                       QStringLiteral("LOC"),  line.location, QStringLiteral("LOT"), line.lot,
                       QStringLiteral("QTY"),  line.quantity};
    if (!line.expiry.isEmpty()) {
        fields << QStringLiteral("EXP") << line.expiry;
    }
    return fields.join(QLatin1Char('|'));
}

QByteArray generate_labels_pdf(const std::vector<LabelLine>& lines, const QString& kind_text, int copies,
                               const LabelProgress& progress, QStringList* left_out,
                               std::vector<std::size_t>* left_out_lines)
{
    // Codes first: a line that cannot be encoded is left out of every copy, the others printed.
    // Copies repeat the same codes, so each is made once.
    // A map: its elements stay where they are while others are added.
    std::map<QString, QrMatrix> codes;
    std::vector<std::pair<const LabelLine*, const QrMatrix*>> printable;
    // The caller names the lines left out to the user.
    const auto leave_out = [&](const LabelLine& line) {
        if (left_out != nullptr && !left_out->contains(line.item)) {
            left_out->append(line.item);
        }
        if (left_out_lines != nullptr) {
            left_out_lines->push_back(static_cast<std::size_t>(&line - lines.data()));
        }
    };
    for (const LabelLine& line : lines) {
        const QString payload = generate_label_data(line);
        auto code = codes.find(payload);
        if (code == codes.end()) {
            QrMatrix symbol;
            try {
                symbol = encode_qr(payload);
            } catch (const QrCodeError&) {
                // An empty symbol marks the payload, so that the copies and equal lines skip it too.
                codes.emplace(payload, QrMatrix());
                leave_out(line);
                continue;
            }
            code = codes.emplace(payload, std::move(symbol)).first;
        }
        if (code->second.size == 0) {
            leave_out(line);
        } else {
            printable.push_back({&line, &code->second});
        }
    }
    if (printable.empty()) {
        return QByteArray();
    }

    PdfCanvas pdf;
    const double W = pdf.width();
    const double H = pdf.height();
    const double text_width = W - 100;
    const int total = copies * static_cast<int>(printable.size());

    double y = H - 50;
    int done = 0;
    for (int copy = 0; copy < copies; ++copy) {
        for (const auto& [line, code] : printable) {
            if (y < 100) {
                pdf.new_page();
                y = H - 50;
            }
            pdf.draw_text_fitted(50, y, kind_text + QStringLiteral(" Etiketa"), PdfFont::HelveticaBold, 16, text_width);
            y -= 30;
            // The item name wraps over up to three lines, smaller only as far as 8 points; the
            // extra lines take from the gap above the QR code, so every label keeps its height.
            const ItemLines item = fit_item_lines(pdf, QStringLiteral("Artikal: ") + line->item, text_width);
            for (int i = 0; i < item.lines.size(); ++i) {
                pdf.draw_text(50, y - i * item.leading, item.lines.at(i), PdfFont::Helvetica, item.size);
            }
            const double extra = (item.lines.size() - 1) * item.leading;
            y -= 20 + extra;
            const QString texts[] = {
                QStringLiteral("Skladište: ") + line->warehouse,
                QStringLiteral("Lokacija: ") + line->location,
                QStringLiteral("Lot: ") + line->lot
                    + (line->expiry.isEmpty() ? QString() : QStringLiteral("    Rok trajanja: ") + line->expiry),
                QStringLiteral("Količina: ") + line->quantity,
            };
            for (int i = 0; i < 4; ++i) {
                pdf.draw_text_fitted(50, y, texts[i], PdfFont::Helvetica, 12, text_width);
                y -= i < 3 ? 20 : 40 - extra;
            }
            pdf.draw_qr(*code, LABEL_QR_QUIET_MODULES, W - 130, y - LABEL_QR_SIZE, LABEL_QR_SIZE);
            y -= 100;
            if (progress && !progress(++done, total)) {
                return QByteArray();
            }
        }
    }
    return pdf.to_bytes();
}

}  // namespace tarvo
