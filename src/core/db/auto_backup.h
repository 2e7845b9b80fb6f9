#pragma once
// The automatic backups: copies named AUTO_BACKUP_FILE_PREFIX + the local date and time in the
// backup folder, taken when the newest is a day old, of which the newest AUTO_BACKUPS_KEPT stay.
// The user's own files there (manual backups, pre-restore copies) are never touched.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <atomic>
#include <optional>
#include <vector>

namespace tarvo {

class Database;

// Starts like a manual backup's name, so the backup list and restore treat both alike.
inline const QString AUTO_BACKUP_FILE_PREFIX = QStringLiteral("tarvo_ims_backup_auto_");
// The automatic backups of one database file: its name, then "_backup_auto_" (for tarvo_ims.db
// AUTO_BACKUP_FILE_PREFIX).
QString auto_backup_file_prefix(const QString& db_path);
constexpr int AUTO_BACKUPS_KEPT = 14;
constexpr qint64 AUTO_BACKUP_AGE_SECS = 24 * 60 * 60;
constexpr int AUTO_BACKUP_AGE_HOURS = AUTO_BACKUP_AGE_SECS / 3600;

struct AutoBackupFile {
    QString path;
    QString name;
    QDateTime taken;  // local time, from the name
};

// The automatic backups in backup_dir, newest first by the moment in their names. A file whose
// name does not read as one (renamed, or any other file) is not listed, so it is never pruned.
std::vector<AutoBackupFile> list_auto_backups(const QString& backup_dir,
                                              const QString& prefix = AUTO_BACKUP_FILE_PREFIX);

struct AutoBackupPlan {
    bool due = false;   // a new automatic backup is to be taken now
    QStringList prune;  // paths of automatic backups beyond the newest AUTO_BACKUPS_KEPT
};

// The rule. Due when no automatic backup in backup_dir was taken within the 24 hours before
// `now` (one dated more than an hour after `now`, from a clock that was wrong, does not count).
// Prune every automatic backup beyond the newest AUTO_BACKUPS_KEPT, except `keep` (the one just
// taken, which stays even when a wrong clock dated it before the others), and the hidden partial
// copies of interrupted backups that were not written to for a day.
AutoBackupPlan plan_auto_backups(const QString& backup_dir, const QDateTime& now, const QString& keep = QString(),
                                 const QString& prefix = AUTO_BACKUP_FILE_PREFIX);

// Whether automatic backup is on: on unless the setting "backup_auto_enabled" is "0". Throws
// DatabaseError when the setting cannot be read.
bool auto_backup_enabled(Database& db);

struct AutoBackupResult {
    QString path;        // the backup taken; empty when none was due or it failed
    QString error;       // why it failed; empty otherwise
    QStringList pruned;  // the older automatic backups deleted
};

// Takes an automatic backup of the database at db_path into backup_dir when one is due, then
// prunes. The copy goes through SQLite's backup interface in steps into a temporary file that is
// renamed into place when complete. Never throws; safe in a thread of its own (it opens its own
// connections). When `cancel` is set, stops and leaves no partial file.
AutoBackupResult run_auto_backup(const QString& db_path, const QString& backup_dir,
                                 const std::atomic<bool>* cancel = nullptr);

}  // namespace tarvo
