#include "core/printing/document_pdf.h"

#include "core/db/database.h"
#include "core/db/settings.h"
#include "core/ledger/document_queries.h"
#include "core/base/formatting.h"
#include "core/formats/pdf_canvas.h"
#include "core/reports/expiry.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace tarvo {

namespace {

constexpr double MM = 72.0 / 25.4;
const QColor LIGHT_GREY(0xD3, 0xD3, 0xD3);
const QColor GRID_GREY(0x80, 0x80, 0x80);

// Page geometry in points. Nothing comes closer than 10 mm to the paper edge, where printers clip:
// text runs from x 50 to W - 50, the footer's baseline sits at FOOTER_Y.
constexpr double MARGIN_X = 50;
constexpr double TABLE_BOTTOM = 100;
constexpr double FOOTER_Y = 36;
// The signature block under the table: a 30-point gap, the signature lines (40 down to the
// underscores), the printing stamp 60 below them and the author 15 lower, with its descent.
constexpr double SIGNATURES_HEIGHT = 30 + 60 + 15 + 3;
constexpr double SIGNATURES_BOTTOM = 50;
// Line rows that always go along with the signatures onto their page.
constexpr int ROWS_WITH_SIGNATURES = 3;

QString warehouse_text(const QString& code, const QString& name)
{
    return code + QStringLiteral(" - ") + name;
}

PdfTable header_box(const DocumentPdfData& d, const QString& doc_type)
{
    std::vector<std::pair<QString, QString>> rows{
        {QStringLiteral("Broj dokumenta:"), d.doc_no},
        {QStringLiteral("Datum:"), d.date.left(10)},
        {QStringLiteral("Tip:"), doc_type},
    };
    if (d.has_wh_from) {
        rows.emplace_back(QStringLiteral("Iz skladišta:"), warehouse_text(d.wh_from_code, d.wh_from_name));
    }
    if (d.has_wh_to) {
        rows.emplace_back(QStringLiteral("U skladište:"), warehouse_text(d.wh_to_code, d.wh_to_name));
    } else if (d.has_wh_from && (doc_type == QLatin1String("ENTRY") || doc_type == QLatin1String("EXIT"))) {
        rows.emplace_back(QStringLiteral("Skladište:"), warehouse_text(d.wh_from_code, d.wh_from_name));
    }
    if (!d.note.isEmpty()) {
        rows.emplace_back(QStringLiteral("Napomena:"), d.note);
    }

    CellStyle label;
    label.font = PdfFont::HelveticaBold;
    label.size = 10;
    label.background = LIGHT_GREY;
    label.grid_color = GRID_GREY;
    label.grid_width = 0.5;
    CellStyle value = label;
    value.font = PdfFont::Helvetica;
    value.background = QColor();

    PdfTable table;
    // As wide as the lines table below it, so that it stays inside the margins.
    table.column_widths = {80 * MM, 98 * MM};
    for (const auto& [l, v] : rows) {
        table.rows.push_back({{{l, label}, {v, value}}, false});
    }
    return table;
}

// The lot, and under it the expiry of the line's stock when it has one.
QString lot_text(const DocumentPdfLine& line)
{
    if (line.expiry.isEmpty()) {
        return line.lot;
    }
    const QString expiry = QStringLiteral("rok ") + line.expiry;
    return line.lot.isEmpty() ? expiry : line.lot + QLatin1Char('\n') + expiry;
}

// The expiry of each line's stock: the layers it took (exits, transfers) and those it made
// (entries, transfers in, count surpluses). A layer made by a line and consumed since names that
// line in its first consumption record.
QHash<qint64, QString> line_expiries(Database& db, qint64 doc_id)
{
    QHash<qint64, QString> expiries;
    const auto keep = [&expiries](const RowView& r) {
        const QString day = expiry_day(r.text(1));
        const qint64 line = r.integer(0);
        if (!day.isEmpty() && (!expiries.contains(line) || day < expiries.value(line))) {
            expiries.insert(line, day);
        }
    };
    db.for_each_row_view(QStringLiteral("SELECT c.line_id, sl.expiry_date FROM doc_lines dl "
                                        "CROSS JOIN stock_consumptions c ON c.line_id = dl.id "
                                        "CROSS JOIN stock_layers sl ON sl.id = c.layer_id "
                                        "WHERE dl.doc_id = ? AND sl.expiry_date IS NOT NULL"),
                         {doc_id}, keep);
    QHash<qint64, QString> made;
    db.for_each_row_view(
        QStringLiteral("SELECT COALESCE((SELECT c.previous_line_id FROM stock_consumptions c WHERE c.layer_id = sl.id "
                       "ORDER BY c.id LIMIT 1), sl.source_line_id), sl.expiry_date FROM stock_layers sl "
                       "WHERE sl.source_doc_id = ? AND sl.expiry_date IS NOT NULL"),
        {doc_id}, [&](const RowView& r) {
            if (!r.is_null(0) && !expiries.contains(r.integer(0))) {
                const QString day = expiry_day(r.text(1));
                if (!day.isEmpty() && (!made.contains(r.integer(0)) || day < made.value(r.integer(0)))) {
                    made.insert(r.integer(0), day);
                }
            }
        });
    for (auto it = made.cbegin(); it != made.cend(); ++it) {
        expiries.insert(it.key(), it.value());
    }
    return expiries;
}

// A figure is never broken over two lines: one too wide for its column is set smaller until it fits.
PdfTable::Cell figure_cell(PdfCanvas& pdf, const QString& text, CellStyle style, double column_width, double padding_x)
{
    const double room = column_width - 2 * padding_x;
    const double width = pdf.text_width(text, style.font, style.size);
    if (width > room && width > 0) {
        style.size = std::floor(style.size * room / width * 10) / 10;
    }
    return {text, style};
}

PdfTable lines_table(PdfCanvas& pdf, const DocumentPdfData& d)
{
    CellStyle header;
    header.font = PdfFont::HelveticaBold;
    header.size = 8;
    header.align = HAlign::Center;
    header.valign = VAlign::Middle;
    header.background = LIGHT_GREY;
    header.grid_color = Qt::black;
    header.grid_width = 0.5;
    CellStyle body = header;
    body.font = PdfFont::Helvetica;
    body.background = QColor();
    CellStyle name = body;
    name.align = HAlign::Left;
    CellStyle figure = body;
    figure.align = HAlign::Right;
    CellStyle total = header;
    total.grid_width = 1;
    CellStyle total_figure = total;
    total_figure.align = HAlign::Right;

    PdfTable table;
    table.column_widths = {12 * MM, 20 * MM, 40 * MM, 12 * MM, 18 * MM, 18 * MM, 18 * MM, 18 * MM, 22 * MM};
    table.header_rows = 1;
    // One line of 8-point text and its padding make the 15-point row every layout step counts on.
    table.min_row_height = 15;
    table.padding_x = 3;
    table.padding_y = 2.5;

    PdfTable::Row head;
    for (const char* text :
         {"R.br", "Šifra", "Naziv artikla", "JM", "Lokacija", "Lot", "Količina", "Cena", "Vrednost"}) {
        head.cells.push_back({QString::fromUtf8(text), header});
    }
    table.rows.push_back(head);

    // Values in different currencies are never added together: one total per currency, in the
    // order the currencies first appear.
    // Each line's value is rounded as it is printed and the totals add the printed values, so the
    // total is what a reader gets by adding the column.
    std::vector<std::pair<QString, double>> sums;
    const auto figure_at = [&](const QString& text, const CellStyle& style, int column) {
        return figure_cell(pdf, text, style, table.column_widths[static_cast<std::size_t>(column)], table.padding_x);
    };
    int n = 0;
    for (const DocumentPdfLine& line : d.lines) {
        const double value = round_decimal(line.qty * line.unit_price, 2);
        auto sum = std::find_if(sums.begin(), sums.end(), [&](const auto& s) { return s.first == line.currency; });
        if (sum == sums.end()) {
            sums.emplace_back(line.currency, value);
        } else {
            sum->second = round_decimal(sum->second + value, 2);
        }
        table.rows.push_back({{{QString::number(++n), body},
                               {line.item_code, body},
                               {line.item_name, name},
                               {line.uom, body},
                               {line.location_code, body},
                               {lot_text(line), body},
                               figure_at(format_quantity(line.qty), figure, 6),
                               figure_at(format_quantity(line.unit_price), figure, 7),
                               figure_at(format_quantity(value), figure, 8)},
                              false});
    }
    if (sums.empty()) {
        sums.emplace_back(QString(), 0.0);
    }

    for (const auto& [currency, sum] : sums) {
        PdfTable::Row footer;
        for (int c = 0; c < 9; ++c) {
            footer.cells.push_back({QString(), total});
        }
        footer.cells[6] = {QStringLiteral("UKUPNO:"), total_figure};
        // With one currency the total needs no label; with several each names its own.
        if (sums.size() > 1) {
            footer.cells[7] = {currency, total_figure};
        }
        footer.cells[8] = figure_at(format_quantity(sum), total_figure, 8);
        footer.keep_with_previous = true;
        table.rows.push_back(footer);
    }
    return table;
}

}  // namespace

