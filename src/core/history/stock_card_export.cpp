/*
 * Writes a stock card as a workbook or as a PDF. Both writers first ask stock_card_opening for the
 * balance before the first day, then load the movements from there in one go, and show an opening
 * row when a first day is set. The workbook keeps quantities and amounts as numbers, with only the
 * running value as text, while the PDF formats its figures as text, joins some columns and draws
 * down the page from the top.
 */
#include "core/history/stock_card_export.h"

#include "core/base/formatting.h"
#include "core/db/database.h"
#include "core/formats/pdf_canvas.h"
#include "core/formats/xlsx_writer.h"

namespace tarvo {

namespace {

// An id without a row gives an empty text instead of an error, which leaves an empty piece in the
// selection line.
QString first_text(Database& db, const QString& sql, const Params& params)
{
    const Rows rows = db.execute_query(sql, params);
    return rows.empty() ? QString() : rows.front().value(0).toString();
}

QString running_text(const MoneyByCurrency& money)
{
    return money_text(money);
}

constexpr double MARGIN_X = 30;
// Lowest y for the table and the print stamp; the page numbers stand below it, at 25.
constexpr double BOTTOM = 50;

}  // namespace

// write_stock_card_workbook fills its 14 cells by position in this order, so a column added or
// moved here must be added or moved in both of its add_row calls.
const QStringList& stock_card_columns()
{
    static const QStringList columns{
        QStringLiteral("date"),      QStringLiteral("doc_no"),       QStringLiteral("doc_type"),
        QStringLiteral("warehouse"), QStringLiteral("location"),     QStringLiteral("lot"),
        QStringLiteral("qty_in"),    QStringLiteral("qty_out"),      QStringLiteral("running_qty"),
        QStringLiteral("unit_cost"), QStringLiteral("currency"),     QStringLiteral("value_in"),
        QStringLiteral("value_out"), QStringLiteral("running_value")};
    return columns;
}

// Names only the limits that are set, such as A1 - Bolt · W1 - Main · 2024-03-01 – 2024-03-31. A
// period open on one side keeps the dash, with nothing on that side.
QString stock_card_selection_text(Database& db, const StockCardFilter& filter, const Localization& l10n)
{
    QStringList parts;
    parts << first_text(db, QStringLiteral("SELECT code || ' - ' || name FROM items WHERE id = ?"), {filter.item_id});
    if (filter.wh_id != 0) {
        parts << first_text(db, QStringLiteral("SELECT code || ' - ' || name FROM warehouses WHERE id = ?"),
                            {filter.wh_id});
    }
    if (!filter.any_location) {
        parts << (filter.loc_id
                      ? first_text(db, QStringLiteral("SELECT code FROM locations WHERE id = ?"), {*filter.loc_id})
                      : l10n.get(QStringLiteral("hist_no_location")));
    }
    if (filter.lot) {
        parts << (filter.lot->isEmpty() ? l10n.get(QStringLiteral("hist_no_lot"))
                                        : l10n.get(QStringLiteral("hist_lot")).arg(*filter.lot));
    }
    if (!filter.from.isEmpty() || !filter.to.isEmpty()) {
        parts << filter.from + QStringLiteral(" – ") + filter.to;
    }
    return parts.join(QStringLiteral(" · "));
}

int write_stock_card_workbook(Database& db, const StockCardFilter& filter, const QString& path)
{
    const StockCardPosition opening = stock_card_opening(db, filter);
    // Size 0 loads all movements. load_stock_card would give the same rows but not the opening
    // figures, which the opening row needs.
    const std::vector<StockMovement> moves = load_stock_card_page(db, filter, opening, 0).rows;
    XlsxWriter writer(path);
    writer.add_sheet(DEFAULT_SHEET_NAME, stock_card_columns());
    if (!filter.from.isEmpty()) {
        writer.add_row(QVariantList{filter.from, QVariant(), QStringLiteral("OPENING"), QVariant(), QVariant(),
                                    QVariant(), QVariant(), QVariant(), opening.qty, QVariant(), QVariant(), QVariant(),
                                    QVariant(), running_text(opening.value)});
    }
    for (const StockMovement& m : moves) {
        writer.add_row(QVariantList{m.date, m.doc_no, m.doc_type, m.wh_code, m.loc_code, m.lot, m.qty_in, m.qty_out,
                                    m.running_qty, m.unit_cost, m.currency, m.value_in, m.value_out,
                                    running_text(m.running_value)});
    }
    writer.finish();
    // The opening row is not counted: 12 movements below an opening row return 12.
    return static_cast<int>(moves.size());
}

QByteArray generate_stock_card_pdf(Database& db, const StockCardFilter& filter, const QDateTime& printed_at)
{
    const StockCardPosition opening = stock_card_opening(db, filter);
    const std::vector<StockMovement> moves = load_stock_card_page(db, filter, opening, 0).rows;

    PdfCanvas pdf;
    // y grows upwards on the page, so each step down subtracts from it.
    const double top = pdf.height() - 40;
    const double width = pdf.width() - 2 * MARGIN_X;
    double y = top;
    pdf.draw_text(MARGIN_X, y, QStringLiteral("Kartica artikla"), PdfFont::HelveticaBold, 14);
    y -= 18;
    pdf.draw_text_fitted(MARGIN_X, y, stock_card_selection_text(db, filter), PdfFont::Helvetica, 10, width);
    y -= 20;

    PdfTable table;
    // Ten widths, 535 in total, one for each caption below; the opening row and the movement rows
    // must supply ten cells in the same order.
    table.column_widths = {52, 78, 44, 70, 38, 36, 36, 40, 40, 101};
    CellStyle head;
    head.font = PdfFont::HelveticaBold;
    head.size = 7;
    head.background = QColor(QStringLiteral("#e8ecef"));
    CellStyle text;
    text.size = 7;
    CellStyle number = text;
    number.align = HAlign::Right;
    PdfTable::Row header;
    for (const char* caption :
         {"Datum", "Dokument", "Tip", "Mesto", "Lot", "Ulaz", "Izlaz", "Stanje", "Cena", "Vrednost stanja"}) {
        header.cells.push_back({QString::fromUtf8(caption), head});
    }
    table.rows.push_back(header);
    table.header_rows = 1;
    if (!filter.from.isEmpty()) {
        table.rows.push_back({{{filter.from, text},
                               {QStringLiteral("Početno stanje"), text},
                               {QString(), text},
                               {QString(), text},
                               {QString(), text},
                               {QString(), number},
                               {QString(), number},
                               {format_quantity(opening.qty), number},
                               {QString(), number},
                               {running_text(opening.value), number}}});
    }
    for (const StockMovement& m : moves) {
        const QString place = m.loc_code.isEmpty() ? m.wh_code : m.wh_code + QLatin1Char('/') + m.loc_code;
        // The first ten characters drop a time of day: 2024-03-05 14:20:00 becomes 2024-03-05. A
        // quantity of zero is left blank, so a receipt fills only Ulaz and an issue only Izlaz.
        table.rows.push_back({{{m.date.left(10), text},
                               {m.doc_no, text},
                               {m.doc_type, text},
                               {place, text},
                               {m.lot, text},
                               {m.qty_in > 0 ? format_quantity(m.qty_in) : QString(), number},
                               {m.qty_out > 0 ? format_quantity(m.qty_out) : QString(), number},
                               {format_quantity(m.running_qty), number},
                               {format_money(m.unit_cost) + QLatin1Char(' ') + m.currency, number},
                               {running_text(m.running_value), number}}});
    }
    TableFlow flow;
    flow.bottom = BOTTOM;
    flow.fresh_top = top;
    flow.keep_whole = false;
    y = pdf.draw_table(table, MARGIN_X, y, flow);
    // The stamp is drawn 16 below y, and y must be at least 20 above the limit of 50: with y at 65
    // it moves to a new page, with y at 72 it stays and is drawn at 56.
    if (y - 20 < BOTTOM) {
        pdf.new_page();
        y = top;
    }
    pdf.draw_text(MARGIN_X, y - 16,
                  QStringLiteral("Štampano: ") + printed_at.toString(QStringLiteral("dd.MM.yyyy HH:mm")),
                  PdfFont::Helvetica, 8);
    const int pages = pdf.page_count();
    // Runs last, because the page count is final only after the table and the stamp are drawn.
    // go_to_page counts from 0, the printed number from 1; subtracting the text width keeps the
    // number against the right margin, whatever its digits.
    for (int page = 0; page < pages; ++page) {
        pdf.go_to_page(page);
        const QString number_text = QStringLiteral("Strana %1 od %2").arg(page + 1).arg(pages);
        pdf.draw_text(pdf.width() - MARGIN_X - pdf.text_width(number_text, PdfFont::Helvetica, 8), 25, number_text,
                      PdfFont::Helvetica, 8);
    }
    return pdf.to_bytes();
}

}  // namespace tarvo
