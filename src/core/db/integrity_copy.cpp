#include "core/db/integrity_copy.h"

#include "core/audit/change_log.h"
#include "core/db/database.h"
#include "core/db/integrity.h"
#include "core/db/stepwise_copy.h"

#include "core/storage/storage_connection.h"

#include <QFile>

namespace tarvo {

namespace {

bool cancelled(const std::atomic<bool>* cancel)
{
    return cancel != nullptr && cancel->load();
}

}  // namespace

std::optional<IntegrityReport> check_copy_of(const QString& live_path, const QString& copy_path,
                                             const std::atomic<bool>* cancel)
{
    IntegrityReport report;
    QFile::remove(copy_path);
    const QString copy_error = copy_database_in_steps(live_path, copy_path, cancel);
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
