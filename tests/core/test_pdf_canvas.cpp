// The drawing layer over libharu, judged by reading its files back with poppler and qpdf.

#include "core/base/console.h"
#include "core/formats/font_files.h"
#include "core/formats/pdf_canvas.h"
#include "core/formats/qr_code.h"
#include "pdf_tools.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <set>

using tarvo::CellStyle;
using tarvo::HAlign;
using tarvo::PdfCanvas;
using tarvo::PdfError;
using tarvo::PdfFont;
using tarvo::PdfTable;
using tarvo::TableFlow;

namespace {

class PdfCanvasTest : public ::testing::Test {
protected:
    QString save(PdfCanvas& pdf, const QString& name = QStringLiteral("out.pdf"))
    {
        const QString path = dir.filePath(name);
        pdf.save(path);
        return path;
    }
    QTemporaryDir dir;
};

PdfTable numbered_table(int body_rows, double min_height = 15)
{
    CellStyle style;
    style.size = 8;
    PdfTable t;
    t.column_widths = {60, 200};
    t.header_rows = 1;
    t.min_row_height = min_height;
    t.padding_y = 2.5;  // one 8-point line in a 15-point row
    t.rows.push_back({{{QStringLiteral("Broj"), style}, {QStringLiteral("Opis"), style}}, false});
    for (int i = 1; i <= body_rows; ++i) {
        t.rows.push_back({{{QStringLiteral("r%1").arg(i), style}, {QStringLiteral("stavka"), style}}, false});
    }
    return t;
}

// Pages on which each word occurs.
std::multimap<QString, int> pages_of_words(const std::vector<pdf_tools::Word>& words)
{
    std::multimap<QString, int> result;
    for (const auto& w : words) {
        result.emplace(w.text, w.page);
    }
    return result;
}

}  // namespace

