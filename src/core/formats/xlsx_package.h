#pragma once
// The ZIP package of a workbook as the reader sees it: parts found by name, each decompressed
// chunk by chunk within a budget for the whole workbook and a limit for one part, and the
// relationships that tie the parts together.

#include "core/formats/xlsx_reader.h"

#include <QByteArray>
#include <QString>
#include <vector>
#include <zip.h>

namespace tarvo {

// The bytes all parts together may still expand to.
class XlsxBudget {
public:
    explicit XlsxBudget(qint64 limit) : limit_(limit), left_(limit) {}
    void spend(qint64 bytes);
    qint64 left() const { return left_; }
    [[noreturn]] void exceeded() const;

private:
    qint64 limit_;
    qint64 left_;
};

// One part of the package, decompressed chunk by chunk.
class XlsxPartSource {
public:
    XlsxPartSource(zip_t* archive, zip_int64_t index, const QString& name, XlsxBudget& budget, qint64 max_bytes);
    ~XlsxPartSource();
    XlsxPartSource(const XlsxPartSource&) = delete;
    XlsxPartSource& operator=(const XlsxPartSource&) = delete;

    // The next chunk; empty at the end of the part.
    QByteArray read();
    const QString& name() const { return name_; }

private:
    [[noreturn]] void part_too_large() const;

    QString name_;
    XlsxBudget& budget_;
    qint64 max_bytes_;
    qint64 declared_ = -1;  // unknown
    qint64 read_ = 0;
    zip_file_t* file_ = nullptr;
};

struct XlsxRelationship {
    QString id;
    QString type;
    QString target;
};

class XlsxPackage {
public:
    // Opens the file; one that is missing, not a ZIP archive or an older Excel file throws
    // XlsxError saying so.
    XlsxPackage(const QString& path, const XlsxReadLimits& limits);
    ~XlsxPackage();
    XlsxPackage(const XlsxPackage&) = delete;
    XlsxPackage& operator=(const XlsxPackage&) = delete;

    bool has(const QString& part) const { return locate(part) >= 0; }
    // The part to read; throws XlsxError when the package does not have it.
    XlsxPartSource open(const QString& part);
    // The internal relationships listed in a relationships part; none when it is missing.
    std::vector<XlsxRelationship> relationships(const QString& part);

    // The part a relationship target names, seen from the folder base_dir.
    static QString join_path(const QString& base_dir, const QString& target);
    static QString directory_of(const QString& part);

private:
    zip_int64_t locate(const QString& part) const;

    qint64 max_part_bytes_;
    XlsxBudget budget_;
    zip_t* archive_ = nullptr;
};

}  // namespace tarvo
