/*
 * Walks the XML of a sheet once and builds the table row by row. Start elements set the flags for
 * data, row and cell and fill a Cell; the end of a cell turns it into a value through cell_value,
 * and the end of a row hands the values to finish_row, which makes the first non-blank row the
 * header and later ones records. The header state and the cell count are members that read does
 * not reset, so one parser serves one sheet. Damaged content throws, and no partial table is
 * returned.
 */
#include "core/formats/xlsx_sheet_parser.h"

#include "core/formats/xlsx_sheet.h"
#include "core/formats/xlsx_xml_pull.h"

#include <QDateTime>
#include <QLocale>
#include <algorithm>
#include <cmath>

namespace tarvo {

namespace {

constexpr int PROGRESS_EVERY_ROWS = 500;
// Whole numbers up to 2^53 are exact in a double and come back as integers.
constexpr double MAX_EXACT_INTEGER = 9007199254740992.0;
// Stored cells accepted, to bound memory whatever the archive holds.
constexpr qint64 MAX_STORED_CELLS = 16 * 1000 * 1000;

QVariant number_value(double number)
{
    // 42.0 becomes the integer 42, and 0.5 stays a double. The bound also keeps infinity away from
    // the cast, which would be undefined for it; NaN already fails the comparison with itself.
    if (number == std::floor(number) && std::fabs(number) <= MAX_EXACT_INTEGER) {
        return QVariant(static_cast<qlonglong>(number));
    }
    return QVariant(number);
}

QString header_text(const QVariant& value)
{
    switch (static_cast<QMetaType::Type>(value.type())) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case QMetaType::Double:
        // The shortest digits that read back as the same double, so a heading of 0.1 stays "0.1".
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    // An unnamed column between two headings is an invalid value and becomes an empty name here,
    // which keeps the later columns in place.
    default:
        return value.toString();
    }
}

// Parses "B7" into column 2, row 7; throws for anything else.
void parse_reference(const QString& ref, int& column, int& row)
{
    int i = 0;
    qint64 col = 0;
    // Letters and digits of other scripts also satisfy isLetter and isDigit, but the arithmetic
    // holds only for ASCII.
    while (i < ref.size() && ref.at(i).isLetter() && ref.at(i).unicode() < 128) {
        // Base 26 with A as 1: for "AB" this is 1 * 26 + 2 = 28.
        col = col * 26 + (ref.at(i).toUpper().unicode() - 'A' + 1);
        if (col > XLSX_MAX_COLUMNS * 26LL) {
            col = XLSX_MAX_COLUMNS * 26LL;  // keep counting bounded; still out of range below
        }
        ++i;
    }
    const int letters = i;
    qint64 r = 0;
    while (i < ref.size() && ref.at(i).isDigit() && ref.at(i).unicode() < 128) {
        // Held at one past the last row, so a long run of digits cannot overflow and still fails
        // the range check.
        r = std::min<qint64>(r * 10 + (ref.at(i).unicode() - '0'), XLSX_MAX_ROWS + 1LL);
        ++i;
    }
    // Needs letters, then digits, then nothing: "7", "B", "B7x" and "$B$7" are all refused.
    if (letters == 0 || i == letters || i != ref.size()) {
        throw XlsxError(QStringLiteral("The workbook is damaged: invalid cell reference \"%1\"").arg(ref.left(32)));
    }
    if (col > XLSX_MAX_COLUMNS || r < 1 || r > XLSX_MAX_ROWS) {
        throw XlsxError(
            QStringLiteral("The workbook is damaged: cell reference %1 is outside the sheet").arg(ref.left(32)));
    }
    column = static_cast<int>(col);
    row = static_cast<int>(r);
}

// The number of the row starting at the reader's position: its r attribute, or the one after
// the previous row; rows must come in order.
int row_number_of(const XlsxXmlPull& xml, int previous_row)
{
    int row_number = previous_row + 1;
    const QString r = xml.attribute("r");
    if (!r.isEmpty()) {
        bool ok = false;
        // Read as 64 bits, so that 99999999999 is reported as outside the sheet and not as an
        // invalid number.
        const qint64 n = r.toLongLong(&ok);
        if (!ok) {
            throw XlsxError(QStringLiteral("The workbook is damaged: invalid row number \"%1\"").arg(r.left(32)));
        }
        if (n < 1 || n > XLSX_MAX_ROWS) {
            throw XlsxError(
                QStringLiteral("The workbook is damaged: row number %1 is outside the sheet").arg(r.left(32)));
        }
        row_number = static_cast<int>(n);
    }
    // Gaps are fine, since a sheet may leave out empty rows: after row 5, row 9 passes, but a
    // second row 5 throws.
    if (row_number <= previous_row) {
        throw XlsxError(
            QStringLiteral("The workbook is damaged: row %1 comes after row %2").arg(row_number).arg(previous_row));
    }
    return row_number;
}

QVariant text_value(const QString& text)
{
    // For formula results and cells of unknown kind, an empty text counts as no value, unlike in
    // kept_text.
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// A text cell holds a text even when it is empty: "" stays apart from a missing value.
QVariant kept_text(const QString& text)
{
    // A QVariant with a null QString inside reports isNull(), so null is replaced by an empty text
    // that is not null.
    return QVariant(text.isNull() ? QStringLiteral("") : text);
}

}  // namespace

// The type attribute decides how the value is read. Shared and inline texts come before the
// general test for an empty value, because an empty text in them still counts as a value.
QVariant XlsxSheetParser::cell_value(const Cell& cell) const
{
    const QString& t = cell.type;
    if (t == QLatin1String("s")) {
        if (!cell.has_value) {
            return QVariant();
        }
        bool ok = false;
        const qint64 index = cell.value.trimmed().toLongLong(&ok);
        // Indexes count from 0, so with 10 shared texts 9 is the last one accepted.
        if (!ok || index < 0 || index >= static_cast<qint64>(context_.shared_strings.size())) {
            throw XlsxError(
                QStringLiteral(
                    "The workbook is damaged: cell %1 refers to text number %2, which the workbook does not have")
                    .arg(cell.ref, cell.value.left(32)));
        }
        return kept_text(context_.shared_strings[static_cast<std::size_t>(index)]);
    }
    if (t == QLatin1String("inlineStr")) {
        return kept_text(cell.has_inline ? xlsx_decode_escapes(cell.inline_text) : cell.value);
    }
    if (!cell.has_value || cell.value.isEmpty()) {
        // An empty v element counts as an empty result; only a formula with no v element at all is
        // marked as lacking one.
        if (cell.has_formula && !cell.has_value) {
            return QVariant::fromValue(XlsxFormulaWithoutResult{});
        }
        return QVariant();
    }
    if (t == QLatin1String("str")) {
        return text_value(xlsx_decode_escapes(cell.value));
    }
    if (t == QLatin1String("b")) {
        const QString v = cell.value.trimmed();
        if (v == QLatin1String("1") || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
            return QVariant(true);
        }
        if (v == QLatin1String("0") || v.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
            return QVariant(false);
        }
        // A boolean cell with any other content keeps its text instead of failing the whole sheet.
        return text_value(v);
    }
    if (t == QLatin1String("d")) {
        QDateTime moment = QDateTime::fromString(cell.value.trimmed(), Qt::ISODateWithMs);
        if (!moment.isValid()) {
            const QDate day = QDate::fromString(cell.value.trimmed(), Qt::ISODate);
            return day.isValid() ? QVariant(xlsx_date_text(day, 0)) : text_value(cell.value);
        }
        // Whole seconds since midnight: 2024-05-01T13:30:00 gives 48600 and so "2024-05-01
        // 13:30:00", while midnight leaves the date alone.
        return xlsx_date_text(moment.date(), QTime(0, 0).secsTo(moment.time()));
    }
    if (t.isEmpty() || t == QLatin1String("n")) {
        bool ok = false;
        const double number = cell.value.trimmed().toDouble(&ok);
        if (!ok) {
            throw XlsxError(QStringLiteral("The workbook is damaged: cell %1 holds \"%2\" where a number belongs")
                                .arg(cell.ref, cell.value.left(32)));
        }
        const XlsxDateKind kind = context_.styles.date_kind(cell.style);
        if (kind != XlsxDateKind::None) {
            const QVariant date = xlsx_serial_to_date(number, context_.date1904, kind);
            // A number that is no possible date stays a number: -1 in a date style comes back as
            // the integer -1.
            if (date.isValid()) {
                return date;
            }
        }
        return number_value(number);
    }
    // Error cells (#DIV/0!, #N/A, ...) and unknown kinds keep their text.
    return text_value(cell.value);
}

void XlsxSheetParser::finish_row(int row_number, QVector<QVariant>& cells, XlsxTable& table)
{
    // Empty texts count as blank too, so a row holding nothing else becomes neither header nor
    // record.
    bool blank = true;
    for (const QVariant& v : cells) {
        if (v.isValid() && !(v.type() == QVariant::String && v.toString().isEmpty())) {
            blank = false;
            break;
        }
    }
    if (blank) {
        return;
    }
    if (!header_found_) {
        header_found_ = true;
        int last = cells.size() - 1;
        // Cuts unnamed columns at the right end only: "A", empty, "C", empty gives a width of 3,
        // with an empty name in the middle. That width is then the number of cells in every
        // record.
        while (last >= 0 && (!cells.at(last).isValid() || cells.at(last).toString().isEmpty())) {
            --last;
        }
        for (int i = 0; i <= last; ++i) {
            table.header << header_text(cells.at(i));
        }
        width_ = table.header.size();
        return;
    }
    // Only cells under a named column were kept, so the row is not blank here.
    cells.resize(width_);
    // Tested before the record is added, so exactly max_rows records pass. The header and blank
    // rows have returned earlier and do not count.
    if (static_cast<qint64>(table.records.size()) >= context_.max_rows) {
        throw XlsxError(QStringLiteral("The sheet has too many rows: more than %1").arg(context_.max_rows),
                        "xlsx_too_many_rows", {QString::number(context_.max_rows)});
    }
    // Counts the full width, empty cells included, as that is what a record stores: with 100
    // columns, 160,000 records reach the bound and the next one throws.
    stored_cells_ += width_;
    if (stored_cells_ > MAX_STORED_CELLS) {
        throw XlsxError(QStringLiteral("The sheet is too large: more than %1 cells").arg(MAX_STORED_CELLS));
    }
    // QVector shares its data until one side changes, so clearing cells for the next row leaves
    // this record intact.
    table.records.push_back(XlsxRecord{row_number, cells});
}

XlsxSheetParser::Cell XlsxSheetParser::cell_start(const XlsxXmlPull& xml, int row_number, int previous_column)
{
    Cell cell;
    cell.ref = xml.attribute("r");
    if (cell.ref.isEmpty()) {
        // A cell without a reference follows the one before it: after column 3 in row 7 it gets
        // column 4 and the name "D7", which error messages then use.
        cell.column = previous_column + 1;
        if (cell.column > XLSX_MAX_COLUMNS) {
            throw XlsxError(
                QStringLiteral("The workbook is damaged: row %1 has more cells than a sheet can hold").arg(row_number));
        }
        cell.ref = xlsx_column_name(cell.column) + QString::number(row_number);
    } else {
        int ref_row = 0;
        parse_reference(cell.ref, cell.column, ref_row);
    }
    cell.type = xml.attribute("t");
    const QString s = xml.attribute("s");
    bool ok = false;
    cell.style = s.isEmpty() ? -1 : s.toInt(&ok);
    // toInt gives 0 on failure, which is a real style number, so a bad attribute must be set back
    // to -1.
    if (!s.isEmpty() && !ok) {
        cell.style = -1;
    }
    return cell;
}

XlsxTable XlsxSheetParser::read(XlsxPartSource& source)
{
    XlsxTable table;
    XlsxXmlPull xml(source);
    bool in_data = false;
    int row_number = 0;
    int previous_row = 0;
    int previous_column = 0;
    int rows_read = 0;
    bool in_row = false;
    bool in_cell = false;
    QVector<QVariant> cells;
    Cell cell;

    QXmlStreamReader::TokenType token;
    while ((token = xml.next()) != QXmlStreamReader::EndDocument) {
        if (token == QXmlStreamReader::StartElement) {
            if (!in_data) {
                // Elements ahead of sheetData are merely passed over, and so are those after it,
                // because its end clears the flag.
                in_data = xml.at_start("sheetData");
            } else if (in_cell) {
                if (xml.at_start("v")) {
                    cell.value = xml.text_until_end();
                    cell.has_value = true;
                } else if (xml.at_start("is")) {
                    cell.inline_text = xml.string_item();
                    cell.has_inline = true;
                } else if (xml.at_start("f")) {
                    // Its text is not kept: a formula may be longer than any cell text.
                    xml.skip_element();
                    cell.has_formula = true;
                } else {
                    xml.skip_element();  // formulas and extensions
                }
            } else if (xml.at_start("row")) {
                row_number = row_number_of(xml, previous_row);
                in_row = true;
                previous_column = 0;
                // A cell without a value writes nothing, so values of the previous row would
                // otherwise show through.
                cells.clear();
            } else if (in_row && xml.at_start("c")) {
                // Assigning a whole new Cell also clears the value, inline and formula flags of
                // the previous one.
                cell = cell_start(xml, row_number, previous_column);
                in_cell = true;
            } else {
                xml.skip_element();
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (in_cell && xml.name() == QLatin1String("c")) {
                in_cell = false;
                // Set before the early exits below, so that a dropped or empty cell still moves
                // the position for a following cell without a reference.
                previous_column = cell.column;
                // Right of the header nothing has a name; such cells are not kept.
                if (header_found_ && cell.column > width_) {
                    continue;
                }
                // Done at the end of the cell, when its value, inline text and formula are all
                // known. Cells beyond the header have left already, so damaged content there does
                // not stop the reading.
                QVariant value = cell_value(cell);
                if (!value.isValid()) {
                    continue;
                }
                // Grows only as far as the last cell with a value: a row with just B7 and D7 ends
                // with 4 entries, the first and third invalid.
                if (cells.size() < cell.column) {
                    cells.resize(cell.column);
                }
                cells[cell.column - 1] = std::move(value);
            } else if (in_row && xml.name() == QLatin1String("row")) {
                in_row = false;
                // Set for blank rows as well, since the order check and the default numbering
                // depend on each row element.
                previous_row = row_number;
                finish_row(row_number, cells, table);
                // Counts blank rows and the header too, but only when a callback is given, which
                // is then called at 500, 1000 and so on.
                if (context_.on_progress && ++rows_read % PROGRESS_EVERY_ROWS == 0) {
                    context_.on_progress(rows_read);
                }
            } else if (in_data && xml.name() == QLatin1String("sheetData")) {
                in_data = false;
            }
        }
    }
    return table;
}

}  // namespace tarvo
