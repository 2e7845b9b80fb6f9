/*
 * Leads from a file path to a table: the package relationships name the workbook part, that part
 * names its first sheet, and the workbook's own relationships turn the sheet's id into a part
 * name. Styles and shared texts are loaded in full before the sheet, because its cells refer to
 * both by number. The order of steps matters, since read_workbook also sets the date system and
 * the sheet name that later steps use.
 */
#include "core/formats/xlsx_reader.h"

#include "core/formats/xlsx_number_formats.h"
#include "core/formats/xlsx_package.h"
#include "core/formats/xlsx_shared_strings.h"
#include "core/formats/xlsx_sheet_parser.h"
#include "core/formats/xlsx_xml_pull.h"

namespace tarvo {

namespace {

// Finds the first sheet through the package's relationships and reads it with the texts and
// styles its cells refer to.
class WorkbookReader {
public:
    // Opens the archive at once, so a missing file or one that is no ZIP archive throws here,
    // before read() is called.
    WorkbookReader(const QString& path, const XlsxReadLimits& limits, const std::function<void(int)>& on_progress)
        : package_(path, limits), limits_(limits), on_progress_(on_progress)
    {
    }

    XlsxTable read()
    {
        const QString workbook = workbook_part();
        const QString sheet_id = read_workbook(workbook);

        const QString base = XlsxPackage::directory_of(workbook);
        // The relationships of xl/workbook.xml are in xl/_rels/workbook.xml.rels. For a name
        // without a slash, lastIndexOf gives -1 and mid(0) takes all of it.
        const QString rels_part = XlsxPackage::join_path(
            base, QStringLiteral("_rels/") + workbook.mid(workbook.lastIndexOf(QLatin1Char('/')) + 1)
                      + QStringLiteral(".rels"));
        const std::vector<XlsxRelationship> rels = package_.relationships(rels_part);
        QString sheet_part;
        QString strings_part;
        QString styles_part;
        for (const XlsxRelationship& rel : rels) {
            // The emptiness test keeps a sheet without an id from matching a relationship without
            // one.
            if (rel.id == sheet_id && !sheet_id.isEmpty()) {
                sheet_part = XlsxPackage::join_path(base, rel.target);
            } else if (rel.type.endsWith(QLatin1String("/sharedStrings"))) {
                // Only the end of the type is compared, because the strict and transitional
                // variants of the format put different prefixes before it.
                strings_part = XlsxPackage::join_path(base, rel.target);
            } else if (rel.type.endsWith(QLatin1String("/styles"))) {
                styles_part = XlsxPackage::join_path(base, rel.target);
            }
        }
        // A list that has entries but lacks the sheet gets no fallback and ends in the error
        // below.
        if (rels.empty()) {
            // Without relationships, fall back to the names every writer uses.
            sheet_part = XlsxPackage::join_path(base, QStringLiteral("worksheets/sheet1.xml"));
            strings_part = XlsxPackage::join_path(base, QStringLiteral("sharedStrings.xml"));
            styles_part = XlsxPackage::join_path(base, QStringLiteral("styles.xml"));
        }
        // A missing sheet is fatal, whereas missing styles or shared texts only give empty tables.
        if (sheet_part.isEmpty() || !package_.has(sheet_part)) {
            throw XlsxError(
                QStringLiteral("The workbook is damaged: its first sheet \"%1\" is missing").arg(first_sheet_name_));
        }
        const XlsxStyles styles = XlsxStyles::read(package_, styles_part);
        const std::vector<QString> shared_strings = read_xlsx_shared_strings(package_, strings_part);
        // The two tables are declared before the parser and so outlive it, however its context
        // holds them.
        XlsxSheetParser sheet({shared_strings, styles, date1904_, limits_.max_rows, on_progress_});
        XlsxPartSource source = package_.open(sheet_part);
        return sheet.read(source);
    }

private:
    QString workbook_part()
    {
        QString part;
        // The first relationship of this type wins, and its target counts from the package root.
        for (const XlsxRelationship& rel : package_.relationships(QStringLiteral("_rels/.rels"))) {
            if (rel.type.endsWith(QLatin1String("/officeDocument"))) {
                part = XlsxPackage::join_path(QString(), rel.target);
                break;
            }
        }
        // The customary name is tried when the relationships are missing or name no workbook.
        if (part.isEmpty()) {
            part = QStringLiteral("xl/workbook.xml");
        }
        if (!package_.has(part)) {
            throw XlsxError(
                QStringLiteral("The file is a ZIP archive but not an XLSX workbook (it has no workbook part)"));
        }
        return part;
    }

    // Returns the relationship id of the first sheet.
    QString read_workbook(const QString& part)
    {
        XlsxPartSource source = package_.open(part);
        XlsxXmlPull xml(source);
        bool root_seen = false;
        QString sheet_id;
        bool sheet_found = false;
        while (xml.next() != QXmlStreamReader::EndDocument) {
            if (xml.xml().tokenType() != QXmlStreamReader::StartElement) {
                continue;
            }
            // The first element is the root and must be workbook. This turns away ZIP packages of
            // other kinds, such as a Word document, whose main part has the root document.
            if (!root_seen) {
                root_seen = true;
                if (xml.name() != QLatin1String("workbook")) {
                    throw XlsxError(QStringLiteral("The file is a ZIP archive but not an XLSX workbook"),
                                    "xlsx_zip_not_workbook");
                }
            } else if (xml.at_start("workbookPr")) {
                const QString value = xml.attribute("date1904");
                // XML allows both 1 and true for a boolean; with the attribute absent, the 1900
                // date system stays in force.
                date1904_ =
                    value == QLatin1String("1") || value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
            } else if (xml.at_start("sheet") && !sheet_found) {
                // The flag makes the first sheet in document order win; the loop still runs to the
                // end of the part.
                sheet_found = true;
                // This id carries a namespace prefix, as in r:id, and is the key into the
                // relationships; sheetId is a different attribute.
                sheet_id = xml.qualified_attribute("id");
                first_sheet_name_ = xml.attribute("name");
            }
        }
        if (!sheet_found) {
            throw XlsxError(QStringLiteral("The workbook has no sheets"), "xlsx_no_sheets");
        }
        return sheet_id;
    }

    XlsxPackage package_;
    XlsxReadLimits limits_;
    std::function<void(int)> on_progress_;
    QString first_sheet_name_;
    bool date1904_ = false;
};

}  // namespace

XlsxTable read_xlsx(const QString& path, const XlsxReadLimits& limits, const std::function<void(int)>& on_progress)
{
    // The reader owns the open archive, so the file is closed on return and also when read()
    // throws.
    WorkbookReader reader(path, limits, on_progress);
    return reader.read();
}

}  // namespace tarvo