// Latin text with č ć đ š ž in both standard fonts: nothing embedded, every letter extracted.
TEST_F(PdfCanvasTest, SerbianLettersUseStandardFontsAndExtract)
{
    REQUIRE_TOOL("pdftotext");
    REQUIRE_TOOL("pdffonts");
    REQUIRE_TOOL("qpdf");
    PdfCanvas pdf;
    pdf.draw_text(50, 700, QStringLiteral("Količina čćđšž ČĆĐŠŽ"), PdfFont::Helvetica, 12);
    pdf.draw_text(50, 680, QStringLiteral("Potpis izdavaoca:"), PdfFont::HelveticaBold, 12);
    const QString path = save(pdf);

    QString report;
    EXPECT_TRUE(pdf_tools::check(path, &report)) << report.toStdString();
    const QString text = pdf_tools::text(path);
    EXPECT_TRUE(text.contains(QStringLiteral("Količina čćđšž ČĆĐŠŽ"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Potpis izdavaoca:"))) << text.toStdString();
    const auto fonts = pdf_tools::fonts(path);
    ASSERT_EQ(fonts.size(), 2u);
    std::set<QString> names;
    for (const auto& f : fonts) {
        names.insert(f.name);
        EXPECT_FALSE(f.embedded) << f.name.toStdString();
        EXPECT_EQ(f.type, QStringLiteral("Type 1"));
    }
    EXPECT_EQ(names, (std::set<QString>{QStringLiteral("Helvetica"), QStringLiteral("Helvetica-Bold")}));
}

// Characters the Central European code page lacks come out of embedded fonts, not '?' or boxes:
// Greek and Cyrillic from DejaVu, Chinese from the installed CJK font.
TEST_F(PdfCanvasTest, TextBeyondTheCodePageUsesTheEmbeddedFallbackFonts)
{
    REQUIRE_TOOL("pdftotext");
    REQUIRE_TOOL("pdffonts");
    if (!tarvo::dejavu_font(false) || !tarvo::cjk_font()) {
        GTEST_SKIP() << "fonts-dejavu-core and fonts-wqy-microhei come from scripts/setup.sh";
    }
    PdfCanvas pdf;
    pdf.draw_text(50, 700, QStringLiteral("Artikal: 螺丝 Ωμέγα Привет"), PdfFont::Helvetica, 12);
    pdf.draw_text(50, 680, QStringLiteral("Bold 螺丝"), PdfFont::HelveticaBold, 12);
    pdf.draw_text(50, 660, QStringLiteral("Količina"), PdfFont::Helvetica, 12);
    const QString path = save(pdf);

    const QString text = pdf_tools::text(path);
    EXPECT_TRUE(text.contains(QStringLiteral("Artikal: 螺丝 Ωμέγα Привет"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Bold 螺丝"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QLatin1Char('?')));
    std::map<QString, bool> embedded;
    for (const auto& f : pdf_tools::fonts(path)) {
        embedded[f.name] = f.embedded;
    }
    EXPECT_EQ(embedded, (std::map<QString, bool>{{QStringLiteral("Helvetica"), false},
                                                 {QStringLiteral("DejaVuSans,Book"), true},
                                                 {QStringLiteral("DejaVuSans-Bold,Bold"), true},
                                                 {QStringLiteral("WenQuanYiMicroHei"), true}}));
    // Only the glyphs used are embedded, not the whole 5 MB CJK font.
    EXPECT_LT(QFileInfo(path).size(), 1024 * 1024);
}

// Glyphs built from other glyphs (most CJK characters, some accented letters) print their ink,
// not a blank: one character a page, large, and its box must hold dark pixels.
TEST_F(PdfCanvasTest, CompositeGlyphsPrintTheirParts)
{
    REQUIRE_TOOL("pdftoppm");
    if (!tarvo::dejavu_font(false) || !tarvo::cjk_font()) {
        GTEST_SKIP() << "fonts-dejavu-core and fonts-wqy-microhei come from scripts/setup.sh";
    }
    const QString characters = QStringLiteral("丝字汉螺钉仓库标签数й");
    PdfCanvas pdf;
    for (int i = 0; i < characters.size(); ++i) {
        if (i > 0) {
            pdf.new_page();
        }
        pdf.draw_text(100, 400, characters.mid(i, 1), PdfFont::Helvetica, 72);
    }
    const QString path = save(pdf);
    for (int i = 0; i < characters.size(); ++i) {
        SCOPED_TRACE(characters.mid(i, 1).toStdString());
        const QImage page = pdf_tools::render_page(path, i + 1, 72);
        ASSERT_FALSE(page.isNull());
        int dark = 0;
        for (int y = page.height() - 400 - 72; y < page.height() - 400 + 10; ++y) {
            for (int x = 100; x < 100 + 72; ++x) {
                dark += qGray(page.pixel(x, y)) < 128 ? 1 : 0;
            }
        }
        EXPECT_GT(dark, 200);
    }
}

// Characters no installed font has (emoji, with their joiners and variation selectors) are left
// out in measuring and drawing alike; the text around them stays.
TEST_F(PdfCanvasTest, CharactersNoFontHasAreLeftOut)
{
    REQUIRE_TOOL("pdftotext");
    PdfCanvas pdf;
    const QString with_emoji = QStringLiteral("Šraf 🔩 čelični 👍🏽 kom");
    const QString with_sequence = QStringLiteral("Кутија 👨‍👩‍👧 ✔️ 螺丝");
    EXPECT_DOUBLE_EQ(pdf.text_width(QStringLiteral("Šraf 🔩 čelični"), PdfFont::Helvetica, 12),
                     pdf.text_width(QStringLiteral("Šraf  čelični"), PdfFont::Helvetica, 12));
    pdf.draw_text(50, 700, with_emoji, PdfFont::Helvetica, 12);
    pdf.draw_text(50, 680, with_sequence, PdfFont::HelveticaBold, 12);
    const QString path = save(pdf);

    const QString text = pdf_tools::text(path);
    EXPECT_FALSE(text.contains(QChar(QChar::ReplacementCharacter))) << text.toStdString();
    EXPECT_FALSE(text.contains(QLatin1Char('?'))) << text.toStdString();
    const QString simplified = text.simplified();
    EXPECT_TRUE(simplified.contains(QStringLiteral("Šraf čelični kom"))) << text.toStdString();
    if (tarvo::dejavu_font(true) && tarvo::cjk_font()) {
        EXPECT_TRUE(simplified.contains(QStringLiteral("Кутија ✔ 螺丝"))) << text.toStdString();
    }
}

// The CJK font is found on the known paths or through fontconfig; when there is none, a console
// note says so.
TEST(FontFiles, CjkFontLookupAndNoteWhenMissing)
{
    QStringList console;
    tarvo::set_console_sink([&console](const QString& line) { console << line; });
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("none.ttc"));
    EXPECT_FALSE(tarvo::find_cjk_font({missing}, QString()).has_value());
    EXPECT_FALSE(tarvo::find_cjk_font({}, QStringLiteral("no-such-fc-list-program")).has_value());
    ASSERT_EQ(console.size(), 2);
    EXPECT_EQ(console.at(0), QStringLiteral("No CJK font found (install fonts-wqy-microhei): Chinese, Japanese and "
                                            "Korean characters are left out of PDF files."));

    console.clear();
    const QString present = dir.filePath(QStringLiteral("present.ttc"));
    QFile(present).open(QIODevice::WriteOnly);
    const auto found = tarvo::find_cjk_font({missing, present}, QString());
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->path, present);
    EXPECT_TRUE(console.isEmpty());

    if (pdf_tools::available(QStringLiteral("fc-list")) && tarvo::cjk_font()) {
        const auto listed = tarvo::find_cjk_font({}, QStringLiteral("fc-list"));
        ASSERT_TRUE(listed.has_value());
        EXPECT_TRUE(QFile::exists(listed->path));
    }
    tarvo::set_console_sink({});
}

TEST_F(PdfCanvasTest, WrapKeepsEveryWordAndStaysWithinTheWidth)
{
    struct Case {
        QString text;
        double width;
        QStringList expected;  // empty: only the general properties are checked
    };
    const QString long_name = QStringLiteral("Vijak sa šestougaonom glavom M8x40 pocinkovani, pakovanje od sto komada");
    const std::vector<Case> cases{
        {QStringLiteral("Šraf"), 100, {QStringLiteral("Šraf")}},
        {QString(), 100, {QString()}},
        {QStringLiteral("prvi red\ndrugi red"), 200, {QStringLiteral("prvi red"), QStringLiteral("drugi red")}},
        {long_name, 100, {}},
        {QStringLiteral("A") + QString(60, QLatin1Char('X')), 50, {}},  // one word wider than the column
        {QStringLiteral("螺丝螺丝螺丝螺丝螺丝螺丝螺丝螺丝"), 40, {}},
    };
    PdfCanvas pdf;
    for (const Case& c : cases) {
        const QStringList lines = pdf.wrap_text(c.text, PdfFont::Helvetica, 8, c.width);
        if (!c.expected.isEmpty()) {
            EXPECT_EQ(lines, c.expected) << c.text.toStdString();
            continue;
        }
        EXPECT_GT(lines.size(), 1) << c.text.toStdString();
        for (const QString& line : lines) {
            EXPECT_LE(pdf.text_width(line, PdfFont::Helvetica, 8), c.width) << line.toStdString();
        }
        QString joined = lines.join(QLatin1Char(' '));
        QString original = c.text;
        EXPECT_EQ(joined.remove(QLatin1Char(' ')), original.remove(QLatin1Char(' ')));
    }
}

// A long table continues on new pages with its header repeated; no row reaches below the margin.
TEST_F(PdfCanvasTest, LongTableFlowsOverPagesWithHeaderRepeated)
{
    REQUIRE_TOOL("pdftotext");
    PdfCanvas pdf;
    pdf.draw_text(50, 800, QStringLiteral("Naslov"), PdfFont::HelveticaBold, 12);
    const double bottom = pdf.draw_table(numbered_table(120), 50, 700, {100, pdf.height() - 50, true});
    EXPECT_GE(bottom, 100);
    EXPECT_EQ(pdf.page_count(), 3);  // header and 39 rows in the first 600 points, 45 rows next, 36 last
    const QString path = save(pdf);

    const auto words = pdf_tools::words(path);
    const auto pages = pages_of_words(words);
    EXPECT_EQ(pages.count(QStringLiteral("Broj")), 3u);
    std::set<int> header_pages;
    for (auto [it, end] = pages.equal_range(QStringLiteral("Broj")); it != end; ++it) {
        header_pages.insert(it->second);
    }
    EXPECT_EQ(header_pages, (std::set<int>{1, 2, 3}));
    for (int i = 1; i <= 120; ++i) {
        EXPECT_EQ(pages.count(QStringLiteral("r%1").arg(i)), 1u) << i;
    }
    EXPECT_EQ(pages.find(QStringLiteral("r39"))->second, 1);
    EXPECT_EQ(pages.find(QStringLiteral("r40"))->second, 2);
    EXPECT_EQ(pages.find(QStringLiteral("r85"))->second, 3);
    for (const auto& w : words) {
        EXPECT_LE(w.y_max, w.page_height - 100) << w.text.toStdString() << " on page " << w.page;
        EXPECT_GE(w.y_min, 0);
    }
}

TEST_F(PdfCanvasTest, TableThatFitsAFreshPageMovesWhole)
{
    PdfCanvas pdf;
    const TableFlow flow{100, pdf.height() - 50, true};
    // 31 rows of 15 points do not fit between 500 and 100, but fit on a fresh page.
    const double bottom = pdf.draw_table(numbered_table(30), 50, 500, flow);
    EXPECT_EQ(pdf.page_count(), 2);
    EXPECT_DOUBLE_EQ(bottom, pdf.height() - 50 - 31 * 15);

    // Without keeping it whole the table starts where it is.
    PdfCanvas split;
    split.draw_table(numbered_table(30), 50, 500, {100, split.height() - 50, false});
    EXPECT_EQ(split.page_count(), 2);
    REQUIRE_TOOL("pdftotext");
    const QString path = save(split);
    EXPECT_TRUE(pdf_tools::text(path, 1).contains(QStringLiteral("r1\n")));
    EXPECT_TRUE(pdf_tools::text(path, 2).contains(QStringLiteral("r30")));
}

// A row marked to stay with its predecessor never starts a page part alone.
TEST_F(PdfCanvasTest, KeptRowTakesItsPredecessorAlong)
{
    REQUIRE_TOOL("pdftotext");
    PdfCanvas pdf;
    PdfTable t = numbered_table(45);  // 44 rows and a total
    t.rows.back().cells[0].text = QStringLiteral("TOTAL");
    t.rows.back().keep_with_previous = true;
    // Room for exactly header + 44 body rows: the total alone would spill to page 2.
    pdf.draw_table(t, 50, 100 + 45 * 15, {100, pdf.height() - 50, false});
    const QString path = save(pdf);
    ASSERT_EQ(pdf.page_count(), 2);
    const QString second = pdf_tools::text(path, 2);
    EXPECT_TRUE(second.contains(QStringLiteral("r44"))) << second.toStdString();
    EXPECT_TRUE(second.contains(QStringLiteral("TOTAL")));
    EXPECT_FALSE(pdf_tools::text(path, 1).contains(QStringLiteral("r44")));
}

// A single cell taller than a page is cut, marked with an ellipsis, and stays on the page.
TEST_F(PdfCanvasTest, RowTallerThanAPageIsCutToFit)
{
    REQUIRE_TOOL("pdftotext");
    PdfCanvas pdf;
    CellStyle style;
    PdfTable t;
    t.column_widths = {300};
    QString note;
    for (int i = 0; i < 600; ++i) {
        note += QStringLiteral("reč%1 ").arg(i);
    }
    t.rows.push_back({{{note, style}}, false});
    const double bottom = pdf.draw_table(t, 50, 700, {50, pdf.height() - 50, false});
    EXPECT_GE(bottom, 50);
    const QString path = save(pdf);
    EXPECT_EQ(pdf_tools::page_count(path), 2);
    EXPECT_TRUE(pdf_tools::text(path).contains(QChar(0x2026)));
    for (const auto& w : pdf_tools::words(path)) {
        EXPECT_LE(w.y_max, w.page_height - 50) << w.text.toStdString();
    }
}

TEST_F(PdfCanvasTest, FittedTextNeverPassesItsWidth)
{
    REQUIRE_TOOL("pdftotext");
    PdfCanvas pdf;
    const QString short_text = QStringLiteral("Lot: A1");
    const QString long_text = QStringLiteral("Artikal: ") + QString(15, QLatin1Char('W')) + QStringLiteral(" kraj");
    const QString very_long = QStringLiteral("Artikal: ") + QString(300, QLatin1Char('W'));
    pdf.draw_text_fitted(50, 700, short_text, PdfFont::Helvetica, 12, 200);
    pdf.draw_text_fitted(50, 650, long_text, PdfFont::Helvetica, 12, 200);
    pdf.draw_text_fitted(50, 600, very_long, PdfFont::Helvetica, 12, 200);
    const QString path = save(pdf);
    const QString text = pdf_tools::text(path);
    EXPECT_TRUE(text.contains(short_text));
    EXPECT_TRUE(text.contains(long_text)) << "shrunk, not cut";
    EXPECT_TRUE(text.contains(QChar(0x2026))) << "too long even when small: cut";
    for (const auto& w : pdf_tools::words(path)) {
        EXPECT_LE(w.x_max, 250.5) << w.text.toStdString();
    }
}

TEST_F(PdfCanvasTest, ImagesAreFittedAndStoredOnce)
{
    REQUIRE_TOOL("pdfimages");
    const QByteArray png = tarvo::qr_png(QStringLiteral("ITEM|A"), 6, 2);
    PdfCanvas pdf;
    pdf.draw_png(png, 100, 600, 80, 80);
    pdf.draw_png(png, 100, 400, 80, 80);
    pdf.new_page();
    pdf.draw_png(png, 100, 600, 80, 80);
    const QString path = save(pdf);
    const QStringList lines =
        QString::fromUtf8(pdf_tools::run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path}).out)
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
            .mid(2);
    ASSERT_EQ(lines.size(), 3);
    std::set<QString> objects;
    for (const QString& line : lines) {
        const QStringList f = line.simplified().split(QLatin1Char(' '));
        objects.insert(f.value(10));                    // object number
        EXPECT_EQ(f.value(3), QStringLiteral("150"));   // (21 + 4) modules of 6 pixels
        EXPECT_EQ(f.value(12), QStringLiteral("135"));  // 150 pixels on 80 points: 135 dpi
    }
    EXPECT_EQ(objects.size(), 1u);
}

// A QR code drawn as squares reads back at screen and print resolutions alike, stays inside its
// square, and puts no image into the file.
TEST_F(PdfCanvasTest, QrCodesAreDrawnAsSquaresThatReadBack)
{
    REQUIRE_TOOL("pdftoppm");
    REQUIRE_TOOL("zbarimg");
    REQUIRE_TOOL("pdfimages");
    const QString text = QStringLiteral("ITEM|A-1 - Šraf|WH|Glavno|LOC|R1|LOT|L7|QTY|12.50");
    PdfCanvas pdf;
    pdf.draw_qr(tarvo::encode_qr(text), 2, 100, 600, 80);
    pdf.draw_text(300, 700, QStringLiteral("posle"), PdfFont::Helvetica, 10);
    const QString path = save(pdf);
    for (const int dpi : {72, 150, 300}) {
        EXPECT_EQ(pdf_tools::decode_qr(path, 1, dpi), QStringList{text}) << dpi;
    }
    const QStringList images =
        QString::fromUtf8(pdf_tools::run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path}).out)
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
            .mid(2);
    EXPECT_TRUE(images.isEmpty());
    // Drawing goes on after it.
    EXPECT_TRUE(pdf_tools::text(path).contains(QStringLiteral("posle")));
}

TEST_F(PdfCanvasTest, FailuresAreReportedWithAReason)
{
    PdfCanvas pdf;
    EXPECT_THROW(pdf.draw_png(QByteArray("not a png"), 0, 0, 10, 10), PdfError);
    // The canvas stays usable after a failure.
    pdf.draw_text(50, 700, QStringLiteral("dalje"), PdfFont::Helvetica, 10);

    const QString missing_dir = dir.filePath(QStringLiteral("no/such/dir/out.pdf"));
    try {
        pdf.save(missing_dir);
        FAIL() << "saving into a missing directory succeeded";
    } catch (const PdfError& e) {
        EXPECT_FALSE(e.message().isEmpty());
    }
    EXPECT_FALSE(QFile::exists(missing_dir));

    // Saving over an existing file replaces it completely.
    const QString path = dir.filePath(QStringLiteral("old.pdf"));
    pdf_tools::write_file(path, QByteArray(100000, 'x'));
    pdf.save(path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("%PDF-"));
}
