/*
 * Chooses fonts for a line of text, encodes it and measures it. shape() splits the line into runs,
 * encode() gives the bytes for a run's font, and width() adds up the runs. Embedded faces are
 * loaded on the first coverage question, and both fonts and coverage answers are cached for the
 * life of the object.
 */
#include "core/formats/pdf_fonts.h"

#include <QFile>
#include <QTextCodec>
#include <hpdf_fontdef.h>

namespace tarvo {

// codecForName() returns null when Qt lacks the codec; shape() then uses the embedded faces alone.
PdfFonts::PdfFonts(PdfDocument& document) : document_(document), codepage_(QTextCodec::codecForName("windows-1250"))
{
    dejavu_[0].file = dejavu_font(false);
    dejavu_[1].file = dejavu_font(true);
    cjk_.file = cjk_font();
}

HPDF_Font PdfFonts::standard_font(PdfFont font)
{
    const int index = font == PdfFont::HelveticaBold ? 1 : 0;
    if (standard_[index] == nullptr) {
        standard_[index] = HPDF_GetFont(document_.get(), index == 1 ? "Helvetica-Bold" : "Helvetica", "CP1250");
        document_.check("standard font");
    }
    return standard_[index];
}

void PdfFonts::load(EmbeddedFace& face)
{
    // Set before trying, so that a missing or damaged file is not loaded again for each character.
    face.loaded = true;
    if (!face.file) {
        return;
    }
    HPDF_Doc doc = document_.get();
    const QByteArray path = QFile::encodeName(face.file->path);
    // A collection holds several faces and needs the index; a plain font file is loaded without
    // it. HPDF_TRUE embeds the font in the PDF.
    const char* name =
        face.file->path.endsWith(QLatin1String(".ttc"), Qt::CaseInsensitive)
            ? HPDF_LoadTTFontFromFile2(doc, path.constData(), static_cast<HPDF_UINT>(face.file->index), HPDF_TRUE)
            : HPDF_LoadTTFontFromFile(doc, path.constData(), HPDF_TRUE);
    if (document_.ok() && name != nullptr) {
        face.def = HPDF_GetFontDef(doc, name);
    }
    if (document_.ok() && face.def != nullptr) {
        face.name = name;
    } else {
        // A damaged font file only narrows what can be printed.
        document_.clear();
    }
}

bool PdfFonts::face_covers(EmbeddedFace& face, QChar c)
{
    if (!face.loaded) {
        load(face);
    }
    if (face.name == nullptr) {
        return false;
    }
    auto found = face.covers.constFind(c.unicode());
    if (found == face.covers.constEnd()) {
        // Glyph 0 is TrueType's "missing glyph", so it means the face lacks the character. The
        // answer is cached either way, and the component glyphs are marked just on this first
        // lookup.
        const HPDF_UINT16 glyph = HPDF_TTFontDef_GetGlyphid(face.def, c.unicode());
        if (glyph != 0) {
            use_components(face, glyph);
        }
        found = face.covers.insert(c.unicode(), glyph != 0);
    }
    return found.value();
}

void PdfFonts::use_components(EmbeddedFace& face, HPDF_UINT16 glyph)
{
    // The writer embeds the glyphs it draws but not the parts composite glyphs are made of, so
    // those are marked here; otherwise such characters print blank.
    if (!face.glyphs) {
        face.glyphs = std::make_unique<TrueTypeGlyphs>(face.file->path, face.file->index);
    }
    auto* attr = static_cast<HPDF_TTFontDefAttr>(face.def->attr);
    if (attr == nullptr || attr->glyph_tbl.flgs == nullptr) {
        return;
    }
    for (const std::uint16_t part : face.glyphs->components(glyph)) {
        // flgs is indexed by glyph number, so a part number beyond the font's glyph count must not
        // be written.
        if (part < attr->num_glyphs) {
            attr->glyph_tbl.flgs[part] = 1;
        }
    }
}

// Call only after face_covers() returned true for this face: that guarantees a loaded face with a
// name. The "UTF-8" encoding relies on PdfDocument having enabled the UTF encodings, and matches
// the bytes encode() makes.
HPDF_Font PdfFonts::face_font(EmbeddedFace& face)
{
    if (face.font == nullptr) {
        face.font = HPDF_GetFont(document_.get(), face.name, "UTF-8");
        document_.check("Unicode font");
    }
    return face.font;
}

std::vector<PdfTextRun> PdfFonts::shape(const QString& line, PdfFont font)
{
    if (line.isEmpty()) {
        return {};
    }
    // All or nothing for the line: "Ćao" is one Helvetica run, but "Ćao 你好" becomes "Ćao " in
    // DejaVu and "你好" in the CJK font, given that both are installed.
    if (codepage_ != nullptr && codepage_->canEncode(line)) {
        return {{standard_font(font), false, line}};
    }
    // Each character from the first font of the chain that has it; blanks stay in the run they
    // follow. A character no font has is left out rather than printed as an empty box.
    EmbeddedFace& unicode_face = dejavu_[font == PdfFont::HelveticaBold ? 1 : 0];
    std::vector<PdfTextRun> runs;
    for (const QChar c : line) {
        // Keeps a blank from switching fonts between words. A leading blank has no run to join and
        // is looked up like other characters.
        if (c == QLatin1Char(' ') && !runs.empty()) {
            runs.back().text += c;
            continue;
        }
        EmbeddedFace* face = nullptr;
        if (face_covers(unicode_face, c)) {
            face = &unicode_face;
        } else if (face_covers(cjk_, c)) {
            face = &cjk_;
        }
        PdfTextRun piece;
        if (face != nullptr) {
            piece = {face_font(*face), true, QString(c)};
        } else if (codepage_ != nullptr && codepage_->canEncode(c)) {
            piece = {standard_font(font), false, QString(c)};
        } else {
            continue;
        }
        // Comparing handles works because standard_font() and face_font() return the same cached
        // handle for the same font.
        if (!runs.empty() && runs.back().font == piece.font) {
            runs.back().text += c;
        } else {
            runs.push_back(piece);
        }
    }
    return runs;
}

QByteArray PdfFonts::encode(const PdfTextRun& run) const
{
    // shape() makes non-Unicode runs only when codepage_ is set, so it is not null here.
    return run.unicode ? run.text.toUtf8() : codepage_->fromUnicode(run.text);
}

double PdfFonts::width(const QString& line, PdfFont font, double size)
{
    double total = 0;
    for (const PdfTextRun& run : shape(line, font)) {
        const QByteArray bytes = encode(run);
        const HPDF_TextWidth w = HPDF_Font_TextWidth(run.font, reinterpret_cast<const HPDF_BYTE*>(bytes.constData()),
                                                     static_cast<HPDF_UINT>(bytes.size()));
        document_.check("measuring text");
        // libharu gives widths in thousandths of the font size: 2000 at size 10 is 20 points.
        // Characters that shape() left out add nothing, so the sum matches the runs.
        total += w.width * size / 1000.0;
    }
    return total;
}

}  // namespace tarvo
