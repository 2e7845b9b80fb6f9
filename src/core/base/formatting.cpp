/*
 * Writes numbers as text and reads dates in fixed layouts. decimal_text() is the core: it rounds
 * on decimal digits held in a string, and the quantity, percent and signed formats use its text
 * directly. The money formats go through round_decimal(), which turns that text back into a double
 * for a grouping locale to print. The date readers share read_layout(), which splits a text into
 * numbers and leaves range checks to QDate and QTime. The only state kept between calls is the
 * constant grouping locale.
 */
#include "core/base/formatting.h"

#include <QDateTime>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace tarvo {

namespace {

// The C locale writes '.' for decimals and ',' between thousands once grouping is allowed.
const QLocale& grouping_locale()
{
    static const QLocale locale = [] {
        QLocale c = QLocale::c();
        // The C locale starts with its group separator switched off; the default options clear
        // that, or 1234.5 would print without its comma.
        c.setNumberOptions(QLocale::DefaultNumberOptions);
        return c;
    }();
    return locale;
}

}  // namespace

QString decimal_text(double value, int decimals)
{
    // NaN and infinity have no digits to round, and the search for 'e' below needs a finite
    // number.
    if (!std::isfinite(value)) {
        return QString::number(value);
    }
    decimals = std::max(0, decimals);
    // The decimal value: the one of fewest digits, 15 to 17, that lies within two units in the last
    // place, which takes away the noise of a product or a sum but keeps every exact digit.
    const double magnitude = std::fabs(value);
    const double ulp = std::nextafter(magnitude, HUGE_VAL) - magnitude;
    char buffer[40];
    // %e writes one digit before the point, so precision 14 gives 15 digits. For
    // 0.22499999999999998 the first try reads back as 0.225, one ulp away, and is taken; 17 digits
    // always read back exactly.
    for (int precision = 14; precision <= 16; ++precision) {
        std::snprintf(buffer, sizeof buffer, "%.*e", precision, magnitude);
        if (std::fabs(std::strtod(buffer, nullptr) - magnitude) <= 2 * ulp) {
            break;
        }
    }
    // value = 0.d1d2d3... × 10^exponent
    const char* e = std::strchr(buffer, 'e');
    std::string digits;
    for (const char* c = buffer; c != e; ++c) {
        // Only digits are taken, so a decimal comma set by the C library's locale does no harm.
        if (*c >= '0' && *c <= '9') {
            digits += *c;
        }
    }
    // %e puts the point after the first digit, this form before it, hence the + 1: 2.25e-01 gives
    // 0.
    const int exponent = std::atoi(e + 1) + 1;
    // Digits kept: those before the point and `decimals` after it.
    const int keep = exponent + decimals;
    std::string kept;
    // A negative count means the value lies below a tenth of the last decimal, such as 0.0001 at
    // two decimals; `kept` stays empty and becomes zero.
    if (keep >= 0) {
        kept = digits.substr(0, static_cast<std::size_t>(std::min<int>(keep, static_cast<int>(digits.size()))));
        kept.append(static_cast<std::size_t>(std::max(0, keep - static_cast<int>(digits.size()))), '0');
        const bool up = keep < static_cast<int>(digits.size()) && digits[static_cast<std::size_t>(keep)] >= '5';
        if (up) {
            // Carries through trailing nines: 9.995 keeps 999, which turns into 000 and then 1000,
            // giving 10.00.
            int at = static_cast<int>(kept.size()) - 1;
            for (; at >= 0 && kept[static_cast<std::size_t>(at)] == '9'; --at) {
                kept[static_cast<std::size_t>(at)] = '0';
            }
            if (at >= 0) {
                ++kept[static_cast<std::size_t>(at)];
            } else {
                // Also reached when no digit was kept: 0.005 at two decimals has an empty `kept`,
                // which becomes 1 and then 0.01.
                kept.insert(kept.begin(), '1');
            }
        }
    }
    // `kept` holds the rounded value × 10^decimals as whole digits.
    if (kept.size() < static_cast<std::size_t>(decimals) + 1) {
        // Leaves at least one digit before the point: 23 becomes 023, then 0.23.
        kept.insert(0, static_cast<std::size_t>(decimals) + 1 - kept.size(), '0');
    }
    std::string text = kept.substr(0, kept.size() - static_cast<std::size_t>(decimals));
    if (decimals > 0) {
        text += '.';
        text += kept.substr(kept.size() - static_cast<std::size_t>(decimals));
    }
    // A negative value that rounds to zero keeps its sign (-0.00), as differences show it.
    if (value < 0) {
        text.insert(text.begin(), '-');
    }
    return QString::fromLatin1(text.c_str());
}

