// Writing workbooks: value kinds, the header style, sheet names, and failures that leave no file.

#include "core/formats/xlsx_cells.h"
#include "core/formats/xlsx_reader.h"
#include "core/formats/xlsx_writer.h"
#include "openpyxl_sheet.h"
#include "xlsx_package.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using tarvo::read_xlsx;
using tarvo::write_xlsx;
using tarvo::XlsxError;
using tarvo::XlsxSheet;
using tarvo::XlsxWriter;

namespace {

// The attribute value of the first element matching `element` (a regular expression).
QString attribute_of(const QByteArray& xml, const QString& element, const QString& attribute)
{
    // The element must be followed by whitespace, so `sheet` does not match `<sheets>`, and the
    // optional group skips attributes standing before the wanted one. Since `element` goes in as
    // pattern text, a caller can pin one cell with `c r="A1"`.
    const QRegularExpression re("<" + element + "(?:\\s[^>]*)?\\s" + attribute + "=\"([^\"]*)\"");
    // Without a match this is an empty string, which the tests also use to see that an attribute
    // is absent.
    return re.match(QString::fromUtf8(xml)).captured(1);
}

// The n-th (0-based) child element named `name` inside the first element named `parent`.
QString nth_element(const QByteArray& xml, const QString& parent, const QString& name, int n)
{
    const QString text = QString::fromUtf8(xml);
    // `.` does not cross line breaks here, so a block is found only when it is written on one
    // line.
    const QRegularExpression block("<" + parent + "\\b[^>]*>(.*?)</" + parent + ">");
    const QString inside = block.match(text).captured(1);
    // The self-closing form is tried first: the second form alone would read `<xf .../>` as an
    // opening tag and run on to the end tag of a later element.
    const QRegularExpression item("<" + name + "\\b[^>]*/>|<" + name + "\\b[^>]*>.*?</" + name + ">");
    auto it = item.globalMatch(inside);
    // Counting from 0 matches the style part, where `s`, `fontId` and `borderId` are 0-based
    // positions in their lists.
    for (int i = 0; it.hasNext(); ++i) {
        const QString found = it.next().captured(0);
        if (i == n) {
            return found;
        }
    }
    // An index past the last element gives a null string, so the caller's contains() checks fail.
    return QString();
}

}  // namespace

// Checks the stored XML first and the values read back second, since a reader and a writer sharing
// the same mistake would still agree with each other.
TEST(XlsxWriter, ValuesKeepTheirKindAndComeBackUnchanged)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("values.xlsx");
    const QString typed_escape = QStringLiteral("a_x0041_b");  // must not turn into "aAb"
    // `_x0041_` is the workbook format's escape for the letter A, so typed text of that shape must
    // itself be protected. The second row holds the control character 1, which XML 1.0 cannot
    // carry directly. The third has a null string and a null double, which are typed but empty,
    // beside a text with outer spaces and one that looks like a date.
    write_xlsx(path, {"id", "name", "qty", "flag", "note", "day"},
               {{QVariant(qlonglong(1)), QStringLiteral("Šraf đž"), QVariant(2.5), QVariant(true), typed_escape,
                 QVariant(QDate(2025, 3, 14))},
                {QVariant(qlonglong(2)),
                 QString("ctl\x01"
                         "x"),
                 QVariant(-3), QVariant(false), QVariant(), QVariant()},
                {QVariant(qlonglong(3)), QString(), QVariant(QVariant::Double), QVariant(), QStringLiteral(" spaced "),
                 QStringLiteral("2025-03-14T00:00:00")}});

    const QByteArray sheet = read_zip_entry(path, "xl/worksheets/sheet1.xml");
    // Numbers are numeric cells (no type or t="n"), texts text cells, booleans t="b".
    EXPECT_TRUE(sheet.contains("<c r=\"A2\"><v>1</v></c>")) << sheet.constData();
    EXPECT_TRUE(sheet.contains("<c r=\"C2\"><v>2.5</v></c>")) << sheet.constData();
    EXPECT_TRUE(sheet.contains("<c r=\"D2\" t=\"b\"><v>1</v></c>")) << sheet.constData();
    // Row 1 is the header, so record 2 sits in row 3, and E is its `note`, given as an invalid
    // QVariant.
    EXPECT_FALSE(sheet.contains("r=\"E3\"")) << "a null value is an empty cell";

    const tarvo::XlsxTable table = read_xlsx(path);
    EXPECT_EQ(table.header, QStringList({"id", "name", "qty", "flag", "note", "day"}));
    // Stops the test here on a wrong count, because the lines below index the records directly.
    ASSERT_EQ(table.records.size(), 3u);
    const auto& r1 = table.records[0].cells;
    EXPECT_EQ(r1[0], QVariant(qlonglong(1)));
    EXPECT_EQ(r1[1], QVariant(QStringLiteral("Šraf đž")));
    EXPECT_EQ(r1[2], QVariant(2.5));
    EXPECT_EQ(r1[3], QVariant(true));
    EXPECT_EQ(r1[4], QVariant(typed_escape));
    // The reader gives the date back as ISO text, not as a QDate.
    EXPECT_EQ(r1[5], QVariant(QStringLiteral("2025-03-14")));
    const auto& r2 = table.records[1].cells;
    EXPECT_EQ(r2[1], QVariant(QString("ctl\x01"
                                      "x")));
    EXPECT_EQ(r2[2], QVariant(qlonglong(-3)));
    EXPECT_EQ(r2[3], QVariant(false));
    EXPECT_FALSE(r2[4].isValid());
    const auto& r3 = table.records[2].cells;
    // The null string and the null double both come back as invalid values, the same as a cell
    // that was never written.
    EXPECT_FALSE(r3[1].isValid());
    EXPECT_FALSE(r3[2].isValid());
    EXPECT_EQ(r3[4], QVariant(QStringLiteral(" spaced ")));
    EXPECT_EQ(r3[5], QVariant(QStringLiteral("2025-03-14T00:00:00")));
}

