/*
 * Copies the content of a storage into a temporary database file, then hands that file to
 * settle_copy to take the place of the target. The overload that takes a location only opens a
 * read-only connection and passes it on to the other one.
 */
#include "core/db/server_backup.h"

#include "core/db/backup_restore.h"
#include "core/db/database.h"
#include "core/storage/storage_connection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <memory>

namespace tarvo {

void write_content_file(StorageConnection& from, const QString& path, const RowProgress& progress,
                        const CopyCancelled& cancelled)
{
    const QFileInfo target(path);
    // For a target named stock.db the template is .stock.db.XXXXXX, in which Qt replaces the X's
    // with a unique ending.
    QTemporaryFile copy(
        target.absoluteDir().filePath(QStringLiteral(".") + target.fileName() + QStringLiteral(".XXXXXX")));
    if (!copy.open()) {
        throw DatabaseError(QStringLiteral("Cannot write to %1: %2").arg(target.absolutePath(), copy.errorString()),
                            ErrorKind::Io);
    }
    try {
        // Opening a database on the new file gives it the program's schema, as a new file gets it.
        Database file(copy.fileName());
        copy_content(from, file.storage(), progress, cancelled);
        // Closed before settle_copy, so that this connection no longer holds the file when it is
        // moved.
        file.close();
    } catch (...) {
        // QTemporaryFile deletes its own file when it goes out of scope, but not the journal
        // SQLite may have put beside it.
        QFile::remove(copy.fileName() + QStringLiteral("-journal"));
        throw;
    }
    settle_copy(copy, QString(), path);
}

void write_content_file(const QString& location, const QString& path, const RowProgress& progress,
                        const CopyCancelled& cancelled)
{
    const std::unique_ptr<StorageConnection> from = open_storage(location, StorageAccess::ReadOnly);
    write_content_file(*from, path, progress, cancelled);
}

}  // namespace tarvo
