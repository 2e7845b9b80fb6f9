// The delivery-note PDF of a document, read back with poppler and qpdf.

#include "core/printing/document_pdf.h"
#include "core/db/database.h"
#include "core/db/settings.h"
#include "core/formats/font_files.h"
#include "pdf_tools.h"
#include "temp_database.h"

#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <set>

using tarvo::DocumentPdfData;

namespace {

// PDF points per millimetre: 72 points and 25.4 mm to the inch, about 2.835. Column edges given in
// millimetres turn into page coordinates with it, so 50 + 12 * MM is about 84 points.
constexpr double MM = 72.0 / 25.4;

// Every test gets a fresh object of this class, and so its own database, rows and document
// counter. SetUp lays down the master data, add_document and add_line write the rows, and render
// reads them back through read_document_pdf_data and draws the PDF that the tests then take apart.
class DocumentPdfTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Code and name both matter here: the header box prints them joined, as in "W1 - Glavno
        // skladište". Each warehouse gets one location, so a line's printed location tells whether
        // its source (L-01) or its destination (L-02) was taken.
        wh1 = t.add_warehouse(QStringLiteral("W1"), QStringLiteral("Glavno skladište"));
        wh2 = t.add_warehouse(QStringLiteral("W2"), QStringLiteral("Magacin Niš"));
        loc1 = t.add_location(wh1, QStringLiteral("L-01"));
        loc2 = t.add_location(wh2, QStringLiteral("L-02"));
        item = t.add_item(QStringLiteral("A-1"), QStringLiteral("Šraf čelični"));
    }

    // Inserts one document and returns its id. The date is fixed, so the page shows 2024-03-05 on
    // any day the test runs. An empty note or created_by is stored as NULL, which is how a test
    // asks for a document without a note or an author.
    qint64 add_document(const QString& type, QVariant from, QVariant to, const QString& note = QString(),
                        const QString& created_by = QString())
    {
        // The counter is raised before use, so the first document of a test is DOC-1; tests that
        // look for "DOC-1" on the page rely on their document being the first one added.
        return t.db().execute_insert(
            QStringLiteral("INSERT INTO documents (doc_type, doc_no, date, wh_from, wh_to, note, created_by) "
                           "VALUES (?, ?, '2024-03-05T00:00:00', ?, ?, ?, ?)"),
            {type, QStringLiteral("DOC-%1").arg(++documents), from, to, note.isEmpty() ? QVariant() : note,
             created_by.isEmpty() ? QVariant() : created_by});
    }

    // Locations, lot and price are QVariant so that a test can pass QVariant() for NULL. The
    // currency column is left to its default; TotalsPerCurrency, which needs currencies, writes
    // its own INSERT.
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
        // The type is handed to the generator apart from the one stored in the row, so callers
        // must pass the same text to both. The default print time is fixed, which keeps the
        // "Štampano:" line the same on each run. The file is named after the document id, so
        // drawing the same document again writes to the same path; read what you need from the
        // first file before the second render.
        const std::optional<DocumentPdfData> data = tarvo::read_document_pdf_data(t.db(), doc);
        EXPECT_TRUE(data.has_value());
        const QString path = t.file(QStringLiteral("doc%1.pdf").arg(doc));
        pdf_tools::write_file(path, tarvo::generate_document_pdf(*data, type, printed_at));
        return path;
    }

    TempDatabase t;
    qint64 wh1 = 0, wh2 = 0, loc1 = 0, loc2 = 0, item = 0;
    // Starts at 0 for each test, since googletest builds a new fixture object every time; numbers
    // in DOC-n therefore don't depend on the order of tests.
    int documents = 0;
};

