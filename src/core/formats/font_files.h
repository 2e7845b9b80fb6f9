#pragma once
// Where the fonts behind the PDF writer's fallback live: DejaVu for scripts the standard fonts
// lack, and a CJK font for Chinese, Japanese and Korean text.

#include <QString>
#include <QStringList>
#include <optional>

namespace tarvo {

// A TrueType file, and the face inside it when the file is a collection (.ttc).
struct FontFile {
    QString path;
    int index = 0;
};

// DejaVu Sans (or its bold face), when installed.
std::optional<FontFile> dejavu_font(bool bold);

// The usual places of the CJK fonts Debian installs, most preferred first.
QStringList known_cjk_font_paths();

// The first existing file among candidates; otherwise, when fc_list names a program, the first
// TrueType face fontconfig lists for Chinese. Writes a console note when nothing is found.
std::optional<FontFile> find_cjk_font(const QStringList& candidates, const QString& fc_list);

// find_cjk_font over the known paths and fontconfig, looked up once per run.
const std::optional<FontFile>& cjk_font();

}  // namespace tarvo
