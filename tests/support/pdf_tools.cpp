/*
 * Starts external tools and turns their output into values tests can check. run is the common
 * path: it waits for a tool to end and hands back its exit code and both output streams, and the
 * other readers parse that text with regular expressions or split it into lines. Pages are
 * rendered through a temporary PNG that is loaded or decoded before its directory goes.
 */
#include "pdf_tools.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pdf_tools {

bool available(const QString& tool)
{
    return !QStandardPaths::findExecutable(tool).isEmpty();
}

Result run(const QString& program, const QStringList& args)
{
    QProcess process;
    process.start(program, args);
    Result r;
    // A tool that cannot start fails the test here, and the caller gets exit code -1 with empty
    // output. The wait has no time limit.
    if (!process.waitForStarted() || !process.waitForFinished(-1)) {
        ADD_FAILURE() << "could not run " << program.toStdString();
        return r;
    }
    // exitCode() means nothing after a crash, so that gives -1.
    r.exit_code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    r.out = process.readAllStandardOutput();
    r.err = process.readAllStandardError();
    return r;
}

// ASSERT macros need a void function and return only from it, so the caller goes on after a
// failure.
void write_file(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

int page_count(const QString& pdf)
{
    const Result r = run(QStringLiteral("pdfinfo"), {pdf});
    // MultilineOption lets ^ match at the start of each line, so Pages: is found anywhere in the
    // listing. Without a match the count is -1.
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption)
            .match(QString::fromUtf8(r.out));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

namespace {
QString pdftotext(const QString& pdf, int page, bool layout)
{
    QStringList args;
    if (layout) {
        args << QStringLiteral("-layout");
    }
    // Page 0 passes no range, which makes pdftotext read the whole document.
    if (page > 0) {
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    }
    args << QStringLiteral("-enc") << QStringLiteral("UTF-8") << pdf << QStringLiteral("-");
    return QString::fromUtf8(run(QStringLiteral("pdftotext"), args).out);
}
}  // namespace

QString text(const QString& pdf, int page)
{
    return pdftotext(pdf, page, false);
}

QStringList page_texts(const QString& pdf)
{
    // pdftotext ends every page with a form feed.
    QStringList pages = text(pdf).split(QLatin1Char('\f'));
    // Text a, form feed, b, form feed splits into a, b and an empty rest. Only that rest is
    // dropped, so a blank last page keeps its entry.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) {
        pages.removeLast();
    }
    return pages;
}

QString layout_text(const QString& pdf, int page)
{
    return pdftotext(pdf, page, true);
}

bool check(const QString& pdf, QString* report)
{
    const Result r = run(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf});
    if (report != nullptr) {
        *report = QString::fromUtf8(r.out + r.err);
    }
    // qpdf also ends with a non-zero code for mere warnings, so those give false too.
    return r.exit_code == 0;
}

std::vector<Font> fonts(const QString& pdf)
{
    const QStringList lines = QString::fromUtf8(run(QStringLiteral("pdffonts"), {pdf}).out).split(QLatin1Char('\n'));
    std::vector<Font> result;
    // The first two lines are the column titles and a row of dashes.
    for (int i = 2; i < lines.size(); ++i) {
        // name, type (may hold blanks), encoding, emb, sub, uni, object, generation
        const QRegularExpressionMatch m =
            QRegularExpression(
                QStringLiteral("^(\\S+)\\s+(.+?)\\s+(\\S+)\\s+(yes|no)\\s+(yes|no)\\s+(yes|no)\\s+\\d+\\s+\\d+\\s*$"))
                .match(lines.at(i));
        // The type is matched lazily: in "CID TrueType Identity-H yes" it grows to CID TrueType,
        // so that one word is left as the encoding before the yes/no columns.
        if (!m.hasMatch()) {
            continue;
        }
        Font f;
        // ABCDEF+Sans gives Sans; a name without a plus stays whole.
        f.name = m.captured(1).section(QLatin1Char('+'), -1);
        f.type = m.captured(2);
        f.embedded = m.captured(4) == QLatin1String("yes");
        result.push_back(f);
    }
    return result;
}

std::vector<Word> words(const QString& pdf)
{
    const QString html =
        QString::fromUtf8(run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")}).out);
    const QRegularExpression page_re(QStringLiteral("<page width=\"([\\d.]+)\" height=\"([\\d.]+)\">"));
    const QRegularExpression word_re(QStringLiteral(
        "<word xMin=\"([-\\d.]+)\" yMin=\"([-\\d.]+)\" xMax=\"([-\\d.]+)\" yMax=\"([-\\d.]+)\">(.*?)</word>"));
    std::vector<Word> result;
    int page = 0;
    double pw = 0;
    double ph = 0;
    for (const QString& line : html.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch p = page_re.match(line);
        if (p.hasMatch()) {
            // A page element comes before its words, so its number and size apply to the words
            // that follow.
            ++page;
            pw = p.captured(1).toDouble();
            ph = p.captured(2).toDouble();
            continue;
        }
        const QRegularExpressionMatch w = word_re.match(line);
        if (w.hasMatch()) {
            QString word = w.captured(5);
            // The ampersand is replaced last: &amp;lt; must become &lt;, and doing it first would
            // turn that into a bare < sign.
            word.replace(QLatin1String("&lt;"), QLatin1String("<"))
                .replace(QLatin1String("&gt;"), QLatin1String(">"))
                .replace(QLatin1String("&quot;"), QLatin1String("\""))
                .replace(QLatin1String("&apos;"), QLatin1String("'"))
                .replace(QLatin1String("&amp;"), QLatin1String("&"));
            result.push_back({page, pw, ph, w.captured(1).toDouble(), w.captured(2).toDouble(),
                              w.captured(3).toDouble(), w.captured(4).toDouble(), word});
        }
    }
    return result;
}

QStringList decode_qr_image(const QString& image)
{
    // --raw leaves out the code type before each payload, and sorting makes the result independent
    // of the order found.
    const Result r = run(QStringLiteral("zbarimg"), {QStringLiteral("-q"), QStringLiteral("--raw"), image});
    QStringList payloads = QString::fromUtf8(r.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    payloads.sort();
    return payloads;
}

QImage render_page(const QString& pdf, int page, int dpi)
{
    QTemporaryDir dir;
    const QString prefix = dir.filePath(QStringLiteral("page"));
    // -singlefile makes the name exactly page.png, with no page number added.
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi),
                                     QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                     QString::number(page), QStringLiteral("-singlefile"), pdf, prefix});
    return QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

bool ink_near_edges(const QImage& page, int dpi, double margin_mm)
{
    // Millimetres to pixels, rounded down: 5 mm at 72 dpi is 14.17, so 14.
    const int m = static_cast<int>(margin_mm / 25.4 * dpi);
    for (int y = 0; y < page.height(); ++y) {
        const bool edge_row = y < m || y >= page.height() - m;
        for (int x = 0; x < page.width(); ++x) {
            // The comparison is exact, so a faint grey from smoothing counts as ink too.
            if ((edge_row || x < m || x >= page.width() - m) && page.pixel(x, y) != qRgb(255, 255, 255)) {
                return true;
            }
        }
    }
    return false;
}

QStringList decode_qr(const QString& pdf, int page, int dpi)
{
    QTemporaryDir dir;
    const QString prefix = dir.filePath(QStringLiteral("page"));
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi),
                                     QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                     QString::number(page), QStringLiteral("-singlefile"), pdf, prefix});
    return decode_qr_image(prefix + QStringLiteral(".png"));
}

}  // namespace pdf_tools
