#pragma once
// Another process holding the write lock of a database file (the crash_worker's "hold" mode):
// BEGIN IMMEDIATE with one row written, kept until release(). Killed when destroyed.

#include <QByteArray>
#include <QProcess>
#include <QString>

class LockHolder {
public:
    explicit LockHolder(const QString& db_path);
    ~LockHolder();
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    // Waits for this line of output ("LOCKED", "RELEASED"); false when the process ended or
    // stayed silent for 20 s.
    bool wait_for(const QByteArray& line);
    // Lets the process roll back and end.
    void release();
    QString errors();

private:
    QProcess process_;
    QByteArray output_;
};
