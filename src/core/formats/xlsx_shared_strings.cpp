/*
 * Reads the shared texts into a vector whose index is the number a text cell holds. Each si
 * element adds one entry, even an empty one, since leaving one out would shift the texts of the
 * cells that refer to later entries.
 */
#include "core/formats/xlsx_shared_strings.h"

#include "core/formats/xlsx_xml_pull.h"

namespace tarvo {

namespace {

// Shared texts accepted, to bound memory whatever the archive holds.
constexpr qint64 MAX_SHARED_STRINGS = 8 * 1000 * 1000;

}  // namespace

std::vector<QString> read_xlsx_shared_strings(XlsxPackage& package, const QString& part)
{
    std::vector<QString> strings;
    if (part.isEmpty() || !package.has(part)) {
        return strings;
    }
    XlsxPartSource source = package.open(part);
    XlsxXmlPull xml(source);
    while (xml.next() != QXmlStreamReader::EndDocument) {
        if (xml.at_start("si")) {
            // Tested before the next text is read, so exactly 8,000,000 texts pass.
            if (static_cast<qint64>(strings.size()) >= MAX_SHARED_STRINGS) {
                throw XlsxError(
                    QStringLiteral("The workbook is too large: it holds more than %1 texts").arg(MAX_SHARED_STRINGS));
            }
            strings.push_back(xlsx_decode_escapes(xml.string_item()));
        }
    }
    return strings;
}

}  // namespace tarvo
