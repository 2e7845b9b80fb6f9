// Reading the first sheet of workbooks written by other programs and by hand, and refusing
// damaged or oversized ones with a reason.

#include "core/formats/xlsx_reader.h"
#include "xlsx_package.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using tarvo::read_xlsx;
using tarvo::XLSX_MAX_CELL_CHARS;
using tarvo::XlsxError;
using tarvo::XlsxReadLimits;
using tarvo::XlsxTable;

namespace {

QString fixture(const char* name)
{
    return QDir(qEnvironmentVariable("TARVO_TEST_DATA")).filePath(QString::fromLatin1(name));
}

QVariant text(const char* utf8)
{
    return QVariant(QString::fromUtf8(utf8));
}

QVariant integer(qlonglong value)
{
    return QVariant(value);
}

// Compares one record cell by cell, type included (a whole number must come as an integer).
void expect_cells(const QVector<QVariant>& actual, const std::vector<QVariant>& expected, int row)
{
    ASSERT_EQ(actual.size(), static_cast<int>(expected.size())) << "row " << row;
    for (int i = 0; i < actual.size(); ++i) {
        const QVariant& e = expected[static_cast<std::size_t>(i)];
        EXPECT_EQ(actual[i].isValid(), e.isValid()) << "row " << row << " column " << i;
        if (e.isValid()) {
            EXPECT_EQ(actual[i].type(), e.type())
                << "row " << row << " column " << i << ": " << actual[i].toString().toStdString();
            EXPECT_EQ(actual[i], e) << "row " << row << " column " << i << ": " << actual[i].toString().toStdString();
        }
    }
}

// The reason read_xlsx gives for a file, or an empty text when it reads it.
QString failure_of(const QString& path, const XlsxReadLimits& limits = XlsxReadLimits())
{
    try {
        read_xlsx(path, limits);
    } catch (const XlsxError& e) {
        return e.message();
    }
    return QString();
}

}  // namespace

// openpyxl: inline strings, whole and fractional numbers, booleans, date and date-time formats,
// a numeric header, a blank row, sparse cells, a cell right of the header and a second sheet.
TEST(XlsxReader, ReadsFirstSheetWrittenByOpenpyxl)
{
    const XlsxTable table = read_xlsx(fixture("openpyxl_mixed.xlsx"));
    EXPECT_EQ(table.header, QStringList({"code", "name", "qty", "active", "day", "moment", "price", "2024"}));
    ASSERT_EQ(table.records.size(), 3u);
    EXPECT_EQ(table.records[0].row_number, 2);
    EXPECT_EQ(table.records[1].row_number, 3);
    EXPECT_EQ(table.records[2].row_number, 5);  // row 4 is blank and not a record
    expect_cells(table.records[0].cells,
                 {text("A-1"), text("Šraf Čačak đž"), integer(10), QVariant(true), text("2024-03-14"),
                  text("2024-03-14 10:30:05"), QVariant(2.5), QVariant()},
                 2);
    expect_cells(
        table.records[1].cells,
        {text("A-2"), QVariant(), integer(-3), QVariant(false), QVariant(), QVariant(), QVariant(1e-7), QVariant()}, 3);
    expect_cells(table.records[2].cells,
                 {text("A-3"), QVariant(), integer(1234567890123LL), QVariant(true), text("2023-12-31"),
                  text("1900-01-01 12:00:00"), QVariant(), QVariant()},
                 5);
}

TEST(XlsxReader, FirstSheetIsTheFirstTabNotTheFirstPart)
{
    const XlsxTable table = read_xlsx(fixture("openpyxl_sheet_order.xlsx"));
    EXPECT_EQ(table.header, QStringList({"Code", "NAME", "address", "Notes"}));
    ASSERT_EQ(table.records.size(), 2u);
    expect_cells(table.records[1].cells, {text("W2"), text("Pomoćno"), QVariant(), text("y")}, 3);
}

TEST(XlsxReader, HeaderOnlyGivesNoRecords)
{
    const XlsxTable table = read_xlsx(fixture("openpyxl_header_only.xlsx"));
    EXPECT_EQ(table.header, QStringList({"code", "name", "address"}));
    EXPECT_TRUE(table.records.empty());
}

