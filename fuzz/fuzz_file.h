#pragma once
// The readers take a path, so every input goes through one file in a private directory.

#include "core/formats/xlsx_reader.h"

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
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) != static_cast<qint64>(size)) {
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

// Reads the workbook at path with bounds smaller than the program's, so that one input cannot
// take seconds: a table must be well formed, a refusal must say why.
inline void read_and_check_xlsx(const QString& path)
{
    tarvo::XlsxReadLimits limits;
    limits.max_uncompressed_bytes = 8LL * 1024 * 1024;
    limits.max_rows = 20000;
    limits.max_part_bytes = 4LL * 1024 * 1024;
    try {
        const tarvo::XlsxTable table = tarvo::read_xlsx(path, limits);
        // No text longer than a cell may hold gets through, in the header or in a record.
        const auto check_length = [](const QString& text, int row) {
            if (text.size() > tarvo::XLSX_MAX_CELL_CHARS) {
                std::fprintf(stderr, "row %d holds a text of %d characters\n", row, text.size());
                std::abort();
            }
        };
        for (const QString& name : table.header) {
            check_length(name, 0);
        }
        for (const tarvo::XlsxRecord& record : table.records) {
            if (record.cells.size() != table.header.size() || record.row_number < 1) {
                std::fprintf(stderr, "record of row %d has %d cells for %d columns\n", record.row_number,
                             record.cells.size(), table.header.size());
                std::abort();
            }
            for (const QVariant& cell : record.cells) {
                if (cell.type() == QVariant::String) {
                    check_length(cell.toString(), record.row_number);
                }
            }
        }
    } catch (const tarvo::XlsxError& error) {
        if (error.message().trimmed().isEmpty()) {
            unclear_refusal("read_xlsx");
        }
    }
}
