/*
 * Owns the libharu document and turns its error callbacks into exceptions. libharu reports a
 * failure to on_error(), which records it in status_; the next check() throws it as PdfError and
 * resets both sides, so the document can be used again.
 */
#include "core/formats/pdf_document.h"

namespace tarvo {

namespace {

QString describe_error(HPDF_STATUS code)
{
    switch (code) {
    case HPDF_FAILD_TO_ALLOC_MEM:
        return QStringLiteral("not enough memory");
    case HPDF_FILE_IO_ERROR:
    case HPDF_FILE_OPEN_ERROR:
        return QStringLiteral("a file could not be read");
    case HPDF_INVALID_PNG_IMAGE:
    case HPDF_LIBPNG_ERROR:
        return QStringLiteral("invalid PNG image");
    case HPDF_INVALID_FONTDEF_DATA:
    case HPDF_TTF_CANNOT_EMBEDDING_FONT:
    case HPDF_TTF_INVALID_CMAP:
    case HPDF_TTF_INVALID_FOMAT:
    case HPDF_TTF_MISSING_TABLE:
        return QStringLiteral("the font cannot be used");
    case HPDF_STRING_OUT_OF_RANGE:
        return QStringLiteral("text too long");
    default:
        return QStringLiteral("PDF writer error");
    }
}

}  // namespace

// status_ is declared before doc_, so it is already initialised when HPDF_New receives its
// address.
PdfDocument::PdfDocument() : doc_(HPDF_New(on_error, &status_))
{
    if (doc_ == nullptr) {
        throw PdfError(QStringLiteral("the PDF writer could not start"));
    }
    HPDF_SetCompressionMode(doc_, HPDF_COMP_ALL);
    HPDF_UseUTFEncodings(doc_);
    check("start");
}

PdfDocument::~PdfDocument()
{
    HPDF_Free(doc_);
}

void PdfDocument::on_error(HPDF_STATUS error_no, HPDF_STATUS detail_no, void* user_data)
{
    auto* status = static_cast<Status*>(user_data);
    // Keep the first failure: later ones are often just its consequences and would hide the cause.
    if (status->error == HPDF_OK) {
        status->error = error_no;
        status->detail = detail_no;
    }
}

void PdfDocument::check(const char* what)
{
    if (ok()) {
        return;
    }
    // Copied first, because clear() wipes status_ before the message is built.
    const Status failure = status_;
    clear();
    throw PdfError(QStringLiteral("%1 (%2, code 0x%3/%4)")
                       .arg(describe_error(failure.error), QLatin1String(what))
                       .arg(static_cast<unsigned>(failure.error), 4, 16, QLatin1Char('0'))
                       .arg(static_cast<unsigned>(failure.detail)));
}

void PdfDocument::clear()
{
    status_ = Status();
    // libharu keeps its own error state, and calls on the document go on failing until it is
    // reset.
    HPDF_ResetError(doc_);
}

}  // namespace tarvo
