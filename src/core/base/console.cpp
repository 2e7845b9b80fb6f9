/*
 * Passes each report line to one sink shared by the process, or to standard output while none is
 * set.
 */
#include "core/base/console.h"

#include <cstdio>

namespace tarvo {

namespace {
std::function<void(const QString&)>& sink()
{
    static std::function<void(const QString&)> s;
    return s;
}
}  // namespace

void console_line(const QString& line)
{
    if (sink()) {
        sink()(line);
        return;
    }
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    // Flushed per line so that piped output appears at once.
    std::fflush(stdout);
}

void set_console_sink(std::function<void(const QString&)> s)
{
    sink() = std::move(s);
}

}  // namespace tarvo
