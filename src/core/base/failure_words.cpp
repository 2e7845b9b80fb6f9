#include "core/base/failure_words.h"

namespace tarvo {

QString failure_words(const QString& message, const Localization& l10n)
{
    // SQLite's texts for the result codes that come from the file and the machine, not from
    // the data (sqlite3_errstr and the messages built on it).
    static const struct {
        const char* engine;
        const char* key;
    } known[] = {
        {"database is locked", "failure_busy"},
        {"database table is locked", "failure_busy"},
        {"database or disk is full", "failure_disk_full"},
        {"attempt to write a readonly database", "failure_read_only"},
        {"unable to open database file", "failure_cannot_open"},
        {"access permission denied", "failure_permission"},
        {"disk I/O error", "failure_io"},
    };
    for (const auto& entry : known) {
        if (message.contains(QLatin1String(entry.engine))) {
            return l10n.get(QLatin1String(entry.key));
        }
    }
    return message;
}

}  // namespace tarvo
