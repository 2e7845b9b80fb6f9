/*
 * Opens the ZIP archive, hands out its parts as streams of chunks and reads the relationships
 * between them. Each XlsxPartSource charges what it decompresses to the one XlsxBudget of its
 * package, so the limit covers the sum of all readings, and a part read twice counts twice. A
 * source keeps a reference to that budget and a handle into the archive, so it must not outlive
 * the package. Failures leave as XlsxError.
 */
#include "core/formats/xlsx_package.h"

#include "core/formats/xlsx_xml_pull.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace tarvo {

namespace {

constexpr qint64 READ_CHUNK = 64 * 1024;

// Whole units, rounded down: 256 * 1024 * 1024 bytes give "256", and anything below one unit gives
// "0".
QString mebibytes(qint64 bytes)
{
    return QString::number(bytes / (1024 * 1024));
}

// Opens the archive or says in the user's words why the file is no workbook.
zip_t* open_archive(const QString& path)
{
    // Tested before the archive is opened, so that a missing file and a folder get their own words
    // instead of the ZIP library's reason.
    const QFileInfo info(path);
    if (!info.exists()) {
        throw XlsxError(QStringLiteral("File not found: %1").arg(path), "xlsx_file_not_found", {path});
    }
    if (!info.isFile()) {
        throw XlsxError(QStringLiteral("Not a file: %1").arg(path));
    }
    int code = 0;
    const QByteArray file = QFile::encodeName(path);
    zip_t* archive = zip_open(file.constData(), ZIP_RDONLY, &code);
    if (archive != nullptr) {
        return archive;
    }
    // Only a file that libzip does not accept as an archive has its first bytes examined; other
    // failures, such as a denied access, go to the general message below. If the second opening
    // fails, head stays empty and the file is reported as not a ZIP archive.
    if (code == ZIP_ER_NOZIP || code == ZIP_ER_INCONS) {
        QFile f(path);
        QByteArray head;
        if (f.open(QIODevice::ReadOnly)) {
            head = f.read(8);
        }
        // The compound-file signature of the older Excel format and of encrypted workbooks.
        if (head.startsWith(QByteArray::fromHex("d0cf11e0a1b11ae1"))) {
            throw XlsxError(QStringLiteral("The file is not an XLSX workbook: it is an older Excel (.xls) file or a "
                                           "password-protected workbook. Save it as .xlsx without a password."),
                            "xlsx_old_or_locked");
        }
        throw XlsxError(QStringLiteral("The file is not an XLSX workbook (it is not a ZIP archive)"),
                        "xlsx_not_a_workbook");
    }
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    // Copied into a QString before zip_error_fini, which may free the text.
    const QString reason = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    throw XlsxError(QStringLiteral("Cannot open %1: %2").arg(path, reason));
}

}  // namespace

void XlsxBudget::spend(qint64 bytes)
{
    // Using up the budget exactly is allowed; one byte more leaves left_ negative and throws.
    left_ -= bytes;
    if (left_ < 0) {
        exceeded();
    }
}

void XlsxBudget::exceeded() const
{
    throw XlsxError(QStringLiteral("The workbook is too large: it expands to more than %1 MB").arg(mebibytes(limit_)),
                    "xlsx_too_large", {mebibytes(limit_)});
}

XlsxPartSource::XlsxPartSource(zip_t* archive, zip_int64_t index, const QString& name, XlsxBudget& budget,
                               qint64 max_bytes)
    : name_(name), budget_(budget), max_bytes_(max_bytes)
{
    zip_stat_t stat;
    zip_stat_init(&stat);
    // A declared size lets a part be refused before anything is decompressed. With the default
    // limits, 300 MB fails the budget of 256 MB, and 100 MB passes that but fails the part limit
    // of 64 MB.
    if (zip_stat_index(archive, static_cast<zip_uint64_t>(index), 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE) != 0) {
        // left_ can be negative after a refused read; without the clamp, the unsigned cast would
        // make it a huge allowance.
        if (stat.size > static_cast<zip_uint64_t>(std::max<qint64>(budget_.left(), 0))) {
            budget_.exceeded();
        }
        if (stat.size > static_cast<zip_uint64_t>(max_bytes_)) {
            part_too_large();
        }
        declared_ = static_cast<qint64>(stat.size);
    }
    // A constructor that throws gets no destructor call, so every throw here happens while no part
    // is open.
    file_ = zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0);
    if (file_ == nullptr) {
        throw XlsxError(
            QStringLiteral("Cannot read %1 in the workbook: %2").arg(name_, QString::fromUtf8(zip_strerror(archive))));
    }
}

