#include "core/db/backup_restore.h"

#include "core/audit/audit_records.h"
#include "core/base/file_targets.h"
#include "core/db/database.h"
#include "core/db/leftovers.h"
#include "core/db/server_backup.h"
#include "core/storage/content_copy.h"
#include "core/storage/server_location.h"
#include "core/storage/storage_connection.h"

#include <QDir>
#include <QHash>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace tarvo {

namespace {

constexpr qint64 COPY_CHUNK = 1024 * 1024;

const QString BACKUP_FAILED = QStringLiteral("Backup failed: ");
const QString RESTORE_FAILED = QStringLiteral("Restore failed: ");
const QString NOT_OUR_DATABASE = QStringLiteral("Izabrana datoteka nije baza ovog programa");
const QString WRITER_BUSY =
    QStringLiteral("another program is saving a change to the database; nothing was changed, try again later");

// Tables every file of this program has; a database without them belongs to something else.
const char* const OWN_TABLES[] = {"items", "warehouses", "documents", "stock_layers"};

QString file_stem(const QString& db_path)
{
    return is_server_location(db_path) ? server_database_name(db_path) : QFileInfo(db_path).completeBaseName();
}

// A server's backups go to the folder beside the file this computer would otherwise use.
QString backup_folder_of(const QString& db_path)
{
    const QString beside = is_server_location(db_path) ? DB_PATH() : db_path;
    return QFileInfo(beside).absoluteDir().filePath(BACKUP_FOLDER_NAME);
}

// "ok" from the engine's full check of every page and index, or what it found.
QString integrity_of(StorageConnection& connection)
{
    try {
        const QStringList problems = connection.integrity_problems(5);
        return problems.isEmpty() ? QStringLiteral("ok") : problems.join(QStringLiteral("; "));
    } catch (const DatabaseError& error) {
        return error.message();  // what stopped the check is what was found
    }
}

// The program's own triggers (those that keep the record of each pair's last movement), by name
// with their exact text, as a new file gets them.
const QHash<QString, QString>& own_triggers()
{
    static const QHash<QString, QString> triggers = [] {
        QHash<QString, QString> found;
        Database memory(QStringLiteral(":memory:"));
        for (const SchemaObject& object : memory.storage().schema_objects()) {
            if (object.type == QLatin1String("trigger")) {
                found.insert(object.name, object.sql);
            }
        }
        return found;
    }();
    return triggers;
}

// Triggers and views other than the program's own came from elsewhere and would run or show
// inside the program after a restore; an own trigger whose text was changed counts as foreign.
QStringList foreign_schema_objects(StorageConnection& connection)
{
    QStringList names;
    for (const SchemaObject& object : connection.schema_objects()) {
        if (object.type != QLatin1String("trigger") && object.type != QLatin1String("view")) {
            continue;
        }
        const auto own = own_triggers().constFind(object.name);
        if (object.type == QLatin1String("trigger") && own != own_triggers().cend() && *own == object.sql) {
            continue;
        }
        names << object.type + QLatin1Char(' ') + object.name;
    }
    return names;
}

QString system_error()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

}  // namespace

QString backup_file_prefix(const QString& db_path)
{
    return file_stem(db_path) + QStringLiteral("_backup_");
}

QString pre_restore_file_prefix(const QString& db_path)
{
    return file_stem(db_path) + QStringLiteral("_pre_restore_");
}

