// The canvas's text: printable lines, their width, drawing them, fitting them to a width by
// shrinking and cutting, and breaking them into lines.

#include "core/formats/pdf_canvas.h"

#include "core/formats/pdf_canvas_handle.h"

#include <algorithm>
#include <cmath>

namespace tarvo {

namespace {

const QChar ELLIPSIS(0x2026);

// Text as one printable line: breaks and other control characters become blanks; characters
// beyond the basic plane (emoji and the like, which the writer cannot address) are left out, and
// so are the invisible joiners and variation selectors that go with them.
QString printable_line(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() || c.isLowSurrogate() || c.category() == QChar::Other_Format
            || (c.unicode() >= 0xFE00 && c.unicode() <= 0xFE0F)) {
            continue;
        } else if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0)) {
            out += QLatin1Char(' ');
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

double PdfCanvas::measure(const QString& line, PdfFont font, double size)
{
    return h_->fonts.width(line, font, size);
}

void PdfCanvas::show_text(double x, double y, const QString& line, PdfFont font, double size)
{
    const std::vector<PdfTextRun> runs = h_->fonts.shape(line, font);
    if (runs.empty()) {
        return;
    }
    HPDF_Page_SetRGBFill(h_->page, 0, 0, 0);
    HPDF_Page_BeginText(h_->page);
    HPDF_Page_MoveTextPos(h_->page, static_cast<HPDF_REAL>(x), static_cast<HPDF_REAL>(y));
    for (const PdfTextRun& run : runs) {
        const QByteArray bytes = h_->fonts.encode(run);
        HPDF_Page_SetFontAndSize(h_->page, run.font, static_cast<HPDF_REAL>(size));
        HPDF_Page_ShowText(h_->page, bytes.constData());
    }
    HPDF_Page_EndText(h_->page);
    check("drawing text");
}

QString PdfCanvas::with_ellipsis(QString line, PdfFont font, double size, double max_width)
{
    while (!line.isEmpty() && measure(line + ELLIPSIS, font, size) > max_width) {
        line.chop(1);
    }
    return line + ELLIPSIS;
}

void PdfCanvas::draw_text(double x, double y, const QString& text, PdfFont font, double size)
{
    show_text(x, y, printable_line(text), font, size);
}

double PdfCanvas::text_width(const QString& text, PdfFont font, double size)
{
    return measure(printable_line(text), font, size);
}

void PdfCanvas::draw_text_fitted(double x, double y, const QString& text, PdfFont font, double size, double max_width,
                                 double min_size)
{
    QString line = printable_line(text);
    double w = measure(line, font, size);
    if (w > max_width && w > 0) {
        size = std::max(min_size, std::floor(size * max_width / w * 10) / 10);
        w = measure(line, font, size);
    }
    if (w > max_width) {
        line = with_ellipsis(line, font, size, max_width);
    }
    show_text(x, y, line, font, size);
}

QStringList PdfCanvas::wrap_text(const QString& text, PdfFont font, double size, double max_width)
{
    QString normalized = text;
    normalized.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList out;
    for (const QString& paragraph : normalized.split(QLatin1Char('\n'))) {
        const QStringList words = printable_line(paragraph).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QString line;
        for (const QString& word : words) {
            const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            if (measure(candidate, font, size) <= max_width) {
                line = candidate;
                continue;
            }
            if (!line.isEmpty()) {
                out << line;
                line.clear();
            }
            if (measure(word, font, size) <= max_width) {
                line = word;
                continue;
            }
            // A word wider than the column: break it where it no longer fits.
            for (const QChar c : word) {
                if (!line.isEmpty() && measure(line + c, font, size) > max_width) {
                    out << line;
                    line.clear();
                }
                line += c;
            }
        }
        out << line;
    }
    return out;
}

}  // namespace tarvo
