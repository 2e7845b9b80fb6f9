#include "core/base/file_targets.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tarvo {

namespace {

enum class Kind { Missing, Regular, Other };

Kind kind_of(const QString& path)
{
#ifdef Q_OS_UNIX
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        return Kind::Missing;
    }
    return S_ISREG(st.st_mode) ? Kind::Regular : Kind::Other;
#else
    const QFileInfo info(path);
    if (!info.exists()) {
        return Kind::Missing;
    }
    return info.isFile() ? Kind::Regular : Kind::Other;
#endif
}

// The path with links followed; empty when a link leads nowhere.
QString resolved(const QString& path)
{
    const QFileInfo info(path);
    if (info.isSymLink()) {
        return info.canonicalFilePath();
    }
    return info.absoluteFilePath();
}

// The first link on the way to the file that the kernel's protection of shared folders would
// not follow: a link in a sticky folder anyone may write to (/tmp) that belongs neither to us nor
// to the folder's owner may have been planted by another user to make us overwrite their target.
QString unsafe_link(const QString& path)
{
#ifdef Q_OS_UNIX
    QString current = QFileInfo(path).absoluteFilePath();
    for (int hops = 0; hops < 40; ++hops) {
        struct stat link {};
        if (::lstat(QFile::encodeName(current).constData(), &link) != 0 || !S_ISLNK(link.st_mode)) {
            return QString();
        }
        const QString folder = QFileInfo(current).absolutePath();
        struct stat dir {};
        if (::stat(QFile::encodeName(folder).constData(), &dir) == 0 && (dir.st_mode & S_ISVTX) != 0
            && (dir.st_mode & S_IWOTH) != 0 && link.st_uid != ::geteuid() && link.st_uid != dir.st_uid) {
            return current;
        }
        const QString next = QFileInfo(current).symLinkTarget();
        if (next.isEmpty()) {
            return QString();
        }
        current = next;
    }
#else
    Q_UNUSED(path);
#endif
    return QString();
}

}  // namespace

FileTarget output_file_target(const QString& path)
{
    const QString link = unsafe_link(path);
    if (!link.isEmpty()) {
        return {QFileInfo(path).absoluteFilePath(),
                QStringLiteral("Cannot write %1: it is a link another user made in a shared folder (%2); "
                               "it was not followed. Choose another file name.")
                    .arg(path, link)};
    }
    const QString target = resolved(path);
    if (target.isEmpty()) {
        return {QFileInfo(path).absoluteFilePath(),
                QStringLiteral("Cannot write %1: it is a link to a file that does not exist").arg(path)};
    }
    if (kind_of(target) == Kind::Other) {
        return {
            target,
            QStringLiteral("Cannot write %1: it is not a regular file (a folder, device or pipe) and was left as it is")
                .arg(path)};
    }
    return {target, QString()};
}

FileTarget input_file(const QString& path)
{
    const QString source = resolved(path);
    switch (source.isEmpty() ? Kind::Missing : kind_of(source)) {
    case Kind::Missing:
        return {QFileInfo(path).absoluteFilePath(), QStringLiteral("File not found: %1").arg(path)};
    case Kind::Other:
        return {source, QStringLiteral("%1 is not a regular file (a folder, device or pipe)").arg(path)};
    case Kind::Regular:
        break;
    }
    return {source, QString()};
}

namespace {

#ifdef Q_OS_UNIX
constexpr int OPEN_FILE = O_RDONLY;
constexpr int OPEN_FOLDER = O_RDONLY | O_DIRECTORY;
#else
constexpr int OPEN_FILE = 0;
constexpr int OPEN_FOLDER = 0;
#endif

// Flushes what the kernel holds of a file or a folder (its entries: a new name) to the disk.
bool sync_path(const QString& path, int flags)
{
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
#else
    Q_UNUSED(path);
    Q_UNUSED(flags);
    return true;
#endif
}

}  // namespace

bool sync_file(const QString& path)
{
    return sync_path(path, OPEN_FILE);
}

bool sync_folder(const QString& dir)
{
    return sync_path(dir, OPEN_FOLDER);
}

}  // namespace tarvo