// The value cell of a header-box row, as laid out on the page ("" when the row is missing).
QString header_value(const QString& layout, const QString& label)
{
    // The label is escaped, so its characters count literally, and must be the first text on its
    // line. Case counts too: asking for "Skladište:" does not hit the row "U skladište:". The lazy
    // group together with the trailing \s* leaves the padding of the layout out of the captured
    // value.
    const QRegularExpression re(QStringLiteral("^\\s*%1\\s+(.*?)\\s*$").arg(QRegularExpression::escape(label)),
                                QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = re.match(layout);
    return m.hasMatch() ? m.captured(1) : QString();
}

// Pages count from 1, as in the words and footers; 0 means the text is on no page. As no real page
// is 0, a missing text makes a comparison with a page number fail instead of passing by chance.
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

// One document per type, each checked for its title and for the warehouse rows it prints. A type
// without a title of its own, here COUNT, gets the plain "DOKUMENT".
TEST_F(DocumentPdfTest, TitleAndWarehouseRowsFollowTheType)
{
    REQUIRE_TOOL("pdftotext");
    // from and to say which warehouse columns are filled, wh1 as source and wh2 as destination.
    // The last three texts are the expected cells of the rows "Iz skladišta:", "U skladište:" and
    // "Skladište:"; an empty one means that the row is not on the page.
    struct Case {
        QString type;
        bool from, to;
        QString title, iz, u, skladiste;
    };
    const QString w1 = QStringLiteral("W1 - Glavno skladište");
    const QString w2 = QStringLiteral("W2 - Magacin Niš");
    // EXIT is the one type here that prints its source warehouse twice, under "Iz skladišta:" and
    // under "Skladište:". CORRECTION has the same source but expects no "Skladište:" row, so that
    // row hangs on the type and not on the filled column.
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
        // The title has to fill a line alone. A plain search would be too weak for COUNT, because
        // "DOKUMENT" is also a part of "DOKUMENT O PRIMENI ROBE" and "KOREKCIONI DOKUMENT".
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

// A TRANSFER with three lines, each covering another mix of empty cells, is checked as a whole:
// file structure, fixed texts, header box, table rows as text, and the fonts used.
TEST_F(DocumentPdfTest, FixedTextsFiguresAndFonts)
{
    REQUIRE_TOOL("pdftotext");
    REQUIRE_TOOL("pdffonts");
    REQUIRE_TOOL("qpdf");
    const qint64 other = t.add_item(QStringLiteral("B-2"), QStringLiteral("Žica"));
    const qint64 doc =
        add_document(QStringLiteral("TRANSFER"), wh1, wh2, QStringLiteral("Hitno, ćelija 3"), QStringLiteral("marko"));
    // With both locations set the destination wins, so this row prints L-02, not L-01. Its value
    // is 3 × 2.5 = 7.50.
    add_line(doc, item, loc1, loc2, QStringLiteral("LOT1"), 3, 2.5);
    add_line(doc, other, loc1, QVariant(), QVariant(), 2, QVariant());  // no price counts as 0
    // Shows that the value comes from the stored quantity and not from the printed one: 1.005
    // prints as 1.01, yet the value is 1.005 × 1000 = 1005.00, not 1010.00. The total of the three
    // lines is then 7.50 + 0.00 + 1005.00 = 1012.50.
    add_line(doc, item, QVariant(), QVariant(), QStringLiteral("L9"), 1.005, 1000);
    const QString path = render(doc, QStringLiteral("TRANSFER"));

    QString report;
    EXPECT_TRUE(pdf_tools::check(path, &report)) << report.toStdString();
    EXPECT_EQ(pdf_tools::page_count(path), 1);
    const QString layout = pdf_tools::layout_text(path);
    // These are UTF-8 char literals with letters such as Š, so they go through fromUtf8 below;
    // reading them as Latin-1 would garble them and the search would fail.
    for (const char* fixed : {"TARVO IMS - Inventory Management System",
                              "Stavke dokumenta:", "Potpis primaoca:", "Potpis izdavaoca:", "_________________________",
                              "Štampano: 05.03.2024 14:07", "Dokument kreiran od: marko"}) {
        EXPECT_TRUE(layout.contains(QString::fromUtf8(fixed))) << fixed << "\n" << layout.toStdString();
    }
    EXPECT_EQ(header_value(layout, QStringLiteral("Broj dokumenta:")), QStringLiteral("DOC-1"));
    EXPECT_EQ(header_value(layout, QStringLiteral("Datum:")), QStringLiteral("2024-03-05"));
    EXPECT_EQ(header_value(layout, QStringLiteral("Napomena:")), QStringLiteral("Hitno, ćelija 3"));
    // The rows as they read once the gaps between columns are squeezed to single spaces. An empty
    // cell leaves no trace: row 2 has no lot, so its quantity follows the location, and row 3 has
    // no location, so its lot follows the unit.
    const QStringList rows{
        QStringLiteral("R.br Šifra Naziv artikla JM Lokacija Lot Količina Cena Vrednost"),
        QStringLiteral("1 A-1 Šraf čelični kom L-02 LOT1 3.00 2.50 7.50"),  // destination location first
        QStringLiteral("2 B-2 Žica kom L-01 2.00 0.00 0.00"),               // else the source location
        QStringLiteral("3 A-1 Šraf čelični kom L9 1.01 1000.00 1005.00"),   // two decimals, no grouping
        QStringLiteral("UKUPNO: 1012.50"),
    };
    QStringList simplified;
    // The layout text pads columns with a varying number of spaces. simplified() trims each line
    // and reduces every run of blanks to one, so the comparison doesn't depend on column widths.
    for (const QString& line : layout.split(QLatin1Char('\n'))) {
        simplified << line.simplified();
    }
    for (const QString& row : rows) {
        EXPECT_TRUE(simplified.contains(row)) << row.toStdString() << "\n" << layout.toStdString();
    }
    // Text with č, ć, Š and Ž must get by with the two Helvetica faces, neither of them embedded.
    // Comparing the whole set also catches a third font slipping in.
    std::set<QString> names;
    for (const auto& f : pdf_tools::fonts(path)) {
        names.insert(f.name);
        EXPECT_FALSE(f.embedded) << f.name.toStdString();
    }
    EXPECT_EQ(names, (std::set<QString>{QStringLiteral("Helvetica"), QStringLiteral("Helvetica-Bold")}));
}

// With no lines the table still prints its header row and a total of 0.00, all on one page. The
// missing author prints as SYSTEM, and the missing note leaves no "Napomena:" row.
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

// Where the table, the total and the signatures land as the number of lines grows: the table
// always starts on page 1 and flows on; the signatures take at least the last three line rows
// and the total along onto their page.
TEST_F(DocumentPdfTest, PageBreaksOfTableAndSignatures)
{
    REQUIRE_TOOL("pdftotext");
    // The lengths tried are 1, 13, 25, then each one from 26 to 50, then 90 and 130. The single
    // steps cover the range in which the signatures move from one page to the next, where an error
    // of one row would show; the big steps keep the run short.
    for (int lines = 1; lines <= 130; lines += lines < 25 ? 12 : lines < 50 ? 1 : 40) {
        SCOPED_TRACE(lines);
        // Puts the inserts of one length into a single transaction, which is much faster in SQLite
        // than one per row. It is committed before render reads the document.
        tarvo::TransactionGuard guard(t.db());
        const qint64 doc = add_document(QStringLiteral("ENTRY"), QVariant(), wh1);
        for (int i = 0; i < lines; ++i) {
            add_line(doc, item, QVariant(), loc1, QVariant(), 1, 1);
        }
        guard.commit();
        const QString path = render(doc, QStringLiteral("ENTRY"));
        const QStringList pages = pdf_tools::page_texts(path);
        const int signature_page = first_page_with(pages, QStringLiteral("Potpis primaoca:"));
        // If the signatures were missing, signature_page would be 0 and this would fail. The two
        // checks below then tie the print stamp and the total to that same page.
        EXPECT_EQ(signature_page, pages.size()) << "signatures on the last page";
        EXPECT_EQ(first_page_with(pages, QStringLiteral("Štampano:")), signature_page);
        EXPECT_EQ(first_page_with(pages, QStringLiteral("UKUPNO:")), signature_page);
        EXPECT_EQ(first_page_with(pages, QStringLiteral("R.br")), 1);

        std::map<int, int> rows_per_page;
        std::map<int, int> last_on_page;
        for (const auto& w : pdf_tools::words(path)) {
            bool numeric = false;
            const int n = w.text.toInt(&numeric);
            // Picks out the line numbers of the table: the first column starts 50 points from the
            // left edge and is 12 mm wide, so a whole number that ends at or before about 84
            // points is an "R.br" cell. Figures of the other columns lie further right.
            if (numeric && w.x_max <= 50 + 12 * MM) {
                ++rows_per_page[w.page];
                last_on_page[w.page] = std::max(last_on_page[w.page], n);
            }
        }
        // operator[] gives 0 for a page that has no rows, so a page without an entry fails the
        // check instead of needing a case of its own.
        EXPECT_GT(rows_per_page[1], 0) << "item rows on page 1";
        // min(3, lines) lets short documents through: with 1 line the page must hold that 1 row,
        // with 3 or more at least 3.
        EXPECT_GE(rows_per_page[signature_page], std::min(3, lines)) << "signatures never alone";
        // The highest number on the signature page must be the last line, so the rows taken along
        // are the end of the table.
        EXPECT_EQ(last_on_page[signature_page], lines);
        for (int page = 1; page < signature_page; ++page) {
            EXPECT_GT(rows_per_page[page], 0) << "no page without rows before the signatures, page " << page;
        }
    }
}

// The case of the complaint: 42 lines fit two sheets, rows start on page 1 and every sheet names
// the document and its place.
TEST_F(DocumentPdfTest, FortyTwoLinesFooterOnEveryPage)
{
    REQUIRE_TOOL("pdftotext");
    tarvo::TransactionGuard guard(t.db());
    const qint64 doc = add_document(QStringLiteral("EXIT"), wh1, QVariant());
    for (int i = 0; i < 42; ++i) {
        add_line(doc, item, loc1, QVariant(), QVariant(), 1, 1);
    }
    guard.commit();
    const QString path = render(doc, QStringLiteral("EXIT"));
    const QStringList pages = pdf_tools::page_texts(path);
    // An assertion and not an expectation, because the loop below reads pages.at(0) and
    // pages.at(1).
    ASSERT_EQ(pages.size(), 2);
    // Looks at page 1 alone for a line that starts with number 1 and the item code, which proves
    // that the first row wasn't pushed to page 2.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\s*1\\s+A-1"), QRegularExpression::MultilineOption)
                    .match(pdf_tools::layout_text(path, 1))
                    .hasMatch());
    for (int page = 1; page <= 2; ++page) {
        SCOPED_TRACE(page);
        const QString text = pages.at(page - 1);
        EXPECT_TRUE(text.contains(QStringLiteral("DOC-1"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Strana %1 od 2").arg(page))) << text.toStdString();
    }
    // The footer sits at the foot of every sheet, under everything else.
    std::map<int, double> footer_top;
    std::map<int, double> lowest_other;
    for (const auto& w : pdf_tools::words(path)) {
        // y grows downwards here, so y_min is the top of the footer's text. Words that end within
        // the lowest 60 points of the sheet are left out of the other group, so the rest of the
        // footer line isn't taken for body text.
        if (w.text == QLatin1String("Strana")) {
            footer_top[w.page] = w.y_min;
        } else if (w.y_max < w.page_height - 60) {
            lowest_other[w.page] = std::max(lowest_other[w.page], w.y_max);
        }
    }
    for (int page = 1; page <= 2; ++page) {
        // A page without the word "Strana" has a footer_top of 0 and fails here as well.
        EXPECT_GT(footer_top[page], lowest_other[page]) << page;
    }
}

// Nothing drawn comes closer than 10 mm to any paper edge, on any page: the header box (with a
// long note), the tables, the signatures and the footer.
TEST_F(DocumentPdfTest, EverythingKeepsTenMillimetresFromTheEdges)
{
    REQUIRE_TOOL("pdftoppm");
    // Strings of W are among the widest text a font can give and have no space to break at, so the
    // company name, the note and the lot all press against the edges of their areas.
    tarvo::set_setting(t.db(), tarvo::SETTING_COMPANY_NAME, QStringLiteral("Tarvo d.o.o. ") + QString(20, 'W'));
    tarvo::TransactionGuard guard(t.db());
    const qint64 doc = add_document(QStringLiteral("TRANSFER"), wh1, wh2, QString(300, QLatin1Char('W')));
    for (int i = 0; i < 60; ++i) {
        // Long lot, quantity and price together fill the row to the right, and 60 such lines make
        // sure that follow-on pages are drawn and checked too.
        add_line(doc, item, loc1, loc2, QStringLiteral("LOT-WWWWWWWWWWWWWWWWWWW"), 123456789, 99999.99);
    }
    guard.commit();
    const QString path = render(doc, QStringLiteral("TRANSFER"));
    const int pages = pdf_tools::page_count(path);
    ASSERT_GE(pages, 2);
    for (int page = 1; page <= pages; ++page) {
        SCOPED_TRACE(page);
        // At 72 dots per inch one pixel is one point, so 10 mm is about 28 pixels.
        const QImage image = pdf_tools::render_page(path, page, 72);
        ASSERT_FALSE(image.isNull());
        EXPECT_FALSE(pdf_tools::ink_near_edges(image, 72, 10));
        // The counter-check: with a 20 mm band the same function must find ink. Without it an
        // empty image, or a check that never finds anything, would pass the line above.
        EXPECT_TRUE(pdf_tools::ink_near_edges(image, 72, 20)) << "the check sees the page's ink";
    }
}

// Company name, address and PIB from the settings head the page; unset, nothing is printed.
TEST_F(DocumentPdfTest, CompanyFromTheSettingsAtTheTop)
{
    REQUIRE_TOOL("pdftotext");
    const qint64 doc = add_document(QStringLiteral("EXIT"), wh1, QVariant());
    // The text is pulled out of the first drawing at once, because the later renders of this
    // document write to the same file.
    const QString plain = pdf_tools::text(render(doc, QStringLiteral("EXIT")));
    EXPECT_FALSE(plain.contains(QStringLiteral("PIB"))) << plain.toStdString();
    EXPECT_TRUE(plain.startsWith(QStringLiteral("TARVO IMS"))) << plain.toStdString();

    tarvo::set_setting(t.db(), tarvo::SETTING_COMPANY_NAME, QStringLiteral("Đurić i sinovi d.o.o."));
    tarvo::set_setting(t.db(), tarvo::SETTING_COMPANY_ADDRESS, QStringLiteral("Bulevar oslobođenja 12, Novi Sad"));
    tarvo::set_setting(t.db(), tarvo::SETTING_COMPANY_PIB, QStringLiteral("101234567"));
    const QStringList lines =
        pdf_tools::text(render(doc, QStringLiteral("EXIT"))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 4);
    // Order counts: name, address, PIB, and only then the program's own heading.
    EXPECT_EQ(
        lines.mid(0, 4),
        (QStringList{QStringLiteral("Đurić i sinovi d.o.o."), QStringLiteral("Bulevar oslobođenja 12, Novi Sad"),
                     QStringLiteral("PIB: 101234567"), QStringLiteral("TARVO IMS - Inventory Management System")}));

    // Name and address are emptied while the PIB stays. The two lines must vanish without leaving
    // a gap in the order, so the PIB becomes the first line of the page.
    tarvo::set_setting(t.db(), tarvo::SETTING_COMPANY_NAME, QString());
    tarvo::set_setting(t.db(), tarvo::SETTING_COMPANY_ADDRESS, QString());
    const QStringList pib_only =
        pdf_tools::text(render(doc, QStringLiteral("EXIT"))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(pib_only.mid(0, 2), (QStringList{QStringLiteral("PIB: 101234567"),
                                               QStringLiteral("TARVO IMS - Inventory Management System")}));
}

// Values in RSD, EUR and USD are totalled each on its own, never summed together.
TEST_F(DocumentPdfTest, TotalsPerCurrency)
{
    REQUIRE_TOOL("pdftotext");
    struct Line {
        const char* currency;
        double qty, price;
    };
    // RSD comes twice with another currency between, so its total has to gather lines that are not
    // neighbours: 2 × 1200 + 1 × 300 = 2700. EUR gives 10.50 and USD 3 × 2 = 6.00.
    const std::vector<Line> lines{{"RSD", 2, 1200}, {"EUR", 1, 10.5}, {"RSD", 1, 300}, {"USD", 3, 2}};
    const qint64 doc = add_document(QStringLiteral("ENTRY"), QVariant(), wh1);
    for (const Line& l : lines) {
        t.db().execute_insert(QStringLiteral("INSERT INTO doc_lines (doc_id, item_id, loc_to, qty, unit_price, "
                                             "currency) VALUES (?, ?, ?, ?, ?, ?)"),
                              {doc, item, loc1, l.qty, l.price, QString::fromLatin1(l.currency)});
    }
    QStringList simplified;
    for (const QString& line : pdf_tools::layout_text(render(doc, QStringLiteral("ENTRY"))).split('\n')) {
        simplified << line.simplified();
    }
    // Comparing the whole filtered list also rules out a fourth line, such as a grand total over
    // all currencies. Each total here carries its currency code.
    const QStringList totals = simplified.filter(QStringLiteral("UKUPNO:"));
    EXPECT_EQ(totals, (QStringList{QStringLiteral("UKUPNO: RSD 2700.00"), QStringLiteral("UKUPNO: EUR 10.50"),
                                   QStringLiteral("UKUPNO: USD 6.00")}));
}

// Each line's value is rounded half up on its decimal value (1.5 × 0.15 = 0.225 prints 0.23) and
// the total adds the values as printed; a figure of eleven digits and more stays on one line.
TEST_F(DocumentPdfTest, TotalsAddTheRoundedValuesAndLongFiguresStayWhole)
{
    REQUIRE_TOOL("pdftotext");
    const qint64 doc = add_document(QStringLiteral("ENTRY"), QVariant(), wh1);
    // Two equal lines make the order of rounding visible: 0.23 + 0.23 = 0.46, while adding first
    // and rounding later would give 0.45.
    add_line(doc, item, QVariant(), loc1, QVariant(), 1.5, 0.15);
    add_line(doc, item, QVariant(), loc1, QVariant(), 1.5, 0.15);
    QStringList simplified;
    for (const QString& line : pdf_tools::layout_text(render(doc, QStringLiteral("ENTRY"))).split('\n')) {
        simplified << line.simplified();
    }
    EXPECT_EQ(simplified.filter(QStringLiteral("1.50 0.15 0.23")).size(), 2) << simplified.join('\n').toStdString();
    EXPECT_EQ(simplified.filter(QStringLiteral("UKUPNO:")), QStringList{QStringLiteral("UKUPNO: 0.46")});

    // Large figures that must keep every digit: 1000000 × 98765432.1 = 98765432100000.00, and with
    // 12345678901.25 the total is 98777777778901.25.
    const qint64 big = add_document(QStringLiteral("ENTRY"), QVariant(), wh1);
    add_line(big, item, QVariant(), loc1, QVariant(), 1000000, 98765432.1);
    add_line(big, item, QVariant(), loc1, QVariant(), 1, 12345678901.25);
    // simplified() also turns line breaks into spaces. A figure broken over two lines would thus
    // have a space in its middle and not be found.
    const QString text = pdf_tools::layout_text(render(big, QStringLiteral("ENTRY"))).simplified();
    for (const char* figure :
         {"1000000.00", "98765432.10", "98765432100000.00", "12345678901.25", "UKUPNO: 98777777778901.25"}) {
        EXPECT_TRUE(text.contains(QLatin1String(figure))) << figure << "\n" << text.toStdString();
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
        // Each lot carries its line number, and since "LOT7" is no number to toInt, it can't be
        // mistaken for a cell of the first column.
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
            // Catches a row that is drawn twice, for instance at the end of one page and again at
            // the top of the next.
            EXPECT_EQ(line_numbers.count(n), 0u) << n;
            line_numbers[n] = w.page;
            EXPECT_LE(w.y_max, w.page_height - 100) << "line " << n << " below the margin";
        }
        if (w.text.startsWith(QLatin1String("LOT")) || w.text == QLatin1String("UKUPNO:")) {
            EXPECT_LE(w.y_max, w.page_height - 100) << w.text.toStdString();
        }
    }
    // 120 different whole numbers, the smallest 1 and the largest 120, can only be 1 to 120
    // without a gap, so no row is lost.
    ASSERT_EQ(line_numbers.size(), 120u);
    EXPECT_EQ(line_numbers.begin()->first, 1);
    EXPECT_EQ(line_numbers.rbegin()->first, 120);
    std::set<int> table_pages;
    for (const auto& [n, page] : line_numbers) {
        table_pages.insert(page);
    }
    // Equal sets work in both directions: every page with rows has the header row, and no page has
    // the header row without rows.
    EXPECT_EQ(header_pages, table_pages);
    EXPECT_GE(table_pages.size(), 3u);
    // The total stands on the page of the last line, not alone on a sheet after it.
    EXPECT_EQ(first_page_with(pdf_tools::page_texts(path), QStringLiteral("UKUPNO:")), line_numbers[120]);
}

// A long name must break into lines within its column, keep all its words and make its row taller;
// the second item checks that Chinese and Greek in one name come out in the text.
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

    // The name column runs from 32 to 72 mm of the table's width, about 141 to 254 points on the
    // page. The half point added on the right below allows for rounding in the word boxes.
    const double left = 50 + 32 * MM;
    const double right = 50 + 72 * MM;
    std::set<double> name_lines;
    QStringList name_words;
    std::map<QString, double> number_y;  // line number -> top of its text
    for (const auto& w : pdf_tools::words(path)) {
        // Only words that lie wholly in the column and occur in the name are kept, so the second
        // item's name is left out. A word sticking out on either side would be missing from the
        // joined text and fail the comparison.
        if (w.x_min >= left && w.x_max <= right + 0.5 && long_name.contains(w.text)) {
            name_words << w.text;
            // Words on one printed line share their bottom edge, so the size of this set is the
            // number of lines the name takes.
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

// Chinese, Cyrillic and Serbian Latin names side by side: every one extracts whole, the Chinese
// one from an embedded CJK font; an emoji in a name is left out, never drawn as a box.
TEST_F(DocumentPdfTest, NamesInEveryScriptPrint)
{
    REQUIRE_TOOL("pdftotext");
    REQUIRE_TOOL("pdffonts");
    // The test needs the CJK font on the machine; without it the test is skipped, not failed.
    if (!tarvo::cjk_font()) {
        GTEST_SKIP() << "fonts-wqy-microhei comes from scripts/setup.sh";
    }
    const QStringList names{QStringLiteral("螺丝钉 汉字"), QStringLiteral("Вијак шестоугаони"),
                            QStringLiteral("Šraf čelični đ"), QStringLiteral("Kutija 📦 velika")};
    const qint64 doc = add_document(QStringLiteral("EXIT"), wh1, QVariant());
    for (int i = 0; i < names.size(); ++i) {
        add_line(doc, t.add_item(QStringLiteral("S-%1").arg(i), names.at(i)), loc1, QVariant(), QVariant(), 1, 1);
    }
    const QString path = render(doc, QStringLiteral("EXIT"));
    const QString text = pdf_tools::text(path);
    // The first three names must extract exactly. The fourth holds the emoji and is checked apart,
    // since it is expected to come out changed.
    for (const QString& name : names.mid(0, 3)) {
        EXPECT_TRUE(text.contains(name)) << name.toStdString() << "\n" << text.toStdString();
    }
    // Spaces are squeezed first, so the words on both sides of the dropped emoji count as
    // neighbours however many blanks remain between them.
    EXPECT_TRUE(text.simplified().contains(QStringLiteral("Kutija velika"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QChar(QChar::ReplacementCharacter)));
    bool cjk_embedded = false;
    for (const auto& f : pdf_tools::fonts(path)) {
        // Searches inside the font name because PDF puts a tag in front of the name of an embedded
        // subset.
        cjk_embedded = cjk_embedded || (f.name.contains(QLatin1String("WenQuanYi")) && f.embedded);
    }
    EXPECT_TRUE(cjk_embedded);
}

// An unknown id gives no data, false from the writer, and no file left behind. The same path then
// takes a real document, which shows that the refusal came from the id and not from the path.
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
