/*
 * Lays the reorder list out on a PDF canvas: a heading, a line with the row count and print time,
 * then one table that runs over as many pages as it needs. reorder_table turns the rows into
 * styled cells; generate_reorder_pdf draws them and then goes back over the pages to number them,
 * since the page total is known only once the table is drawn. write_reorder_pdf stamps the current
 * time and saves the bytes.
 */
#include "core/printing/reorder_pdf.h"

#include "core/base/formatting.h"
#include "core/formats/pdf_canvas.h"

namespace tarvo {

namespace {

constexpr double MARGIN_X = 50;
// Heights count up from the foot of the page, so this has to stay above FOOTER_Y to keep rows
// clear of the page number.
constexpr double TABLE_BOTTOM = 60;
constexpr double FOOTER_Y = 36;
const QColor LIGHT_GREY(0xD3, 0xD3, 0xD3);

// Zero or less gives an empty cell, so a missing maximum or packaging does not print as 0.
QString optional_quantity(double value)
{
    return value > 0 ? format_quantity(value) : QString();
}

PdfTable reorder_table(const std::vector<ReorderRow>& rows)
{
    CellStyle header;
    header.font = PdfFont::HelveticaBold;
    header.size = 8;
    header.align = HAlign::Center;
    header.valign = VAlign::Middle;
    header.background = LIGHT_GREY;
    CellStyle body = header;
    body.font = PdfFont::Helvetica;
    // Each style starts as a copy of an earlier one; without this reset the header's grey would
    // reach every row style.
    body.background = QColor();
    body.align = HAlign::Left;
    CellStyle figure = body;
    figure.align = HAlign::Right;
    CellStyle suggestion = figure;
    suggestion.font = PdfFont::HelveticaBold;

    PdfTable table;
    // 495 points: the page between its margins.
    table.column_widths = {55, 96, 22, 48, 80, 44, 48, 48, 54};
    table.header_rows = 1;
    table.min_row_height = 15;
    table.padding_x = 3;
    table.padding_y = 2.5;
    PdfTable::Row head;
    for (const QString& text : reorder_headers()) {
        head.cells.push_back({text, header});
    }
    table.rows.push_back(head);
    for (const ReorderRow& row : rows) {
        // The cells follow the order of reorder_headers() and of the nine column widths; a new
        // column has to go into all three.
        table.rows.push_back({{{row.item_code, body},
                               {row.item_name, body},
                               {row.uom, body},
                               {format_quantity(row.on_hand), figure},
                               {row.per_warehouse_text(), body},
                               {format_quantity(row.min_qty), figure},
                               {optional_quantity(row.max_qty), figure},
                               {optional_quantity(row.packaging), figure},
                               {format_quantity(row.suggested), suggestion}},
                              false});
    }
    return table;
}

}  // namespace

QByteArray generate_reorder_pdf(const std::vector<ReorderRow>& rows, const QDateTime& printed_at)
{
    PdfCanvas pdf;
    const double W = pdf.width();
    const double top = pdf.height() - 50;
    double y = top;
    pdf.draw_text(MARGIN_X, y, QStringLiteral("LISTA ZA NARUČIVANJE"), PdfFont::HelveticaBold, 16);
    y -= 18;
    pdf.draw_text(MARGIN_X, y,
                  QStringLiteral("Artikli ispod minimuma: %1 · Štampano: %2")
                      .arg(rows.size())
                      .arg(printed_at.toString(QStringLiteral("dd.MM.yyyy HH:mm"))),
                  PdfFont::Helvetica, 9);
    y -= 20;
    TableFlow flow;
    flow.bottom = TABLE_BOTTOM;
    // The first page's rows start 38 points lower, under the heading and date line, which later
    // pages do not have.
    flow.fresh_top = top;
    flow.keep_whole = false;
    pdf.draw_table(reorder_table(rows), MARGIN_X, y, flow);

    const int pages = pdf.page_count();
    for (int page = 0; page < pages; ++page) {
        pdf.go_to_page(page);
        const QString number = QStringLiteral("Strana %1 od %2").arg(page + 1).arg(pages);
        pdf.draw_text(W - MARGIN_X - pdf.text_width(number, PdfFont::Helvetica, 8), FOOTER_Y, number,
                      PdfFont::Helvetica, 8);
    }
    return pdf.to_bytes();
}

void write_reorder_pdf(const std::vector<ReorderRow>& rows, const QString& path)
{
    PdfCanvas::save_bytes(generate_reorder_pdf(rows, QDateTime::currentDateTime()), path);
}

}  // namespace tarvo
