#include "core/db/integrity_copy.h"

#include "core/audit/change_log.h"
#include "core/db/database.h"
#include "core/db/integrity.h"
#include "core/db/server_backup.h"
#include "core/db/stepwise_copy.h"

#include "core/storage/storage_connection.h"

#include <QFile>

namespace tarvo {

namespace {

bool cancelled(const std::atomic<bool>* cancel)
{
    return cancel != nullptr && cancel->load();
}

// A server's content in a new file, read as one consistent state: the checks of the ledger and of
// the change log read it as they read a copy of a file. Empty when done (or cancelled), else why not.
QString copy_of_server(const QString& location, const QString& copy_path, const std::atomic<bool>* cancel)
{
    try {
        write_content_file(location, copy_path, {}, [cancel] { return cancelled(cancel); });
    } catch (const DatabaseError& error) {
        return error.kind() == ErrorKind::Interrupted ? QString() : error.message();
    }
    return QString();
}

}  // namespace

std::optional<IntegrityReport> check_copy_of(const QString& live_path, const QString& copy_path,
                                             const std::atomic<bool>* cancel)
{
    IntegrityReport report;
    QFile::remove(copy_path);
    const QString copy_error = is_server_location(live_path) ? copy_of_server(live_path, copy_path, cancel)
                                                             : copy_database_in_steps(live_path, copy_path, cancel);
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
            copy.storage().interrupt_when([cancel] { return cancelled(cancel); });
        }
        report.file = check_database_integrity(copy);
        report.keys = check_foreign_keys(copy);
        for (const ChainProblem& problem : check_change_log(copy)) {
            report.log.first = false;
            report.log.second << problem.text;
        }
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
