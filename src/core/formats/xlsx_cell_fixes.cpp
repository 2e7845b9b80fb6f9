/*
 * Patches cell values straight in the sheet XML of a finished workbook, which is a zip archive.
 * xlsx_cell_ref and xlsx_number_needs_fix supply the reference and digits of a fix;
 * apply_xlsx_cell_fixes reads each affected sheet with read_part, edits it with fix_cell and puts
 * it back. Changes reach the file only in zip_close, so an error before that leaves the workbook
 * as it was.
 */
#include "core/formats/xlsx_cell_fixes.h"

#include "core/formats/xlsx_error.h"
#include "core/formats/xlsx_sheet.h"

#include <QFile>
#include <QLocale>
#include <cstdio>
#include <cstdlib>
#include <zip.h>

namespace tarvo {

namespace {

// Drops pending changes when an exception leaves the scope. After a successful zip_close the
// handle is already freed, so it must be set to null or it would be freed twice.
struct Archive {
    zip_t* handle = nullptr;
    ~Archive()
    {
        if (handle != nullptr) {
            zip_discard(handle);
        }
    }
};

QString archive_error(zip_t* archive)
{
    return QString::fromUtf8(zip_strerror(archive));
}

QByteArray read_part(zip_t* archive, const char* name)
{
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat(archive, name, 0, &stat) != 0) {
        throw XlsxError(
            QStringLiteral("Cannot read %1 of the workbook: %2").arg(QLatin1String(name), archive_error(archive)));
    }
    zip_file_t* file = zip_fopen(archive, name, 0);
    if (file == nullptr) {
        throw XlsxError(
            QStringLiteral("Cannot read %1 of the workbook: %2").arg(QLatin1String(name), archive_error(archive)));
    }
    QByteArray bytes(static_cast<int>(stat.size), Qt::Uninitialized);
    const zip_int64_t n = zip_fread(file, bytes.data(), stat.size);
    zip_fclose(file);
    // A short read is an error too, because the rest of the buffer would be uninitialized bytes.
    if (n < 0 || static_cast<zip_uint64_t>(n) != stat.size) {
        throw XlsxError(QStringLiteral("Cannot read %1 of the workbook").arg(QLatin1String(name)));
    }
    return bytes;
}

// Replaces the content of the cell's <v> or <t> element; cells are searched from `from` on,
// since the fixes come in the order the cells were written.
int fix_cell(QByteArray& xml, const XlsxCellFix& fix, int from)
{
    // The closing quote keeps B2 from matching B20.
    const QByteArray opening = "<c r=\"" + fix.ref + '"';
    const int cell = xml.indexOf(opening, from);
    if (cell < 0) {
        throw XlsxError(QStringLiteral("Cell %1 is missing from the written workbook").arg(QLatin1String(fix.ref)));
    }
    const int end = xml.indexOf("</c>", cell);
    int value = xml.indexOf("<v>", cell);
    const int text = xml.indexOf("<t", cell);
    // The nearer element wins: for a cell holding only a text, the <v> found belongs to a later
    // cell. The search for <t leaves the tag open so that it also matches one with attributes.
    if (value < 0 || (text >= 0 && text < value)) {
        value = text;
    }
    // A value beyond the closing tag belongs to a following cell and must not be changed.
    if (value < 0 || end < 0 || value > end) {
        throw XlsxError(QStringLiteral("Cell %1 of the written workbook has no value").arg(QLatin1String(fix.ref)));
    }
    const int start = xml.indexOf('>', value) + 1;
    const int stop = xml.indexOf('<', start);
    xml.replace(start, stop - start, fix.text);
    // The next search starts after the new text, so a fix listed out of order, or a second one for
    // the same cell, is reported as missing.
    return start + fix.text.size();
}

}  // namespace

// Row 1 and column 1 give "B2".
QByteArray xlsx_cell_ref(unsigned row, int column)
{
    return xlsx_column_name(column + 1).toLatin1() + QByteArray::number(row + 1);
}

// 0.1 + 0.2 prints as 0.3 with 16 digits, which reads back as another double, so exact_text
// becomes 0.30000000000000004. For 0.1 the result is false and exact_text stays untouched.
bool xlsx_number_needs_fix(double value, QByteArray& exact_text)
{
    char written[64];
    std::snprintf(written, sizeof written, "%.16G", value);
    if (std::strtod(written, nullptr) == value) {
        return false;
    }
    exact_text = QString::number(value, 'g', QLocale::FloatingPointShortest).toLatin1();
    return true;
}

void apply_xlsx_cell_fixes(const QString& path, const std::vector<std::vector<XlsxCellFix>>& sheets)
{
    bool any = false;
    for (const auto& fixes : sheets) {
        any = any || !fixes.empty();
    }
    if (!any) {
        return;
    }
    const QByteArray file = QFile::encodeName(path);
    int code = 0;
    Archive archive;
    archive.handle = zip_open(file.constData(), 0, &code);
    if (archive.handle == nullptr) {
        throw XlsxError(QStringLiteral("Cannot reopen the written workbook (error %1)").arg(code));
    }
    std::vector<QByteArray> parts;  // libzip reads the buffers when the archive is closed
    parts.reserve(sheets.size());
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        if (sheets[i].empty()) {
            continue;
        }
        // The number comes from the position in sheets, and skipped sheets still count: sheets[2]
        // is sheet3.xml.
        const QByteArray name = "xl/worksheets/sheet" + QByteArray::number(static_cast<qulonglong>(i + 1)) + ".xml";
        QByteArray xml = read_part(archive.handle, name.constData());
        int at = 0;
        for (const XlsxCellFix& fix : sheets[i]) {
            at = fix_cell(xml, fix, at);
        }
        parts.push_back(std::move(xml));
        const QByteArray& bytes = parts.back();
        // The final 0 tells libzip not to free the buffer, which stays owned by parts.
        zip_source_t* source =
            zip_source_buffer(archive.handle, bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0);
        const zip_int64_t index = zip_name_locate(archive.handle, name.constData(), 0);
        // A successful replace hands the source to the archive; after a failure it is still ours
        // to free.
        if (source == nullptr || index < 0
            || zip_file_replace(archive.handle, static_cast<zip_uint64_t>(index), source, 0) != 0) {
            if (source != nullptr) {
                zip_source_free(source);
            }
            throw XlsxError(QStringLiteral("Cannot write the workbook: %1").arg(archive_error(archive.handle)));
        }
    }
    // A failed close leaves the archive open, so its error can still be read and the destructor
    // discards it.
    if (zip_close(archive.handle) != 0) {
        throw XlsxError(QStringLiteral("Cannot write the workbook: %1").arg(archive_error(archive.handle)));
    }
    archive.handle = nullptr;
}

}  // namespace tarvo
