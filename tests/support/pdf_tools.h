#pragma once
// Reads PDF files back with the command-line tools of poppler-utils, qpdf and zbar-tools, so
// that tests judge what the writer produced the way any reader would see it.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <vector>

namespace pdf_tools {

struct Result {
    int exit_code = -1;
    QByteArray out;
    QByteArray err;
};

bool available(const QString& tool);
Result run(const QString& program, const QStringList& args);

// Writes bytes to a file; fails the current test when it cannot.
void write_file(const QString& path, const QByteArray& bytes);

int page_count(const QString& pdf);
// The text of one page (1-based), or of all pages for page 0, in reading order.
QString text(const QString& pdf, int page = 0);
// The text of every page, one entry per page.
QStringList page_texts(const QString& pdf);
// The same with the physical layout kept (table rows stay on one line).
QString layout_text(const QString& pdf, int page = 0);
// `qpdf --check` passes.
bool check(const QString& pdf, QString* report = nullptr);

struct Font {
    QString name;  // without a subset prefix
    QString type;
    bool embedded = false;
};
std::vector<Font> fonts(const QString& pdf);

// One word with its box in points from the top-left corner of its page.
struct Word {
    int page = 0;
    double page_width = 0;
    double page_height = 0;
    double x_min = 0, y_min = 0, x_max = 0, y_max = 0;
    QString text;
};
std::vector<Word> words(const QString& pdf);

// A page (1-based) rendered by pdftoppm; a null image when it cannot be rendered.
QImage render_page(const QString& pdf, int page, int dpi = 72);
// Whether a rendered page has anything but white within margin_mm of its edges.
bool ink_near_edges(const QImage& page, int dpi, double margin_mm);

// Renders a page (1-based) and returns every QR payload zbarimg reads on it, sorted.
QStringList decode_qr(const QString& pdf, int page, int dpi = 150);
// Reads QR payloads from an image file, sorted.
QStringList decode_qr_image(const QString& image);

}  // namespace pdf_tools

// Skips the current test with a clear reason when a command-line tool is missing.
#define REQUIRE_TOOL(tool)                                                                                             \
    do {                                                                                                               \
        if (!pdf_tools::available(QStringLiteral(tool))) {                                                             \
            GTEST_SKIP() << tool                                                                                       \
                         << " is not installed (poppler-utils, qpdf and zbar-tools come from scripts/setup.sh)";       \
        }                                                                                                              \
    } while (false)
