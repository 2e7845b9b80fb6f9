#include "core/formats/pdf_canvas.h"

#include "core/formats/qr_code.h"

#include "core/base/file_targets.h"
#include "core/formats/font_files.h"
#include "core/formats/truetype_glyphs.h"

#include <QFile>
#include <QHash>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextCodec>
#include <algorithm>
#include <cmath>
#include <optional>
#include <hpdf.h>
#include <hpdf_fontdef.h>

namespace tarvo {

namespace {

// Helvetica's ascender and descender in units of the font size; they place a line of text
// inside its line box. Close enough for the Unicode font too.
constexpr double ASCENT = 0.718;
constexpr double DESCENT = 0.207;
const QChar ELLIPSIS(0x2026);

QString describe_error(HPDF_STATUS code)
{
    switch (code) {
    case HPDF_FAILD_TO_ALLOC_MEM:
        return QStringLiteral("not enough memory");
    case HPDF_FILE_IO_ERROR:
    case HPDF_FILE_OPEN_ERROR:
        return QStringLiteral("a file could not be read");
    case HPDF_INVALID_PNG_IMAGE:
    case HPDF_LIBPNG_ERROR:
        return QStringLiteral("invalid PNG image");
    case HPDF_INVALID_FONTDEF_DATA:
    case HPDF_TTF_CANNOT_EMBEDDING_FONT:
    case HPDF_TTF_INVALID_CMAP:
    case HPDF_TTF_INVALID_FOMAT:
    case HPDF_TTF_MISSING_TABLE:
        return QStringLiteral("the font cannot be used");
    case HPDF_STRING_OUT_OF_RANGE:
        return QStringLiteral("text too long");
    default:
        return QStringLiteral("PDF writer error");
    }
}

// The first failure the writer reports; the canvas turns it into an exception after the call.
struct ErrorState {
    HPDF_STATUS error = HPDF_OK;
    HPDF_STATUS detail = HPDF_OK;
};

void on_hpdf_error(HPDF_STATUS error_no, HPDF_STATUS detail_no, void* user_data)
{
    auto* state = static_cast<ErrorState*>(user_data);
    if (state->error == HPDF_OK) {
        state->error = error_no;
        state->detail = detail_no;
    }
}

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

double PdfTable::width() const
{
    double w = 0;
    for (double c : column_widths) {
        w += c;
    }
    return w;
}

namespace {

// A piece of a text drawn in one font.
struct Run {
    HPDF_Font font = nullptr;
    bool unicode = false;
    QString text;
};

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

}  // namespace

struct PdfCanvas::Handle {
    HPDF_Doc doc = nullptr;
    HPDF_Page page = nullptr;
    std::vector<HPDF_Page> pages;
    ErrorState status;
    HPDF_Font standard[2] = {nullptr, nullptr};
    // The fallback chain after the standard fonts: DejaVu of the weight asked for, then CJK.
    EmbeddedFace dejavu[2];
    EmbeddedFace cjk;
    QHash<QByteArray, HPDF_Image> images;
    QTextCodec* codepage = QTextCodec::codecForName("windows-1250");

    void check(const char* what);
    HPDF_Font standard_font(PdfFont font);
    bool face_covers(EmbeddedFace& face, QChar c);
    void use_components(EmbeddedFace& face, HPDF_UINT16 glyph);
    HPDF_Font face_font(EmbeddedFace& face);
    std::vector<Run> shape(const QString& line, PdfFont font);