// The forms other writers use: shared strings with rich text and phonetic runs, cached formula
// results, error cells, cells and rows without references, escaped characters, custom and
// built-in date formats, a sheet part with an unusual name found through the relationships.
TEST(XlsxReader, ReadsHandmadeWorkbookWithEveryCellKind)
{
    QTemporaryDir dir;
    const QByteArray shared = "<si><t>code</t></si>"
                              "<si><r><rPr><b/></rPr><t>na</t></r><r><t xml:space=\"preserve\">me </t></r><rPh "
                              "sb=\"0\" eb=\"1\"><t>IGNORED</t></rPh></si>"
                              "<si><t>line_x000D_break</t></si>"
                              "<si><t>value</t></si>"
                              "<si><t>when</t></si>";
    const QByteArray formats = "<numFmt numFmtId=\"170\" formatCode=\"&quot;Day&quot; d.m.yyyy\"/>"
                               "<numFmt numFmtId=\"171\" formatCode=\"[Red]0.00;[Blue]-0.00\"/>"
                               "<numFmt numFmtId=\"172\" formatCode=\"h:mm\"/>";
    const QByteArray xfs = "<xf numFmtId=\"170\"/><xf numFmtId=\"171\"/><xf numFmtId=\"14\"/><xf numFmtId=\"172\"/>";
    const QByteArray sheet =
        "<row r=\"1\" spans=\"1:4\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
        "<c r=\"C1\" t=\"s\"><v>3</v></c><c r=\"D1\" t=\"s\"><v>4</v></c></row>"
        "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>2</v></c><c r=\"B2\" "
        "t=\"inlineStr\"><is><r><t>in</t></r><r><t>line</t></r></is></c>"
        "<c r=\"C2\"><f>1+2</f><v>3</v></c><c r=\"D2\" s=\"1\"><v>45365</v></c></row>"
        "<row><c t=\"str\"><f>\"a\"&amp;\"b\"</f><v>ab</v></c><c t=\"e\"><f>1/0</f><v>#DIV/0!</v></c>"
        "<c s=\"2\"><v>-1.25</v></c><c s=\"3\"><v>45365.75</v></c></row>"
        "<row r=\"7\"><c r=\"a7\" t=\"b\"><v>0</v></c><c r=\"C7\" s=\"99\"><v>7</v></c><c r=\"D7\" "
        "s=\"4\"><v>0.5</v></c></row>"
        "<row r=\"8\"><c r=\"A8\"><f>A7</f></c><c r=\"B8\" t=\"s\"/></row>";
    PackageParts parts = minimal_workbook(sheet, shared, xfs, formats);
    // The first tab lives in a part named data.xml; sheet1.xml is the second tab.
    set_part(parts, "xl/workbook.xml",
             "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
             "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
             "<sheets><sheet name=\"Podaci\" sheetId=\"2\" r:id=\"rId9\"/><sheet name=\"Sheet1\" sheetId=\"1\" "
             "r:id=\"rId1\"/></sheets></workbook>");
    QByteArray rels;
    for (const auto& part : parts) {
        if (part.first == "xl/_rels/workbook.xml.rels") {
            rels = part.second;
        }
    }
    rels.replace("</Relationships>",
                 "<Relationship Id=\"rId9\" "
                 "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
                 "Target=\"/xl/worksheets/data.xml\"/></Relationships>");
    set_part(parts, "xl/_rels/workbook.xml.rels", rels);
    for (const auto& part : PackageParts(parts)) {
        if (part.first == "xl/worksheets/sheet1.xml") {
            set_part(parts, "xl/worksheets/data.xml", part.second);
        }
    }
    set_part(parts, "xl/worksheets/sheet1.xml",
             "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
             "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>wrong sheet</t></is></c></row></sheetData></worksheet>");
    const QString path = dir.filePath("kinds.xlsx");
    write_zip(path, parts);

    const XlsxTable table = read_xlsx(path);
    EXPECT_EQ(table.header, QStringList({"code", "name ", "value", "when"}));
    ASSERT_EQ(table.records.size(), 4u);
    expect_cells(table.records[0].cells, {text("line\rbreak"), text("inline"), integer(3), text("2024-03-14")}, 2);
    expect_cells(table.records[1].cells, {text("ab"), text("#DIV/0!"), QVariant(-1.25), text("2024-03-14 18:00:00")},
                 3);
    EXPECT_EQ(table.records[1].row_number, 3);
    expect_cells(table.records[2].cells, {QVariant(false), QVariant(), integer(7), text("12:00:00")}, 7);
    // Row 8 holds a formula without a cached value, which is no empty cell, and an empty text.
    EXPECT_EQ(table.records[3].row_number, 8);
    EXPECT_EQ(table.records[3].cells.at(0).userType(), qMetaTypeId<tarvo::XlsxFormulaWithoutResult>());
    EXPECT_FALSE(table.records[3].cells.at(1).isValid());  // a shared-string cell without its number
}

