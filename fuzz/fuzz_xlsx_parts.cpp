// The parts of a workbook as one input, packed into a valid archive before reading, so that
// the XML of the parts is what varies (a changed byte inside an archive only fails its checksum).
// The input holds the parts in PART_NAMES order, separated by SEPARATOR; missing parts are left out.

#include "fuzz_file.h"

#include <QFile>
#include <iterator>
#include <vector>
#include <zip.h>

namespace {

const char* const PART_NAMES[] = {
    "[Content_Types].xml",      "_rels/.rels",          "xl/workbook.xml", "xl/_rels/workbook.xml.rels",
    "xl/worksheets/sheet1.xml", "xl/sharedStrings.xml", "xl/styles.xml",
};
const QByteArray SEPARATOR = QByteArrayLiteral("\n--part--\n");

void write_package(const QString& path, const QByteArray& input)
{
    std::vector<QByteArray> contents;
    int from = 0;
    while (contents.size() < std::size(PART_NAMES)) {
        const int at = input.indexOf(SEPARATOR, from);
        contents.push_back(input.mid(from, at < 0 ? -1 : at - from));
        if (at < 0) {
            break;
        }
        from = at + SEPARATOR.size();
    }
    int error = 0;
    const QByteArray file = QFile::encodeName(path);
    zip_t* archive = zip_open(file.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive == nullptr) {
        std::abort();
    }
    for (std::size_t i = 0; i < contents.size(); ++i) {
        zip_source_t* source =
            zip_source_buffer(archive, contents[i].constData(), static_cast<zip_uint64_t>(contents[i].size()), 0);
        // Stored, not deflated: packing is not what is tested here.
        const zip_int64_t index =
            source == nullptr ? -1 : zip_file_add(archive, PART_NAMES[i], source, ZIP_FL_ENC_UTF_8);
        if (index < 0 || zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0) != 0) {
            std::abort();
        }
    }
    if (zip_close(archive) != 0) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QString path = write_fuzz_input(data, 0);
    write_package(path, QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<int>(size)));
    read_and_check_xlsx(path);
    return 0;
}
