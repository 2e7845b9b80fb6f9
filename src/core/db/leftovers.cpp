/*
 * Two independent sweeps for abandoned copies, which judge their targets differently. Check
 * folders in the temporary directory are matched to a process id in their name and go only when
 * that process is gone; partial copies in a backup folder go by the time since they were last
 * written. check_copy_dir_template builds the names that remove_stale_check_copies parses, so the
 * two must change together. Both sweeps count only removals that succeeded.
 */
#include "core/db/leftovers.h"

#include "core/base/file_targets.h"
#include "core/db/backup_restore.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <unistd.h>
#endif

namespace tarvo {

namespace {

const QString CHECK_DIR_PREFIX = QStringLiteral("tarvo-ims-check-");

// Signal 0 delivers nothing and only tests whether the process exists. Only ESRCH counts as gone:
// EPERM would mean it runs under another user. Zero and negative ids are refused because kill()
// takes them as process groups. On other platforms the answer is always false, so no check folder
// is removed there.
bool process_gone(qint64 pid)
{
#ifdef Q_OS_UNIX
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
#else
    Q_UNUSED(pid);
    return false;
#endif
}

}  // namespace

QString check_copy_dir_template()
{
    return QDir(QDir::tempPath())
        .filePath(CHECK_DIR_PREFIX + QString::number(QCoreApplication::applicationPid()) + QStringLiteral("-XXXXXX"));
}

int remove_stale_check_copies()
{
    // For example, "tarvo-ims-check-4321-aB3xYz" captures 4321; the six closing characters stand
    // where the template has XXXXXX.
    static const QRegularExpression name(QStringLiteral("^") + QRegularExpression::escape(CHECK_DIR_PREFIX)
                                         + QStringLiteral("(\\d+)-[A-Za-z0-9]{6}$"));
    int removed = 0;
    const QDir temp(QDir::tempPath());
    for (const QFileInfo& info : temp.entryInfoList({CHECK_DIR_PREFIX + QStringLiteral("*")},
                                                    QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks)) {
        const QRegularExpressionMatch match = name.match(info.fileName());
#ifdef Q_OS_UNIX
        if (info.ownerId() != ::getuid()) {
            continue;  // another user's folder is not ours to judge
        }
#endif
        if (match.hasMatch() && process_gone(match.captured(1).toLongLong())
            && QDir(info.absoluteFilePath()).removeRecursively()) {
            ++removed;
        }
    }
    return removed;
}

int remove_partial_copies(const QString& backup_dir, const QString& db_path)
{
    const QDir dir(backup_dir);
    if (!dir.exists()) {
        return 0;
    }
    // Copies are written as "." + the final name + ".XXXXXX" (and SQLite may add "-journal").
    const QStringList patterns = {QStringLiteral(".") + backup_file_prefix(db_path) + QStringLiteral("*"),
                                  QStringLiteral(".") + pre_restore_file_prefix(db_path) + QStringLiteral("*")};
    const QDateTime now = QDateTime::currentDateTime();
    int removed = 0;
    // QDir::Hidden is needed because the names begin with a dot. At an age of 599 seconds a file
    // stays, at 600 it goes; one dated in the future has a negative age and stays.
    for (const QFileInfo& info : dir.entryInfoList(patterns, QDir::Files | QDir::Hidden | QDir::NoSymLinks)) {
        if (info.lastModified().secsTo(now) >= PARTIAL_COPY_AGE_SECS && QFile::remove(info.absoluteFilePath())) {
            ++removed;
        }
    }
    if (removed > 0) {
        sync_folder(backup_dir);
    }
    return removed;
}

}  // namespace tarvo
