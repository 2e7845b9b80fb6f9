#include "ui/documents/document_printer.h"

#include "core/printing/document_pdf.h"
#include "core/formats/pdf_canvas.h"
#include "ui/widgets/pdf_viewer.h"
#include "ui/widgets/prompts.h"

#include <QDateTime>

void DocumentPrinter::print_document(qint64 doc_id, const QString& doc_type)
{
    // The boxes and the file dialog of this flow have no parent window.
    try {
        const std::optional<tarvo::DocumentPdfData> data = tarvo::read_document_pdf_data(db_, doc_id);
        if (!data) {
            prompts::warning(nullptr, QStringLiteral("Greška"), QStringLiteral("Dokument nije pronađen!"));
            return;
        }
        const QString path =
            prompts::save_file_name(nullptr, QStringLiteral("Sačuvaj PDF dokument"),
                                    data->doc_no + QStringLiteral(".pdf"), QStringLiteral("PDF Files (*.pdf)"));
        if (path.isEmpty()) {
            return;
        }
        _generate_pdf(*data, doc_type, path);
        prompts::information(nullptr, QStringLiteral("Uspeh"), QStringLiteral("PDF dokument je sačuvan: ") + path);
        pdf_viewer::open_if_chosen(db_, path);
    } catch (const std::exception& e) {
        prompts::critical(nullptr, QStringLiteral("Greška"),
                          QStringLiteral("Greška pri generisanju PDF-a:\n") + QString::fromUtf8(e.what()));
    }
}

void DocumentPrinter::_generate_pdf(const tarvo::DocumentPdfData& data, const QString& doc_type, const QString& path)
{
    tarvo::PdfCanvas::save_bytes(tarvo::generate_document_pdf(data, doc_type, QDateTime::currentDateTime()), path);
}
