#pragma once
// Typed cells for the workbooks the program writes: a number or a date together with the number
// format that makes it look as the program shows it (two decimals, thousands separators, a sign,
// a currency after it). They travel in the QVariant rows the XLSX writer takes.

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QVariant>

namespace tarvo {

struct XlsxNumber {
    double value = 0;
    QString format;  // a spreadsheet number format, such as "#,##0.00"
};

struct XlsxDate {
    QDateTime value;  // read as it stands, without a time zone
    QString format;   // such as "yyyy-mm-dd"
};

// Number formats of the program's number texts.
inline const QString XLSX_QUANTITY_FORMAT = QStringLiteral("0.00");
inline const QString XLSX_MONEY_FORMAT = QStringLiteral("#,##0.00");
inline const QString XLSX_SIGNED_QUANTITY_FORMAT = QStringLiteral("+0.00;-0.00;0.00");
inline const QString XLSX_DATE_FORMAT = QStringLiteral("yyyy-mm-dd");
inline const QString XLSX_DATE_TIME_FORMAT = QStringLiteral("yyyy-mm-dd hh:mm:ss");

QVariant xlsx_number(double value, const QString& format);

// What a column of a shown table holds.
enum class ColumnKind { Text, Number, Date };

// The cell for a text as the program shows it. In a Number column "1,234.50", "1234.50",
// "+3.00", "-2", "12.5%" and "1,234.50 RSD" become numbers whose format shows them the same way;
// in a Date column "2025-03-14", "2025-03-14T08:30:00", "2025-03-14 08:30:00" and "14.03.2025"
// become dates. An empty text is an empty cell; any other text stays text.
QVariant shown_cell(const QString& text, ColumnKind kind);

// A date text as the database stores it ("2025-03-14", with "T" or a blank before a time) as a
// date cell shown in the same shape; other values are returned unchanged.
QVariant stored_date_cell(const QVariant& value);

}  // namespace tarvo

Q_DECLARE_METATYPE(tarvo::XlsxNumber)
Q_DECLARE_METATYPE(tarvo::XlsxDate)
