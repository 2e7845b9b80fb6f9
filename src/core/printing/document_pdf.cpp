#include "core/printing/document_pdf.h"

#include "core/db/database.h"
#include "core/ledger/document_queries.h"
#include "core/base/formatting.h"
#include "core/formats/pdf_canvas.h"

namespace tarvo {

namespace {

constexpr double MM = 72.0 / 25.4;
const QColor LIGHT_GREY(0xD3, 0xD3, 0xD3);
const QColor GRID_GREY(0x80, 0x80, 0x80);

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
    table.column_widths = {80 * MM, 110 * MM};
    for (const auto& [l, v] : rows) {
        table.rows.push_back({{{l, label}, {v, value}}, false});
    }
    return table;
}

PdfTable lines_table(const DocumentPdfData& d)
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

    double sum = 0;
    int n = 0;
    for (const DocumentPdfLine& line : d.lines) {
        const double value = line.qty * line.unit_price;
        sum += value;
        table.rows.push_back({{{QString::number(++n), body},
                               {line.item_code, body},
                               {line.item_name, name},
                               {line.uom, body},
                               {line.location_code, body},
                               {line.lot, body},
                               {format_quantity(line.qty), figure},
                               {format_quantity(line.unit_price), figure},
                               {format_quantity(value), figure}},
                              false});
    }

    PdfTable::Row footer;
    for (int c = 0; c < 9; ++c) {
        footer.cells.push_back({QString(), total});
    }
    footer.cells[6] = {QStringLiteral("UKUPNO:"), total_figure};
    footer.cells[8] = {format_quantity(sum), total_figure};
    footer.keep_with_previous = true;
    table.rows.push_back(footer);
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

    for (const Row& line : get_document_lines(db, doc_id)) {
        const QString location = line.is_null(QStringLiteral("loc_to_code"))
                                     ? line.text(QStringLiteral("loc_from_code"))
                                     : line.text(QStringLiteral("loc_to_code"));
        d.lines.push_back({line.text(QStringLiteral("item_code")), line.text(QStringLiteral("item_name")),
                           line.text(QStringLiteral("item_uom")), location, line.text(QStringLiteral("lot")),
                           line.real(QStringLiteral("qty")), line.real(QStringLiteral("unit_price"))});
    }
    return d;
}

QByteArray generate_document_pdf(const DocumentPdfData& data, const QString& doc_type, const QDateTime& printed_at)
{
    PdfCanvas pdf;
    const double W = pdf.width();
    const double H = pdf.height();
    const double top = H - 50;
    const double text_width = W - 100;
    double y = top;

    pdf.draw_text(50, y, QStringLiteral("TARVO IMS - Inventory Management System"), PdfFont::HelveticaBold, 16);
    y -= 25;
    pdf.draw_text(50, y, document_pdf_title(doc_type), PdfFont::HelveticaBold, 14);
    y -= 30;

    y = pdf.draw_table(header_box(data, doc_type), 50, y, {50, top, false});
    y -= 40;

    // Only an extremely long note pushes the items heading this low.
    if (y < 150) {
        pdf.new_page();
        y = top;
    }
    pdf.draw_text(50, y, QStringLiteral("Stavke dokumenta:"), PdfFont::HelveticaBold, 12);
    y -= 20;

    y = pdf.draw_table(lines_table(data), 50, y, {100, top, true});
    y -= 30;

    if (y < 150) {
        pdf.new_page();
        y = top;
    }
    pdf.draw_text(50, y, QStringLiteral("Potpis primaoca:"), PdfFont::Helvetica, 10);
    pdf.draw_text(50, y - 40, QString(25, QLatin1Char('_')), PdfFont::Helvetica, 10);
    pdf.draw_text(W - 200, y, QStringLiteral("Potpis izdavaoca:"), PdfFont::Helvetica, 10);
    pdf.draw_text(W - 200, y - 40, QString(25, QLatin1Char('_')), PdfFont::Helvetica, 10);

    y -= 60;
    pdf.draw_text_fitted(50, y, QStringLiteral("Štampano: ") + printed_at.toString(QStringLiteral("dd.MM.yyyy HH:mm")),
                         PdfFont::Helvetica, 8, text_width);
    const QString author = data.created_by.isEmpty() ? QStringLiteral("SYSTEM") : data.created_by;
    pdf.draw_text_fitted(50, y - 15, QStringLiteral("Dokument kreiran od: ") + author, PdfFont::Helvetica, 8,
                         text_width);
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
