// Number formats of the screens and sheets.

#include "core/formatting.h"
#include "qt_printers.h"

#include <gtest/gtest.h>

using namespace tarvo;

TEST(Formatting, NumbersAsShown)
{
    struct Case {
        double value;
        const char* quantity;
        const char* money;
        const char* whole;
        const char* percent;
    };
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