TEST(XlsxReader, Dates1904System)
{
    QTemporaryDir dir;
    PackageParts parts =
        minimal_workbook("<row r=\"1\"><c t=\"inlineStr\"><is><t>day</t></is></c></row>"
                         "<row r=\"2\"><c s=\"1\"><v>0</v></c></row><row r=\"3\"><c s=\"1\"><v>43903</v></c></row>",
                         QByteArray(), "<xf numFmtId=\"14\"/>");
    set_part(
        parts, "xl/workbook.xml",
        "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><workbookPr date1904=\"1\"/>"
        "<sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
    write_zip(dir.filePath("d.xlsx"), parts);
    const XlsxTable table = read_xlsx(dir.filePath("d.xlsx"));
    ASSERT_EQ(table.records.size(), 2u);
    EXPECT_EQ(table.records[0].cells[0], text("1904-01-01"));
    EXPECT_EQ(table.records[1].cells[0], text("2024-03-14"));
}

// Every damaged file ends in a reason, never in a crash or in made-up data.
TEST(XlsxReader, RefusesDamagedFilesWithAReason)
{
    QTemporaryDir dir;
    const auto sheet = [](const QByteArray& data) { return minimal_workbook(data); };
    const QByteArray header = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a</t></is></c></row>";

    struct Case {
        const char* name;
        std::function<void(const QString&)> make;
        const char* reason;
    };
    const auto raw = [](const QByteArray& bytes) {
        return [bytes](const QString& path) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        };
    };
    const auto zip = [](const PackageParts& parts) { return [parts](const QString& path) { write_zip(path, parts); }; };
    PackageParts no_sheets = sheet(header);
    set_part(no_sheets, "xl/workbook.xml",
             "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheets/></workbook>");
    PackageParts not_workbook = sheet(header);
    set_part(not_workbook, "xl/workbook.xml", "<document xmlns=\"urn:x\"><body/></document>");
    PackageParts sheet_missing = sheet(header);
    set_part(sheet_missing, "xl/_rels/workbook.xml.rels",
             "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
             "<Relationship Id=\"rId1\" Type=\"x/worksheet\" Target=\"worksheets/gone.xml\"/></Relationships>");
    PackageParts with_dtd = sheet(header);
    set_part(
        with_dtd, "xl/worksheets/sheet1.xml",
        "<?xml version=\"1.0\"?><!DOCTYPE worksheet [<!ENTITY a \"aaaaaaaaaa\">]><worksheet><sheetData/></worksheet>");
    PackageParts truncated = sheet(header);
    set_part(truncated, "xl/worksheets/sheet1.xml", "<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v>");

    const std::vector<Case> cases = {
        {"text.xlsx", raw("code;name\nA;B\n"), "The file is not an XLSX workbook (it is not a ZIP archive)"},
        {"old.xls", raw(QByteArray::fromHex("d0cf11e0a1b11ae1") + QByteArray(512, '\0')),
         "The file is not an XLSX workbook: it is an older Excel (.xls) file or a password-protected workbook. Save it "
         "as .xlsx without a password."},
        {"other.zip", zip({{"hello.txt", "hello"}}),
         "The file is a ZIP archive but not an XLSX workbook (it has no workbook part)"},
        {"document.xlsx", zip(not_workbook), "The file is a ZIP archive but not an XLSX workbook"},
        {"nosheets.xlsx", zip(no_sheets), "The workbook has no sheets"},
        {"gone.xlsx", zip(sheet_missing), "The workbook is damaged: its first sheet \"Sheet1\" is missing"},
        {"malformed.xlsx", zip(sheet(header + "<row r=\"2\"><c r=\"A2\"><v>1</v></row>")),
         "The workbook is damaged: malformed XML in xl/worksheets/sheet1.xml (line 1): Opening and ending tag "
         "mismatch."},
        {"truncated.xlsx", zip(truncated),
         "The workbook is damaged: malformed XML in xl/worksheets/sheet1.xml (line 1): Premature end of document."},
        {"dtd.xlsx", zip(with_dtd),
         "The workbook is damaged: malformed XML in xl/worksheets/sheet1.xml (line 1): document type declarations are "
         "not allowed"},
        {"shared.xlsx",
         zip(minimal_workbook(header + "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>5</v></c></row>", "<si><t>x</t></si>")),
         "The workbook is damaged: cell A2 refers to text number 5, which the workbook does not have"},
        {"noshared.xlsx", zip(sheet(header + "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>0</v></c></row>")),
         "The workbook is damaged: cell A2 refers to text number 0, which the workbook does not have"},
        {"column.xlsx", zip(sheet(header + "<row r=\"2\"><c r=\"XFE2\"><v>1</v></c></row>")),
         "The workbook is damaged: cell reference XFE2 is outside the sheet"},
        {"rowref.xlsx", zip(sheet(header + "<row r=\"2\"><c r=\"A1048577\"><v>1</v></c></row>")),
         "The workbook is damaged: cell reference A1048577 is outside the sheet"},
        {"rownumber.xlsx", zip(sheet(header + "<row r=\"1048577\"><c><v>1</v></c></row>")),
         "The workbook is damaged: row number 1048577 is outside the sheet"},
        {"badref.xlsx", zip(sheet(header + "<row r=\"2\"><c r=\"2A\"><v>1</v></c></row>")),
         "The workbook is damaged: invalid cell reference \"2A\""},
        {"order.xlsx", zip(sheet("<row r=\"3\"><c><v>1</v></c></row><row r=\"2\"><c><v>1</v></c></row>")),
         "The workbook is damaged: row 2 comes after row 3"},
        {"number.xlsx", zip(sheet(header + "<row r=\"2\"><c r=\"A2\"><v>abc</v></c></row>")),
         "The workbook is damaged: cell A2 holds \"abc\" where a number belongs"},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        c.make(path);
        EXPECT_EQ(failure_of(path), QString::fromUtf8(c.reason)) << c.name;
    }
    EXPECT_EQ(failure_of(dir.filePath("missing.xlsx")), "File not found: " + dir.filePath("missing.xlsx"));
}

