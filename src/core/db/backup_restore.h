#pragma once
// Whole-file copies of the database in the folder "backups" beside it, and the restore of one.

#include "core/base/config.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <vector>

class QTemporaryFile;

namespace tarvo {

class Database;

inline const QString BACKUP_FOLDER_NAME = QStringLiteral("backups");
inline const QString BACKUP_FILE_PREFIX = QStringLiteral("tarvo_ims_backup_");
inline const QString PRE_RESTORE_FILE_PREFIX = QStringLiteral("tarvo_ims_pre_restore_");

// The names of a database file's copies start with the file's own name, so that two database
// files in one folder keep their backups apart in the shared "backups" folder: for
// tarvo_ims.db they are BACKUP_FILE_PREFIX and PRE_RESTORE_FILE_PREFIX, for stock.db
// "stock_backup_" and "stock_pre_restore_".
QString backup_file_prefix(const QString& db_path);
QString pre_restore_file_prefix(const QString& db_path);

struct BackupEntry {
    QString path;
    QString name;
    qint64 size = 0;
    QDateTime created;  // local time: creation, or the last status change where there is none
};

// Bytes copied so far and bytes in all.
using CopyProgress = std::function<void(qint64 done, qint64 total)>;

class BackupRestoreManager {
public:
    // Backups of the file at db_path; creates the backup folder when missing. `connection`,
    // when given, is the program's own open connection to that file: no backup is taken while
    // it holds an open transaction, and a restore closes it before the copy and reopens it
    // after.
    // The backups go to `backup_dir` when given, else to the folder "backups" beside the file (a
    // server database's beside DB_PATH()).
    explicit BackupRestoreManager(const QString& db_path = DB_PATH(), Database* connection = nullptr,
                                  const QString& backup_dir = QString());

    const QString& db_path() const { return db_path_; }
    const QString& backup_dir() const { return backup_dir_; }

    // Copies the database file (times and permission bits kept) to target, or to a new
    // backup file when target is empty, and checks the copy by opening it as a database. A server
    // database's content is written row by row into a new file of the program's format (progress
    // in rows).
    // Returns the path written. Throws DatabaseError "Backup failed: <reason>".
    QString create_backup(const QString& target = QString(), const CopyProgress& progress = {});

    // Replaces the database's content with a backup's. Refused before anything changes: a path
    // that is not a regular file, a file of 0 bytes, a file that is not a database, and a
    // database without this program's tables ("Izabrana datoteka nije baza ovog programa").
    // The current content is first copied aside (pre-restore copy, under a read lock); then
    // every page is written through the program's own connection by SQLite's online backup,
    // under its write lock, waiting the usual busy time for another writer. All or nothing:
    // when anything fails, the database is as it was.
    // Into a server database the file's content is copied row by row, in one transaction under
    // the server's write lock, after the server's content was written aside into a file.
    // Returns true. Throws DatabaseError "Restore failed: <reason>".
    bool restore_backup(const QString& backup_path, const CopyProgress& progress = {});

    // The pre-restore copy the last successful restore wrote; empty when there was no file to
    // copy aside (or no restore yet).
    const QString& last_pre_restore_path() const { return last_pre_restore_path_; }

    // This database's backup files (not pre-restore copies, not another database's), newest first.
    std::vector<BackupEntry> list_backups() const;

    // "tarvo_ims_backup_20250314_093005.db" for that moment.
    static QString backup_file_name(const QDateTime& moment, const QString& prefix = BACKUP_FILE_PREFIX);
    // A path in dir named for the current moment that replaces no file: a second copy within
    // the same second gets "_2", "_3", ... before ".db".
    static QString unused_copy_path(const QString& dir, const QString& prefix = BACKUP_FILE_PREFIX);

private:
    void ensure_backup_dir() const;
    void check_no_open_transaction(const char* failure_prefix) const;

    QString db_path_;
    QString backup_dir_;
    Database* connection_;
    QString last_pre_restore_path_;
};

// Makes a finished temporary copy of `from` the file `to`: flushed to disk, with the source's
// times and permission bits, renamed over `to` in one step, and the folder flushed after the
// rename. Throws DatabaseError "Cannot write <to>: <reason>".
void settle_copy(QTemporaryFile& copy, const QString& from, const QString& to);

}  // namespace tarvo