double round_decimal(double value, int decimals)
{
    if (!std::isfinite(value)) {
        return value;
    }
    const double rounded = decimal_text(value, decimals).toDouble();
    return rounded == 0.0 ? 0.0 : rounded;  // no -0
}

QString format_quantity(double value)
{
    return decimal_text(value, 2);
}

QString format_money(double value)
{
    // Rounded first because the locale would round the binary value, showing 0.22499999999999998
    // as 0.22.
    return grouping_locale().toString(round_decimal(value, 2), 'f', 2);
}

QString format_money_whole(double value)
{
    return grouping_locale().toString(round_decimal(value, 0), 'f', 0);
}

QString format_percent(double value)
{
    return decimal_text(value, 1) + QLatin1Char('%');
}

QString format_signed(double value)
{
    const QString text = format_quantity(value);
    // Zero gets a plus, while -0.001 keeps the minus of -0.00.
    return text.startsWith(QLatin1Char('-')) ? text : QLatin1Char('+') + text;
}

int whole_days_since(const QString& iso_date_time)
{
    QString text = iso_date_time.trimmed();
    if (text.isEmpty()) {
        return 0;
    }
    // The database writes "YYYY-MM-DD HH:MM:SS", the forms "YYYY-MM-DDTHH:MM:SS"; read both.
    if (text.size() > 10 && text.at(10) == QLatin1Char(' ')) {
        text[10] = QLatin1Char('T');
    }
    QDateTime when = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!when.isValid()) {
        return 0;
    }
    // Keeps the clock reading and drops any zone: 10:00Z counts as 10:00 local time.
    when.setTimeSpec(Qt::LocalTime);
    const qint64 seconds = when.secsTo(QDateTime::currentDateTime());
    // floor() makes a moment one second ahead -1; integer division would give 0.
    return static_cast<int>(std::floor(static_cast<double>(seconds) / 86400.0));
}

namespace {

// A field absent from the layout stays 0: "HH:mm" still gives a valid time, but a date without a
// day is invalid.
struct LayoutFields {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

bool read_layout(const QString& text, const char* layout, LayoutFields& fields)
{
    const int length = static_cast<int>(qstrlen(layout));
    // Equal lengths let one index walk both strings without leaving the text.
    if (text.size() != length) {
        return false;
    }
    for (int at = 0; at < length;) {
        const char token = layout[at];
        int* field = nullptr;
        switch (token) {
        case 'y':
            field = &fields.year;
            break;
        case 'M':
            field = &fields.month;
            break;
        case 'd':
            field = &fields.day;
            break;
        case 'H':
            field = &fields.hour;
            break;
        case 'm':
            field = &fields.minute;
            break;
        case 's':
            field = &fields.second;
            break;
        default:
            if (text.at(at) != QLatin1Char(token)) {
                return false;
            }
            ++at;
            continue;
        }
        int value = 0;
        // A run of one letter is one field, its length the exact number of digits: yyyy reads 2024
        // as 2, 20, 202, 2024.
        for (; at < length && layout[at] == token; ++at) {
            const ushort digit = text.at(at).unicode();
            if (digit < '0' || digit > '9') {
                return false;
            }
            value = value * 10 + (digit - '0');
        }
        *field = value;
    }
    return true;
}

}  // namespace

QDate fixed_layout_date(const QString& text, const char* layout)
{
    LayoutFields f;
    return read_layout(text, layout, f) ? QDate(f.year, f.month, f.day) : QDate();
}

QTime fixed_layout_time(const QString& text, const char* layout)
{
    LayoutFields f;
    return read_layout(text, layout, f) ? QTime(f.hour, f.minute, f.second) : QTime();
}

}  // namespace tarvo