// Header cells: bold, thin border on four sides, centred, top-aligned; data cells plain;
// the single sheet is Sheet1; no column widths.
TEST(XlsxWriter, HeaderStyleAndSheetName)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("styled.xlsx");
    write_xlsx(path, {"code", "name"}, {{QStringLiteral("A"), QStringLiteral("B")}});

    // The expected name is the default one, as this form of write_xlsx is given no sheet name.
    EXPECT_EQ(attribute_of(read_zip_entry(path, "xl/workbook.xml"), "sheet", "name"), "Sheet1");
    const QByteArray sheet = read_zip_entry(path, "xl/worksheets/sheet1.xml");
    EXPECT_FALSE(sheet.contains("<cols>"));
    const QString header_style = attribute_of(sheet, "c r=\"A1\"", "s");
    // An empty style would turn into 0 in toInt() below, and the default style would be examined
    // instead of the header's.
    ASSERT_FALSE(header_style.isEmpty()) << sheet.constData();
    EXPECT_EQ(attribute_of(sheet, "c r=\"B1\"", "s"), header_style);
    // A cell without `s` uses style 0, so a missing attribute is what makes the data cell plain.
    EXPECT_TRUE(attribute_of(sheet, "c r=\"A2\"", "s").isEmpty());

    const QByteArray styles = read_zip_entry(path, "xl/styles.xml");
    // The cell's `s` selects the xf, and the xf's `fontId` and `borderId` then select the font and
    // the border. With s="1", for example, the second xf in cellXfs is read.
    const QString xf = nth_element(styles, "cellXfs", "xf", header_style.toInt());
    EXPECT_TRUE(xf.contains("<alignment horizontal=\"center\" vertical=\"top\"/>")) << xf.toStdString();
    const QString font = nth_element(styles, "fonts", "font", attribute_of(xf.toUtf8(), "xf", "fontId").toInt());
    EXPECT_TRUE(font.contains("<b/>")) << font.toStdString();
    const QString border =
        nth_element(styles, "borders", "border", attribute_of(xf.toUtf8(), "xf", "borderId").toInt());
    // The four sides are separate child elements, so a border missing on one side is reported by
    // that side's name.
    for (const char* side : {"left", "right", "top", "bottom"}) {
        EXPECT_TRUE(border.contains(QStringLiteral("<%1 style=\"thin\">").arg(side)))
            << side << " " << border.toStdString();
    }
}

