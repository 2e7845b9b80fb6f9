#pragma once
// XML tokens pulled from one part of a workbook package, the parser fed as it runs dry.
// Malformed XML, document type declarations and texts longer than a cell may hold throw
// XlsxError naming the part and line.

#include "core/formats/xlsx_package.h"

#include <QString>
#include <QXmlStreamReader>

namespace tarvo {

class XlsxXmlPull {
public:
    explicit XlsxXmlPull(XlsxPartSource& source) : source_(source) {}

    QXmlStreamReader::TokenType next();

    QXmlStreamReader& xml() { return xml_; }
    QStringRef name() const { return xml_.name(); }
    bool at_start(const char* local_name) const
    {
        return xml_.tokenType() == QXmlStreamReader::StartElement && xml_.name() == QLatin1String(local_name);
    }
    QString attribute(const char* local_name) const
    {
        return xml_.attributes().value(QLatin1String(local_name)).toString();
    }
    // An attribute in any namespace, such as r:id.
    QString qualified_attribute(const char* local_name) const;

    // Character data up to the end of the current element, nested elements included.
    QString text_until_end(bool keep = true);
    void skip_element() { text_until_end(false); }

    // A string item (<si> or <is>): its plain text or its rich text runs, without the
    // phonetic guide runs.
    QString string_item();

    [[noreturn]] void fail(const QString& reason) const;

private:
    void check_cell_length(const QString& text) const;

    XlsxPartSource& source_;
    QXmlStreamReader xml_;
    bool drained_ = false;
};

// Spreadsheet texts spell characters that XML cannot carry as _xHHHH_.
QString xlsx_decode_escapes(const QString& text);

}  // namespace tarvo
