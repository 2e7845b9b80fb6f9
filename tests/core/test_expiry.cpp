// Expiry dates wherever stock is shown: the stock view's rows and filter, the key figure of the
// stock expiring within 30 days, the aging detail, the delivery note and the labels.

#include "core/db/database.h"
#include "core/ledger/posting.h"
#include "core/printing/document_pdf.h"
#include "core/printing/label_pdf.h"
#include "core/reports/aging_analysis.h"
#include "core/reports/aging_table_texts.h"
#include "core/reports/expiry.h"
#include "core/reports/stock_kpis.h"
#include "core/reports/stock_table.h"
#include "core/ledger/stock_queries.h"
#include "pdf_tools.h"
#include "posting_lines.h"
#include "temp_database.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace tarvo;

namespace {

QString in_days(int days)
{
    return QDate::currentDate().addDays(days).toString(Qt::ISODate);
}

qint64 layer_expiring(TempDatabase& t, qint64 item, qint64 wh, const QString& lot, double qty, double cost,
                      const QVariant& expiry, const QString& currency = QStringLiteral("RSD"))
{
    const qint64 id = t.add_layer(item, wh, QVariant(), lot, qty, cost, 0, 10, currency);
    t.db().execute_query("UPDATE stock_layers SET expiry_date = ? WHERE id = ?", {expiry, id});
    return id;
}

struct Fixture {
    TempDatabase t;
    qint64 wh = t.add_warehouse("W1", "Glavno");
    qint64 item = t.add_item("MLEKO", "Mleko");
    Fixture()
    {
        layer_expiring(t, item, wh, "GONE", 1, 10, in_days(-3));
        layer_expiring(t, item, wh, "TODAY", 2, 10, in_days(0));
        layer_expiring(t, item, wh, "SOON", 3, 10, in_days(30), "EUR");
        layer_expiring(t, item, wh, "LATER", 4, 10, in_days(60));
        layer_expiring(t, item, wh, "FAR", 5, 10, in_days(120));
        layer_expiring(t, item, wh, "NONE", 6, 10, QVariant());
    }
};

QStringList lots(const std::vector<StockRow>& rows)
{
    QStringList out;
    for (const StockRow& row : rows) {
        out << row.lot + "@" + expiry_day(row.expiry_date);
    }
    out.sort();
    return out;
}

}  // namespace

TEST(Expiry, StockRowsShowItAndTheFilterChoosesByIt)
{
    Fixture f;
    struct Case {
        const char* expiry_class;
        QStringList lots;
    };
    const Case cases[] = {
        {"",
         {"FAR@" + in_days(120), "GONE@" + in_days(-3), "LATER@" + in_days(60), "NONE@", "SOON@" + in_days(30),
          "TODAY@" + in_days(0)}},
        {"expired", {"GONE@" + in_days(-3)}},
        {"30", {"SOON@" + in_days(30), "TODAY@" + in_days(0)}},
        {"90", {"LATER@" + in_days(60), "SOON@" + in_days(30), "TODAY@" + in_days(0)}},
    };
    for (const Case& c : cases) {
        StockFilter filter;
        filter.expiry_class = QString::fromLatin1(c.expiry_class);
        EXPECT_EQ(lots(load_stock_rows(f.t.db(), filter)), c.lots) << c.expiry_class;
        EXPECT_EQ(lots(load_stock_page(f.t.db(), filter, std::nullopt, 100).rows), c.lots) << c.expiry_class;
    }
}

// Stock expiring today or within 30 days, per currency; expired stock is not "expiring".
TEST(Expiry, KeyFigureOfTheNextThirtyDays)
{
    Fixture f;
    const StockKpis kpis = load_stock_kpis(f.t.db());
    using Amounts = std::vector<std::pair<QString, double>>;
    EXPECT_EQ(kpis.expiring_soon_value.entries(), (Amounts{{"RSD", 20}, {"EUR", 30}}));
    TempDatabase empty;
    EXPECT_TRUE(load_stock_kpis(empty.db()).expiring_soon_value.empty());
}

TEST(Expiry, AgingDetailAndStockExportFields)
{
    Fixture f;
    const AgingReport report = compute_aging_report(f.t.db());
    QStringList shown;
    for (const AgingDetailRow& row : report.details) {
        shown << row.lot + "@" + aging_detail_cell(row, 10);
    }
    shown.sort();
    EXPECT_EQ(shown, QStringList({"FAR@" + in_days(120), "GONE@" + in_days(-3), "LATER@" + in_days(60), "NONE@",
                                  "SOON@" + in_days(30), "TODAY@" + in_days(0)}));
    EXPECT_EQ(aging_detail_headers().last(), "Rok trajanja");
    // A place of several layers shows the earliest expiry: what goes first.
    layer_expiring(f.t, f.item, f.wh, "SOON", 1, 10, in_days(5), "EUR");
    for (const Row& row : get_current_stock(f.t.db())) {
        if (row.text(QStringLiteral("lot")) == QLatin1String("SOON")) {
            EXPECT_EQ(row.text(QStringLiteral("expiry_date")), in_days(5));
        }
    }
}

