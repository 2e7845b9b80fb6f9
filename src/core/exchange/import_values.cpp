/*
 * Turns one sheet cell into the value its table column stores, or refuses the whole row.
 * conversion_for picks a Conversion from the column's name, and convert_cell then applies it
 * through the parsers. These report failure by returning false or an invalid QVariant;
 * convert_cell turns that into a thrown RowRejected whose text comes from cell_refusal. No state
 * is carried from one cell to the next, apart from constant lookup tables.
 */
#include "core/exchange/import_values.h"

#include "core/base/config.h"
#include "core/base/formatting.h"
#include "core/exchange/excel_import_export.h"
#include "core/formats/xlsx_reader.h"
#include "core/ledger/lot.h"

#include <QDate>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTime>
#include <cmath>

namespace tarvo {

namespace {

bool to_real(const QVariant& value, double& out)
{
    switch (static_cast<QMetaType::Type>(value.type())) {
    case QMetaType::Bool:
        out = value.toBool() ? 1.0 : 0.0;
        return true;
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Double:
        out = value.toDouble();
        return std::isfinite(out);
    case QMetaType::QString: {
        // As the forms read a typed number: a decimal comma is a decimal point.
        QString text = value.toString().trimmed();
        // A comma is never a thousands separator: "1,234" is read as 1.234, while "1.234,5"
        // becomes "1.234.5" and fails to parse.
        text.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        out = text.toDouble(&ok);
        return ok && std::isfinite(out);
    }
    default:
        return false;
    }
}

// A numeric cell loses its fraction toward zero (7.9 gives 7, -7.9 gives -7), but the text "7.9"
// is refused because text may hold only a sign and digits.
bool to_integer(const QVariant& value, qlonglong& out)
{
    switch (static_cast<QMetaType::Type>(value.type())) {
    case QMetaType::Bool:
        out = value.toBool() ? 1 : 0;
        return true;
    case QMetaType::LongLong:
    case QMetaType::Int:
        out = value.toLongLong();
        return true;
    case QMetaType::Double: {
        const double d = std::trunc(value.toDouble());
        // 2^63 is the first value outside the range; every double below it converts exactly.
        if (!std::isfinite(d) || d >= 9223372036854775808.0 || d < -9223372036854775808.0) {
            return false;
        }
        // The range test has to precede this cast, which is undefined in C++ for a double that
        // does not fit. -2^63 itself passes, as it is the lowest value of the type.
        out = static_cast<qlonglong>(d);
        return true;
    }
    case QMetaType::QString: {
        const QString text = value.toString().trimmed();
        int i = 0;
        if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
            ++i;
        }
        // Blank text and a lone sign have no digits and are refused.
        if (i == text.size()) {
            return false;
        }
        // Only ASCII digits pass, so "1e3", "12.0" and "1 000" are all refused.
        for (int j = i; j < text.size(); ++j) {
            if (text.at(j) < QLatin1Char('0') || text.at(j) > QLatin1Char('9')) {
                return false;
            }
        }
        bool ok = false;
        // Digits alone do not ensure a fit: "9223372036854775808" is one too large and leaves ok
        // false.
        out = text.toLongLong(&ok);
        return ok;
    }
    default:
        return false;
    }
}

// 1 or 0; an invalid QVariant when the cell is no yes/no value.
QVariant to_flag(const QVariant& value)
{
    switch (static_cast<QMetaType::Type>(value.type())) {
    case QMetaType::Bool:
        return qlonglong(value.toBool() ? 1 : 0);
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Double: {
        // Only exactly 0 and 1 count; 2 or 0.5 is refused rather than taken as true.
        const double number = value.toDouble();
        if (number == 0.0 || number == 1.0) {
            return qlonglong(number == 1.0 ? 1 : 0);
        }
        return QVariant();
    }
    case QMetaType::QString: {
        static const QSet<QString> yes = {QStringLiteral("1"), QStringLiteral("true"), QStringLiteral("yes"),
                                          QStringLiteral("da")};
        // The empty entry makes a text of blanks a 0 once trimmed. A cell with no value at all
        // never gets this far, since convert_cell has already made it NULL.
        static const QSet<QString> no = {QStringLiteral("0"), QStringLiteral("false"), QStringLiteral("no"),
                                         QStringLiteral("ne"), QString()};
        const QString text = value.toString().trimmed().toLower();
        if (yes.contains(text)) {
            return qlonglong(1);
        }
        if (no.contains(text)) {
            return qlonglong(0);
        }
        return QVariant();
    }
    default:
        return QVariant();
    }
}

// A date read from a sheet. A date with its time ("YYYY-MM-DD", "T" or a blank, "HH:MM:SS") is kept
// exactly as it stands, so that an export comes back unchanged; a day alone (a date cell of
// another program at midnight) or typed as "3.12.2026." (a time may follow) is written in the
// stored form of its column. Anything else is not a date: an invalid QVariant.
QVariant stored_date_text(const QVariant& value, bool day_form)
{
    // Numbers are refused, so a date has to arrive as text.
    if (value.type() != QVariant::String) {
        return QVariant();
    }
    const QString text = value.toString().trimmed();
    const QString midnight = day_form ? QStringLiteral("T00:00:00") : QStringLiteral(" 00:00:00");
    static const QRegularExpression stored(
        QStringLiteral("^(\\d{4}-\\d{2}-\\d{2})(?:[T ](\\d{2}:\\d{2}:\\d{2})(\\.\\d{1,6})?)?$"));
    const QRegularExpressionMatch iso = stored.match(text);
    if (iso.hasMatch()) {
        // The pattern checks only where the digits stand, and 2026-13-45 fits it, so the day and
        // time are parsed as well. A fraction of a second is matched but not parsed.
        const QDate day = fixed_layout_date(iso.captured(1), "yyyy-MM-dd");
        if (!day.isValid()
            || (!iso.captured(2).isEmpty() && !fixed_layout_time(iso.captured(2), "HH:mm:ss").isValid())) {
            return QVariant();
        }
        // "2026-12-03" gains "T00:00:00" in a day column and " 00:00:00" in a timestamp column.
        // With a time present the trimmed text is returned, keeping its own separator even if the
        // column's form uses the other.
        return iso.captured(2).isEmpty() ? QVariant(day.toString(Qt::ISODate) + midnight) : QVariant(text);
    }
    static const QRegularExpression typed(
        QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})\\.?(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?$"));
    const QRegularExpressionMatch local = typed.match(text);
    if (!local.hasMatch()) {
        return QVariant();
    }
    const QDate day(local.captured(3).toInt(), local.captured(2).toInt(), local.captured(1).toInt());
    // Groups that did not match are empty and convert to 0, so a missing time is midnight and
    // missing seconds are 0: "3.12.2026 8:05" in a day column becomes "2026-12-03T08:05:00".
    const QTime time(local.captured(4).toInt(), local.captured(5).toInt(), local.captured(6).toInt());
    if (!day.isValid() || !time.isValid()) {
        return QVariant();
    }
    return day.toString(Qt::ISODate) + (day_form ? QLatin1Char('T') : QLatin1Char(' ')) + time.toString(Qt::ISODate);
}

// The codes a column may hold, when it holds a code of one of the program's lists.
QStringList allowed_codes(const QString& table, const QString& column)
{
    // Type, doc_type and status are restricted only in the table named beside them, while currency
    // is restricted in every table. A list left empty means that any value is accepted.
    QStringList codes;
    if (table == QLatin1String("items") && column == QLatin1String("type")) {
        for (const CodeName& type : ITEM_TYPES) {
            codes << QLatin1String(type.code);
        }
    } else if (column == QLatin1String("currency")) {
        for (const CodeName& currency : CURRENCIES) {
            codes << QLatin1String(currency.code);
        }
    } else if (table == QLatin1String("documents") && column == QLatin1String("doc_type")) {
        for (const CodeName& type : DOC_TYPES) {
            codes << QLatin1String(type.code);
        }
    } else if (table == QLatin1String("inventory_counts") && column == QLatin1String("status")) {
        codes << QStringLiteral("OPEN") << QStringLiteral("CLOSED");
    }
    return codes;
}

}  // namespace

