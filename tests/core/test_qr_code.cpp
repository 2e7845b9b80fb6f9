// QR codes: level M, smallest version, UTF-8 text, module size and quiet zone as asked.

#include "core/formats/qr_code.h"
#include "pdf_tools.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using tarvo::QrCodeError;

// Byte-mode capacities at level M: version 1 holds 14 bytes, 2 holds 26, 3 holds 42, 10 holds 213.
TEST(QrCode, SmallestVersionAtLevelM)
{
    const std::vector<std::pair<int, int>> cases{{1, 1},  {14, 1}, {15, 2},   {26, 2},
                                                 {27, 3}, {42, 3}, {213, 10}, {214, 11}};
    for (const auto& [length, version] : cases) {
        const tarvo::QrMatrix m = tarvo::encode_qr(QString(length, QLatin1Char('a')));
        EXPECT_EQ(m.version, version) << length << " bytes";
        EXPECT_EQ(m.size, 17 + 4 * version);
    }
}

TEST(QrCode, ImageHasModulesAndQuietZoneOfTheAskedSize)
{
    struct Case {
        int module_px;
        int quiet;
    };
    for (const Case c : {Case{6, 2}, Case{10, 4}}) {
        const tarvo::QrMatrix m = tarvo::encode_qr(QStringLiteral("ITEM|A"));
        const QImage image = tarvo::qr_image(QStringLiteral("ITEM|A"), c.module_px, c.quiet);
        const int side = (m.size + 2 * c.quiet) * c.module_px;
        ASSERT_EQ(image.size(), QSize(side, side));
        const int edge = c.quiet * c.module_px;
        // The finder pattern's corner is dark; the pixel before it belongs to the white quiet zone.
        EXPECT_EQ(qGray(image.pixel(edge, edge)), 0);
        EXPECT_EQ(qGray(image.pixel(edge + c.module_px - 1, edge + c.module_px - 1)), 0);
        EXPECT_EQ(qGray(image.pixel(edge - 1, edge)), 255);
        EXPECT_EQ(qGray(image.pixel(0, 0)), 255);
        EXPECT_EQ(qGray(image.pixel(side - 1, side - 1)), 255);
    }
}

// A reader gets back exactly the text, whatever its letters.
TEST(QrCode, ReadersGetTheExactTextBack)
{
    REQUIRE_TOOL("zbarimg");
    QTemporaryDir dir;
    const QStringList texts{
        QStringLiteral("ITEM|A-1 - Bolt|WH|Main|LOC||LOT||QTY|5.00"),
        QStringLiteral("ITEM|Š-7 - Šraf čelični đ|WH|Glavno skladište|LOC|L-01|LOT|LOT1|QTY|12.50"),
        QStringLiteral("ITEM|B-2 - 螺丝|WH|仓库|LOC||LOT||QTY|5.00"),
    };
    int n = 0;
    for (const QString& text : texts) {
        const QString path = dir.filePath(QStringLiteral("qr%1.png").arg(++n));
        pdf_tools::write_file(path, tarvo::qr_png(text, 6, 2));
        EXPECT_EQ(pdf_tools::decode_qr_image(path), QStringList{text});
    }
}

TEST(QrCode, TextTooLongIsRefused)
{
    try {
        tarvo::encode_qr(QString(3000, QLatin1Char('a')));
        FAIL() << "3000 bytes were encoded";
    } catch (const QrCodeError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("text too long for a QR code (3000 bytes)"));
    }
}
