/*
 * Takes a dated copy of the database when the backup folder holds no recent one, then deletes the
 * copies beyond the number kept. The file names are the only record: listing parses the moment out
 * of each name, planning turns that list into a due flag and a prune list, and the run acts on
 * both. It plans twice, since the copy it has just taken shifts which older ones fall past the
 * limit. A database file and a server are copied by different routes, which both return an empty
 * path when cancelled.
 */
#include "core/db/auto_backup.h"

#include "core/base/file_targets.h"
#include "core/db/backup_restore.h"
#include "core/db/database.h"
#include "core/db/settings.h"
#include "core/db/server_backup.h"
#include "core/db/stepwise_copy.h"
#include "core/storage/storage_connection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <algorithm>

namespace tarvo {

namespace {

// Daylight-saving time turned back makes a backup of the last hour look up to an hour ahead.
constexpr qint64 CLOCK_SLACK_SECS = 60 * 60;

const QString BACKUP_FAILED = QStringLiteral("Backup failed: ");

}  // namespace

// A file shop.v2.db gives "shop.v2_backup_auto_", so databases with different names can share one
// backup folder without pruning each other's copies.
QString auto_backup_file_prefix(const QString& db_path)
{
    return backup_file_prefix(db_path) + QStringLiteral("auto_");
}

std::vector<AutoBackupFile> list_auto_backups(const QString& backup_dir, const QString& prefix)
{
    // The prefix is escaped because a database name may hold dots or brackets. The anchors keep
    // out partial copies, whose names start with a dot, and six digits at most keep the sequence
    // within an int.
    const QRegularExpression name_pattern(QStringLiteral("^") + QRegularExpression::escape(prefix)
                                          + QStringLiteral("(\\d{8}_\\d{6})(?:_(\\d{1,6}))?\\.db$"));
    struct Found {
        AutoBackupFile file;
        int sequence;  // the "_2", "_3" of copies within one second
    };
    std::vector<Found> found;
    const QDir dir(backup_dir);
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::NoSymLinks, QDir::Name)) {
        const QRegularExpressionMatch match = name_pattern.match(info.fileName());
        if (!match.hasMatch()) {
            continue;
        }
        // Eight digits need not be a date: 20240231 matches the pattern but is rejected here.
        const QDateTime taken = QDateTime::fromString(match.captured(1), QStringLiteral("yyyyMMdd_HHmmss"));
        if (!taken.isValid()) {
            continue;
        }
        const int sequence = match.captured(2).isEmpty() ? 1 : match.captured(2).toInt();
        found.push_back(Found{AutoBackupFile{info.absoluteFilePath(), info.fileName(), taken}, sequence});
    }
    // Sequences compare as numbers: within one second "_10" is newer than "_2", though by name it
    // sorts before it.
    std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        if (a.file.taken != b.file.taken) {
            return a.file.taken > b.file.taken;
        }
        return a.sequence > b.sequence;
    });
    std::vector<AutoBackupFile> files;
    files.reserve(found.size());
    for (Found& entry : found) {
        files.push_back(std::move(entry.file));
    }
    return files;
}

AutoBackupPlan plan_auto_backups(const QString& backup_dir, const QDateTime& now, const QString& keep,
                                 const QString& prefix)
{
    AutoBackupPlan plan;
    const std::vector<AutoBackupFile> files = list_auto_backups(backup_dir, prefix);
    // An age of exactly 24 hours is due, and so is an empty folder. A copy dated 40 minutes ahead
    // (age -2400) still counts as recent; one dated two hours ahead (-7200) does not.
    plan.due = std::none_of(files.begin(), files.end(), [&](const AutoBackupFile& file) {
        const qint64 age = file.taken.secsTo(now);
        return age < AUTO_BACKUP_AGE_SECS && age >= -CLOCK_SLACK_SECS;
    });
    // Made absolute because the listed paths are, and the two are compared as text.
    const QString kept = keep.isEmpty() ? QString() : QFileInfo(keep).absoluteFilePath();
    // With 16 files, indexes 14 and 15 go, the two oldest. If one of them is the kept path, 15
    // files stay.
    for (std::size_t i = AUTO_BACKUPS_KEPT; i < files.size(); ++i) {
        if (files[i].path != kept) {
            plan.prune << files[i].path;
        }
    }
    // What a copy cut short by a crash left behind. A copy under way writes to its file all the
    // time, so one untouched for a day is no longer being written.
    const QDir dir(backup_dir);
    const QStringList partial = {QStringLiteral(".") + prefix + QStringLiteral("*")};
    for (const QFileInfo& info : dir.entryInfoList(partial, QDir::Files | QDir::Hidden | QDir::NoSymLinks)) {
        if (info.lastModified().secsTo(now) >= AUTO_BACKUP_AGE_SECS) {
            plan.prune << info.absoluteFilePath();
        }
    }
    return plan;
}

