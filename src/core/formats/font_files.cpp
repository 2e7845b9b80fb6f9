/*
 * Finds font files on disk for DejaVu Sans and for CJK text. The CJK search tries fixed paths
 * first and asks fontconfig's listing program when none of them exists. cjk_font() runs that
 * search once and keeps the answer, including an empty one.
 */
#include "core/formats/font_files.h"

#include "core/base/console.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace tarvo {

std::optional<FontFile> dejavu_font(bool bold)
{
    const QString path = bold ? QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf")
                              : QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    if (!QFile::exists(path)) {
        return std::nullopt;
    }
    return FontFile{path, 0};
}

QStringList known_cjk_font_paths()
{
    // Only TrueType outlines: the PDF writer cannot embed the CFF-based OpenType CJK fonts.
    return {QStringLiteral("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"),
            QStringLiteral("/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc"),
            QStringLiteral("/usr/share/fonts/truetype/arphic/uming.ttc"),
            QStringLiteral("/usr/share/fonts/truetype/arphic/ukai.ttc")};
}

namespace {

std::optional<FontFile> ask_fontconfig(const QString& fc_list)
{
    if (fc_list.isEmpty() || QStandardPaths::findExecutable(fc_list).isEmpty()) {
        return std::nullopt;
    }
    QProcess process;
    // The doubled backslash hands the program a backslash and an n, which fontconfig's format
    // turns into a line break.
    process.start(fc_list, {QStringLiteral(":lang=zh:fontformat=TrueType"), QStringLiteral("--format"),
                            QStringLiteral("%{file}|%{index}\\n")});
    // Also false when the program never started; one still running after ten seconds is killed.
    if (!process.waitForFinished(10000) || process.exitCode() != 0) {
        process.kill();
        return std::nullopt;
    }
    QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'));
    lines.sort();  // the listing order is not stable between runs
    for (const QString& line : lines) {
        // Split at the last bar, since a path may contain one: "/a|b.ttc|2" gives "/a|b.ttc" and
        // face 2. An empty line gives -1 and an empty path 0, and both are skipped.
        const int bar = line.lastIndexOf(QLatin1Char('|'));
        if (bar <= 0) {
            continue;
        }
        const QString path = line.left(bar);
        if (QFile::exists(path)) {
            return FontFile{path, line.mid(bar + 1).toInt()};
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<FontFile> find_cjk_font(const QStringList& candidates, const QString& fc_list)
{
    for (const QString& path : candidates) {
        if (QFile::exists(path)) {
            return FontFile{path, 0};
        }
    }
    std::optional<FontFile> found = ask_fontconfig(fc_list);
    if (!found) {
        console_line(QStringLiteral("No CJK font found (install fonts-wqy-microhei): Chinese, Japanese and Korean "
                                    "characters are left out of PDF files."));
    }
    return found;
}

const std::optional<FontFile>& cjk_font()
{
    // A local static, so a font installed later goes unnoticed until the next run, and repeated
    // calls don't repeat the console note.
    static const std::optional<FontFile> found = find_cjk_font(known_cjk_font_paths(), QStringLiteral("fc-list"));
    return found;
}

}  // namespace tarvo
