#include "core/formats/xlsx_cells.h"

#include "core/base/formatting.h"

#include <QRegularExpression>

namespace tarvo {

QVariant xlsx_number(double value, const QString& format)
{
    return QVariant::fromValue(XlsxNumber{value, format});
}

namespace {

QVariant number_cell(const QString& text)
{
    static const QRegularExpression shape(
        QStringLiteral("^([+-]?)(\\d{1,3}(?:,\\d{3})+|\\d+)(?:\\.(\\d+))?(%)?(?: (\\S+))?$"));
    const QRegularExpressionMatch m = shape.match(text.trimmed());
    if (!m.hasMatch()) {
        return text;
    }
    const QString sign = m.captured(1);
    const QString whole = m.captured(2);
    const QString decimals = m.captured(3);
    const bool percent = !m.captured(4).isEmpty();
    const QString suffix = m.captured(5);
    bool ok = false;
    QString digits = whole + (decimals.isEmpty() ? QString() : QLatin1Char('.') + decimals);
    digits.remove(QLatin1Char(','));
    // A percentage is read a hundredth of the shown number, without a rounding step of its own.
    if (!m.captured(4).isEmpty()) {
        digits += QStringLiteral("e-2");
    }
    double value = digits.toDouble(&ok);
    if (!ok) {
        return text;
    }
    if (sign == QLatin1String("-")) {
        value = -value;
    }
    QString body = whole.contains(QLatin1Char(',')) ? QStringLiteral("#,##0") : QStringLiteral("0");
    if (!decimals.isEmpty()) {
        body += QLatin1Char('.') + QString(decimals.size(), QLatin1Char('0'));
    }
    if (percent) {
        body += QLatin1Char('%');
    }
    if (!suffix.isEmpty()) {
        body += QStringLiteral(" \"") + QString(suffix).remove(QLatin1Char('"')) + QLatin1Char('"');
    }
    // A shown plus sign stays on positive numbers; zero shows none, as in the program.
    const QString format = sign == QLatin1String("+") ? QStringLiteral("+%1;-%1;%1").arg(body) : body;
    return xlsx_number(value, format);
}

QVariant date_cell(const QString& text)
{
    // Date and time are read apart and joined in UTC: a local QDateTime consults the time-zone
    // files for every cell, which made the export of a large table take seconds.
    struct Shape {
        const char* date;
        QChar separator;  // between date and time; null for a date alone
        const char* time;
        QString format;
    };
    static const Shape shapes[] = {
        {"yyyy-MM-dd", QChar(), "", XLSX_DATE_FORMAT},
        {"yyyy-MM-dd", QLatin1Char('T'), "HH:mm:ss", QStringLiteral("yyyy-mm-dd\"T\"hh:mm:ss")},
        {"yyyy-MM-dd", QLatin1Char(' '), "HH:mm:ss", XLSX_DATE_TIME_FORMAT},
        {"dd.MM.yyyy", QChar(), "", QStringLiteral("dd.mm.yyyy")},
        {"dd.MM.yyyy", QLatin1Char(' '), "HH:mm", QStringLiteral("dd.mm.yyyy hh:mm")},
    };
    constexpr int DATE_LENGTH = 10;  // both date shapes
    const QString trimmed = text.trimmed();
    if (trimmed.size() < DATE_LENGTH) {
        return text;
    }
    for (const Shape& s : shapes) {
        const bool with_time = !s.separator.isNull();
        if (with_time != (trimmed.size() > DATE_LENGTH) || (with_time && trimmed.at(DATE_LENGTH) != s.separator)) {
            continue;
        }
        const QDate date = fixed_layout_date(trimmed.left(DATE_LENGTH), s.date);
        if (!date.isValid()) {
            continue;
        }
        QTime time(0, 0);
        if (with_time) {
            time = fixed_layout_time(trimmed.mid(DATE_LENGTH + 1), s.time);
            if (!time.isValid()) {
                continue;
            }
        }
        return QVariant::fromValue(XlsxDate{QDateTime(date, time, Qt::UTC), s.format});
    }
    return text;
}

}  // namespace

QVariant shown_cell(const QString& text, ColumnKind kind)
{
    if (text.isEmpty()) {
        return QVariant();
    }
    switch (kind) {
    case ColumnKind::Number:
        return number_cell(text);
    case ColumnKind::Date:
        return date_cell(text);
    case ColumnKind::Text:
        break;
    }
    return text;
}

QVariant stored_date_cell(const QVariant& value)
{
    if (value.type() != QVariant::String) {
        return value;
    }
    const QVariant cell = date_cell(value.toString());
    return cell.userType() == qMetaTypeId<XlsxDate>() ? cell : value;
}

}  // namespace tarvo
