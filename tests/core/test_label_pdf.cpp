// Label payloads and the label PDF: three labels a page, copies in turn, QR codes that read back.

#include "core/printing/label_pdf.h"
#include "core/formats/pdf_canvas.h"
#include "pdf_tools.h"

#include <QRegularExpression>
#include <cmath>
#include <set>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using tarvo::LabelItem;
using tarvo::LabelLine;

namespace {

class LabelPdfTest : public ::testing::Test {
protected:
    QString write(const std::vector<LabelLine>& lines, const QString& kind, int copies)
    {
        const QString path = dir.filePath(QStringLiteral("labels%1.pdf").arg(++files));
        pdf_tools::write_file(path, tarvo::generate_labels_pdf(lines, kind, copies));
        return path;
    }
    QTemporaryDir dir;
    int files = 0;
};

const LabelLine BOLT =
    tarvo::label_line_from_item({QStringLiteral("A-1"), QStringLiteral("Bolt"), QStringLiteral("Main"),
                                 QStringLiteral("L-01"), QStringLiteral("LOT7"), 12.5});
const LabelLine SCREW = tarvo::label_line_from_item({QStringLiteral("Š-2"), QStringLiteral("Šraf čelični"),
                                                     QStringLiteral("Glavno skladište"), QString(), QString(), 5});
const LabelLine CHINESE = tarvo::label_line_from_item(
    {QStringLiteral("C-3"), QStringLiteral("螺丝"), QStringLiteral("仓库"), QStringLiteral("A1"), QString(), 0.333});

}  // namespace

TEST(LabelData, PayloadJoinsTagsAndCellTexts)
{
    struct Case {
        LabelItem item;
        QString payload;
    };
    const std::vector<Case> cases{
        {{QStringLiteral("A-1"), QStringLiteral("Bolt"), QStringLiteral("Main"), QStringLiteral("L-01"),
          QStringLiteral("LOT7"), 12.5},
         QStringLiteral("ITEM|A-1 - Bolt|WH|Main|LOC|L-01|LOT|LOT7|QTY|12.50")},
        {{QStringLiteral("A-1"), QStringLiteral("Bolt"), QStringLiteral("Main"), QString(), QString(), 5},
         QStringLiteral("ITEM|A-1 - Bolt|WH|Main|LOC||LOT||QTY|5.00")},
        // A bar inside a value is written unchanged.
        {{QStringLiteral("P|1"), QStringLiteral("Cev 1/2 | 3m"), QStringLiteral("W"), QString(), QString(), 1234.5},
         QStringLiteral("ITEM|P|1 - Cev 1/2 | 3m|WH|W|LOC||LOT||QTY|1234.50")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tarvo::generate_label_data(tarvo::label_line_from_item(c.item)), c.payload);
    }
    // Cell texts are used exactly as they stand, even when edited into something else.
    EXPECT_EQ(tarvo::generate_label_data(
                  {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral(" "), QString(), QStringLiteral("mnogo")}),
              QStringLiteral("ITEM|x|WH|y|LOC| |LOT||QTY|mnogo"));
}

// Seven labels: three, three and one on three pages, headings at the same heights on every page.
TEST_F(LabelPdfTest, ThreeLabelsAPage)
{
    REQUIRE_TOOL("pdftotext");
    REQUIRE_TOOL("qpdf");
    const QString path = write({BOLT}, QStringLiteral("Paleta"), 7);
    EXPECT_TRUE(pdf_tools::check(path));
    const QStringList pages = pdf_tools::page_texts(path);
    ASSERT_EQ(pages.size(), 3);
    EXPECT_EQ(pages[0].count(QStringLiteral("Paleta Etiketa")), 3);
    EXPECT_EQ(pages[1].count(QStringLiteral("Paleta Etiketa")), 3);
    EXPECT_EQ(pages[2].count(QStringLiteral("Paleta Etiketa")), 1);

    std::map<int, std::vector<double>> heading_tops;
    for (const auto& w : pdf_tools::words(path)) {
        if (w.text == QLatin1String("Paleta")) {
            heading_tops[w.page].push_back(w.y_max);
        }
        EXPECT_LE(w.x_max, w.page_width);
        EXPECT_LE(w.y_max, w.page_height);
    }
    ASSERT_EQ(heading_tops[1].size(), 3u);
    EXPECT_NEAR(heading_tops[1][1] - heading_tops[1][0], 250, 0.5);
    EXPECT_NEAR(heading_tops[1][2] - heading_tops[1][1], 250, 0.5);
    EXPECT_NEAR(heading_tops[3][0], heading_tops[1][0], 0.5);
    EXPECT_NEAR(heading_tops[1][0], 841.89 - 791.89 + 4, 4);  // baseline 50 points below the top edge
}

