#include "core/db/integrity_copy.h"

#include "core/db/database.h"
#include "core/db/integrity.h"

#include <QFile>
#include <sqlite3.h>

namespace tarvo {

namespace {

// Pages copied per step: a few megabytes, a few milliseconds of lock on the live file.
constexpr int PAGES_PER_STEP = 1024;
constexpr int BUSY_WAIT_MS = 5000;

bool cancelled(const std::atomic<bool>* cancel)
{
    return cancel != nullptr && cancel->load();
}

struct Connection {
    sqlite3* handle = nullptr;
    ~Connection() { sqlite3_close(handle); }
    QString error() const { return QString::fromUtf8(sqlite3_errmsg(handle)); }
};

// Empty when the copy was made; the engine's message otherwise. Stops early on cancel.
QString copy_database(const QString& live_path, const QString& copy_path, const std::atomic<bool>* cancel)
{
    QFile::remove(copy_path);
    Connection source;
    if (sqlite3_open_v2(QFile::encodeName(live_path).constData(), &source.handle, SQLITE_OPEN_READONLY, nullptr)
        != SQLITE_OK) {
        return source.error();
    }
    sqlite3_busy_timeout(source.handle, BUSY_WAIT_MS);
    Connection target;
    if (sqlite3_open_v2(QFile::encodeName(copy_path).constData(), &target.handle,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
        != SQLITE_OK) {
        return target.error();
    }
    sqlite3_backup* backup = sqlite3_backup_init(target.handle, "main", source.handle, "main");
    if (backup == nullptr) {
        return target.error();
    }
    // The source is locked only inside each step; a write to the live file between steps makes
    // the next step start the copy again, so the copy is always of one consistent state.
    int rc = SQLITE_OK;
    while (!cancelled(cancel)) {
        rc = sqlite3_backup_step(backup, PAGES_PER_STEP);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            sqlite3_sleep(20);
            continue;
        }
        if (rc != SQLITE_OK) {
            break;
        }
    }
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE && !cancelled(cancel)) {
        const QString message = target.error();
        return message.isEmpty() || message == QLatin1String("not an error") ? QString::fromUtf8(sqlite3_errstr(rc))
                                                                             : message;
    }
    return QString();
}

int stop_when_cancelled(void* cancel)
{
    return cancelled(static_cast<const std::atomic<bool>*>(cancel)) ? 1 : 0;
}

}  // namespace

std::optional<IntegrityReport> check_copy_of(const QString& live_path, const QString& copy_path,
                                             const std::atomic<bool>* cancel)
{
    IntegrityReport report;
    const QString copy_error = copy_database(live_path, copy_path, cancel);
    if (cancelled(cancel)) {
        QFile::remove(copy_path);
        return std::nullopt;
    }
    if (!copy_error.isEmpty()) {
        report.file = {false, QStringLiteral("Error checking database integrity: ") + copy_error};
        report.keys = {false, {QStringLiteral("Error checking foreign keys: ") + copy_error}};
        QFile::remove(copy_path);
        return report;
    }
    try {
        Database copy(copy_path);
        if (cancel != nullptr) {
            // A long check on a large file gives way as soon as the program closes.
            sqlite3_progress_handler(copy.connect(), 10000, stop_when_cancelled,
                                     const_cast<std::atomic<bool>*>(cancel));
        }
        report.file = check_database_integrity(copy);
        report.keys = check_foreign_keys(copy);
    } catch (const DatabaseError& error) {
        report.file = {false, QStringLiteral("Error checking database integrity: ") + error.message()};
        report.keys = {false, {QStringLiteral("Error checking foreign keys: ") + error.message()}};
    }
    QFile::remove(copy_path);
    QFile::remove(copy_path + QStringLiteral("-journal"));
    if (cancelled(cancel)) {
        return std::nullopt;
    }
    return report;
}

}  // namespace tarvo