// A small archive that inflates past the limit stops at the limit; so does a sheet with too
// many records. Exactly the limit is fine.
TEST(XlsxReader, LimitsOnSizeAndRows)
{
    QTemporaryDir dir;
    QByteArray rows = "<row r=\"1\"><c t=\"inlineStr\"><is><t>n</t></is></c></row>";
    for (int r = 2; r <= 11; ++r) {
        rows += "<row r=\"" + QByteArray::number(r) + "\"><c><v>" + QByteArray::number(r) + "</v></c></row>";
    }
    const QString ten = dir.filePath("ten.xlsx");
    write_zip(ten, minimal_workbook(rows));
    XlsxReadLimits limits;
    limits.max_rows = 10;
    EXPECT_EQ(read_xlsx(ten, limits).records.size(), 10u);
    limits.max_rows = 9;
    EXPECT_EQ(failure_of(ten, limits), "The sheet has too many rows: more than 9");

    // 3 MB of padding compresses to a few kilobytes.
    const QString padded = dir.filePath("padded.xlsx");
    write_zip(padded, minimal_workbook(rows + QByteArray(3 * 1024 * 1024, ' ')));
    EXPECT_LT(QFile(padded).size(), 100 * 1024);
    XlsxReadLimits small;
    small.max_uncompressed_bytes = 2 * 1024 * 1024;
    EXPECT_EQ(failure_of(padded, small), "The workbook is too large: it expands to more than 2 MB");
    EXPECT_EQ(read_xlsx(padded).records.size(), 10u);
}