// Two lines, two copies: A, B, A, B, with every text of a label and the kind in its heading.
TEST_F(LabelPdfTest, CopiesRepeatTheListInOrder)
{
    REQUIRE_TOOL("pdftotext");
    REQUIRE_TOOL("pdffonts");
    const QString path = write({BOLT, SCREW}, QStringLiteral("Kutija"), 2);
    const QString text = pdf_tools::text(path);
    QStringList items;
    QRegularExpressionMatchIterator it = QRegularExpression(QStringLiteral("Artikal: (.*)")).globalMatch(text);
    while (it.hasNext()) {
        items << it.next().captured(1);
    }
    EXPECT_EQ(items, QStringList({QStringLiteral("A-1 - Bolt"), QStringLiteral("Š-2 - Šraf čelični"),
                                  QStringLiteral("A-1 - Bolt"), QStringLiteral("Š-2 - Šraf čelični")}));
    EXPECT_EQ(text.count(QStringLiteral("Kutija Etiketa")), 4);
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const char* expected : {"Skladište: Glavno skladište", "Lokacija: L-01", "Lot: LOT7", "Količina: 12.50",
                                 "Količina: 5.00", "Lokacija:", "Lot:"}) {
        EXPECT_TRUE(lines.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    }
    for (const auto& f : pdf_tools::fonts(path)) {
        EXPECT_FALSE(f.embedded) << f.name.toStdString();
    }
}

// Every QR code on the pages reads back as the exact payload, Serbian and Chinese names included.
TEST_F(LabelPdfTest, QrCodesReadBackExactly)
{
    REQUIRE_TOOL("pdftoppm");
    REQUIRE_TOOL("zbarimg");
    const QString path = write({BOLT, SCREW, CHINESE, SCREW}, QStringLiteral("Bin"), 1);
    QStringList page1{tarvo::generate_label_data(BOLT), tarvo::generate_label_data(SCREW),
                      tarvo::generate_label_data(CHINESE)};
    page1.sort();
    EXPECT_EQ(pdf_tools::decode_qr(path, 1), page1);
    EXPECT_EQ(pdf_tools::decode_qr(path, 2), QStringList{tarvo::generate_label_data(SCREW)});
    EXPECT_EQ(tarvo::generate_label_data(CHINESE), QStringLiteral("ITEM|C-3 - 螺丝|WH|仓库|LOC|A1|LOT||QTY|0.33"));
    REQUIRE_TOOL("pdftotext");
    EXPECT_TRUE(pdf_tools::text(path).contains(QStringLiteral("Artikal: C-3 - 螺丝")));
}

TEST_F(LabelPdfTest, ProgressCountsLabelsAndCanCancel)
{
    std::vector<std::pair<int, int>> seen;
    const QByteArray pdf =
        tarvo::generate_labels_pdf({BOLT, SCREW}, QStringLiteral("Paleta"), 3, [&seen](int done, int total) {
            seen.emplace_back(done, total);
            return true;
        });
    EXPECT_TRUE(pdf.startsWith("%PDF-"));
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen.back(), std::make_pair(6, 6));

    int calls = 0;
    const QByteArray cancelled =
        tarvo::generate_labels_pdf({BOLT}, QStringLiteral("Paleta"), 50, [&calls](int, int) { return ++calls < 3; });
    EXPECT_TRUE(cancelled.isEmpty());
    EXPECT_EQ(calls, 3);
}

