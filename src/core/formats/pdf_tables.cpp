// The canvas's tables: rows laid out with wrapped cell texts, drawn with backgrounds and grids,
// and flowed over page breaks with the header rows repeated.

#include "core/formats/pdf_canvas.h"

#include "core/formats/pdf_canvas_handle.h"

#include <algorithm>

namespace tarvo {

namespace {

// Helvetica's ascender and descender in units of the font size; they place a line of text
// inside its line box. Close enough for the Unicode font too.
constexpr double ASCENT = 0.718;
constexpr double DESCENT = 0.207;

}  // namespace

struct PdfCanvas::TableLayout {
    std::vector<double> heights;
    std::vector<std::vector<QStringList>> lines;  // per row, per cell
};

double PdfTable::width() const
{
    double w = 0;
    for (double c : column_widths) {
        w += c;
    }
    return w;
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
                lines.last() = with_ellipsis(lines.last(), cell.style.font, cell.style.size, text_w);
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

}  // namespace tarvo