// The delivery note shows the expiry of the stock each line received or took, under its lot;
// the label prints it beside the lot and carries it in the QR code.
TEST(Expiry, DeliveryNoteAndLabel)
{
    TempDatabase t;
    const qint64 wh = t.add_warehouse("W1", "Glavno");
    const qint64 milk = t.add_item("MLEKO", "Mleko");
    const qint64 salt = t.add_item("SO", "So");
    EntryRequest entry;
    entry.head.doc_no = QStringLiteral("UL-1");
    entry.head.date = QStringLiteral("2026-01-10T00:00:00");
    entry.wh_to = wh;
    entry.lines.push_back(entry_line(milk, 10, 1.0, QStringLiteral("L-7"), QStringLiteral("2027-03-31")));
    entry.lines.push_back(entry_line(salt, 5, 1.0, QVariant(), QVariant()));
    const PostedDocument received = post_entry(t.db(), entry);
    ExitRequest exit;
    exit.head.doc_no = QStringLiteral("IZ-1");
    exit.head.date = QStringLiteral("2026-01-11T00:00:00");
    exit.wh_from = wh;
    exit.lines.push_back(issue_line(milk, 4, QStringLiteral("L-7")));
    exit.lines.push_back(issue_line(salt, 1, QVariant()));
    const PostedDocument issued = post_exit(t.db(), exit);

    for (const qint64 doc : {received.doc_id, issued.doc_id}) {
        const std::optional<DocumentPdfData> data = read_document_pdf_data(t.db(), doc);
        ASSERT_TRUE(data);
        ASSERT_EQ(data->lines.size(), 2u);
        EXPECT_EQ(data->lines[0].expiry, "2027-03-31") << doc;
        EXPECT_TRUE(data->lines[1].expiry.isEmpty()) << doc;
    }

    const Rows stock = get_current_stock(t.db(), milk);
    ASSERT_EQ(stock.size(), 1u);
    const LabelLine label = label_line_from_item(label_item_from_stock_row(stock.front()));
    EXPECT_EQ(label.expiry, "2027-03-31");
    EXPECT_TRUE(generate_label_data(label).endsWith("|LOT|L-7|QTY|6.00|EXP|2027-03-31"))
        << generate_label_data(label).toStdString();
    // Without an expiry the payload ends with the quantity, as it always did.
    const LabelLine plain = label_line_from_item(label_item_from_stock_row(get_current_stock(t.db(), salt).front()));
    EXPECT_TRUE(generate_label_data(plain).endsWith("|QTY|4.00"));

    REQUIRE_TOOL("pdftotext");
    const QString note = t.file("iz.pdf");
    ASSERT_TRUE(write_document_pdf(t.db(), issued.doc_id, QStringLiteral("EXIT"), note));
    // The lot cell wraps: compare with every run of blanks and line breaks as one blank.
    EXPECT_TRUE(pdf_tools::text(note).simplified().contains("L-7 rok 2027-03-31"))
        << pdf_tools::text(note).toStdString();
    const QString labels = t.file("labels.pdf");
    pdf_tools::write_file(labels, generate_labels_pdf({label}, QStringLiteral("Paleta"), 1));
    EXPECT_TRUE(pdf_tools::text(labels).contains("Rok trajanja: 2027-03-31")) << pdf_tools::text(labels).toStdString();
}

// Sorted by the database, the table keeps the expiry filter and column, and sorts by expiry too.
TEST(Expiry, SortedPagesFilterAndSortByIt)
{
    Fixture f;
    StockSort by_expiry;
    by_expiry.column = StockOrder::Expiry;
    StockFilter filter;
    QStringList order;
    for (const StockRow& row : load_sorted_stock_page(f.t.db(), filter, by_expiry, 0, 100).rows) {
        order << row.lot;
    }
    // No expiry first, then the earliest.
    EXPECT_EQ(order, QStringList({"NONE", "GONE", "TODAY", "SOON", "LATER", "FAR"}));
    StockSort by_quantity;
    by_quantity.column = StockOrder::Quantity;
    filter.expiry_class = EXPIRY_WITHIN_90;
    EXPECT_EQ(lots(load_sorted_stock_page(f.t.db(), filter, by_quantity, 0, 100).rows),
              QStringList({"LATER@" + in_days(60), "SOON@" + in_days(30), "TODAY@" + in_days(0)}));
}