void settle_copy(QTemporaryFile& copy, const QString& from, const QString& to)
{
#ifdef Q_OS_UNIX
    if (::fsync(copy.handle()) != 0) {
        throw DatabaseError(QStringLiteral("Cannot write %1: %2").arg(to, system_error()));
    }
#endif
    if (!from.isEmpty()) {
        const QFileInfo info(from);
        copy.setPermissions(QFile::permissions(from));
        copy.setFileTime(info.lastRead(), QFileDevice::FileAccessTime);
        copy.setFileTime(info.lastModified(), QFileDevice::FileModificationTime);
    }
    copy.close();
    const QFileInfo target(to);
    const QByteArray temp_name = QFile::encodeName(copy.fileName());
    const QByteArray target_name = QFile::encodeName(target.absoluteFilePath());
    if (std::rename(temp_name.constData(), target_name.constData()) != 0) {
        throw DatabaseError(QStringLiteral("Cannot write %1: %2").arg(to, system_error()));
    }
    copy.setAutoRemove(false);  // it has become the target
    if (!sync_folder(target.absolutePath())) {
        throw DatabaseError(QStringLiteral("Cannot write %1: %2").arg(to, system_error()));
    }
}

namespace {

// Copies byte for byte through a temporary file beside the target, keeping the source's
// modification and access times and permission bits, and moves it over the target in one
// step: the target is either the complete copy or as it was.
void copy_file_keeping_times(const QString& from, const QString& to, const CopyProgress& progress)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) {
        throw DatabaseError(QStringLiteral("Cannot read %1: %2").arg(from, source.errorString()));
    }
    const QFileInfo target(to);
    QTemporaryFile copy(
        target.absoluteDir().filePath(QStringLiteral(".") + target.fileName() + QStringLiteral(".XXXXXX")));
    if (!copy.open()) {
        throw DatabaseError(QStringLiteral("Cannot write to %1: %2").arg(target.absolutePath(), copy.errorString()));
    }
    const qint64 total = source.size();
    qint64 done = 0;
    QByteArray buffer;
    for (;;) {
        buffer = source.read(COPY_CHUNK);
        if (buffer.isEmpty()) {
            if (source.error() != QFileDevice::NoError) {
                throw DatabaseError(QStringLiteral("Cannot read %1: %2").arg(from, source.errorString()));
            }
            break;
        }
        if (copy.write(buffer) != buffer.size()) {
            throw DatabaseError(QStringLiteral("Cannot write %1: %2").arg(to, copy.errorString()));
        }
        done += buffer.size();
        if (progress) {
            progress(done, total);
        }
    }
    if (!copy.flush()) {
        throw DatabaseError(QStringLiteral("Cannot write %1: %2").arg(to, copy.errorString()));
    }
    settle_copy(copy, from, to);
}

// Copies every page from one open connection to another in one step: the destination is written
// in one transaction under its write lock (waiting the busy time for another writer), so it ends
// as the old or the new content, never a mix. A server takes the content row by row, as one
// transaction too.
void backup_pages(StorageConnection& from, StorageConnection& to, const CopyProgress& progress = {})
{
    try {
        if (to.engine() == StorageEngine::Sqlite && from.engine() == StorageEngine::Sqlite) {
            to.replace_content_from(from);
        } else {
            replace_content(from, to, progress);
        }
    } catch (const DatabaseError& error) {
        if (error.kind() == ErrorKind::Busy) {
            throw DatabaseError(WRITER_BUSY, ErrorKind::Busy, error.engine_code());
        }
        throw;
    }
}

// A consistent copy of the database file at `from`, taken under a read lock through the
// online backup into a temporary file beside `to`, flushed, and renamed over `to` (the folder
// flushed after): `to` is either the complete copy or absent. Times and permission bits kept.
void copy_database_file(const QString& from, const QString& to)
{
    const std::unique_ptr<StorageConnection> source = open_storage(from, StorageAccess::ReadWrite);
    source->begin_read();  // the read lock is held from here to the end of the copy

    const QFileInfo target(to);
    QTemporaryFile copy(
        target.absoluteDir().filePath(QStringLiteral(".") + target.fileName() + QStringLiteral(".XXXXXX")));
    if (!copy.open()) {
        throw DatabaseError(QStringLiteral("Cannot write to %1: %2").arg(target.absolutePath(), copy.errorString()));
    }
    {
        const std::unique_ptr<StorageConnection> destination = open_storage(copy.fileName(), StorageAccess::ReadWrite);
        backup_pages(*source, *destination);
    }
    settle_copy(copy, from, to);
}

