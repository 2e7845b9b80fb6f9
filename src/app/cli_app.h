#pragma once
// Dispatch of tarvo-ims-cli: finds the command, parses its words, runs it and turns the
// outcome into the exit status (0 done, 1 failed, 2 usage error).

#include <QStringList>

int run_cli(QStringList words);
