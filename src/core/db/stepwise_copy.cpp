#include "core/db/stepwise_copy.h"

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

}  // namespace

QString copy_database_in_steps(const QString& live_path, const QString& copy_path, const std::atomic<bool>* cancel)
{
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

}  // namespace tarvo
