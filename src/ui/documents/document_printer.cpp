/*
 * Turns a stored document into a PDF at a path the user picks. The document is read by its id, the
 * path is asked for, the file is drawn and saved, and only after that come the success message and
 * the offer to open it. A tarvo::Error thrown at any of these steps skips the rest and ends in one
 * error box.
 */
#include "ui/documents/document_printer.h"

#include "core/base/localization.h"
#include "core/printing/document_pdf.h"
#include "core/formats/pdf_canvas.h"
#include "ui/documents/posting_form.h"
#include "ui/widgets/pdf_viewer.h"
#include "ui/widgets/prompts.h"

#include <QDateTime>

DocumentPrinter::DocumentPrinter(tarvo::Database& db, tarvo::Localization* l10n)
    : db_(db), l10n_(l10n != nullptr ? *l10n : tarvo::serbian_localization())
{
}

DocumentPrinter::~DocumentPrinter() = default;

void DocumentPrinter::print_document(qint64 doc_id, const QString& doc_type)
{
    // The boxes and the file dialog of this flow have no parent window.
    try {
        const std::optional<tarvo::DocumentPdfData> data = tarvo::read_document_pdf_data(db_, doc_id);
        if (!data) {
            prompts::warning(nullptr, l10n_.get(QStringLiteral("error")), l10n_.get(QStringLiteral("doc_not_found")));
            return;
        }
        // The document number gives the suggested file name: number "A-17" offers "A-17.pdf".
        const QString path =
            prompts::save_file_name(nullptr, l10n_.get(QStringLiteral("doc_save_pdf")),
                                    data->doc_no + QStringLiteral(".pdf"), l10n_.get(QStringLiteral("doc_pdf_filter")));
        // An empty path means that the user cancelled, so nothing is written or reported.
        if (path.isEmpty()) {
            return;
        }
        _generate_pdf(*data, doc_type, path);
        prompts::information(nullptr, l10n_.get(QStringLiteral("success")),
                             l10n_.get(QStringLiteral("doc_pdf_saved")).arg(path));
        pdf_viewer::open_if_chosen(db_, path);
    } catch (const tarvo::Error& e) {
        prompts::critical(nullptr, l10n_.get(QStringLiteral("error")),
                          l10n_.get(QStringLiteral("doc_pdf_failed")).arg(e.message()));
    }
}

void DocumentPrinter::_generate_pdf(const tarvo::DocumentPdfData& data, const QString& doc_type, const QString& path)
{
    // The time passed to the drawing is the moment of printing, not the document's own date.
    tarvo::PdfCanvas::save_bytes(tarvo::generate_document_pdf(data, doc_type, QDateTime::currentDateTime()), path);
}