QString document_pdf_title(const QString& doc_type)
{
    if (doc_type == QLatin1String("ENTRY")) {
        return QStringLiteral("DOKUMENT O PRIMENI ROBE");
    }
    if (doc_type == QLatin1String("EXIT")) {
        return QStringLiteral("OTPREMNICA / DELIVERY NOTE");
    }
    if (doc_type == QLatin1String("TRANSFER")) {
        return QStringLiteral("DOKUMENT O TRANSFERU ROBE");
    }
    if (doc_type == QLatin1String("CORRECTION")) {
        return QStringLiteral("KOREKCIONI DOKUMENT");
    }
    return QStringLiteral("DOKUMENT");
}

std::optional<DocumentPdfData> read_document_pdf_data(Database& db, qint64 doc_id)
{
    const std::optional<Row> r = get_document(db, doc_id);
    if (!r) {
        return std::nullopt;
    }
    DocumentPdfData d;
    d.doc_no = r->text(QStringLiteral("doc_no"));
    d.date = r->text(QStringLiteral("date"));
    d.note = r->text(QStringLiteral("note"));
    d.created_by = r->text(QStringLiteral("created_by"));
    d.has_wh_from = !r->is_null(QStringLiteral("wh_from"));
    d.wh_from_code = r->text(QStringLiteral("wh_from_code"));
    d.wh_from_name = r->text(QStringLiteral("wh_from_name"));
    d.has_wh_to = !r->is_null(QStringLiteral("wh_to"));
    d.wh_to_code = r->text(QStringLiteral("wh_to_code"));
    d.wh_to_name = r->text(QStringLiteral("wh_to_name"));

    const QHash<qint64, QString> expiries = line_expiries(db, doc_id);
    for (const Row& line : get_document_lines(db, doc_id)) {
        const QString location = line.is_null(QStringLiteral("loc_to_code"))
                                     ? line.text(QStringLiteral("loc_from_code"))
                                     : line.text(QStringLiteral("loc_to_code"));
        d.lines.push_back({line.text(QStringLiteral("item_code")), line.text(QStringLiteral("item_name")),
                           line.text(QStringLiteral("item_uom")), location, line.text(QStringLiteral("lot")),
                           line.real(QStringLiteral("qty")), line.real(QStringLiteral("unit_price")),
                           line.text(QStringLiteral("currency")), expiries.value(line.integer(QStringLiteral("id")))});
    }
    d.company_name = get_setting(db, SETTING_COMPANY_NAME).value_or(QString()).trimmed();
    d.company_address = get_setting(db, SETTING_COMPANY_ADDRESS).value_or(QString()).trimmed();
    d.company_pib = get_setting(db, SETTING_COMPANY_PIB).value_or(QString()).trimmed();
    return d;
}

