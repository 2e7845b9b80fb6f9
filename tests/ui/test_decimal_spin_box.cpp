// Quantities and prices typed with either decimal separator, under a Serbian and a C locale.

#include "ui/widgets/decimal_spin_box.h"

#include <QLineEdit>
#include <QLocale>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Each test here runs once per locale in the instantiation at the end. The default locale is
// global to the process, so it is swapped in before a test builds its box and put back afterwards,
// which keeps other tests unaffected.
class DecimalSpinBoxTest : public ::testing::TestWithParam<QLocale::Language> {
protected:
    void SetUp() override
    {
        // QLocale() copies the current default, so it has to be read before setDefault replaces
        // it.
        previous_ = QLocale();
        QLocale::setDefault(QLocale(GetParam(), GetParam() == QLocale::C ? QLocale::AnyCountry : QLocale::Serbia));
    }
    void TearDown() override { QLocale::setDefault(previous_); }

    // Types the keys into a fresh box as a user would and finishes the edit.
    static std::pair<double, QString> type(const QString& keys, double minimum = 0)
    {
        DecimalSpinBox box(minimum, 999999);
        // With the initial text selected, the first accepted key replaces it instead of joining
        // it. When no key is accepted, as with "abc", the box still shows 0.00.
        box.findChild<QLineEdit*>()->selectAll();
        QTest::keyClicks(&box, keys);
        QTest::keyClick(&box, Qt::Key_Enter);
        // Turns the typed text into the stored value before value() and text() are read.
        box.interpretText();
        return {box.value(), box.text()};
    }

private:
    QLocale previous_;
};

TEST_P(DecimalSpinBoxTest, EitherSeparatorStoresTheSameNumber)
{
    // Keys arrive one at a time. In "1.234,5" the box takes 1.23, refuses 4 as a third decimal,
    // then refuses the second separator and the 5, leaving 1.23.
    const struct {
        const char* keys;
        double value;
        const char* shown;
    } cases[] = {
        {"100,5", 100.5, "100.50"},
        {"100.5", 100.5, "100.50"},
        {"1234.56", 1234.56, "1234.56"},
        {"0,01", 0.01, "0.01"},
        {",5", 0.5, "0.50"},
        {"7", 7, "7.00"},
        {"12,", 12, "12.00"},
        // A group separator is refused as soon as it would be one: no number is ever scaled.
        {"1.234,5", 1.23, "1.23"},
        {"1,234.5", 1.23, "1.23"},
        {"1.005", 1.0, "1.00"},
        {"abc", 0, "0.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        const auto [value, shown] = type(QString::fromUtf8(c.keys));
        EXPECT_DOUBLE_EQ(value, c.value);
        EXPECT_EQ(shown, QString::fromLatin1(c.shown));
    }
}

TEST_P(DecimalSpinBoxTest, ValidationAndLimits)
{
    // With a minimum of 0.01, "0" and the empty text are only Intermediate: both may still grow
    // into a valid entry such as 0.01.
    DecimalSpinBox box(0.01, 999999);
    int pos = 0;
    const struct {
        const char* text;
        QValidator::State state;
    } cases[] = {
        {"100,5", QValidator::Acceptable}, {"100.50", QValidator::Acceptable}, {"", QValidator::Intermediate},
        {"0", QValidator::Intermediate},   {"1.2.3", QValidator::Invalid},     {"1,2,3", QValidator::Invalid},
        {"1 000", QValidator::Invalid},    {"-5", QValidator::Invalid},        {"1000000", QValidator::Invalid},
        {"1.234", QValidator::Invalid},
    };
    for (const auto& c : cases) {
        // validate() takes the text by non-const reference, so each case needs its own modifiable
        // QString.
        QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(box.validate(text, pos), c.state) << c.text;
    }
    box.setValue(1234.5);
    EXPECT_EQ(box.text(), "1234.50");  // what is stored, in the tables' own form
    EXPECT_DOUBLE_EQ(box.valueFromText("100,5"), 100.5);

    // Starts as true so that the refusal below has to clear it; the successful parse after it must
    // then set it again.
    bool ok = true;
    DecimalSpinBox::parse(QStringLiteral("1,234.5"), 2, &ok);
    EXPECT_FALSE(ok);
    EXPECT_DOUBLE_EQ(DecimalSpinBox::parse(QStringLiteral(" 3,25 "), 2, &ok), 3.25);
    EXPECT_TRUE(ok);
}

INSTANTIATE_TEST_SUITE_P(Locales, DecimalSpinBoxTest, ::testing::Values(QLocale::Serbian, QLocale::C),
                         [](const auto& info) {
                             // GoogleTest builds the test names from these, so they must be unique
                             // and purely alphanumeric.
                             return info.param == QLocale::C ? std::string("C") : std::string("Serbian");
                         });

}  // namespace
