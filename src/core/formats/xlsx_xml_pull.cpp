/*
 * Feeds a QXmlStreamReader from a package part chunk by chunk and hands out its tokens. The text
 * readers all take their tokens from next(), which loads more data when the parser runs short and
 * turns bad XML into an XlsxError. They start just after a start element and return once its end
 * element has been consumed. xlsx_decode_escapes() stands apart and works on text already read.
 */
#include "core/formats/xlsx_xml_pull.h"

#include "core/formats/xlsx_sheet.h"

#include <QRegularExpression>

namespace tarvo {

QXmlStreamReader::TokenType XlsxXmlPull::next()
{
    for (;;) {
        const QXmlStreamReader::TokenType token = xml_.readNext();
        if (token == QXmlStreamReader::Invalid) {
            // Running out of input is the one error QXmlStreamReader recovers from: after
            // addData(), readNext() resumes where it stopped.
            if (xml_.error() == QXmlStreamReader::PrematureEndOfDocumentError && !drained_) {
                const QByteArray chunk = source_.read();
                if (chunk.isEmpty()) {
                    // An empty chunk means that the part has ended. The loop then asks the parser
                    // once more, and if it still wants data, the document is cut short and fail()
                    // reports it.
                    drained_ = true;
                } else {
                    xml_.addData(chunk);
                }
                continue;
            }
            fail(xml_.errorString());
        }
        if (token == QXmlStreamReader::DTD) {
            // Workbook parts never declare entities; refusing them avoids expansion tricks.
            fail(QStringLiteral("document type declarations are not allowed"));
        }
        return token;
    }
}

QString XlsxXmlPull::qualified_attribute(const char* local_name) const
{
    for (const QXmlStreamAttribute& a : xml_.attributes()) {
        // A plain id attribute is passed over and r:id is found, whatever prefix the document
        // uses. Without a match the result is a null string.
        if (a.name() == QLatin1String(local_name) && !a.namespaceUri().isEmpty()) {
            return a.value().toString();
        }
    }
    return QString();
}

QString XlsxXmlPull::text_until_end(bool keep)
{
    QString text;
    // The element's own start tag has already been read, so depth starts at 1 and reaches 0 at its
    // end tag.
    int depth = 1;
    while (depth > 0) {
        switch (next()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        case QXmlStreamReader::Characters:
            if (keep) {
                text += xml_.text();
                // Checked after each piece, so an oversized text stops the reading early instead
                // of growing in memory.
                check_cell_length(text);
            }
            break;
        case QXmlStreamReader::EndDocument:
            fail(QStringLiteral("unexpected end of document"));
        default:
            break;
        }
    }
    return text;
}

QString XlsxXmlPull::string_item()
{
    QString text;
    int depth = 1;
    int in_text = 0;
    int in_phonetic = 0;
    while (depth > 0) {
        switch (next()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            if (xml_.name() == QLatin1String("t")) {
                ++in_text;
            } else if (xml_.name() == QLatin1String("rPh")) {
                ++in_phonetic;
            }
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            if (xml_.name() == QLatin1String("t") && in_text > 0) {
                --in_text;
            } else if (xml_.name() == QLatin1String("rPh") && in_phonetic > 0) {
                --in_phonetic;
            }
            break;
        case QXmlStreamReader::Characters:
            // Only text within a t element counts, and none inside rPh. Two rich runs holding "ab"
            // and "cd" give "abcd", while whitespace between the runs is dropped.
            if (in_text > 0 && in_phonetic == 0) {
                text += xml_.text();
                check_cell_length(text);
            }
            break;
        case QXmlStreamReader::EndDocument:
            fail(QStringLiteral("unexpected end of document"));
        default:
            break;
        }
    }
    return text;
}

void XlsxXmlPull::check_cell_length(const QString& text) const
{
    // Counts UTF-16 units. It has its own message because the XML itself may be well formed.
    if (text.size() > XLSX_MAX_CELL_CHARS) {
        throw XlsxError(QStringLiteral("The workbook has a text longer than %1 characters, the most a cell may "
                                       "hold (%2, line %3)")
                            .arg(XLSX_MAX_CELL_CHARS)
                            .arg(source_.name())
                            .arg(xml_.lineNumber()));
    }
}

void XlsxXmlPull::fail(const QString& reason) const
{
    throw XlsxError(QStringLiteral("The workbook is damaged: malformed XML in %1 (line %2): %3")
                        .arg(source_.name())
                        .arg(xml_.lineNumber())
                        .arg(reason));
}

QString xlsx_decode_escapes(const QString& text)
{
    if (!text.contains(QLatin1String("_x"))) {
        return text;
    }
    static const QRegularExpression escape(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString result;
    int last = 0;
    QRegularExpressionMatchIterator it = escape.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        result += text.midRef(last, m.capturedStart() - last);
        // Each escape yields one UTF-16 unit, so _x0009_ becomes a tab. In a_x0009_b the match
        // spans 1 to 8: "a" is copied before it, the tab added, and "b" follows from position 8.
        result += QChar(static_cast<ushort>(m.captured(1).toUInt(nullptr, 16)));
        last = m.capturedEnd();
    }
    result += text.midRef(last);
    return result;
}

}  // namespace tarvo
