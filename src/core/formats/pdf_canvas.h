#pragma once
// A small drawing layer over libharu: A4 portrait pages addressed in points from the bottom-left
// corner, text in Helvetica / Helvetica-Bold, tables with per-cell styles that flow over page
// breaks, and PNG images. Latin texts (Serbian letters included) use the standard fonts with the
// Central European code page, so nothing is embedded. A text that code page cannot hold takes
// each character from the first embedded font that has it: DejaVu Sans, then the installed CJK
// font. Characters no font has (emoji) are left out, never drawn as boxes or question marks.

#include "core/base/error.h"

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace tarvo {

struct QrMatrix;

// Any failure of the PDF writer; message() says what went wrong in plain words.
class PdfError : public Error {
public:
    using Error::Error;
};

enum class PdfFont { Helvetica, HelveticaBold };
enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

struct CellStyle {
    PdfFont font = PdfFont::Helvetica;
    double size = 10;
    HAlign align = HAlign::Left;
    VAlign valign = VAlign::Top;
    QColor background;  // an invalid colour paints no background
    QColor grid_color = Qt::black;
    double grid_width = 0.5;  // 0 draws no grid around the cell
};

struct PdfTable {
    struct Cell {
        QString text;
        CellStyle style;
    };
    struct Row {
        std::vector<Cell> cells;
        // A row that must not begin a page part on its own (a total under its lines).
        bool keep_with_previous = false;
    };

    std::vector<double> column_widths;  // points
    std::vector<Row> rows;
    int header_rows = 0;  // repeated at the top of every continued part
    double min_row_height = 0;
    double padding_x = 3;
    double padding_y = 3;
    double leading = 1.2;  // line distance as a multiple of the font size

    double width() const;
};

// Where a table may run: rows never reach below `bottom`; a continuation starts at `fresh_top`
// of a new page. With keep_whole, a table that does not fit here but fits on a fresh page moves
// there as a whole instead of being split.
//
// tail_height is room that what follows the table (signatures) needs between the last row and
// `bottom`. When the last page of the table cannot leave that room, its last keep_with_tail rows
// move to a new page, so that what follows never stands there alone.
struct TableFlow {
    double bottom = 50;
    double fresh_top = 0;
    bool keep_whole = true;
    double tail_height = 0;
    int keep_with_tail = 0;
};

class PdfCanvas {
public:
    static constexpr double A4_WIDTH = 595.276;
    static constexpr double A4_HEIGHT = 841.89;

    // Starts a document with one empty A4 portrait page.
    PdfCanvas();
    ~PdfCanvas();
    PdfCanvas(const PdfCanvas&) = delete;
    PdfCanvas& operator=(const PdfCanvas&) = delete;

    double width() const;
    double height() const;
    int page_count() const { return page_count_; }
    // Adds a page and draws on it from now on.
    void new_page();
    // Draws on an earlier page (0-based) from now on, as for footers once the page count is known.
    void go_to_page(int index);

    // One line of text with its baseline starting at (x, y). Line breaks and tabs print as blanks.
    void draw_text(double x, double y, const QString& text, PdfFont font, double size);
    // As draw_text, but a text wider than max_width is drawn smaller (down to min_size) and,
    // if still too wide, cut with an ellipsis, so that it never runs past max_width.
    void draw_text_fitted(double x, double y, const QString& text, PdfFont font, double size, double max_width,
                          double min_size = 6);
    double text_width(const QString& text, PdfFont font, double size);
    // Breaks a text into lines no wider than max_width: at blanks where possible, inside a word
    // only when the word alone is too wide. Line breaks in the text are kept.
    QStringList wrap_text(const QString& text, PdfFont font, double size, double max_width);

    // A PNG image fitted into the box w × h with its lower-left corner at (x, y), aspect kept and
    // centred in the box. The same bytes drawn again reuse one image in the file.
    void draw_png(const QByteArray& png, double x, double y, double w, double h);

    // A QR symbol drawn as filled squares (no image to encode or decode), with a white border of
    // quiet_modules modules, fitted into the square of side `side` with its lower-left corner at
    // (x, y). The dark modules form one path, filled at once, so no seam shows between them.
    void draw_qr(const QrMatrix& symbol, int quiet_modules, double x, double y, double side);

    // Draws the table with its top-left corner at (x, top), continuing on new pages with the
    // header rows repeated. Returns the y of the lower edge of the last part drawn.
    double draw_table(const PdfTable& table, double x, double top, const TableFlow& flow);

    // The finished file.
    QByteArray to_bytes();
    // Writes the finished file, replacing an existing one only when the whole file was written.
    void save(const QString& path);
    static void save_bytes(const QByteArray& bytes, const QString& path);

private:
    struct TableLayout;

    void check(const char* what);
    double measure(const QString& line, PdfFont font, double size);
    void show_text(double x, double y, const QString& line, PdfFont font, double size);
    // The line cut at its end, so that it fits max_width with an ellipsis after it.
    QString with_ellipsis(QString line, PdfFont font, double size, double max_width);
    TableLayout layout_table(const PdfTable& table, double max_row_height);
    void draw_rows(const PdfTable& table, const TableLayout& layout, const std::vector<int>& rows, double x,
                   double top);
    void set_fill(const QColor& c);
    void set_stroke(const QColor& c);

    struct Handle;
    std::unique_ptr<Handle> h_;
    int page_count_ = 0;
};

}  // namespace tarvo