// Long names wrap over up to three lines at 8 points or more and print whole; only a name three
// such lines cannot hold is cut. The label keeps its height: three labels a page.
TEST_F(LabelPdfTest, LongNamesWrapBeforeAnythingIsCut)
{
    REQUIRE_TOOL("pdftotext");
    QString name;
    for (int i = 0; name.size() < 114; ++i) {
        name += QStringLiteral("Vijak%1 ").arg(i);
    }
    name = name.left(114);
    const LabelLine long_name =
        tarvo::label_line_from_item({QStringLiteral("V-1"), name, QStringLiteral("Glavno"), QString(), QString(), 1});
    ASSERT_EQ(long_name.item.size(), 120);
    const LabelLine endless = tarvo::label_line_from_item(
        {QStringLiteral("V-2"), QString(600, QLatin1Char('W')), QStringLiteral("Glavno"), QString(), QString(), 1});
    const QString path = write({long_name, BOLT, endless, SCREW}, QStringLiteral("Paleta"), 1);

    EXPECT_EQ(pdf_tools::page_count(path), 2);
    const QString text = pdf_tools::text(path, 1).simplified();
    EXPECT_TRUE(text.contains(QStringLiteral("Artikal: ") + long_name.item.simplified())) << text.toStdString();
    EXPECT_TRUE(text.contains(QString(QChar(0x2026)))) << "the endless name is cut";
    // Every word of the long name is at least 8 points tall, on at most three lines.
    std::set<double> lines;
    for (const auto& w : pdf_tools::words(path)) {
        if (w.page == 1 && w.text.startsWith(QLatin1String("Vijak"))) {
            EXPECT_GE(w.y_max - w.y_min, 8 * 0.9) << w.text.toStdString();
            lines.insert(std::round(w.y_min));
        }
    }
    EXPECT_GE(lines.size(), 2u);
    EXPECT_LE(lines.size(), 3u);
    const auto words = pdf_tools::words(path);
    for (const auto& w : words) {
        EXPECT_LE(w.x_max, w.page_width - 28.3) << w.text.toStdString();
    }
}

// A line whose payload no QR code can hold is left out and named; the others are written and
// read back.
TEST_F(LabelPdfTest, LineThatCannotBeEncodedIsLeftOut)
{
    REQUIRE_TOOL("pdftoppm");
    REQUIRE_TOOL("zbarimg");
    const LabelLine huge =
        tarvo::label_line_from_item({QStringLiteral("H-1"), QStringLiteral("Veliki lot"), QStringLiteral("Glavno"),
                                     QString(), QString(10000, QLatin1Char('x')), 1});
    QStringList left_out;
    const QString path = dir.filePath(QStringLiteral("partial.pdf"));
    pdf_tools::write_file(path,
                          tarvo::generate_labels_pdf({BOLT, huge, SCREW}, QStringLiteral("Bin"), 2, {}, &left_out));
    EXPECT_EQ(left_out, QStringList{QStringLiteral("H-1 - Veliki lot")});
    EXPECT_EQ(pdf_tools::page_count(path), 2);  // four labels: A, B, A on page 1
    QStringList page1{tarvo::generate_label_data(BOLT), tarvo::generate_label_data(SCREW),
                      tarvo::generate_label_data(BOLT)};
    page1.sort();
    EXPECT_EQ(pdf_tools::decode_qr(path, 1), page1);

    left_out.clear();
    EXPECT_TRUE(tarvo::generate_labels_pdf({huge}, QStringLiteral("Bin"), 1, {}, &left_out).isEmpty());
    EXPECT_EQ(left_out.size(), 1);
}
