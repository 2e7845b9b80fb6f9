/*
 * Writes and reads ZIP archives with libzip and puts together the XML parts of a one-sheet
 * workbook in memory. Parts from minimal_workbook can be changed with set_part before write_zip
 * puts them on disk; the two readers take the path of any archive. The caller's XML fragments are
 * inserted as they are, without escaping, so a test can also produce broken markup.
 */
#include "xlsx_package.h"

#include <QFile>
#include <gtest/gtest.h>
#include <zip.h>

void write_zip(const QString& path, const PackageParts& parts)
{
    int error = 0;
    const QByteArray file = QFile::encodeName(path);
    // ZIP_TRUNCATE drops the entries of a file already at this path; without it the new parts
    // would be added to the old ones.
    zip_t* archive = zip_open(file.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr) << "cannot create " << path.toStdString();
    for (const auto& part : parts) {
        // The archive copies the data when it is closed, so keep the buffers alive until then.
        zip_source_t* source =
            zip_source_buffer(archive, part.second.constData(), static_cast<zip_uint64_t>(part.second.size()), 0);
        ASSERT_NE(source, nullptr);
        // Without an overwrite flag libzip refuses a name the archive already has, so two parts of
        // the same name fail the test here.
        ASSERT_GE(zip_file_add(archive, part.first.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8), 0);
    }
    // The file is written only at this point, so a full disk or an unwritable folder shows up here
    // and not in the loop. A failed close leaves the archive open, which is why its error text can
    // still be read.
    ASSERT_EQ(zip_close(archive), 0) << zip_strerror(archive);
}

QByteArray read_zip_entry(const QString& path, const QString& name)
{
    int error = 0;
    const QByteArray file = QFile::encodeName(path);
    zip_t* archive = zip_open(file.constData(), ZIP_RDONLY, &error);
    // ASSERT_NE works only in functions returning void, hence the check for null that follows.
    EXPECT_NE(archive, nullptr) << "cannot open " << path.toStdString();
    if (archive == nullptr) {
        return QByteArray();
    }
    QByteArray content;
    zip_file_t* entry = zip_fopen(archive, name.toUtf8().constData(), 0);
    EXPECT_NE(entry, nullptr) << "no entry " << name.toStdString();
    if (entry != nullptr) {
        char buffer[65536];
        zip_int64_t n = 0;
        // Each pass reads at most 65536 bytes, so an entry of 150000 bytes takes at least three.
        while ((n = zip_fread(entry, buffer, sizeof buffer)) > 0) {
            content.append(buffer, static_cast<int>(n));
        }
        zip_fclose(entry);
    }
    // Closes the archive without writing anything back; it is reached for a missing entry too.
    zip_discard(archive);
    return content;
}

std::vector<QString> zip_entry_names(const QString& path)
{
    std::vector<QString> names;
    int error = 0;
    const QByteArray file = QFile::encodeName(path);
    zip_t* archive = zip_open(file.constData(), ZIP_RDONLY, &error);
    // An archive that cannot be opened gives an empty list and does not fail the test by itself,
    // unlike in read_zip_entry.
    if (archive == nullptr) {
        return names;
    }
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        // The name belongs to the archive, so it is copied before the archive is discarded.
        names.push_back(QString::fromUtf8(zip_get_name(archive, static_cast<zip_uint64_t>(i), 0)));
    }
    zip_discard(archive);
    return names;
}

void set_part(PackageParts& parts, const QString& name, const QByteArray& content)
{
    // A replaced part keeps its place and a new one goes to the end, so the order of entries in
    // the written archive stays predictable. Names must match exactly, including case.
    for (auto& part : parts) {
        if (part.first == name) {
            part.second = content;
            return;
        }
    }
    parts.emplace_back(name, content);
}

PackageParts minimal_workbook(const QByteArray& sheet_data, const QByteArray& shared_items,
                              const QByteArray& cell_formats, const QByteArray& number_formats)
{
    const QByteArray main_ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const QByteArray rel_ns = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    PackageParts parts;
    parts.emplace_back(
        "[Content_Types].xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>");
    parts.emplace_back("_rels/.rels", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
                                      "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                      "<Relationship Id=\"rId1\" Type=\""
                                          + rel_ns + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
    // The sheet's r:id must equal the Id of the worksheet relationship in workbook.xml.rels, since
    // that is how a reader finds the sheet's part.
    parts.emplace_back("xl/workbook.xml",
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook xmlns=\"" + main_ns + "\" xmlns:r=\""
                           + rel_ns
                           + "\">"
                             "<sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
    // Targets here are relative to the xl folder: "worksheets/sheet1.xml" means the part
    // "xl/worksheets/sheet1.xml".
    QByteArray rels = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
                      "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                      "<Relationship Id=\"rId1\" Type=\""
                      + rel_ns
                      + "/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
                        "<Relationship Id=\"rId2\" Type=\""
                      + rel_ns + "/styles\" Target=\"styles.xml\"/>";
    // The test is for null, not for empty: a default QByteArray() leaves the shared strings part
    // out, while QByteArray("") gives a part with an empty list.
    if (!shared_items.isNull()) {
        rels += "<Relationship Id=\"rId3\" Type=\"" + rel_ns + "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
        parts.emplace_back("xl/sharedStrings.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst xmlns=\"" + main_ns
                                                       + "\">" + shared_items + "</sst>");
    }
    // Closed only now, because the shared strings relationship may have been added above.
    rels += "</Relationships>";
    parts.emplace_back("xl/_rels/workbook.xml.rels", rels);
    // Format 0 of cellXfs is fixed, so the caller's formats count from 1: a cell with s="1" uses
    // the first xf in cell_formats. The entry in cellStyleXfs has another number format, so a
    // reader that takes formats from that list gets a different result.
    parts.emplace_back("xl/styles.xml",
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><styleSheet xmlns=\"" + main_ns + "\"><numFmts>"
                           + number_formats
                           + "</numFmts><cellStyleXfs><xf numFmtId=\"14\"/></cellStyleXfs><cellXfs><xf numFmtId=\"0\"/>"
                           + cell_formats + "</cellXfs></styleSheet>");
    parts.emplace_back("xl/worksheets/sheet1.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\""
                                                       + main_ns + "\"><sheetData>" + sheet_data
                                                       + "</sheetData></worksheet>");
    return parts;
}
