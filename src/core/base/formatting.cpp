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

}  // namespace tarvo
