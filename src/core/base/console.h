#pragma once
// The English one-line reports of background loads and checks go to standard output through
// here, so that tests can capture them.

#include <QString>
#include <functional>

namespace tarvo {

void console_line(const QString& line);

// Replaces the sink (standard output) until reset with an empty function. For tests.
void set_console_sink(std::function<void(const QString&)> sink);

}  // namespace tarvo
