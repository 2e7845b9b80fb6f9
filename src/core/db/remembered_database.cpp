/*
 * Keeps one ini entry with a server location and decides from it which database the window opens.
 * Reading and writing both accept only what is_server_location recognises and both strip the
 * password, so an entry edited by hand is filtered as well. database_to_open looks into the store
 * only when no location was given.
 */
#include "core/db/remembered_database.h"

#include "core/base/config.h"
#include "core/storage/server_location.h"
#include "core/storage/storage_connection.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace tarvo {

namespace {

const QString KEY = QStringLiteral("database/server");

}  // namespace

QString remembered_database_store()
{
    return QFileInfo(DB_PATH()).absoluteDir().filePath(QStringLiteral("tarvo_ims_connection.ini"));
}

QString remembered_database(const QString& store)
{
    if (!QFileInfo::exists(store)) {
        return QString();
    }
    const QSettings settings(store, QSettings::IniFormat);
    const QString location = settings.value(KEY).toString().trimmed();
    return is_server_location(location) ? location_without_password(location) : QString();
}

QString remember_database(const QString& location, const QString& store)
{
    const QString kept = is_server_location(location) ? location_without_password(location.trimmed()) : QString();
    QSettings settings(store, QSettings::IniFormat);
    // A file path or an empty text arrives here as an empty kept; dropping the entry lets
    // database_to_open fall back to own_file.
    if (kept.isEmpty()) {
        settings.remove(KEY);
    } else {
        settings.setValue(KEY, kept);
    }
    // setValue and remove change only the settings in memory; the write is forced here so that
    // status() can report its failure.
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        throw DatabaseError(QStringLiteral("Cannot write %1").arg(QDir::toNativeSeparators(store)), ErrorKind::Io);
    }
    return kept;
}

QString database_to_open(const QString& given, const QString& own_file, const QString& store)
{
    if (!given.isEmpty()) {
        return given;
    }
    const QString server = remembered_database(store);
    return server.isEmpty() ? own_file : server;
}

}  // namespace tarvo
