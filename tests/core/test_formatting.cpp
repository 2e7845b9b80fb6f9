// Number formats of the screens and sheets.

#include "core/base/formatting.h"
#include "qt_printers.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace tarvo;

// One value goes through four formats: quantities have two decimals and no grouping, money adds
// commas, whole money drops the decimals, and percent keeps one. The percent format does not
// multiply: 1234.5 becomes 1234.5%, not 123450.0%.
TEST(Formatting, NumbersAsShown)
{
    struct Case {
        double value;
        const char* quantity;
        const char* money;
        const char* whole;
        const char* percent;
    };
    // 999.999 rounds up into a new thousand, so the comma in 1,000.00 can only be placed after
    // rounding.
    const Case cases[] = {
        {0, "0.00", "0.00", "0", "0.0%"},
        {1234.5, "1234.50", "1,234.50", "1,235", "1234.5%"},
        {1234567.891, "1234567.89", "1,234,567.89", "1,234,568", "1234567.9%"},
        {-9876.54, "-9876.54", "-9,876.54", "-9,877", "-9876.5%"},
        {999.999, "1000.00", "1,000.00", "1,000", "1000.0%"},
        {0.05, "0.05", "0.05", "0", "0.1%"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(format_quantity(c.value), QString::fromLatin1(c.quantity)) << c.value;
        EXPECT_EQ(format_money(c.value), QString::fromLatin1(c.money)) << c.value;
        EXPECT_EQ(format_money_whole(c.value), QString::fromLatin1(c.whole)) << c.value;
        EXPECT_EQ(format_percent(c.value), QString::fromLatin1(c.percent)) << c.value;
    }
}

// Halves round away from zero on the decimal value the double stands for, not on its binary
// approximation (1.5 × 0.15 is stored just below 0.225; 2.675 just below 2.675).
TEST(Formatting, HalvesRoundAwayFromZeroOnTheDecimalValue)
{
    struct Case {
        double value;
        int decimals;
        const char* text;
    };
    // The rows cover halves on both sides of zero, carries (9.995 gives 10.00), large amounts with
    // few spare digits, and noise such as 0.1 + 0.2. A negative value that rounds to nothing keeps
    // its sign: -0.004 gives -0.00.
    const Case cases[] = {
        {1.5 * 0.15, 2, "0.23"},
        {-1.5 * 0.15, 2, "-0.23"},
        {2.675, 2, "2.68"},
        {1.005, 2, "1.01"},
        {0.125, 2, "0.13"},
        {0.005, 2, "0.01"},
        {0.0049, 2, "0.00"},
        {-0.004, 2, "-0.00"},
        {98777777778901.25, 2, "98777777778901.25"},
        {0.1 + 0.2, 1, "0.3"},
        {9.995, 2, "10.00"},
        {999.995, 2, "1000.00"},
        {0.45, 1, "0.5"},
        {2.5, 0, "3"},
        {-2.5, 0, "-3"},
        {1831.1231818181816, 2, "1831.12"},
        {10000000000.005, 2, "10000000000.01"},
        {123456789012.345, 2, "123456789012.35"},
        {1e-300, 2, "0.00"},
        {0, 6, "0.000000"},
        {3.0000000000000004, 6, "3.000000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decimal_text(c.value, c.decimals), QString::fromLatin1(c.text)) << c.value;
        // Exact equality is meant: the rounded number must be the very double that reading the
        // expected text gives.
        EXPECT_EQ(round_decimal(c.value, c.decimals), QString::fromLatin1(c.text).toDouble()) << c.value;
        // Rounding twice must change nothing: 1.005 becomes 1.01 and stays 1.01. Negative values
        // are left out because the check above cannot tell 0.0 from -0.0, so the sign printed for
        // a rounded -0.004 is not settled by it.
        if (c.value >= 0) {
            EXPECT_EQ(decimal_text(round_decimal(c.value, c.decimals), c.decimals), QString::fromLatin1(c.text));
        }
    }
    EXPECT_EQ(format_quantity(1.5 * 0.15), "0.23");
    EXPECT_EQ(format_money(1.005), "1.01");
    EXPECT_EQ(format_money(-1234.565), "-1,234.57");
    // Rounding halves to the even neighbour would give 0 here.
    EXPECT_EQ(format_money_whole(0.5), "1");
    EXPECT_EQ(format_percent(0.05), "0.1%");
    EXPECT_EQ(format_signed(-1.5 * 0.15), "-0.23");
}

// Zero takes a plus sign, and thousands are not grouped, unlike money.
TEST(Formatting, SignedDifferences)
{
    EXPECT_EQ(format_signed(1.5), "+1.50");
    EXPECT_EQ(format_signed(0), "+0.00");
    EXPECT_EQ(format_signed(-2), "-2.00");
    EXPECT_EQ(format_signed(1234.567), "+1234.57");
}

TEST(Formatting, WholeDaysSinceADate)
{
    // The function takes no moment to count to, so it reads the clock itself, slightly later than
    // this. The margins of an hour or a minute below keep that delay from tipping a result into
    // the next day.
    const QDateTime now = QDateTime::currentDateTime();
    const QString iso = now.addSecs(-12 * 86400 - 3600).toString(Qt::ISODate);
    EXPECT_EQ(whole_days_since(iso), 12);
    QString spaced = iso;
    // Position 10 holds the T between date and time; a space there must read the same.
    spaced[10] = QLatin1Char(' ');
    EXPECT_EQ(whole_days_since(spaced), 12);
    EXPECT_EQ(whole_days_since(now.addSecs(-86400 + 60).toString(Qt::ISODate)), 0);
    // Five hours ahead is about -0.2 days: rounding down gives -1, where cutting off the fraction
    // would give 0.
    EXPECT_EQ(whole_days_since(now.addSecs(5 * 3600).toString(Qt::ISODate)), -1);  // a date ahead counts down
    EXPECT_EQ(whole_days_since(now.date().addDays(-3).toString(Qt::ISODate)), 3);  // a date alone is midnight
    // Empty and unreadable texts also give 0, so a caller cannot tell them from a date less than a
    // day old.
    EXPECT_EQ(whole_days_since(QString()), 0);
    EXPECT_EQ(whole_days_since(QStringLiteral("not a date")), 0);
}

// The text must fill the layout exactly, character by character, and name a real day; anything
// else gives an invalid date.
TEST(Formatting, FixedLayoutDatesAndTimes)
{
    const struct {
        const char* text;
        const char* layout;
        QDate date;
    } dates[] = {
        {"2025-03-30", "yyyy-MM-dd", QDate(2025, 3, 30)},
        {"30.03.2025", "dd.MM.yyyy", QDate(2025, 3, 30)},
        {"2024-02-29", "yyyy-MM-dd", QDate(2024, 2, 29)},
        {"2025-02-29", "yyyy-MM-dd", QDate()},   // no such day
        {"2025-3-30", "yyyy-MM-dd", QDate()},    // short field
        {"2025/03/30", "yyyy-MM-dd", QDate()},   // other separator
        {"2025-03-3x", "yyyy-MM-dd", QDate()},   // not a digit
        {"2025-03-30 ", "yyyy-MM-dd", QDate()},  // longer than the layout
        {"", "yyyy-MM-dd", QDate()},
    };
    for (const auto& c : dates) {
        // Two invalid dates compare equal, so refusals and accepted dates share this one check.
        EXPECT_EQ(fixed_layout_date(QString::fromUtf8(c.text), c.layout), c.date) << c.text;
    }
    // An hour that a daylight-saving change skips in many zones is still a time of day.
    EXPECT_EQ(fixed_layout_time(QStringLiteral("02:30:00"), "HH:mm:ss"), QTime(2, 30));
    EXPECT_EQ(fixed_layout_time(QStringLiteral("23:59"), "HH:mm"), QTime(23, 59));
    EXPECT_FALSE(fixed_layout_time(QStringLiteral("24:00:00"), "HH:mm:ss").isValid());
    // These are Arabic-Indic digits for 12:00:00; QChar::isDigit accepts them, so a check built on
    // it would let them through.
    EXPECT_FALSE(fixed_layout_time(QStringLiteral("١٢:٠٠:٠٠"), "HH:mm:ss").isValid());  // ASCII digits only
}
