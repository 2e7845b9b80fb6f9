// The delivery-note PDF of a document, read back with poppler and qpdf.

#include "core/printing/document_pdf.h"
#include "core/db/database.h"
#include "pdf_tools.h"
#include "temp_database.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <set>

using tarvo::DocumentPdfData;

namespace {

constexpr double MM = 72.0 / 25.4;

class DocumentPdfTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        wh1 = t.add_warehouse(QStringLiteral("W1"), QStringLiteral("Glavno skladište"));
        wh2 = t.add_warehouse(QStringLiteral("W2"), QStringLiteral("Magacin Niš"));
        loc1 = t.add_location(wh1, QStringLiteral("L-01"));
        loc2 = t.add_location(wh2, QStringLiteral("L-02"));
        item = t.add_item(QStringLiteral("A-1"), QStringLiteral("Šraf čelični"));
    }

    qint64 add_document(const QString& type, QVariant from, QVariant to, const QString& note = QString(),
                        const QString& created_by = QString())
    {
        return t.db().execute_insert(
            QStringLiteral("INSERT INTO documents (doc_type, doc_no, date, wh_from, wh_to, note, created_by) "
                           "VALUES (?, ?, '2024-03-05T00:00:00', ?, ?, ?, ?)"),
            {type, QStringLiteral("DOC-%1").arg(++documents), from, to, note.isEmpty() ? QVariant() : note,
             created_by.isEmpty() ? QVariant() : created_by});
    }

    void add_line(qint64 doc, qint64 item_id, QVariant loc_from, QVariant loc_to, QVariant lot, double qty,
                  QVariant price)
    {
        t.db().execute_insert(
            QStringLiteral("INSERT INTO doc_lines (doc_id, item_id, loc_from, loc_to, lot, qty, unit_price) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?)"),
            {doc, item_id, loc_from, loc_to, lot, qty, price});
    }

    // Draws the document as the type says and writes it to a file of its own.
    QString render(qint64 doc, const QString& type,
                   const QDateTime& printed_at = QDateTime(QDate(2024, 3, 5), QTime(14, 7)))
    {
        const std::optional<DocumentPdfData> data = tarvo::read_document_pdf_data(t.db(), doc);
        EXPECT_TRUE(data.has_value());
        const QString path = t.file(QStringLiteral("doc%1.pdf").arg(doc));
        pdf_tools::write_file(path, tarvo::generate_document_pdf(*data, type, printed_at));
        return path;
    }

    TempDatabase t;
    qint64 wh1 = 0, wh2 = 0, loc1 = 0, loc2 = 0, item = 0;
    int documents = 0;
};

// The value cell of a header-box row, as laid out on the page ("" when the row is missing).
QString header_value(const QString& layout, const QString& label)
{
    const QRegularExpression re(QStringLiteral("^\\s*%1\\s+(.*?)\\s*$").arg(QRegularExpression::escape(label)),
                                QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = re.match(layout);
    return m.hasMatch() ? m.captured(1) : QString();
}

int first_page_with(const QStringList& pages, const QString& needle)
{
    for (int i = 0; i < pages.size(); ++i) {
        if (pages.at(i).contains(needle)) {
            return i + 1;
        }
    }
    return 0;
}

}  // namespace