// A cell may hold at most 32,767 characters, the format's own limit; one part may expand to at
// most 64 MB. A workbook of a few hundred kilobytes whose one cell inflates to 80 MB is refused
// while it is read, not stored.
TEST(XlsxReader, RefusesOverlongCellsAndOversizedParts)
{
    QTemporaryDir dir;
    const QByteArray header = "<row r=\"1\"><c t=\"inlineStr\"><is><t>name</t></is></c></row>";
    const auto workbook = [&](const char* name, const QByteArray& cell, const QByteArray& shared = QByteArray()) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        write_zip(path, minimal_workbook(header + "<row r=\"2\">" + cell + "</row>", shared));
        return path;
    };
    const QByteArray longest(XLSX_MAX_CELL_CHARS, 'x');
    const QByteArray too_long(XLSX_MAX_CELL_CHARS + 1, 'x');
    const QString refusal = "The workbook has a text longer than 32767 characters, the most a cell may hold";
    const struct {
        const char* name;
        QByteArray cell;
        QByteArray shared;
        bool refused;
    } cases[] = {
        {"inline_ok.xlsx", "<c r=\"A2\" t=\"inlineStr\"><is><t>" + longest + "</t></is></c>", "", false},
        {"inline_long.xlsx", "<c r=\"A2\" t=\"inlineStr\"><is><t>" + too_long + "</t></is></c>", "", true},
        {"runs_long.xlsx", "<c r=\"A2\" t=\"inlineStr\"><is><r><t>" + longest + "</t></r><r><t>y</t></r></is></c>", "",
         true},
        {"shared_ok.xlsx", "<c r=\"A2\" t=\"s\"><v>0</v></c>", "<si><t>" + longest + "</t></si>", false},
        {"shared_long.xlsx", "<c r=\"A2\" t=\"s\"><v>0</v></c>", "<si><t>" + too_long + "</t></si>", true},
        {"formula_long.xlsx", "<c r=\"A2\" t=\"str\"><f>A1</f><v>" + too_long + "</v></c>", "", true},
    };
    for (const auto& c : cases) {
        const QString path = workbook(c.name, c.cell, c.shared);
        if (c.refused) {
            EXPECT_TRUE(failure_of(path).startsWith(refusal)) << c.name << ": " << failure_of(path).toStdString();
        } else {
            const XlsxTable table = read_xlsx(path);
            ASSERT_EQ(table.records.size(), 1u) << c.name;
            EXPECT_EQ(table.records.front().cells.front().toString().size(), XLSX_MAX_CELL_CHARS) << c.name;
        }
    }
    // A long formula or extension element that is skipped is no cell text.
    EXPECT_EQ(
        read_xlsx(workbook("long_formula.xlsx", "<c r=\"A2\"><f>" + too_long + "</f><v>1</v></c>")).records.size(), 1u);

    // The huge cell: far smaller on disk than in memory, refused by the cell or the part limit.
    const QString huge = workbook("huge.xlsx", "<c r=\"A2\" t=\"s\"><v>0</v></c>",
                                  "<si><t>" + QByteArray(80 * 1024 * 1024, 'x') + "</t></si>");
    EXPECT_LT(QFile(huge).size(), 1024 * 1024);
    const QString reason = failure_of(huge);
    EXPECT_TRUE(reason.startsWith(refusal)
                || reason
                       == "The workbook is too large: xl/sharedStrings.xml expands to "
                          "more than 64 MB")
        << reason.toStdString();

    // A part larger than its own limit, though the workbook as a whole is within its budget.
    const QString padded = dir.filePath("padded_part.xlsx");
    write_zip(padded, minimal_workbook(header + QByteArray(3 * 1024 * 1024, ' ')));
    XlsxReadLimits small;
    small.max_part_bytes = 2 * 1024 * 1024;
    EXPECT_EQ(failure_of(padded, small),
              "The workbook is too large: xl/worksheets/sheet1.xml expands to more than 2 MB");
    EXPECT_EQ(read_xlsx(padded).records.size(), 0u);
}

TEST(XlsxReader, ColumnNames)
{
    EXPECT_EQ(tarvo::xlsx_column_name(1), "A");
    EXPECT_EQ(tarvo::xlsx_column_name(26), "Z");
    EXPECT_EQ(tarvo::xlsx_column_name(27), "AA");
    EXPECT_EQ(tarvo::xlsx_column_name(16384), "XFD");
}