QByteArray generate_document_pdf(const DocumentPdfData& data, const QString& doc_type, const QDateTime& printed_at)
{
    PdfCanvas pdf;
    const double W = pdf.width();
    const double H = pdf.height();
    const double top = H - 50;
    const double text_width = W - 2 * MARGIN_X;
    double y = top;

    QStringList company;
    if (!data.company_address.isEmpty()) {
        company << data.company_address;
    }
    if (!data.company_pib.isEmpty()) {
        company << QStringLiteral("PIB: ") + data.company_pib;
    }
    if (!data.company_name.isEmpty()) {
        pdf.draw_text_fitted(MARGIN_X, y, data.company_name, PdfFont::HelveticaBold, 11, text_width);
        y -= 13;
    }
    for (const QString& line : company) {
        pdf.draw_text_fitted(MARGIN_X, y, line, PdfFont::Helvetica, 9, text_width);
        y -= 12;
    }
    if (y < top) {
        y -= 14;
    }

    pdf.draw_text(MARGIN_X, y, QStringLiteral("TARVO IMS - Inventory Management System"), PdfFont::HelveticaBold, 16);
    y -= 25;
    pdf.draw_text(MARGIN_X, y, document_pdf_title(doc_type), PdfFont::HelveticaBold, 14);
    y -= 30;
    if (data.deleted) {
        pdf.draw_text(MARGIN_X, y + 10, QStringLiteral("OBRISAN DOKUMENT (iz dnevnika izmena)"), PdfFont::HelveticaBold,
                      11);
        y -= 14;
    }

    y = pdf.draw_table(header_box(data, doc_type), MARGIN_X, y, {TABLE_BOTTOM, top, false});
    y -= 40;

    // Only an extremely long note pushes the items heading this low.
    if (y < 150) {
        pdf.new_page();
        y = top;
    }
    pdf.draw_text(MARGIN_X, y, QStringLiteral("Stavke dokumenta:"), PdfFont::HelveticaBold, 12);
    y -= 20;

    // The table starts right here and flows over as many pages as it needs; its last rows keep
    // the signatures company.
    const PdfTable lines = lines_table(pdf, data);
    const int total_rows = static_cast<int>(lines.rows.size()) - 1 - static_cast<int>(data.lines.size());
    TableFlow flow;
    flow.bottom = TABLE_BOTTOM;
    flow.fresh_top = top;
    flow.keep_whole = false;
    flow.tail_height = SIGNATURES_HEIGHT - (TABLE_BOTTOM - SIGNATURES_BOTTOM);
    flow.keep_with_tail = ROWS_WITH_SIGNATURES + total_rows;
    y = pdf.draw_table(lines, MARGIN_X, y, flow);
    y -= 30;

    if (y - (SIGNATURES_HEIGHT - 30) < SIGNATURES_BOTTOM) {
        pdf.new_page();
        y = top;
    }
    pdf.draw_text(MARGIN_X, y, QStringLiteral("Potpis primaoca:"), PdfFont::Helvetica, 10);
    pdf.draw_text(MARGIN_X, y - 40, QString(25, QLatin1Char('_')), PdfFont::Helvetica, 10);
    pdf.draw_text(W - 200, y, QStringLiteral("Potpis izdavaoca:"), PdfFont::Helvetica, 10);
    pdf.draw_text(W - 200, y - 40, QString(25, QLatin1Char('_')), PdfFont::Helvetica, 10);

    y -= 60;
    pdf.draw_text_fitted(MARGIN_X, y,
                         QStringLiteral("Štampano: ") + printed_at.toString(QStringLiteral("dd.MM.yyyy HH:mm")),
                         PdfFont::Helvetica, 8, text_width);
    const QString author = data.created_by.isEmpty() ? QStringLiteral("SYSTEM") : data.created_by;
    pdf.draw_text_fitted(MARGIN_X, y - 15, QStringLiteral("Dokument kreiran od: ") + author, PdfFont::Helvetica, 8,
                         text_width);

    // Every sheet names its document and its place, so that a loose page can be put back.
    const int pages = pdf.page_count();
    for (int page = 0; page < pages; ++page) {
        pdf.go_to_page(page);
        pdf.draw_text_fitted(MARGIN_X, FOOTER_Y, data.doc_no, PdfFont::Helvetica, 8, text_width / 2);
        const QString number = QStringLiteral("Strana %1 od %2").arg(page + 1).arg(pages);
        pdf.draw_text(W - MARGIN_X - pdf.text_width(number, PdfFont::Helvetica, 8), FOOTER_Y, number,
                      PdfFont::Helvetica, 8);
    }
    return pdf.to_bytes();
}

bool write_document_pdf(Database& db, qint64 doc_id, const QString& doc_type, const QString& path)
{
    const std::optional<DocumentPdfData> data = read_document_pdf_data(db, doc_id);
    if (!data) {
        return false;
    }
    PdfCanvas::save_bytes(generate_document_pdf(*data, doc_type, QDateTime::currentDateTime()), path);
    return true;
}

}  // namespace tarvo