// The name alone decides, whatever the table, and the match is case-sensitive. A new numeric, flag
// or date column must be added to one of these sets, or its cells pass through as read without a
// check.
Conversion conversion_for(const QString& column)
{
    static const QSet<QString> reals = {
        QStringLiteral("qty"),     QStringLiteral("unit_price"), QStringLiteral("unit_cost"),
        QStringLiteral("min_qty"), QStringLiteral("max_qty"),    QStringLiteral("qty_in"),
        QStringLiteral("qty_out"), QStringLiteral("system_qty"), QStringLiteral("counted_qty"),
    };
    // Kept apart from the other reals because convert_cell refuses a negative number in those.
    static const QSet<QString> signed_reals = {QStringLiteral("variance_qty"), QStringLiteral("variance_value")};
    static const QSet<QString> flags = {QStringLiteral("pallet_flag"), QStringLiteral("bulk_flag"),
                                        QStringLiteral("mode_blind"), QStringLiteral("active")};
    static const QSet<QString> integers = {
        QStringLiteral("id"),       QStringLiteral("item_id"), QStringLiteral("wh_id"),
        QStringLiteral("loc_id"),   QStringLiteral("doc_id"),  QStringLiteral("count_id"),
        QStringLiteral("group_id"), QStringLiteral("wh_from"), QStringLiteral("wh_to"),
        QStringLiteral("loc_from"), QStringLiteral("loc_to"),  QStringLiteral("source_count_id"),
    };
    // Dates are stored in the text form the program itself writes for the column: days chosen in
    // the forms at midnight with a "T", moments stamped by the database with a blank.
    static const QSet<QString> days = {QStringLiteral("date"), QStringLiteral("date_in"), QStringLiteral("expiry_date"),
                                       QStringLiteral("date_start")};
    static const QSet<QString> timestamps = {QStringLiteral("created_at"), QStringLiteral("updated_at"),
                                             QStringLiteral("date_close")};
    if (reals.contains(column)) {
        return Conversion::Real;
    }
    if (signed_reals.contains(column)) {
        return Conversion::SignedReal;
    }
    if (flags.contains(column)) {
        return Conversion::Flag;
    }
    if (integers.contains(column)) {
        return Conversion::Integer;
    }
    if (days.contains(column)) {
        return Conversion::DayDate;
    }
    if (timestamps.contains(column)) {
        return Conversion::Timestamp;
    }
    if (column == QLatin1String("lot")) {
        return Conversion::Lot;  // "no lot" is stored one way, whatever the sheet says
    }
    return Conversion::AsRead;
}