TEST_F(DocumentPdfTest, TitleAndWarehouseRowsFollowTheType)
{
    REQUIRE_TOOL("pdftotext");
    struct Case {
        QString type;
        bool from, to;
        QString title, iz, u, skladiste;
    };
    const QString w1 = QStringLiteral("W1 - Glavno skladište");
    const QString w2 = QStringLiteral("W2 - Magacin Niš");
    const std::vector<Case> cases{
        {QStringLiteral("ENTRY"), false, true, QStringLiteral("DOKUMENT O PRIMENI ROBE"), {}, w2, {}},
        {QStringLiteral("EXIT"), true, false, QStringLiteral("OTPREMNICA / DELIVERY NOTE"), w1, {}, w1},
        {QStringLiteral("TRANSFER"), true, true, QStringLiteral("DOKUMENT O TRANSFERU ROBE"), w1, w2, {}},
        {QStringLiteral("CORRECTION"), true, false, QStringLiteral("KOREKCIONI DOKUMENT"), w1, {}, {}},
        {QStringLiteral("COUNT"), false, false, QStringLiteral("DOKUMENT"), {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type.toStdString());
        const qint64 doc = add_document(c.type, c.from ? QVariant(wh1) : QVariant(), c.to ? QVariant(wh2) : QVariant());
        const QString layout = pdf_tools::layout_text(render(doc, c.type));
        EXPECT_EQ(tarvo::document_pdf_title(c.type), c.title);
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\s*%1\\s*$").arg(QRegularExpression::escape(c.title)),
                                       QRegularExpression::MultilineOption)
                        .match(layout)
                        .hasMatch())
            << layout.toStdString();
        EXPECT_EQ(header_value(layout, QStringLiteral("Tip:")), c.type);
        EXPECT_EQ(header_value(layout, QStringLiteral("Iz skladišta:")), c.iz);
        EXPECT_EQ(header_value(layout, QStringLiteral("U skladište:")), c.u);
        EXPECT_EQ(header_value(layout, QStringLiteral("Skladište:")), c.skladiste);
    }
}

TEST_F(DocumentPdfTest, FixedTextsFiguresAndFonts)
{
    REQUIRE_TOOL("pdftotext");
    REQUIRE_TOOL("pdffonts");
    REQUIRE_TOOL("qpdf");
    const qint64 other = t.add_item(QStringLiteral("B-2"), QStringLiteral("Žica"));
    const qint64 doc =
        add_document(QStringLiteral("TRANSFER"), wh1, wh2, QStringLiteral("Hitno, ćelija 3"), QStringLiteral("marko"));
    add_line(doc, item, loc1, loc2, QStringLiteral("LOT1"), 3, 2.5);
    add_line(doc, other, loc1, QVariant(), QVariant(), 2, QVariant());  // no price counts as 0
    add_line(doc, item, QVariant(), QVariant(), QStringLiteral("L9"), 1.005, 1000);
    const QString path = render(doc, QStringLiteral("TRANSFER"));

    QString report;
    EXPECT_TRUE(pdf_tools::check(path, &report)) << report.toStdString();
    EXPECT_EQ(pdf_tools::page_count(path), 1);
    const QString layout = pdf_tools::layout_text(path);
    for (const char* fixed : {"TARVO IMS - Inventory Management System",
                              "Stavke dokumenta:", "Potpis primaoca:", "Potpis izdavaoca:", "_________________________",
                              "Štampano: 05.03.2024 14:07", "Dokument kreiran od: marko"}) {
        EXPECT_TRUE(layout.contains(QString::fromUtf8(fixed))) << fixed << "\n" << layout.toStdString();
    }
    EXPECT_EQ(header_value(layout, QStringLiteral("Broj dokumenta:")), QStringLiteral("DOC-1"));
    EXPECT_EQ(header_value(layout, QStringLiteral("Datum:")), QStringLiteral("2024-03-05"));
    EXPECT_EQ(header_value(layout, QStringLiteral("Napomena:")), QStringLiteral("Hitno, ćelija 3"));
    const QStringList rows{
        QStringLiteral("R.br Šifra Naziv artikla JM Lokacija Lot Količina Cena Vrednost"),
        QStringLiteral("1 A-1 Šraf čelični kom L-02 LOT1 3.00 2.50 7.50"),  // destination location first
        QStringLiteral("2 B-2 Žica kom L-01 2.00 0.00 0.00"),               // else the source location
        QStringLiteral("3 A-1 Šraf čelični kom L9 1.00 1000.00 1005.00"),   // two decimals, no grouping
        QStringLiteral("UKUPNO: 1012.50"),
    };
    QStringList simplified;
    for (const QString& line : layout.split(QLatin1Char('\n'))) {
        simplified << line.simplified();
    }
    for (const QString& row : rows) {
        EXPECT_TRUE(simplified.contains(row)) << row.toStdString() << "\n" << layout.toStdString();
    }
    std::set<QString> names;
    for (const auto& f : pdf_tools::fonts(path)) {
        names.insert(f.name);
        EXPECT_FALSE(f.embedded) << f.name.toStdString();
    }
    EXPECT_EQ(names, (std::set<QString>{QStringLiteral("Helvetica"), QStringLiteral("Helvetica-Bold")}));
}