// A server's content into a new file, checked as a copy of a file is.
void write_server_backup(const QString& location, const QString& path, const CopyProgress& progress)
{
    write_content_file(location, path, progress);
    const std::unique_ptr<StorageConnection> copy = open_storage(path, StorageAccess::ReadOnly);
    const QString integrity = integrity_of(*copy);
    if (integrity != QLatin1String("ok")) {
        QFile::remove(path);
        throw DatabaseError(QStringLiteral("The copy cannot be read as a database: ") + integrity);
    }
}

void remove_copy(const QString& path)
{
    if (!path.isEmpty() && QFile::remove(path)) {
        sync_folder(QFileInfo(path).absolutePath());
    }
}

// Under the server's write lock from the copy aside to the end: the copy aside holds exactly
// the content that is replaced, and no workstation writes in between.
void restore_into_server(StorageConnection& chosen, StorageConnection& server, const QString& pre_restore,
                         const CopyProgress& progress)
{
    try {
        server.begin_write();
    } catch (const DatabaseError& error) {
        if (error.kind() == ErrorKind::Busy) {
            throw DatabaseError(WRITER_BUSY, ErrorKind::Busy, error.engine_code());
        }
        throw;
    }
    try {
        write_content_file(server, pre_restore);
        backup_pages(chosen, server, progress);
        server.commit();
    } catch (...) {
        server.rollback();
        throw;
    }
}

QDateTime created_time(const QFileInfo& info)
{
    QDateTime created = info.birthTime();
    if (!created.isValid()) {
        created = info.metadataChangeTime();
    }
    return created.toLocalTime();
}

}  // namespace

BackupRestoreManager::BackupRestoreManager(const QString& db_path, Database* connection, const QString& backup_dir)
    : db_path_(is_server_location(db_path) ? db_path : QFileInfo(db_path).absoluteFilePath()),
      backup_dir_(backup_dir.isEmpty() ? backup_folder_of(db_path) : QFileInfo(backup_dir).absoluteFilePath()),
      connection_(connection)
{
    QDir().mkpath(backup_dir_);  // a failure shows when a backup is made
    remove_partial_copies(backup_dir_, db_path_);
}

QString BackupRestoreManager::backup_file_name(const QDateTime& moment, const QString& prefix)
{
    return prefix + moment.toString(QStringLiteral("yyyyMMdd_HHmmss")) + QStringLiteral(".db");
}

QString BackupRestoreManager::unused_copy_path(const QString& dir, const QString& prefix)
{
    // A pre-restore copy may be the only way back: never write over an earlier one.
    const QString name = backup_file_name(QDateTime::currentDateTime(), prefix);
    const QString stem = name.left(name.size() - 3);  // without ".db"
    QString path = QDir(dir).filePath(name);
    for (int n = 2; QFileInfo::exists(path); ++n) {
        path = QDir(dir).filePath(stem + QLatin1Char('_') + QString::number(n) + QStringLiteral(".db"));
    }
    return path;
}

void BackupRestoreManager::ensure_backup_dir() const
{
    if (!QDir().mkpath(backup_dir_)) {
        throw DatabaseError(QStringLiteral("Cannot create the folder %1").arg(backup_dir_));
    }
}

void BackupRestoreManager::check_no_open_transaction(const char* failure_prefix) const
{
    if (connection_ != nullptr && connection_->is_open()
        && (connection_->transaction_depth() > 0 || connection_->storage().in_transaction())) {
        throw DatabaseError(QLatin1String(failure_prefix)
                            + QStringLiteral("a change is still being saved; try again when it is finished"));
    }
}

