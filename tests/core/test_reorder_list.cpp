// What to reorder: items below their minimum over all warehouses, the key figure that counts
// them, the suggested quantities, and the list's workbook and PDF.

#include "core/db/database.h"
#include "core/formats/xlsx_reader.h"
#include "core/printing/reorder_pdf.h"
#include "core/reports/reorder_list.h"
#include "core/reports/stock_kpis.h"
#include "pdf_tools.h"
#include "temp_database.h"

#include <gtest/gtest.h>

using namespace tarvo;

namespace {

qint64 item_with(TempDatabase& t, const QString& code, double min, double max, const QVariant& packaging = {})
{
    const qint64 id = t.add_item(code, code + QStringLiteral(" naziv"));
    t.db().execute_query(
        QStringLiteral("UPDATE items SET min_qty = ?, max_qty = ?, standard_packaging = ? WHERE id = ?"),
        {min, max, packaging, id});
    return id;
}

QStringList listed(Database& db)
{
    QStringList out;
    for (const ReorderRow& row : load_reorder_list(db)) {
        out << QStringLiteral("%1 %2 [%3] -> %4")
                   .arg(row.item_code)
                   .arg(row.on_hand)
                   .arg(row.per_warehouse_text())
                   .arg(row.suggested);
    }
    return out;
}

}  // namespace

TEST(ReorderList, SuggestionRule)
{
    struct Case {
        double on_hand, min, max, packaging, suggested;
    };
    const Case cases[] = {
        {0, 10, 0, 0, 10},    // no maximum: up to the minimum
        {3, 10, 50, 0, 47},   // up to the maximum
        {3, 10, 50, 12, 48},  // 47 in packages of 12: four packages
        {0, 10, 0, 4, 12},    // 10 in packages of 4: three packages
        {0, 10, 5, 0, 10},    // a maximum below the minimum is no target
        {10, 10, 0, 0, 0},    // at the minimum nothing is missing
        {2.5, 4, 0, 0.5, 1.5},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(suggested_order_qty(c.on_hand, c.min, c.max, c.packaging), c.suggested)
            << c.on_hand << " " << c.min << " " << c.max << " " << c.packaging;
    }
    EXPECT_TRUE(is_below_minimum(9.99, 10));
    EXPECT_FALSE(is_below_minimum(10, 10));
    EXPECT_FALSE(is_below_minimum(0, 0));
    EXPECT_DOUBLE_EQ(packaging_size(QStringLiteral("12")), 12);
    EXPECT_DOUBLE_EQ(packaging_size(QStringLiteral(" 24 kom/kutija")), 24);
    EXPECT_DOUBLE_EQ(packaging_size(QStringLiteral("0,5 l")), 0.5);
    EXPECT_DOUBLE_EQ(packaging_size(QStringLiteral("kutija")), 0);
    EXPECT_DOUBLE_EQ(packaging_size(QString()), 0);
}

// Two sold-out items with a minimum and one above its minimum: the card counts 2 and the list
// holds exactly those two; an item held in two warehouses is judged on its total.
TEST(ReorderList, ItemsBelowTheirMinimumOverAllWarehouses)
{
    TempDatabase t;
    const qint64 w1 = t.add_warehouse("W1");
    const qint64 w2 = t.add_warehouse("W2");
    const qint64 gone = item_with(t, "A-GONE", 10, 40, "12 kom");
    const qint64 sold = item_with(t, "B-SOLD", 5, 0);
    const qint64 plenty = item_with(t, "C-PLENTY", 10, 0);
    t.add_layer(gone, w1, {}, {}, 20, 1, 20, 30);  // all sold
    t.add_layer(sold, w1, {}, {}, 5, 1, 5, 30);
    // 5 and 100 in two layers: 105 on hand, above the minimum however the layers split it.
    t.add_layer(plenty, w1, {}, {}, 5, 1, 0, 10);
    t.add_layer(plenty, w1, {}, {}, 100, 1, 0, 5);
    t.add_item("NO-MIN");

    EXPECT_EQ(load_stock_kpis(t.db()).below_min_count, 2);
    EXPECT_EQ(listed(t.db()), QStringList({"A-GONE 0 [] -> 48", "B-SOLD 0 [] -> 5"}));

    // Moving stock between warehouses changes nothing; the total decides.
    t.add_layer(plenty, w2, {}, {}, 5, 1, 0, 1);
    t.db().execute_query("UPDATE stock_layers SET qty_out = 5 WHERE item_id = ? AND wh_id = ? AND qty_in = 5",
                         {plenty, w1});
    EXPECT_EQ(load_stock_kpis(t.db()).below_min_count, 2);

    // Partly held in two warehouses: listed with each, the suggestion from the total.
    t.add_layer(gone, w1, {}, {}, 3, 1, 0, 1);
    t.add_layer(gone, w2, {}, {}, 2, 1, 0, 1);
    EXPECT_EQ(listed(t.db()), QStringList({"A-GONE 5 [W1: 3.00, W2: 2.00] -> 36", "B-SOLD 0 [] -> 5"}));
    EXPECT_EQ(load_stock_kpis(t.db()).below_min_count, 2);
}

TEST(ReorderList, WorkbookAndPdf)
{
    TempDatabase t;
    const qint64 wh = t.add_warehouse("W1");
    const qint64 item = item_with(t, "A-1", 10, 30, "6");
    t.add_layer(item, wh, {}, {}, 4, 1, 0, 1);
    const std::vector<ReorderRow> rows = load_reorder_list(t.db());
    ASSERT_EQ(rows.size(), 1u);

    const QString xlsx = t.file("reorder.xlsx");
    write_reorder_workbook(xlsx, rows);
    const XlsxTable sheet = read_xlsx(xlsx);
    EXPECT_EQ(sheet.header, reorder_headers());
    ASSERT_EQ(sheet.records.size(), 1u);
    EXPECT_EQ(sheet.records[0].cells[0], QVariant("A-1"));
    EXPECT_DOUBLE_EQ(sheet.records[0].cells[3].toDouble(), 4);
    EXPECT_EQ(sheet.records[0].cells[4], QVariant("W1: 4.00"));
    EXPECT_DOUBLE_EQ(sheet.records[0].cells[8].toDouble(), 30);  // 26 missing: five packages of 6

    REQUIRE_TOOL("pdftotext");
    const QString pdf = t.file("reorder.pdf");
    write_reorder_pdf(rows, pdf);
    // Cells wrap: compare with every run of blanks and line breaks as one blank.
    const QString text = pdf_tools::text(pdf).simplified();
    EXPECT_TRUE(text.contains("LISTA ZA NARUČIVANJE")) << text.toStdString();
    for (const char* header : {"Na stanju", "Po skladištima", "Maksimum", "Pakovanje", "Predlog za"}) {
        EXPECT_TRUE(text.contains(QString::fromUtf8(header))) << header << "\n" << text.toStdString();
    }
    EXPECT_TRUE(text.contains("A-1 naziv")) << text.toStdString();
    EXPECT_TRUE(text.contains("30.00")) << text.toStdString();
    EXPECT_TRUE(text.contains("Strana 1 od 1")) << text.toStdString();
}