    ~Handle()
    {
        if (doc != nullptr) {
            HPDF_Free(doc);
        }
    }
};

struct PdfCanvas::TableLayout {
    std::vector<double> heights;
    std::vector<std::vector<QStringList>> lines;  // per row, per cell
};

PdfCanvas::PdfCanvas() : h_(std::make_unique<Handle>())
{
    h_->doc = HPDF_New(on_hpdf_error, &h_->status);
    if (h_->doc == nullptr) {
        throw PdfError(QStringLiteral("the PDF writer could not start"));
    }
    HPDF_SetCompressionMode(h_->doc, HPDF_COMP_ALL);
    HPDF_UseUTFEncodings(h_->doc);
    check("start");
    h_->dejavu[0].file = dejavu_font(false);
    h_->dejavu[1].file = dejavu_font(true);
    h_->cjk.file = cjk_font();
    new_page();
}

PdfCanvas::~PdfCanvas() = default;

void PdfCanvas::check(const char* what)
{
    h_->check(what);
}

void PdfCanvas::Handle::check(const char* what)
{
    if (status.error == HPDF_OK) {
        return;
    }
    const ErrorState failure = status;
    status = ErrorState();
    HPDF_ResetError(doc);
    throw PdfError(QStringLiteral("%1 (%2, code 0x%3/%4)")
                       .arg(describe_error(failure.error), QLatin1String(what))
                       .arg(static_cast<unsigned>(failure.error), 4, 16, QLatin1Char('0'))
                       .arg(static_cast<unsigned>(failure.detail)));
}

double PdfCanvas::width() const
{
    return HPDF_Page_GetWidth(h_->page);
}

double PdfCanvas::height() const
{
    return HPDF_Page_GetHeight(h_->page);
}

void PdfCanvas::new_page()
{
    h_->page = HPDF_AddPage(h_->doc);
    check("new page");
    HPDF_Page_SetSize(h_->page, HPDF_PAGE_SIZE_A4, HPDF_PAGE_PORTRAIT);
    check("page size");
    h_->pages.push_back(h_->page);
    ++page_count_;
}

void PdfCanvas::go_to_page(int index)
{
    if (index < 0 || index >= page_count_) {
        throw PdfError(QStringLiteral("no page %1").arg(index + 1));
    }
    h_->page = h_->pages[static_cast<std::size_t>(index)];
}

HPDF_Font PdfCanvas::Handle::standard_font(PdfFont font)
{
    const int index = font == PdfFont::HelveticaBold ? 1 : 0;
    if (standard[index] == nullptr) {
        standard[index] = HPDF_GetFont(doc, index == 1 ? "Helvetica-Bold" : "Helvetica", "CP1250");
        check("standard font");
    }
    return standard[index];
}

bool PdfCanvas::Handle::face_covers(EmbeddedFace& face, QChar c)
{
    if (!face.loaded) {
        face.loaded = true;
        if (face.file) {
            const QByteArray path = QFile::encodeName(face.file->path);
            const char* name = face.file->path.endsWith(QLatin1String(".ttc"), Qt::CaseInsensitive)
                                   ? HPDF_LoadTTFontFromFile2(doc, path.constData(),
                                                              static_cast<HPDF_UINT>(face.file->index), HPDF_TRUE)
                                   : HPDF_LoadTTFontFromFile(doc, path.constData(), HPDF_TRUE);
            if (status.error == HPDF_OK && name != nullptr) {
                face.def = HPDF_GetFontDef(doc, name);
            }
            if (status.error == HPDF_OK && face.def != nullptr) {
                face.name = name;
            } else {
                // A damaged font file only narrows what can be printed.
                status = ErrorState();
                HPDF_ResetError(doc);
            }
        }
    }
    if (face.name == nullptr) {
        return false;
    }
    auto found = face.covers.constFind(c.unicode());
    if (found == face.covers.constEnd()) {
        const HPDF_UINT16 glyph = HPDF_TTFontDef_GetGlyphid(face.def, c.unicode());
        if (glyph != 0) {
            use_components(face, glyph);
        }
        found = face.covers.insert(c.unicode(), glyph != 0);
    }
    return found.value();
}

void PdfCanvas::Handle::use_components(EmbeddedFace& face, HPDF_UINT16 glyph)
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
        if (part < attr->num_glyphs) {
            attr->glyph_tbl.flgs[part] = 1;
        }
    }
}

HPDF_Font PdfCanvas::Handle::face_font(EmbeddedFace& face)
{
    if (face.font == nullptr) {
        face.font = HPDF_GetFont(doc, face.name, "UTF-8");
        check("Unicode font");
    }
    return face.font;
}

