#pragma once
// Runs the built command-line program (TARVO_CLI_PATH, set on the test targets that use it) and
// keeps its exit status and both outputs.

#include <QProcess>
#include <QString>
#include <QStringList>

struct CliResult {
    int status = -1;
    QString out;
    QString err;
};

inline CliResult run_cli(const QStringList& args)
{
    QProcess process;
    process.start(QStringLiteral(TARVO_CLI_PATH), args);
    process.waitForFinished(60000);
    CliResult result;
    result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}