QString BackupRestoreManager::create_backup(const QString& target, const CopyProgress& progress)
{
    check_no_open_transaction("Backup failed: ");
    QString path = target.isEmpty() ? unused_copy_path(backup_dir_, backup_file_prefix(db_path_)) : target;
    try {
        const FileTarget checked = output_file_target(path);
        if (!checked.problem.isEmpty()) {
            throw DatabaseError(checked.problem);
        }
        path = checked.path;
        ensure_backup_dir();
        if (is_server_location(db_path_)) {
            write_server_backup(db_path_, path, progress);
            return path;
        }
        if (!QFileInfo::exists(db_path_)) {
            throw DatabaseError(
                QStringLiteral("Database file not found: %1\nPlease create some data first before creating backup.")
                    .arg(db_path_));
        }
        // A read transaction on a connection of our own keeps every writer from committing
        // while the bytes are copied, so the copy is one consistent state of the file.
        std::unique_ptr<StorageConnection> check;
        try {
            check = open_storage(db_path_, StorageAccess::ReadWrite);
            check->begin_read();
        } catch (const DatabaseError& e) {
            // Only what the engine saw is named: a lock held past the busy time is no damage.
            if (e.kind() == ErrorKind::Busy) {
                throw DatabaseError(WRITER_BUSY, ErrorKind::Busy, e.engine_code());
            }
            throw DatabaseError(QStringLiteral("the database file is not a database, or its first page is damaged"));
        }
        copy_file_keeping_times(db_path_, path, progress);
        check.reset();

        try {
            open_storage(path, StorageAccess::ReadOnly)->table_names();
        } catch (const DatabaseError& e) {
            QFile::remove(path);
            throw DatabaseError(QStringLiteral("The copy cannot be read as a database: ") + e.message(), e.kind(),
                                e.engine_code());
        }
        if (QFileInfo(path).size() != QFileInfo(db_path_).size()) {
            QFile::remove(path);
            throw DatabaseError(QStringLiteral("The copy is not complete"));
        }
        // A copy of a damaged file carries the damage; it is kept (it may still be the best there
        // is), but the backup is not reported as a sound one.
        {
            const std::unique_ptr<StorageConnection> copy = open_storage(path, StorageAccess::ReadOnly);
            const QString integrity = integrity_of(*copy);
            if (integrity != QLatin1String("ok")) {
                throw DatabaseError(QStringLiteral("the database is damaged (%1); the copy %2 was written, but it "
                                                   "carries the same damage")
                                        .arg(integrity, path));
            }
        }
    } catch (const DatabaseError& e) {
        throw DatabaseError(BACKUP_FAILED + e.message(), e.kind(), e.engine_code());
    }
    return path;
}