// Drives the writer directly in the order it needs: add_sheet, then add_row for that sheet, then
// finish. Starting the second sheet ends the rows of the first.
TEST(XlsxWriter, SeveralNamedSheetsStreamedRowByRow)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("sheets.xlsx");
    XlsxWriter writer(path);
    writer.add_sheet(QStringLiteral("Starost"), {"bucket", "qty"});
    for (int i = 0; i < 1000; ++i) {
        writer.add_row(QVariantList{QStringLiteral("0-30"), i});
    }
    writer.add_sheet(QStringLiteral("Mrtve zalihe"), {"item"});
    // This row is passed as a QVector and the ones above as QVariantList, so add_row is called
    // with both spellings.
    writer.add_row(QVector<QVariant>{QStringLiteral("A-1")});
    EXPECT_FALSE(QFile::exists(path)) << "nothing appears before the workbook is complete";
    writer.finish();

    const QByteArray workbook = read_zip_entry(path, "xl/workbook.xml");
    EXPECT_TRUE(workbook.contains("name=\"Starost\"") && workbook.contains("name=\"Mrtve zalihe\""));
    // With no sheet named, the first one is read: 1000 records show that it is not the one-row
    // second sheet.
    const tarvo::XlsxTable first = read_xlsx(path);
    ASSERT_EQ(first.records.size(), 1000u);
    // row_number counts sheet rows from 1 and includes the header, so 1000 records fill rows 2 to
    // 1001. The last one was written with i = 999.
    EXPECT_EQ(first.records.back().row_number, 1001);
    EXPECT_EQ(first.records.back().cells[1], QVariant(qlonglong(999)));
}

// A failure leaves neither a partial file nor a temporary one, and an existing file as it was.
TEST(XlsxWriter, FailureWritesNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("keep.xlsx");
    {
        // The inner block closes the file before a writer is pointed at the same path.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old content");
    }
    // Returns the error's message, or an empty string when nothing was thrown, so a write that
    // wrongly succeeds fails the comparison. Exceptions other than XlsxError pass through and fail
    // the test.
    const auto failure = [&](const std::function<void()>& write) {
        try {
            write();
        } catch (const XlsxError& e) {
            return e.message();
        }
        return QString();
    };
    EXPECT_EQ(failure([&] {
                  // A slash is not allowed in a sheet name.
                  write_xlsx(path, {XlsxSheet{QStringLiteral("a/b"), {"x"}, {}}});
              }),
              "Invalid or repeated sheet name: a/b");
    // 40000 characters exceed the 32767 that Excel allows in a cell. The value is in the first
    // data row, which is sheet row 2, and only the start of the message is compared because the
    // reason follows it.
    EXPECT_TRUE(failure([&] {
                    write_xlsx(path, {"x"}, {{QString(40000, 'x')}});
                }).startsWith("Cannot write row 2, column 1: "));
    // The message names the missing folder, not the file that was to be written in it.
    EXPECT_EQ(failure([&] { write_xlsx(dir.filePath("no/such/folder/x.xlsx"), {"x"}, {}); }),
              "Folder does not exist: " + dir.filePath("no/such/folder"));
    {
        // The block destroys the writer without finish(), which must discard the rows it already
        // took. The checks below need that destructor to have run.
        XlsxWriter abandoned(path);
        abandoned.add_sheet(tarvo::DEFAULT_SHEET_NAME, {"x"});
        abandoned.add_row(QVariantList{1});
    }

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old content"));
    // Hidden files are listed too, so a leftover temporary file whose name starts with a dot would
    // also be noticed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"keep.xlsx"}));
}