std::vector<Run> PdfCanvas::Handle::shape(const QString& line, PdfFont font)
{
    if (line.isEmpty()) {
        return {};
    }
    if (codepage != nullptr && codepage->canEncode(line)) {
        return {{standard_font(font), false, line}};
    }
    // Each character from the first font of the chain that has it; blanks stay in the run they
    // follow. A character no font has is left out rather than printed as an empty box.
    EmbeddedFace& unicode_face = dejavu[font == PdfFont::HelveticaBold ? 1 : 0];
    std::vector<Run> runs;
    for (const QChar c : line) {
        if (c == QLatin1Char(' ') && !runs.empty()) {
            runs.back().text += c;
            continue;
        }
        EmbeddedFace* face = nullptr;
        if (face_covers(unicode_face, c)) {
            face = &unicode_face;
        } else if (face_covers(cjk, c)) {
            face = &cjk;
        }
        Run piece;
        if (face != nullptr) {
            piece = {face_font(*face), true, QString(c)};
        } else if (codepage != nullptr && codepage->canEncode(c)) {
            piece = {standard_font(font), false, QString(c)};
        } else {
            continue;
        }
        if (!runs.empty() && runs.back().font == piece.font) {
            runs.back().text += c;
        } else {
            runs.push_back(piece);
        }
    }
    return runs;
}

namespace {
QByteArray encode(QTextCodec* codepage, bool unicode, const QString& text)
{
    return unicode ? text.toUtf8() : codepage->fromUnicode(text);
}
}  // namespace

double PdfCanvas::measure(const QString& line, PdfFont font, double size)
{
    double total = 0;
    for (const Run& run : h_->shape(line, font)) {
        const QByteArray bytes = encode(h_->codepage, run.unicode, run.text);
        const HPDF_TextWidth w = HPDF_Font_TextWidth(run.font, reinterpret_cast<const HPDF_BYTE*>(bytes.constData()),
                                                     static_cast<HPDF_UINT>(bytes.size()));
        check("measuring text");
        total += w.width * size / 1000.0;
    }
    return total;
}

