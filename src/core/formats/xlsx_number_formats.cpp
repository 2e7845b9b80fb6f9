/*
 * Decides whether the number in a cell stands for a date, a time or neither, and turns such a
 * number into text. XlsxStyles::read first collects the format id of each cell style and
 * classifies the ids once the whole part is read, by the workbook's own format code where it
 * defines one and by the built-in number otherwise. date_kind then answers by style index, and
 * xlsx_serial_to_date takes that kind to choose the form of the text.
 */
#include "core/formats/xlsx_number_formats.h"

#include "core/formats/xlsx_xml_pull.h"

#include <QHash>
#include <QTime>
#include <cmath>

namespace tarvo {

XlsxDateKind xlsx_date_kind_of_format(const QString& code)
{
    // Only these two exact codes give the kinds that write the time even at midnight; yyyy-mm-dd
    // hh:mm goes through the scan below and ends as Date.
    if (code == QLatin1String("yyyy-mm-dd hh:mm:ss")) {
        return XlsxDateKind::DateTime;
    }
    if (code == QLatin1String("yyyy-mm-dd\"T\"hh:mm:ss")) {
        return XlsxDateKind::DateTimeT;
    }
    bool date = false;
    bool time = false;
    bool month = false;
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i).toLower();
        if (c == QLatin1Char('"')) {
            const int end = code.indexOf(QLatin1Char('"'), i + 1);
            // Jumps to the closing quote; an unclosed literal runs to the end, so none of its
            // letters count as format letters.
            i = end < 0 ? code.size() : end;
        } else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            ++i;
        } else if (c == QLatin1Char('[')) {
            const int end = code.indexOf(QLatin1Char(']'), i + 1);
            // The whole bracket must be one repeated letter: [hh] counts as a time, while
            // [Magenta] starts with m but holds other letters and is skipped.
            const QString inside = code.mid(i + 1, end < 0 ? -1 : end - i - 1).toLower();
            // Elapsed time such as [h] or [mm]; colours and locales are skipped.
            if (!inside.isEmpty()
                && (inside.at(0) == QLatin1Char('h') || inside.at(0) == QLatin1Char('m')
                    || inside.at(0) == QLatin1Char('s'))
                && inside.count(inside.at(0)) == inside.size()) {
                time = true;
            }
            i = end < 0 ? code.size() : end;
        } else if (c == QLatin1Char('d') || c == QLatin1Char('y')) {
            date = true;
        } else if (c == QLatin1Char('m')) {
            month = true;
        } else if (c == QLatin1Char('h') || c == QLatin1Char('s')) {
            time = true;
        }
    }
    // An m alone is ambiguous: mmm gives Date, but mm:ss also has an s and gives Time. A d or y
    // wins over the time letters, so d/m/yy h:mm is Date; its time of day is not lost, since
    // xlsx_date_text writes seconds that are not 0.
    if (date || (month && !time)) {
        return XlsxDateKind::Date;
    }
    return time ? XlsxDateKind::Time : XlsxDateKind::None;
}

XlsxDateKind xlsx_date_kind_of_builtin(int id)
{
    // Id 22 shows a date with a time; Date is enough for it, for the same reason.
    if ((id >= 14 && id <= 17) || id == 22 || (id >= 27 && id <= 36) || (id >= 50 && id <= 58)) {
        return XlsxDateKind::Date;
    }
    if ((id >= 18 && id <= 21) || (id >= 45 && id <= 47)) {
        return XlsxDateKind::Time;
    }
    return XlsxDateKind::None;
}

XlsxStyles XlsxStyles::read(XlsxPackage& package, const QString& part)
{
    XlsxStyles styles;
    if (part.isEmpty() || !package.has(part)) {
        return styles;
    }
    XlsxPartSource source = package.open(part);
    XlsxXmlPull xml(source);
    QHash<int, QString> custom_formats;
    std::vector<int> format_ids;
    // The styles part has xf elements in other lists too; a cell's style number counts only those
    // inside cellXfs.
    bool in_cell_formats = false;
    QXmlStreamReader::TokenType token;
    while ((token = xml.next()) != QXmlStreamReader::EndDocument) {
        if (token == QXmlStreamReader::StartElement) {
            if (xml.at_start("numFmt")) {
                custom_formats.insert(xml.attribute("numFmtId").toInt(), xml.attribute("formatCode"));
            } else if (xml.at_start("cellXfs")) {
                in_cell_formats = true;
            } else if (in_cell_formats && xml.at_start("xf")) {
                format_ids.push_back(xml.attribute("numFmtId").toInt());
            }
        } else if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("cellXfs")) {
            in_cell_formats = false;
        }
    }
    styles.dates_.reserve(format_ids.size());
    for (int id : format_ids) {
        // A code the workbook defines wins over the built-in meaning of the same id. One entry is
        // added per xf, in order, so that the index stays the style number.
        const auto custom = custom_formats.constFind(id);
        styles.dates_.push_back(custom != custom_formats.constEnd() ? xlsx_date_kind_of_format(custom.value())
                                                                    : xlsx_date_kind_of_builtin(id));
    }
    return styles;
}

XlsxDateKind XlsxStyles::date_kind(int style) const
{
    // The sheet parser passes -1 for a cell without a style, which therefore reads as a plain
    // number, as does an index past the table.
    if (style < 0 || style >= static_cast<int>(dates_.size())) {
        return XlsxDateKind::None;
    }
    return dates_[static_cast<std::size_t>(style)];
}

QString xlsx_date_text(const QDate& day, qint64 seconds)
{
    if (seconds == 0) {
        return day.toString(QStringLiteral("yyyy-MM-dd"));
    }
    return day.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ')
           + QTime(0, 0).addSecs(static_cast<int>(seconds)).toString(QStringLiteral("HH:mm:ss"));
}

QVariant xlsx_serial_to_date(double serial, bool date1904, XlsxDateKind kind)
{
    // Counted from 1899-12-30, day 2958465 is 9999-12-31. For a number outside the range the
    // caller gets an invalid value and keeps the plain number.
    if (!std::isfinite(serial) || serial < 0 || serial >= 2958466.0) {
        return QVariant();
    }
    double whole = std::floor(serial);
    // Rounding can reach a full day: 44561.999999 gives 86400 seconds, which the carry below turns
    // into second 0 of day 44562. Without it QTime would wrap to midnight while the date stayed a
    // day behind.
    qint64 seconds = std::llround((serial - whole) * 86400.0);
    if (seconds >= 86400) {
        whole += 1;
        seconds -= 86400;
    }
    // With kind Time, 0.5 gives "12:00:00", but 1.5 goes on below and gets a date as well.
    if (kind == XlsxDateKind::Time && whole == 0) {
        return QTime(0, 0).addSecs(static_cast<int>(seconds)).toString(QStringLiteral("HH:mm:ss"));
    }
    QDate epoch = date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    // The 1900 system counts a 29 February 1900 that never was; days before it sit one later.
    if (!date1904 && whole < 60) {
        // Serial 59 is 1900-02-28 counted from here, and serial 61 is 1900-03-01 counted from
        // 1899-12-30.
        epoch = QDate(1899, 12, 31);
    }
    const QDate day = epoch.addDays(static_cast<qint64>(whole));
    if (kind == XlsxDateKind::DateTime || kind == XlsxDateKind::DateTimeT) {
        return day.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(kind == XlsxDateKind::DateTime ? ' ' : 'T')
               + QTime(0, 0).addSecs(static_cast<int>(seconds)).toString(QStringLiteral("HH:mm:ss"));
    }
    return xlsx_date_text(day, seconds);
}

}  // namespace tarvo
