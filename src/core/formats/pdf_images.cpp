// The canvas's pictures: PNG images and QR symbols.

#include "core/formats/pdf_canvas.h"

#include "core/formats/pdf_canvas_handle.h"
#include "core/formats/qr_code.h"

#include <algorithm>

namespace tarvo {

void PdfCanvas::draw_png(const QByteArray& png, double x, double y, double w, double h)
{
    HPDF_Image image = h_->images.value(png, nullptr);
    if (image == nullptr) {
        image = HPDF_LoadPngImageFromMem(h_->document.get(), reinterpret_cast<const HPDF_BYTE*>(png.constData()),
                                         static_cast<HPDF_UINT>(png.size()));
        check("loading an image");
        h_->images.insert(png, image);
    }
    const double iw = HPDF_Image_GetWidth(image);
    const double ih = HPDF_Image_GetHeight(image);
    if (iw <= 0 || ih <= 0) {
        throw PdfError(QStringLiteral("invalid PNG image (empty)"));
    }
    const double scale = std::min(w / iw, h / ih);
    const double dw = iw * scale;
    const double dh = ih * scale;
    HPDF_Page_DrawImage(h_->page, image, static_cast<HPDF_REAL>(x + (w - dw) / 2),
                        static_cast<HPDF_REAL>(y + (h - dh) / 2), static_cast<HPDF_REAL>(dw),
                        static_cast<HPDF_REAL>(dh));
    check("drawing an image");
}

void PdfCanvas::draw_qr(const QrMatrix& symbol, int quiet_modules, double x, double y, double side)
{
    if (symbol.size <= 0) {
        return;
    }
    const double module = side / (symbol.size + 2 * quiet_modules);
    HPDF_Page_GSave(h_->page);
    // Module units from the symbol's top-left corner, so the rectangles are small whole numbers.
    HPDF_Page_Concat(h_->page, static_cast<HPDF_REAL>(module), 0, 0, static_cast<HPDF_REAL>(-module),
                     static_cast<HPDF_REAL>(x + quiet_modules * module),
                     static_cast<HPDF_REAL>(y + side - quiet_modules * module));
    HPDF_Page_SetGrayFill(h_->page, 0);
    // Each run of dark modules in a row is a rectangle, carried down while the rows below have
    // the same run: fewer rectangles to write.
    struct Run {
        int start, end, top;
    };
    std::vector<Run> open;
    std::vector<Run> next;
    const auto draw_run = [this](const Run& run, int bottom) {
        HPDF_Page_Rectangle(h_->page, static_cast<HPDF_REAL>(run.start), static_cast<HPDF_REAL>(run.top),
                            static_cast<HPDF_REAL>(run.end - run.start), static_cast<HPDF_REAL>(bottom - run.top));
    };
    for (int row = 0; row <= symbol.size; ++row) {
        next.clear();
        std::size_t carried = 0;
        for (int col = 0; row < symbol.size && col < symbol.size;) {
            if (!symbol.at(col, row)) {
                ++col;
                continue;
            }
            const int start = col;
            while (col < symbol.size && symbol.at(col, row)) {
                ++col;
            }
            Run run{start, col, row};
            // The runs of both rows are in column order: find one that ends the same way.
            while (carried < open.size() && open[carried].start < start) {
                draw_run(open[carried++], row);
            }
            if (carried < open.size() && open[carried].start == start && open[carried].end == col) {
                run.top = open[carried++].top;
            }
            next.push_back(run);
        }
        while (carried < open.size()) {
            draw_run(open[carried++], row);
        }
        std::swap(open, next);
    }
    HPDF_Page_Fill(h_->page);
    HPDF_Page_GRestore(h_->page);
    check("drawing a QR code");
}

}  // namespace tarvo
