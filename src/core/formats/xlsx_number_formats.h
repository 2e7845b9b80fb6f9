#pragma once
// The number formats of a workbook's cell styles, as far as the reader needs them: whether a
// style shows a number as a date, a date and time or a time, and the date texts such numbers
// read back as.

#include "core/formats/xlsx_package.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <vector>

namespace tarvo {

// DateTime and DateTimeT are the program's own date-time formats: their cells read back with the
// time always written and a blank or a "T" before it, as the text they were written from.
enum class XlsxDateKind { None, Date, DateTime, DateTimeT, Time };

// Whether a number format shows a date or a time: any of d, y, m (without h or s) for a date,
// h or s for a time, outside quoted literals, escapes and bracketed colours.
XlsxDateKind xlsx_date_kind_of_format(const QString& code);
// The same for the formats a workbook names only by their built-in number.
XlsxDateKind xlsx_date_kind_of_builtin(int id);

// The date kind of each cell style of the styles part, in style order.
class XlsxStyles {
public:
    // No styles when part is empty or missing: every number then reads as a number.
    static XlsxStyles read(XlsxPackage& package, const QString& part);

    XlsxDateKind date_kind(int style) const;

private:
    std::vector<XlsxDateKind> dates_;
};

// "YYYY-MM-DD", with " HH:MM:SS" after it when seconds (of the day) is not 0.
QString xlsx_date_text(const QDate& day, qint64 seconds);
// A serial day number as the program's date text; an invalid QVariant when out of range.
QVariant xlsx_serial_to_date(double serial, bool date1904, XlsxDateKind kind);

}  // namespace tarvo