// Shown texts become numbers or dates whose format looks the same; anything else stays text.
TEST(XlsxCells, ShownTextsBecomeTypedCells)
{
    using tarvo::ColumnKind;
    struct Case {
        QString text;
        ColumnKind kind;
        double number;   // for numbers
        QString format;  // empty: stays text
    };
    // The decimals shown set the zeros in the format, and a thousands comma selects `#,##0`.
    // "12.5%" is stored as 0.125 because a percent format multiplies by 100 for display, and
    // "+3.00" needs separate sections for positive, negative and zero. "0012" is Text, so its
    // leading zeros stay.
    const std::vector<Case> cases{
        {QStringLiteral("24,060.50"), ColumnKind::Number, 24060.5, QStringLiteral("#,##0.00")},
        {QStringLiteral("1234.50"), ColumnKind::Number, 1234.5, QStringLiteral("0.00")},
        {QStringLiteral("+3.00"), ColumnKind::Number, 3, QStringLiteral("+0.00;-0.00;0.00")},
        {QStringLiteral("-1,500.25"), ColumnKind::Number, -1500.25, QStringLiteral("#,##0.00")},
        {QStringLiteral("42"), ColumnKind::Number, 42, QStringLiteral("0")},
        {QStringLiteral("12.5%"), ColumnKind::Number, 0.125, QStringLiteral("0.0%")},
        {QStringLiteral("1,234.50 RSD"), ColumnKind::Number, 1234.5, QStringLiteral("#,##0.00 \"RSD\"")},
        {QStringLiteral("N/A"), ColumnKind::Number, 0, QString()},
        {QStringLiteral("1.2.3"), ColumnKind::Number, 0, QString()},
        {QStringLiteral("0012"), ColumnKind::Text, 0, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const QVariant cell = tarvo::shown_cell(c.text, c.kind);
        // An empty format marks a text that must pass through unchanged. There is no XlsxNumber in
        // the cell then, so the checks below are skipped.
        if (c.format.isEmpty()) {
            EXPECT_EQ(cell, QVariant(c.text));
            continue;
        }
        // Must hold before value() is used, which would return a default XlsxNumber for a variant
        // of another type.
        ASSERT_EQ(cell.userType(), qMetaTypeId<tarvo::XlsxNumber>());
        EXPECT_DOUBLE_EQ(cell.value<tarvo::XlsxNumber>().value, c.number);
        EXPECT_EQ(cell.value<tarvo::XlsxNumber>().format, c.format);
    }
    // An empty text gives an invalid value, which is written as an empty cell, not as zero.
    EXPECT_FALSE(tarvo::shown_cell(QString(), ColumnKind::Number).isValid());
    for (const char* date : {"2025-03-14", "2025-03-14T00:00:00", "2025-03-14 08:30:00", "14.03.2025"}) {
        EXPECT_EQ(tarvo::shown_cell(QString::fromLatin1(date), ColumnKind::Date).userType(),
                  qMetaTypeId<tarvo::XlsxDate>())
            << date;
    }
    // The text has the shape of a date, but there is no month 13, so it stays as typed.
    EXPECT_EQ(tarvo::shown_cell(QStringLiteral("2025-13-40"), ColumnKind::Date), QVariant("2025-13-40"));
}

// Another reader (openpyxl) sees numbers with their formats and dates as dates, and the numbers
// add up without any formula.
TEST(XlsxCells, OtherReadersSeeNumbersAndDates)
{
    REQUIRE_OPENPYXL();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("typed.xlsx"));
    using tarvo::ColumnKind;
    using tarvo::shown_cell;
    write_xlsx(path, {QStringLiteral("Vrednost"), QStringLiteral("Razlika"), QStringLiteral("Datum")},
               {{shown_cell(QStringLiteral("24,060.50"), ColumnKind::Number),
                 shown_cell(QStringLiteral("+3.00"), ColumnKind::Number),
                 shown_cell(QStringLiteral("2025-03-14"), ColumnKind::Date)},
                {shown_cell(QStringLiteral("939.50"), ColumnKind::Number),
                 shown_cell(QStringLiteral("-1.50"), ColumnKind::Number),
                 shown_cell(QStringLiteral("2025-03-14T08:30:00"), ColumnKind::Date)}});
    const auto rows = openpyxl::read_sheet(path);
    ASSERT_EQ(rows.size(), 3u);
    double sum = 0;
    // Starts at 1 to skip the header row, whose cells are texts.
    for (std::size_t r = 1; r < rows.size(); ++r) {
        ASSERT_EQ(rows[r][0].kind, QStringLiteral("number"));
        ASSERT_EQ(rows[r][1].kind, QStringLiteral("number"));
        EXPECT_EQ(rows[r][2].kind, QStringLiteral("date"));
        sum += rows[r][0].number;
    }
    // 24060.50 + 939.50 = 25000, which comes out only if both cells hold numbers and the thousands
    // comma was understood.
    EXPECT_DOUBLE_EQ(sum, 25000.0);
    EXPECT_EQ(rows[1][0].format, QStringLiteral("#,##0.00"));
    EXPECT_EQ(rows[1][1].format, QStringLiteral("+0.00;-0.00;0.00"));
    EXPECT_DOUBLE_EQ(rows[2][1].number, -1.5);
    // A date without a time is read back as midnight, while its format below still shows the day
    // alone.
    EXPECT_EQ(rows[1][2].text, QStringLiteral("2025-03-14T00:00:00"));
    EXPECT_EQ(rows[2][2].text, QStringLiteral("2025-03-14T08:30:00"));
    EXPECT_EQ(rows[1][2].format, QStringLiteral("yyyy-mm-dd"));
}