XlsxPartSource::~XlsxPartSource()
{
    if (file_ != nullptr) {
        zip_fclose(file_);
    }
}

QByteArray XlsxPartSource::read()
{
    QByteArray chunk(static_cast<int>(READ_CHUNK), Qt::Uninitialized);
    const zip_int64_t n = zip_fread(file_, chunk.data(), static_cast<zip_uint64_t>(chunk.size()));
    if (n < 0) {
        throw XlsxError(QStringLiteral("Cannot read %1 in the workbook: %2")
                            .arg(name_, QString::fromUtf8(zip_file_strerror(file_))));
    }
    // Charges the bytes that really came out, since the declared size may be absent or wrong.
    budget_.spend(n);
    read_ += n;
    // Checked chunk by chunk, so a part that lies about its size is refused after one chunk
    // too many instead of after it filled the memory.
    if (declared_ >= 0 && read_ > declared_) {
        throw XlsxError(
            QStringLiteral("The workbook is damaged: %1 expands beyond the size the archive declares for it")
                .arg(name_));
    }
    // Matters for parts without a declared size; a declared one was held to this limit in the
    // constructor.
    if (read_ > max_bytes_) {
        part_too_large();
    }
    // At the end of the part n is 0, and the empty array tells the caller so.
    chunk.resize(static_cast<int>(n));
    return chunk;
}

void XlsxPartSource::part_too_large() const
{
    throw XlsxError(
        QStringLiteral("The workbook is too large: %1 expands to more than %2 MB").arg(name_, mebibytes(max_bytes_)));
}

// open_archive throws instead of returning null, so a constructed package has an archive and the
// destructor needs no check.
XlsxPackage::XlsxPackage(const QString& path, const XlsxReadLimits& limits)
    : max_part_bytes_(limits.max_part_bytes), budget_(limits.max_uncompressed_bytes), archive_(open_archive(path))
{
}

XlsxPackage::~XlsxPackage()
{
    zip_discard(archive_);
}

zip_int64_t XlsxPackage::locate(const QString& part) const
{
    const QByteArray name = part.toUtf8();
    // Case is ignored, so a relationship to xl/Workbook.xml finds xl/workbook.xml. The index is
    // negative when nothing matches, which is what has() tests.
    return zip_name_locate(archive_, name.constData(), ZIP_FL_NOCASE);
}

XlsxPartSource XlsxPackage::open(const QString& part)
{
    if (!has(part)) {
        throw XlsxError(QStringLiteral("The workbook is damaged: it has no %1").arg(part));
    }
    // Built directly in the caller's object: XlsxPartSource can be neither copied nor moved, so
    // returning a named local would not compile.
    return XlsxPartSource(archive_, locate(part), part, budget_, max_part_bytes_);
}

std::vector<XlsxRelationship> XlsxPackage::relationships(const QString& part)
{
    std::vector<XlsxRelationship> rels;
    if (!has(part)) {
        return rels;
    }
    XlsxPartSource source = open(part);
    XlsxXmlPull xml(source);
    while (xml.next() != QXmlStreamReader::EndDocument) {
        // An external target points outside the package and must not be joined to a folder as if
        // it were a part name.
        if (xml.at_start("Relationship") && xml.attribute("TargetMode") != QLatin1String("External")) {
            rels.push_back({xml.attribute("Id"), xml.attribute("Type"), xml.attribute("Target")});
        }
    }
    return rels;
}

QString XlsxPackage::join_path(const QString& base_dir, const QString& target)
{
    // A target with a leading slash counts from the package root, any other from base_dir: "xl"
    // with "../docs/a.xml" gives "docs/a.xml".
    QString path = target.startsWith(QLatin1Char('/')) ? target : base_dir + QLatin1Char('/') + target;
    path = QDir::cleanPath(path);
    // Names in the archive have no leading slash, but an absolute target or an empty base_dir
    // leaves one here.
    while (path.startsWith(QLatin1Char('/'))) {
        path.remove(0, 1);
    }
    return path;
}

QString XlsxPackage::directory_of(const QString& part)
{
    // "xl/workbook.xml" gives "xl"; a part at the root gives an empty folder, which join_path
    // accepts.
    const int slash = part.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : part.left(slash);
}

}  // namespace tarvo
