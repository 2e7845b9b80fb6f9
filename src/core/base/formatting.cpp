#include "core/base/formatting.h"

#include <QDateTime>
#include <QLocale>
#include <cmath>

namespace tarvo {

namespace {

// The C locale writes '.' for decimals and ',' between thousands once grouping is allowed.
const QLocale& grouping_locale()
{
    static const QLocale locale = [] {
        QLocale c = QLocale::c();
        c.setNumberOptions(QLocale::DefaultNumberOptions);
        return c;
    }();
    return locale;
}

}  // namespace

QString format_quantity(double value)
{
    return QString::number(value, 'f', 2);
}

QString format_money(double value)
{
    return grouping_locale().toString(value, 'f', 2);
}

QString format_money_whole(double value)
{
    return grouping_locale().toString(value, 'f', 0);
}

QString format_percent(double value)
{
    return QString::number(value, 'f', 1) + QLatin1Char('%');
}

QString format_signed(double value)
{
    const QString text = format_quantity(value);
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
    when.setTimeSpec(Qt::LocalTime);
    const qint64 seconds = when.secsTo(QDateTime::currentDateTime());
    return static_cast<int>(std::floor(static_cast<double>(seconds) / 86400.0));
}

namespace {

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
