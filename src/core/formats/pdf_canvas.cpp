/*
 * Manages the pages of a canvas and turns the document into bytes or a file. Drawing goes to
 * h_->page, which new_page() and go_to_page() set; the constructor adds the first page. Writer
 * failures surface through check() as PdfError.
 */
#include "core/formats/pdf_canvas.h"

#include "core/base/file_targets.h"
#include "core/formats/pdf_canvas_handle.h"

#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>

namespace tarvo {

PdfCanvas::PdfCanvas() : h_(std::make_unique<Handle>())
{
    new_page();
}

// Defined here because unique_ptr needs the complete Handle to delete it, and the header only
// declares that type.
PdfCanvas::~PdfCanvas() = default;

void PdfCanvas::check(const char* what)
{
    h_->document.check(what);
}

double PdfCanvas::width() const
{
    return HPDF_Page_GetWidth(h_->page);
}

double PdfCanvas::height() const
{
    return HPDF_Page_GetHeight(h_->page);
}

void PdfCanvas::new_page()
{
    h_->page = HPDF_AddPage(h_->document.get());
    check("new page");
    HPDF_Page_SetSize(h_->page, HPDF_PAGE_SIZE_A4, HPDF_PAGE_PORTRAIT);
    check("page size");
    h_->pages.push_back(h_->page);
    ++page_count_;
}

void PdfCanvas::go_to_page(int index)
{
    if (index < 0 || index >= page_count_) {
        // Indexes start at 0 but the message counts from 1: index 3 in a document of three pages
        // reports "no page 4".
        throw PdfError(QStringLiteral("no page %1").arg(index + 1));
    }
    h_->page = h_->pages[static_cast<std::size_t>(index)];
}

QByteArray PdfCanvas::to_bytes()
{
    HPDF_Doc doc = h_->document.get();
    HPDF_SaveToStream(doc);
    check("writing the document");
    QByteArray out;
    out.reserve(static_cast<int>(HPDF_GetStreamSize(doc)));
    HPDF_ResetStream(doc);
    char buffer[65536];
    while (true) {
        HPDF_UINT32 len = sizeof(buffer);
        const HPDF_STATUS status = HPDF_ReadFromStream(doc, reinterpret_cast<HPDF_BYTE*>(buffer), &len);
        // len goes in as the buffer size and comes back as the bytes read. Append before looking
        // at the status, or bytes delivered together with the end of the stream would be lost.
        out.append(buffer, static_cast<int>(len));
        if (status == HPDF_STREAM_EOF || len == 0) {
            break;
        }
        if (status != HPDF_OK) {
            check("reading the document");
            throw PdfError(QStringLiteral("the document could not be read back"));
        }
    }
    h_->document.clear();  // the end of the stream reports itself as an error
    return out;
}

void PdfCanvas::save(const QString& path)
{
    save_bytes(to_bytes(), path);
}

void PdfCanvas::save_bytes(const QByteArray& bytes, const QString& path)
{
    const FileTarget target = output_file_target(path);
    if (!target.problem.isEmpty()) {
        throw PdfError(target.problem);
    }
    QSaveFile file(target.path);
    // Until commit() succeeds the bytes sit in a temporary file, so a short write or a failure
    // leaves an existing target as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        const int failure = errno;
        throw PdfError(file.errorString(), system_error_kind(failure));
    }
    sync_folder(QFileInfo(target.path).absolutePath());  // commit() synced the file, not its new name
}

}  // namespace tarvo
