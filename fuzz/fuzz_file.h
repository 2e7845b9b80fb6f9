#pragma once
// The readers take a path, so every input goes through one file in a private directory.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

inline QString write_fuzz_input(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    static const QString path = dir.filePath(QStringLiteral("input.xlsx"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) != static_cast<qint64>(size)) {
        std::fprintf(stderr, "cannot write the fuzz input to %s\n", qPrintable(path));
        std::abort();
    }
    return path;
}

// A refusal must say why: a failure without a message is a finding.
[[noreturn]] inline void unclear_refusal(const char* what)
{
    std::fprintf(stderr, "refused without a clear message: %s\n", what);
    std::abort();
}