bool auto_backup_enabled(Database& db)
{
    return get_setting(db, SETTING_BACKUP_AUTO_ENABLED).value_or(QString()) != QLatin1String("0");
}

namespace {

// A copy of the file in steps, renamed into place when complete; empty when cancelled.
QString take_file_copy(const QString& db_path, const QString& backup_dir, const QString& prefix,
                       const std::atomic<bool>* cancel)
{
    if (!QFileInfo(db_path).isFile()) {
        throw DatabaseError(QStringLiteral("Database file not found: %1").arg(db_path));
    }
    QString target = BackupRestoreManager::unused_copy_path(backup_dir, prefix);
    // Created in the backup folder itself, because a rename cannot cross file systems. The leading
    // dot and prefix let a later plan find it after a crash.
    QTemporaryFile copy(
        QDir(backup_dir).filePath(QStringLiteral(".") + QFileInfo(target).fileName() + QStringLiteral(".XXXXXX")));
    if (!copy.open()) {
        throw DatabaseError(QStringLiteral("Cannot write to %1: %2").arg(backup_dir, copy.errorString()));
    }
    const QString copy_error = copy_database_in_steps(db_path, copy.fileName(), cancel);
    // The temporary file object deletes only its own file, so a journal beside it is removed here,
    // before any of the exits below.
    QFile::remove(copy.fileName() + QStringLiteral("-journal"));
    // Tested before the error text, so a cancelled copy is reported as cancelled and not as a
    // failure.
    if (cancel != nullptr && cancel->load()) {
        return QString();  // the temporary file goes with `copy`
    }
    if (!copy_error.isEmpty()) {
        throw DatabaseError(copy_error);
    }
    // The rename would replace an existing file.
    if (QFileInfo::exists(target)) {  // a backup of that name was written meanwhile
        target = BackupRestoreManager::unused_copy_path(backup_dir, prefix);
    }
    settle_copy(copy, db_path, target);
    return target;
}

// A server's content in a new file of the program's format; empty when cancelled.
QString take_server_copy(const QString& location, const QString& backup_dir, const QString& prefix,
                         const std::atomic<bool>* cancel)
{
    const QString target = BackupRestoreManager::unused_copy_path(backup_dir, prefix);
    try {
        write_content_file(location, target, {}, [cancel] { return cancel != nullptr && cancel->load(); });
    } catch (const DatabaseError& error) {
        // Interruption is how a cancel comes back from the writer; other errors go on to the
        // caller.
        if (error.kind() != ErrorKind::Interrupted) {
            throw;
        }
        return QString();
    }
    return target;
}

}  // namespace

AutoBackupResult run_auto_backup(const QString& db_path, const QString& backup_dir, const std::atomic<bool>* cancel)
{
    AutoBackupResult result;
    const QString prefix = auto_backup_file_prefix(db_path);
    try {
        if (plan_auto_backups(backup_dir, QDateTime::currentDateTime(), QString(), prefix).due) {
            if (!QDir().mkpath(backup_dir)) {
                throw DatabaseError(QStringLiteral("Cannot create the folder %1").arg(backup_dir));
            }
            result.path = is_server_location(db_path) ? take_server_copy(db_path, backup_dir, prefix, cancel)
                                                      : take_file_copy(db_path, backup_dir, prefix, cancel);
            if (result.path.isEmpty()) {
                return result;  // cancelled: nothing was written
            }
        }
    } catch (const DatabaseError& error) {
        result.error = BACKUP_FAILED + error.message();
        return result;  // nothing is pruned after a failure: the older backups are all there is
    }

    // Passing the new path protects it; when none was due the path is empty and pruning still
    // runs.
    for (const QString& path : plan_auto_backups(backup_dir, QDateTime::currentDateTime(), result.path, prefix).prune) {
        // A file that cannot be deleted is left out of the result and does not stop the others.
        if (QFile::remove(path)) {
            result.pruned << path;
        }
    }
    if (!result.pruned.isEmpty()) {
        sync_folder(backup_dir);
    }
    return result;
}

}  // namespace tarvo
