#pragma once
// Writes one stock document to a PDF file chosen by the user, and reports the outcome.

#include <QString>

namespace tarvo {
class Database;
struct DocumentPdfData;
}  // namespace tarvo

class DocumentPrinter {
public:
    explicit DocumentPrinter(tarvo::Database& db) : db_(db) {}

    // Reads the document, asks for the file, draws and saves it, and reports in a message box.
    void print_document(qint64 doc_id, const QString& doc_type);

private:
    void _generate_pdf(const tarvo::DocumentPdfData& data, const QString& doc_type, const QString& path);

    tarvo::Database& db_;
};
