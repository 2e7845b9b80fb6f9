#pragma once
// The PDF writer's document together with the first failure the writer reported, which check()
// turns into a PdfError after the call that caused it.

#include "core/formats/pdf_canvas.h"

#include <hpdf.h>

namespace tarvo {

class PdfDocument {
public:
    // A compressed document with Unicode encodings enabled; throws PdfError when the writer
    // cannot start.
    PdfDocument();
    ~PdfDocument();
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    HPDF_Doc get() const { return doc_; }
    bool ok() const { return status_.error == HPDF_OK; }
    // Throws PdfError naming `what` when the writer reported a failure since the last check or
    // clear, and forgets that failure.
    void check(const char* what);
    // Forgets a failure the caller has dealt with itself.
    void clear();

private:
    struct Status {
        HPDF_STATUS error = HPDF_OK;
        HPDF_STATUS detail = HPDF_OK;
    };
    static void on_error(HPDF_STATUS error_no, HPDF_STATUS detail_no, void* user_data);

    // The writer keeps the address of status_, so a document never moves.
    Status status_;
    HPDF_Doc doc_ = nullptr;
};

}  // namespace tarvo