void PdfCanvas::show_text(double x, double y, const QString& line, PdfFont font, double size)
{
    const std::vector<Run> runs = h_->shape(line, font);
    if (runs.empty()) {
        return;
    }
    HPDF_Page_SetRGBFill(h_->page, 0, 0, 0);
    HPDF_Page_BeginText(h_->page);
    HPDF_Page_MoveTextPos(h_->page, static_cast<HPDF_REAL>(x), static_cast<HPDF_REAL>(y));
    for (const Run& run : runs) {
        const QByteArray bytes = encode(h_->codepage, run.unicode, run.text);
        HPDF_Page_SetFontAndSize(h_->page, run.font, static_cast<HPDF_REAL>(size));
        HPDF_Page_ShowText(h_->page, bytes.constData());
    }
    HPDF_Page_EndText(h_->page);
    check("drawing text");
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
        while (!line.isEmpty() && measure(line + ELLIPSIS, font, size) > max_width) {
            line.chop(1);
        }
        line += ELLIPSIS;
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

void PdfCanvas::draw_png(const QByteArray& png, double x, double y, double w, double h)
{
    HPDF_Image image = h_->images.value(png, nullptr);
    if (image == nullptr) {
        image = HPDF_LoadPngImageFromMem(h_->doc, reinterpret_cast<const HPDF_BYTE*>(png.constData()),
                                         static_cast<HPDF_UINT>(png.size()));
        check("loading an image");
        h_->images.insert(png, image);
    }
    const double iw = HPDF_Image_GetWidth(image);
    const double ih = HPDF_Image_GetHeight(image);
    if (iw <= 0 || ih <= 0) {
        throw PdfError(QStringLiteral("invalid PNG image (empty)"));
    }
    const double scale = std::min(w / iw, h / ih);
    const double dw = iw * scale;
    const double dh = ih * scale;
    HPDF_Page_DrawImage(h_->page, image, static_cast<HPDF_REAL>(x + (w - dw) / 2),
                        static_cast<HPDF_REAL>(y + (h - dh) / 2), static_cast<HPDF_REAL>(dw),
                        static_cast<HPDF_REAL>(dh));
    check("drawing an image");
}

void PdfCanvas::draw_qr(const QrMatrix& symbol, int quiet_modules, double x, double y, double side)
{
    if (symbol.size <= 0) {
        return;
    }
    const double module = side / (symbol.size + 2 * quiet_modules);
    HPDF_Page_GSave(h_->page);
    // Module units from the symbol's top-left corner, so the rectangles are small whole numbers.
    HPDF_Page_Concat(h_->page, static_cast<HPDF_REAL>(module), 0, 0, static_cast<HPDF_REAL>(-module),
                     static_cast<HPDF_REAL>(x + quiet_modules * module),
                     static_cast<HPDF_REAL>(y + side - quiet_modules * module));
    HPDF_Page_SetGrayFill(h_->page, 0);
    // Each run of dark modules in a row is a rectangle, carried down while the rows below have
    // the same run: fewer rectangles to write.
    struct Run {
        int start, end, top;
    };
    std::vector<Run> open;
    std::vector<Run> next;
    const auto draw_run = [this](const Run& run, int bottom) {
        HPDF_Page_Rectangle(h_->page, static_cast<HPDF_REAL>(run.start), static_cast<HPDF_REAL>(run.top),
                            static_cast<HPDF_REAL>(run.end - run.start), static_cast<HPDF_REAL>(bottom - run.top));
    };
    for (int row = 0; row <= symbol.size; ++row) {
        next.clear();
        std::size_t carried = 0;
        for (int col = 0; row < symbol.size && col < symbol.size;) {
            if (!symbol.at(col, row)) {
                ++col;
                continue;
            }
            const int start = col;
            while (col < symbol.size && symbol.at(col, row)) {
                ++col;
            }
            Run run{start, col, row};
            // The runs of both rows are in column order: find one that ends the same way.
            while (carried < open.size() && open[carried].start < start) {
                draw_run(open[carried++], row);
            }
            if (carried < open.size() && open[carried].start == start && open[carried].end == col) {
                run.top = open[carried++].top;
            }
            next.push_back(run);
        }
        while (carried < open.size()) {
            draw_run(open[carried++], row);
        }
        std::swap(open, next);
    }
    HPDF_Page_Fill(h_->page);
    HPDF_Page_GRestore(h_->page);
    check("drawing a QR code");
}

void PdfCanvas::set_fill(const QColor& c)
{
    HPDF_Page_SetRGBFill(h_->page, static_cast<HPDF_REAL>(c.redF()), static_cast<HPDF_REAL>(c.greenF()),
                         static_cast<HPDF_REAL>(c.blueF()));
}

void PdfCanvas::set_stroke(const QColor& c)
{
    HPDF_Page_SetRGBStroke(h_->page, static_cast<HPDF_REAL>(c.redF()), static_cast<HPDF_REAL>(c.greenF()),
                           static_cast<HPDF_REAL>(c.blueF()));
}

PdfCanvas::TableLayout PdfCanvas::layout_table(const PdfTable& table, double max_row_height)
{
    TableLayout layout;
    layout.heights.reserve(table.rows.size());
    layout.lines.reserve(table.rows.size());
    for (const PdfTable::Row& row : table.rows) {
        std::vector<QStringList> cells;
        double content = 0;
        for (std::size_t c = 0; c < row.cells.size() && c < table.column_widths.size(); ++c) {
            const PdfTable::Cell& cell = row.cells[c];
            const double text_w = std::max(1.0, table.column_widths[c] - 2 * table.padding_x);
            QStringList lines = wrap_text(cell.text, cell.style.font, cell.style.size, text_w);
            const double line_h = cell.style.size * table.leading;
            // A row taller than a page keeps only the lines that fit and marks the cut.
            const int fit = std::max(1, static_cast<int>((max_row_height - 2 * table.padding_y) / line_h));
            if (lines.size() > fit) {
                lines = lines.mid(0, fit);
                QString& last = lines.last();
                while (!last.isEmpty() && measure(last + ELLIPSIS, cell.style.font, cell.style.size) > text_w) {
                    last.chop(1);
                }
                last += ELLIPSIS;
            }
            content = std::max(content, lines.size() * line_h);
            cells.push_back(lines);
        }
        layout.heights.push_back(std::max(table.min_row_height, content + 2 * table.padding_y));
        layout.lines.push_back(std::move(cells));
    }
    return layout;
}

void PdfCanvas::draw_rows(const PdfTable& table, const TableLayout& layout, const std::vector<int>& rows, double x,
                          double top)
{
    struct Box {
        double x, y, w, h;
        const PdfTable::Cell* cell;
        const QStringList* lines;
    };
    std::vector<Box> boxes;
    double row_top = top;
    for (int r : rows) {
        const double h = layout.heights[static_cast<std::size_t>(r)];
        double cx = x;
        const auto& cells = table.rows[static_cast<std::size_t>(r)].cells;
        for (std::size_t c = 0; c < table.column_widths.size(); ++c) {
            const double w = table.column_widths[c];
            if (c < cells.size()) {
                boxes.push_back({cx, row_top - h, w, h, &cells[c], &layout.lines[static_cast<std::size_t>(r)][c]});
            }
            cx += w;
        }
        row_top -= h;
    }

    for (const Box& b : boxes) {
        if (b.cell->style.background.isValid()) {
            set_fill(b.cell->style.background);
            HPDF_Page_Rectangle(h_->page, static_cast<HPDF_REAL>(b.x), static_cast<HPDF_REAL>(b.y),
                                static_cast<HPDF_REAL>(b.w), static_cast<HPDF_REAL>(b.h));
            HPDF_Page_Fill(h_->page);
        }
    }
    check("cell backgrounds");

    for (const Box& b : boxes) {
        const CellStyle& s = b.cell->style;
        const QStringList& lines = *b.lines;
        const double line_h = s.size * table.leading;
        const double block_h = lines.size() * line_h;
        double block_top = b.y + b.h - table.padding_y;
        if (s.valign == VAlign::Middle) {
            block_top = b.y + (b.h + block_h) / 2;
        } else if (s.valign == VAlign::Bottom) {
            block_top = b.y + table.padding_y + block_h;
        }
        for (int i = 0; i < lines.size(); ++i) {
            const QString& line = lines.at(i);
            if (line.isEmpty()) {
                continue;
            }
            const double baseline =
                block_top - i * line_h - (line_h - (ASCENT + DESCENT) * s.size) / 2 - ASCENT * s.size;
            double tx = b.x + table.padding_x;
            if (s.align != HAlign::Left) {
                const double tw = measure(line, s.font, s.size);
                tx = s.align == HAlign::Center ? b.x + (b.w - tw) / 2 : b.x + b.w - table.padding_x - tw;
            }
            show_text(tx, baseline, line, s.font, s.size);
        }
    }

    // Heavier grid lines last, so that they are not painted over by thinner neighbours.
    std::vector<const Box*> gridded;
    for (const Box& b : boxes) {
        if (b.cell->style.grid_width > 0) {
            gridded.push_back(&b);
        }
    }
    std::stable_sort(gridded.begin(), gridded.end(),
                     [](const Box* a, const Box* b) { return a->cell->style.grid_width < b->cell->style.grid_width; });
    for (const Box* b : gridded) {
        set_stroke(b->cell->style.grid_color);
        HPDF_Page_SetLineWidth(h_->page, static_cast<HPDF_REAL>(b->cell->style.grid_width));
        HPDF_Page_Rectangle(h_->page, static_cast<HPDF_REAL>(b->x), static_cast<HPDF_REAL>(b->y),
                            static_cast<HPDF_REAL>(b->w), static_cast<HPDF_REAL>(b->h));
        HPDF_Page_Stroke(h_->page);
    }
    check("cell grid");
}

double PdfCanvas::draw_table(const PdfTable& table, double x, double top, const TableFlow& flow)
{
    const int n = static_cast<int>(table.rows.size());
    const int header_rows = std::min(table.header_rows, n);
    // Header heights first, so that every body row can be kept small enough for a fresh page.
    const TableLayout header_layout = layout_table(table, flow.fresh_top - flow.bottom);
    double header_h = 0;
    for (int r = 0; r < header_rows; ++r) {
        header_h += header_layout.heights[static_cast<std::size_t>(r)];
    }
    const TableLayout layout = layout_table(table, std::max(1.0, flow.fresh_top - flow.bottom - header_h));
    double total_h = 0;
    for (double h : layout.heights) {
        total_h += h;
    }

    if (flow.keep_whole && top - total_h < flow.bottom && flow.fresh_top - total_h >= flow.bottom) {
        new_page();
        top = flow.fresh_top;
    }

    std::vector<int> header;
    for (int r = 0; r < header_rows; ++r) {
        header.push_back(r);
    }

    int next = header_rows;
    bool fresh = top >= flow.fresh_top;
    while (true) {
        const double room = top - flow.bottom - header_h;
        int end = next;
        double used = 0;
        while (end < n && used + layout.heights[static_cast<std::size_t>(end)] <= room) {
            used += layout.heights[static_cast<std::size_t>(end)];
            ++end;
        }
        // The last rows go along with what follows the table: when it has no room after them
        // here, or when fewer of them than it keeps would be left for the next page.
        const int keep = std::max(1, flow.keep_with_tail);
        const bool no_room_after = end == n && used + flow.tail_height > room;
        const bool few_left = end < n && n - end < keep;
        if (flow.tail_height > 0 && (no_room_after || few_left)) {
            const int fitted = end;
            const double fitted_used = used;
            const int target = std::max(next, n - keep);
            while (end > target) {
                --end;
                used -= layout.heights[static_cast<std::size_t>(end)];
            }
            if (end == next && fresh) {
                // A fresh page cannot do better: fill it, the rest follows.
                end = fitted;
                used = fitted_used;
            }
        }
        // A row that must stay with its predecessor takes that one along to the next page.
        while (end < n && end - 1 > next && table.rows[static_cast<std::size_t>(end)].keep_with_previous) {
            --end;
            used -= layout.heights[static_cast<std::size_t>(end)];
        }
        const bool nothing_fits = (end == next && next < n) || (n == header_rows && room < 0);
        if (nothing_fits && !fresh) {
            new_page();
            top = flow.fresh_top;
            fresh = true;
            continue;
        }
        if (end == next && next < n) {
            // Even a fresh page cannot take the row; draw it rather than loop forever.
            used = layout.heights[static_cast<std::size_t>(end)];
            ++end;
        }
        std::vector<int> part = header;
        for (int r = next; r < end; ++r) {
            part.push_back(r);
        }
        draw_rows(table, layout, part, x, top);
        top -= header_h + used;
        next = end;
        if (next >= n) {
            return top;
        }
        new_page();
        top = flow.fresh_top;
        fresh = true;
    }
}

QByteArray PdfCanvas::to_bytes()
{
    HPDF_SaveToStream(h_->doc);
    check("writing the document");
    QByteArray out;
    out.reserve(static_cast<int>(HPDF_GetStreamSize(h_->doc)));
    HPDF_ResetStream(h_->doc);
    char buffer[65536];
    while (true) {
        HPDF_UINT32 len = sizeof(buffer);
        const HPDF_STATUS status = HPDF_ReadFromStream(h_->doc, reinterpret_cast<HPDF_BYTE*>(buffer), &len);
        out.append(buffer, static_cast<int>(len));
        if (status == HPDF_STREAM_EOF || len == 0) {
            break;
        }
        if (status != HPDF_OK) {
            check("reading the document");
            throw PdfError(QStringLiteral("the document could not be read back"));
        }
    }
    h_->status = ErrorState();  // the end of the stream reports itself as an error
    HPDF_ResetError(h_->doc);
    return out;
}

void PdfCanvas::save(const QString& path)
{
    save_bytes(to_bytes(), path);
}

void PdfCanvas::save_bytes(const QByteArray& bytes, const QString& path)
{
    const FileTarget target = output_file_target(path);
    if (!target.problem.isEmpty()) {
        throw PdfError(target.problem);
    }
    QSaveFile file(target.path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        throw PdfError(file.errorString());
    }
    sync_folder(QFileInfo(target.path).absolutePath());  // commit() synced the file, not its new name
}

}  // namespace tarvo
