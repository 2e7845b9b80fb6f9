#pragma once
// Writes one stock document to a PDF file chosen by the user, and reports the outcome.

#include <QString>
#include <memory>

namespace tarvo {
class Database;
class Localization;
struct DocumentPdfData;
}  // namespace tarvo

class DocumentPrinter {
public:
    // Without a localization the messages are in Serbian. The file itself is the same in every
    // language.
    explicit DocumentPrinter(tarvo::Database& db, tarvo::Localization* l10n = nullptr);
    ~DocumentPrinter();

    // Reads the document, asks for the file, draws and saves it, and reports in a message box.
    void print_document(qint64 doc_id, const QString& doc_type);

private:
    void _generate_pdf(const tarvo::DocumentPdfData& data, const QString& doc_type, const QString& path);

    tarvo::Database& db_;
    tarvo::Localization& l10n_;
};
