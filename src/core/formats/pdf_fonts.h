#pragma once
// The fonts a PDF text is drawn in. Helvetica and Helvetica-Bold with the Central European code
// page serve every text that code page holds; any other text takes each character from the
// first embedded font that has it (DejaVu Sans of the weight asked for, then the installed CJK
// font), loaded when a text first needs it. Characters no font has are left out.

#include "core/formats/font_files.h"
#include "core/formats/pdf_canvas.h"
#include "core/formats/pdf_document.h"
#include "core/formats/truetype_glyphs.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

class QTextCodec;

namespace tarvo {

// A piece of a text drawn in one font.
struct PdfTextRun {
    HPDF_Font font = nullptr;
    bool unicode = false;
    QString text;
};

class PdfFonts {
public:
    explicit PdfFonts(PdfDocument& document);
    PdfFonts(const PdfFonts&) = delete;
    PdfFonts& operator=(const PdfFonts&) = delete;

    // One printable line (no control characters) as runs of one font each; blanks stay in the
    // run they follow.
    std::vector<PdfTextRun> shape(const QString& line, PdfFont font);
    // The bytes of a run as its font reads them.
    QByteArray encode(const PdfTextRun& run) const;
    // The width of a printable line in points.
    double width(const QString& line, PdfFont font, double size);

private:
    // An embedded TrueType face, loaded when a text first needs it.
    struct EmbeddedFace {
        std::optional<FontFile> file;
        bool loaded = false;
        const char* name = nullptr;  // null when the file could not be used
        HPDF_FontDef def = nullptr;
        HPDF_Font font = nullptr;
        std::unique_ptr<TrueTypeGlyphs> glyphs;
        QHash<ushort, bool> covers;
    };

    HPDF_Font standard_font(PdfFont font);
    void load(EmbeddedFace& face);
    bool face_covers(EmbeddedFace& face, QChar c);
    void use_components(EmbeddedFace& face, HPDF_UINT16 glyph);
    HPDF_Font face_font(EmbeddedFace& face);

    PdfDocument& document_;
    QTextCodec* codepage_;
    HPDF_Font standard_[2] = {nullptr, nullptr};
    // The fallback chain after the standard fonts: DejaVu of the weight asked for, then CJK.
    EmbeddedFace dejavu_[2];
    EmbeddedFace cjk_;
};

}  // namespace tarvo