TEST_F(DocumentPdfTest, DocumentWithoutLinesHasHeaderAndZeroTotal)
{
    REQUIRE_TOOL("pdftotext");
    const qint64 doc = add_document(QStringLiteral("ENTRY"), QVariant(), wh1);
    const QString path = render(doc, QStringLiteral("ENTRY"));
    const QString layout = pdf_tools::layout_text(path);
    EXPECT_EQ(pdf_tools::page_count(path), 1);
    EXPECT_TRUE(layout.contains(QStringLiteral("Količina"))) << layout.toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("UKUPNO:\\s+0\\.00")).match(layout).hasMatch())
        << layout.toStdString();
    EXPECT_TRUE(layout.contains(QStringLiteral("Dokument kreiran od: SYSTEM")));
    EXPECT_EQ(header_value(layout, QStringLiteral("Napomena:")), QString());
}

// Where the table, the total and the signatures land as the number of lines grows.
TEST_F(DocumentPdfTest, PageBreaksOfTableAndSignatures)
{
    REQUIRE_TOOL("pdftotext");
    struct Case {
        int lines;
        int pages;
        int header_page;  // first page with the table's header row
        int total_page;
        int signature_page;
    };
    const std::vector<Case> cases{
        {31, 2, 1, 1, 2},   // the table fits on page 1; fewer than 150 points remain for the signatures
        {35, 2, 2, 2, 2},   // does not fit below the heading, fits a fresh page: moves there whole
        {120, 4, 1, 3, 4},  // longer than a page: continues on pages 2 and 3
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        tarvo::TransactionGuard guard(t.db());
        const qint64 doc = add_document(QStringLiteral("ENTRY"), QVariant(), wh1);
        for (int i = 0; i < c.lines; ++i) {
            add_line(doc, item, QVariant(), loc1, QVariant(), 1, 1);
        }
        guard.commit();
        const QStringList pages = pdf_tools::page_texts(render(doc, QStringLiteral("ENTRY")));
        EXPECT_EQ(pages.size(), c.pages);
        EXPECT_EQ(first_page_with(pages, QStringLiteral("R.br")), c.header_page);
        EXPECT_EQ(first_page_with(pages, QStringLiteral("UKUPNO:")), c.total_page);
        EXPECT_EQ(first_page_with(pages, QStringLiteral("Potpis primaoca:")), c.signature_page);
        EXPECT_EQ(first_page_with(pages, QStringLiteral("Štampano:")), c.signature_page);
    }
}