QString shown_cell_value(const QVariant& value)
{
    // Tested before the ordinary types, as such a cell has no value to show and a marker stands in
    // for it.
    if (value.userType() == qMetaTypeId<XlsxFormulaWithoutResult>()) {
        return QStringLiteral("=…");
    }
    if (value.type() == QVariant::Double) {
        return float_text(value.toDouble());
    }
    if (value.type() == QVariant::Bool) {
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    }
    return value.toString();
}

QString cell_refusal(const Localization& l10n, int row, const QString& column, const QVariant& value,
                     const QString& reason)
{
    // The value is cut to 100 characters to keep the message short. Passing all texts to one arg
    // call fills the places in a single pass, so a "%1" inside a cell is not mistaken for a
    // placeholder.
    return l10n.get(QStringLiteral("xlsx_cell_refused"))
        .arg(QString::number(row), column, shown_cell_value(value).left(100), reason);
}

QString row_refusal(const Localization& l10n, int row, const QString& reason)
{
    return l10n.get(QStringLiteral("xlsx_row_refused")).arg(QString::number(row), reason);
}

// The order of the steps matters: empty cells, then formulas without a result, then the column's
// conversion, and last the code lists. Each refusal leaves by exception, so a returned value is
// always one to store.
QVariant convert_cell(const Mapping& m, const QString& table, const QVariant& value, int row, const Localization& l10n)
{
    if (!value.isValid()) {
        return QVariant();  // an empty cell is NULL in every column, before any conversion
    }
    // Always throws, so the code after a reject call runs only for an accepted value.
    const auto reject = [&](const char* reason) {
        throw RowRejected{cell_refusal(l10n, row, m.sheet_name, value, l10n.get(QLatin1String(reason)))};
    };
    // Must come before the switch, or a column converted as read could return the formula marker
    // as its value.
    if (value.userType() == qMetaTypeId<XlsxFormulaWithoutResult>()) {
        reject("xlsx_reason_formula");
    }
    switch (m.conversion) {
    case Conversion::Real:
    case Conversion::SignedReal: {
        double number = 0;
        if (!to_real(value, number)) {
            reject("xlsx_reason_not_number");
        }
        // Zero is allowed; only SignedReal columns may go below it.
        if (m.conversion == Conversion::Real && number < 0) {
            reject("xlsx_reason_negative");
        }
        return number;
    }
    case Conversion::Integer: {
        qlonglong number = 0;
        if (!to_integer(value, number)) {
            reject("xlsx_reason_not_integer");
        }
        return number;
    }
    case Conversion::Flag: {
        const QVariant flag = to_flag(value);
        if (!flag.isValid()) {
            throw RowRejected{cell_refusal(
                l10n, row, m.sheet_name, value,
                l10n.get(QStringLiteral("xlsx_reason_not_in_list")).arg(QStringLiteral("1, 0, true, false, da, ne")))};
        }
        return flag;
    }
    case Conversion::DayDate:
    case Conversion::Timestamp: {
        // Both kinds share one parser; the second argument only chooses the "T" or the blank when
        // a time has to be written.
        const QVariant date = stored_date_text(value, m.conversion == Conversion::DayDate);
        if (!date.isValid()) {
            reject("xlsx_reason_not_date");
        }
        return date;
    }
    case Conversion::Lot:
        return normalize_lot(value);
    case Conversion::AsRead:
        break;
    }
    // Only AsRead columns get here, since every other case has returned or thrown.
    const QStringList codes = allowed_codes(table, m.table_column);
    if (!codes.isEmpty()) {
        // Blanks around a code are dropped but its case must match: " OPEN " is stored as "OPEN",
        // while "open" is refused in the status column of inventory_counts.
        const QString code = value.toString().trimmed();
        if (!codes.contains(code)) {
            throw RowRejected{cell_refusal(
                l10n, row, m.sheet_name, value,
                l10n.get(QStringLiteral("xlsx_reason_not_in_list")).arg(codes.join(QStringLiteral(", "))))};
        }
        return code;
    }
    // Unrestricted values keep the type and the surrounding blanks they had in the sheet.
    return value;
}

}  // namespace tarvo