bool BackupRestoreManager::restore_backup(const QString& backup_path, const CopyProgress& progress)
{
    last_pre_restore_path_.clear();
    const QFileInfo chosen_info(backup_path);
    if (!chosen_info.exists() && !chosen_info.isSymLink()) {
        throw DatabaseError(RESTORE_FAILED + QStringLiteral("Backup file not found: ") + backup_path);
    }
    // Checked before anything is changed: only a regular file is read (a device or a pipe
    // could be endless or never answer), and only a database of this program is taken.
    const FileTarget source = input_file(backup_path);
    if (!source.problem.isEmpty()) {
        throw DatabaseError(RESTORE_FAILED + source.problem);
    }
    const qint64 total = QFileInfo(source.path).size();
    if (total == 0) {
        throw DatabaseError(RESTORE_FAILED + NOT_OUR_DATABASE);
    }
    std::unique_ptr<StorageConnection> chosen;
    try {
        chosen = open_storage(source.path, StorageAccess::ReadOnly);
        const QStringList tables = chosen->table_names();
        for (const char* table : OWN_TABLES) {
            if (!tables.contains(QLatin1String(table))) {
                throw DatabaseError(NOT_OUR_DATABASE);
            }
        }
    } catch (const DatabaseError& e) {
        // "file is not a database" and the like: the file is no database of this program.
        throw DatabaseError(RESTORE_FAILED + NOT_OUR_DATABASE);
    }
    const QString integrity = integrity_of(*chosen);
    if (integrity != QLatin1String("ok")) {
        throw DatabaseError(RESTORE_FAILED
                            + QStringLiteral("Izabrana datoteka je oštećena (provera integriteta nije prošla); "
                                             "ništa nije promenjeno."));
    }
    const QStringList foreign = foreign_schema_objects(*chosen);
    if (!foreign.isEmpty()) {
        throw DatabaseError(RESTORE_FAILED
                            + QStringLiteral("Izabrana datoteka sadrži objekte koje ovaj program ne pravi (%1); "
                                             "ništa nije promenjeno.")
                                  .arg(foreign.join(QStringLiteral(", "))));
    }
    check_no_open_transaction("Restore failed: ");

    // The pages are written through the program's own connection, so the file is never
    // replaced underneath it or underneath another process: SQLite's write lock and journal
    // cover the whole copy.
    std::unique_ptr<Database> own;
    Database* target = connection_;
    QString pre_restore;
    try {
        if (target == nullptr) {
            own = std::make_unique<Database>(db_path_);
            target = own.get();
        }
        target->connect();
        ensure_backup_dir();
        if (is_server_location(db_path_)) {
            pre_restore = unused_copy_path(backup_dir_, pre_restore_file_prefix(db_path_));
            restore_into_server(*chosen, target->storage(), pre_restore, progress);
        } else {
            if (QFileInfo::exists(db_path_)) {
                pre_restore = unused_copy_path(backup_dir_, pre_restore_file_prefix(db_path_));
                copy_database_file(db_path_, pre_restore);
            }
            if (progress) {
                progress(0, total);
            }
            target->forget_statements();  // none may be in use while the pages are replaced
            backup_pages(*chosen, target->storage());
        }
    } catch (const DatabaseError& e) {
        remove_copy(pre_restore);
        // A writer kept the file locked past the busy time (while the copy aside was read).
        throw DatabaseError(RESTORE_FAILED + (e.kind() == ErrorKind::Busy ? WRITER_BUSY : e.message()), e.kind(),
                            e.engine_code());
    }
    if (progress) {
        progress(total, total);
    }

    try {
        target->forget_statements();
        target->ensure_schema();
        // The restored log goes on from where the backup left it, saying who brought it back.
        record_restore(*target, source.path, pre_restore);
    } catch (const DatabaseError& e) {
        // The restored content cannot be worked on: put the previous content back.
        Q_UNUSED(e);
        QString outcome = QStringLiteral("; prethodni sadržaj baze je vraćen.");
        try {
            if (!pre_restore.isEmpty()) {
                const std::unique_ptr<StorageConnection> previous = open_storage(pre_restore, StorageAccess::ReadOnly);
                target->forget_statements();
                backup_pages(*previous, target->storage(), {});
            }
        } catch (const DatabaseError& again) {
            outcome = QStringLiteral("; prethodni sadržaj nije mogao biti vraćen (%1), vratite ga iz kopije %2.")
                          .arg(again.message(), pre_restore);
        }
        throw DatabaseError(RESTORE_FAILED + NOT_OUR_DATABASE + outcome);
    }
    last_pre_restore_path_ = pre_restore;
    return true;
}

std::vector<BackupEntry> BackupRestoreManager::list_backups() const
{
    std::vector<BackupEntry> entries;
    const QDir dir(backup_dir_);
    if (!dir.exists()) {
        return entries;
    }
    const QString prefix = backup_file_prefix(db_path_);
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files, QDir::Name)) {
        const QString name = info.fileName();
        if (!name.startsWith(prefix) || !name.endsWith(QLatin1String(".db"))) {
            continue;
        }
        entries.push_back(BackupEntry{info.absoluteFilePath(), name, info.size(), created_time(info)});
    }
    std::stable_sort(entries.begin(), entries.end(), [](const BackupEntry& a, const BackupEntry& b) {
        if (a.created != b.created) {
            return a.created > b.created;
        }
        return a.name > b.name;
    });
    return entries;
}

}  // namespace tarvo
