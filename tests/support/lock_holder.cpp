/*
 * Runs crash_worker as a child process and talks to it over its standard streams: lines it prints
 * are gathered in output_, and one line sent to it releases the lock.
 */
#include "lock_holder.h"

#include <QCoreApplication>

LockHolder::LockHolder(const QString& db_path)
{
    // The worker is built next to the test executables.
    process_.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/crash_worker"));
    process_.setArguments({QStringLiteral("hold"), db_path});
    process_.start();
}

LockHolder::~LockHolder()
{
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(10000);
    }
}

bool LockHolder::wait_for(const QByteArray& line)
{
    // The newline keeps a half-arrived line from counting. Earlier output is searched too, so a
    // line already read still matches.
    const QByteArray wanted = line + '\n';
    while (!output_.contains(wanted)) {
        if (process_.state() == QProcess::NotRunning || !process_.waitForReadyRead(20000)) {
            // Takes in what arrived just before the process ended.
            output_ += process_.readAllStandardOutput();
            return output_.contains(wanted);
        }
        output_ += process_.readAllStandardOutput();
    }
    return true;
}

void LockHolder::release()
{
    process_.write("go\n");
    process_.closeWriteChannel();
}

QString LockHolder::errors()
{
    return QString::fromUtf8(process_.readAllStandardError());
}