// 120 lines: every line once, the header row on every page of the table, no row below the
// 100-point margin and no text outside a page.
TEST_F(DocumentPdfTest, LongDocumentKeepsEveryRowOnItsPages)
{
    REQUIRE_TOOL("pdftotext");
    REQUIRE_TOOL("qpdf");
    tarvo::TransactionGuard guard(t.db());
    const qint64 doc = add_document(QStringLiteral("EXIT"), wh1, QVariant(), QStringLiteral("Velika otprema"));
    for (int i = 0; i < 120; ++i) {
        add_line(doc, item, loc1, QVariant(), QStringLiteral("LOT%1").arg(i + 1), 1, 2);
    }
    guard.commit();
    const QString path = render(doc, QStringLiteral("EXIT"));
    EXPECT_TRUE(pdf_tools::check(path));
    const auto words = pdf_tools::words(path);
    const double first_column_right = 50 + 12 * MM;
    std::map<int, int> line_numbers;  // number -> page
    std::set<int> header_pages;
    std::set<int> pages;
    for (const auto& w : words) {
        pages.insert(w.page);
        EXPECT_GE(w.x_min, 0);
        EXPECT_LE(w.x_max, w.page_width);
        EXPECT_GE(w.y_min, 0);
        EXPECT_LE(w.y_max, w.page_height);
        if (w.text == QLatin1String("R.br")) {
            header_pages.insert(w.page);
        }
        bool numeric = false;
        const int n = w.text.toInt(&numeric);
        if (numeric && w.x_max <= first_column_right) {
            EXPECT_EQ(line_numbers.count(n), 0u) << n;
            line_numbers[n] = w.page;
            EXPECT_LE(w.y_max, w.page_height - 100) << "line " << n << " below the margin";
        }
        if (w.text.startsWith(QLatin1String("LOT")) || w.text == QLatin1String("UKUPNO:")) {
            EXPECT_LE(w.y_max, w.page_height - 100) << w.text.toStdString();
        }
    }
    ASSERT_EQ(line_numbers.size(), 120u);
    EXPECT_EQ(line_numbers.begin()->first, 1);
    EXPECT_EQ(line_numbers.rbegin()->first, 120);
    std::set<int> table_pages;
    for (const auto& [n, page] : line_numbers) {
        table_pages.insert(page);
    }
    EXPECT_EQ(header_pages, table_pages);
    EXPECT_GE(table_pages.size(), 3u);
    EXPECT_EQ(first_page_with(pdf_tools::page_texts(path), QStringLiteral("UKUPNO:")), line_numbers[120]);
}

TEST_F(DocumentPdfTest, LongNamesWrapInsideTheirColumn)
{
    REQUIRE_TOOL("pdftotext");
    const QString long_name =
        QStringLiteral("Vijak sa šestougaonom glavom M8x40 pocinkovani, pakovanje od sto komada za montažu");
    const qint64 named = t.add_item(QStringLiteral("V-8"), long_name);
    const qint64 chinese = t.add_item(QStringLiteral("C-1"), QStringLiteral("螺丝 Ωμέγα"));
    const qint64 doc = add_document(QStringLiteral("ENTRY"), QVariant(), wh1);
    add_line(doc, named, QVariant(), loc1, QVariant(), 1, 1);
    add_line(doc, chinese, QVariant(), loc1, QVariant(), 1, 1);
    const QString path = render(doc, QStringLiteral("ENTRY"));

    const double left = 50 + 32 * MM;
    const double right = 50 + 72 * MM;
    std::set<double> name_lines;
    QStringList name_words;
    std::map<QString, double> number_y;  // line number -> top of its text
    for (const auto& w : pdf_tools::words(path)) {
        if (w.x_min >= left && w.x_max <= right + 0.5 && long_name.contains(w.text)) {
            name_words << w.text;
            name_lines.insert(w.y_max);
        }
        if (w.x_max <= 50 + 12 * MM) {
            number_y[w.text] = w.y_min;
        }
    }
    EXPECT_EQ(name_words.join(QLatin1Char(' ')), long_name);
    EXPECT_GE(name_lines.size(), 3u);
    // Numbers sit in the middle of their rows: half of each row's height apart.
    EXPECT_GT(number_y[QStringLiteral("2")] - number_y[QStringLiteral("1")], 15)
        << "the wrapped row is taller than one line";
    EXPECT_TRUE(pdf_tools::text(path).contains(QStringLiteral("螺丝 Ωμέγα")));
}

TEST_F(DocumentPdfTest, MissingDocumentWritesNothing)
{
    EXPECT_FALSE(tarvo::read_document_pdf_data(t.db(), 999).has_value());
    const QString path = t.file(QStringLiteral("none.pdf"));
    EXPECT_FALSE(tarvo::write_document_pdf(t.db(), 999, QStringLiteral("ENTRY"), path));
    EXPECT_FALSE(QFile::exists(path));

    const qint64 doc = add_document(QStringLiteral("ENTRY"), QVariant(), wh1);
    EXPECT_TRUE(tarvo::write_document_pdf(t.db(), doc, QStringLiteral("ENTRY"), path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("%PDF-"));
}
