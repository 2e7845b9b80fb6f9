#pragma once
// The delivery-note PDF of one stock document: the company, heading, header box, lines table with
// totals per currency, signature lines and a footer on every page.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

namespace tarvo {

class Database;

struct DocumentPdfLine {
    QString item_code;
    QString item_name;
    QString uom;
    QString location_code;  // destination location, else source location, else empty
    QString lot;
    double qty = 0;
    double unit_price = 0;
    QString currency;
};

struct DocumentPdfData {
    QString doc_no;
    QString date;  // as stored
    QString note;
    QString created_by;
    bool has_wh_from = false;
    QString wh_from_code;
    QString wh_from_name;
    bool has_wh_to = false;
    QString wh_to_code;
    QString wh_to_name;
    std::vector<DocumentPdfLine> lines;  // ascending line id
    // A document printed from the change log after its deletion says so under its title.
    bool deleted = false;
    // From the settings; an empty text prints nothing.
    QString company_name;
    QString company_address;
    QString company_pib;
};

// The document with its warehouses and lines, or nothing when no document has that id.
// Throws DatabaseError.
std::optional<DocumentPdfData> read_document_pdf_data(Database& db, qint64 doc_id);

// The heading of the printed document for a document type code.
QString document_pdf_title(const QString& doc_type);

// Draws the document; doc_type is the type the caller passes (it chooses title and rows).
// Throws PdfError.
QByteArray generate_document_pdf(const DocumentPdfData& data, const QString& doc_type, const QDateTime& printed_at);

// Reads the document and writes its PDF to path. Returns false (writing nothing) when the
// document does not exist. Throws DatabaseError or PdfError.
bool write_document_pdf(Database& db, qint64 doc_id, const QString& doc_type, const QString& path);

}  // namespace tarvo
