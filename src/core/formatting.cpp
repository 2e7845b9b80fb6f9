#include "core/formatting.h"

#include <QLocale>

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

}  // namespace tarvo
