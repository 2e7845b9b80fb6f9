#include "core/base/failure_words.h"

#include <QRegularExpression>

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
    // The posting's refusal of a line without enough stock, said in the window's language.
    static const QRegularExpression shortage(QStringLiteral(
        "^Nedovoljno zaliha za artikal u redu (\\d+)\\. Dostupno: ([-0-9.]+), Traženo: ([-0-9.]+)$"));
    const QRegularExpressionMatch match = shortage.match(message);
    if (match.hasMatch()) {
        return l10n.get(QStringLiteral("doc_insufficient_stock"))
            .arg(match.captured(1), match.captured(2), match.captured(3));
    }
    return message;
}

}  // namespace tarvo