// Numbers whose shortest digits need 17 places and an empty text: both come back exactly, in
// our reader and in another program's, and the empty text stays apart from an empty cell.
TEST(XlsxWriter, EveryDigitAndEmptyTextsSurvive)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("exact.xlsx");
    // 0.1 + 0.2 is 0.30000000000000004, which 16 digits would round to 0.3. The last two cover the
    // ends of the range: the negative number closest to zero and a very large one.
    const std::vector<double> numbers{1831.1231818181816, 0.1 + 0.2, 2730570.58, 1.0 / 3.0, -5e-324, 1e300};
    std::vector<QVariantList> rows;
    for (const double number : numbers) {
        // QString("") is empty but not null, so it must be kept as a text, unlike the QString() of
        // the first test, which becomes an empty cell.
        rows.push_back({number, QString(""), QVariant(), tarvo::xlsx_number(number, tarvo::XLSX_QUANTITY_FORMAT)});
    }
    tarvo::write_xlsx(path, {"plain", "empty text", "nothing", "formatted"}, rows);
    const tarvo::XlsxTable table = tarvo::read_xlsx(path);
    ASSERT_EQ(table.records.size(), numbers.size());
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        const QVector<QVariant>& cells = table.records[i].cells;
        // Compared with EXPECT_EQ because EXPECT_DOUBLE_EQ accepts a difference of a few units in
        // the last place, the very error looked for here.
        EXPECT_EQ(cells.at(0).toDouble(), numbers[i]) << i;
        EXPECT_EQ(cells.at(3).toDouble(), numbers[i]) << i;
        // The type is checked as well, since an invalid value also turns into an empty string.
        EXPECT_EQ(cells.at(1).type(), QVariant::String) << i;
        EXPECT_TRUE(cells.at(1).toString().isEmpty()) << i;
        EXPECT_FALSE(cells.at(2).isValid()) << i;
    }
    // Only this part depends on openpyxl, so the checks above run without it.
    if (openpyxl::available()) {
        const auto sheet = openpyxl::read_sheet(path);
        ASSERT_EQ(sheet.size(), numbers.size() + 1);
        EXPECT_EQ(sheet[1][0].number, 1831.1231818181816);
        EXPECT_EQ(sheet[1][1].kind, "text");
        EXPECT_EQ(sheet[1][2].kind, "empty");
    }
}

// The cells set right after writing are found by their names also past column Z.
TEST(XlsxWriter, FixesReachColumnsPastZ)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("wide.xlsx");
    const double exact = 1831.1231818181816;  // needs its last digit set right
    QStringList header;
    QVariantList row;
    // Index 704 is the 705th column: 26 one-letter names and 676 two-letter ones make 702, then
    // come AAA, AAB and AAC.
    for (int column = 0; column < 705; ++column) {
        header << QStringLiteral("c%1").arg(column);
        row << QVariant(static_cast<double>(column));
    }
    // AA, ZZ and AAC: the second letter, the last two-letter name and a three-letter one.
    const int columns[] = {26, 701, 704};
    for (const int column : columns) {
        row[column] = exact;
    }
    // Index 27 is AB, so an empty text stands right beside the exact number in AA.
    row[27] = QString("");
    tarvo::write_xlsx(path, header, {row});
    const tarvo::XlsxTable table = tarvo::read_xlsx(path);
    ASSERT_EQ(table.records.size(), 1u);
    const QVector<QVariant>& cells = table.records[0].cells;
    for (const int column : columns) {
        // Indexes count from 0 and xlsx_column_name from 1, so 26 becomes 27, which is AA.
        EXPECT_EQ(cells.at(column).toDouble(), exact) << tarvo::xlsx_column_name(column + 1).toStdString();
    }
    EXPECT_EQ(cells.at(27).type(), QVariant::String);
    // AC holds an ordinary number next to the special cells and must keep its own value.
    EXPECT_EQ(cells.at(28).toDouble(), 28.0);
}
