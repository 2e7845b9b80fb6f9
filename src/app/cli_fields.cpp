/*
 * Formats single cells for tab-separated rows; field_text sends doubles through plain_number, so
 * cells and directly formatted numbers read alike.
 */
#include "cli_fields.h"

#include "core/base/formatting.h"

QString plain_number(double value)
{
    QString text = tarvo::decimal_text(value, 6);
    while (text.endsWith(QLatin1Char('0'))) {
        text.chop(1);
    }
    if (text.endsWith(QLatin1Char('.'))) {
        text.chop(1);
    }
    // A tiny negative such as -0.0000001 is cut to "-0" above and reads as 0.
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

QString field_text(const QVariant& value)
{
    if (!value.isValid() || value.isNull()) {
        return QString();
    }
    if (value.type() == QVariant::Double) {
        return plain_number(value.toDouble());
    }
    QString text = value.toString();
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}
