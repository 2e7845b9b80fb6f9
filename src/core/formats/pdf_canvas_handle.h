#pragma once
// What a canvas holds, shared by the files that implement its parts (pages and output, text,
// images, tables).

#include "core/formats/pdf_canvas.h"
#include "core/formats/pdf_document.h"
#include "core/formats/pdf_fonts.h"

#include <QByteArray>
#include <QHash>
#include <vector>

namespace tarvo {

struct PdfCanvas::Handle {
    PdfDocument document;
    PdfFonts fonts{document};
    HPDF_Page page = nullptr;
    std::vector<HPDF_Page> pages;
    QHash<QByteArray, HPDF_Image> images;
};

}  // namespace tarvo
