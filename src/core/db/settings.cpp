/*
 * Reads and writes the rows of the settings table. get_setting, get_all_settings and set_setting
 * let a DatabaseError through to the caller, while get_system_currency, built on get_setting,
 * catches it and answers with the default.
 */
#include "core/db/settings.h"

#include "core/base/console.h"
#include "core/db/database.h"

namespace tarvo {

std::optional<QString> get_setting(Database& db, const QString& key)
{
    const Rows rows = db.execute_query(QStringLiteral("SELECT value FROM settings WHERE key = ?"), {key});
    if (rows.empty()) {
        return std::nullopt;
    }
    return rows.front().text(QStringLiteral("value"));
}

QHash<QString, QString> get_all_settings(Database& db)
{
    QHash<QString, QString> result;
    for (const Row& row : db.execute_query(QStringLiteral("SELECT key, value FROM settings"))) {
        result.insert(row.text(QStringLiteral("key")), row.text(QStringLiteral("value")));
    }
    return result;
}

void set_setting(Database& db, const QString& key, const QString& value)
{
    // One statement both inserts and replaces, so no look-up is needed first; it relies on key
    // being unique in the table. Here excluded is the row that could not be inserted: storing
    // "language" twice leaves one row with the second value and its time.
    db.execute_query(QStringLiteral("INSERT INTO settings (key, value, updated_at) VALUES (?, ?, CURRENT_TIMESTAMP) "
                                    "ON CONFLICT (key) DO UPDATE SET value = excluded.value, "
                                    "updated_at = excluded.updated_at"),
                     {key, value});
}

QString get_system_currency(Database& db)
{
    try {
        const std::optional<QString> stored = get_setting(db, SETTING_SYSTEM_CURRENCY);
        // An empty text counts as missing, so a cleared setting also gives the default.
        if (stored && !stored->isEmpty()) {
            return *stored;
        }
    } catch (const DatabaseError& error) {
        // An unreadable setting falls back to the default like a missing one.
        console_line(QStringLiteral("Error reading the system currency, %1 is used: %2")
                         .arg(DEFAULT_SYSTEM_CURRENCY, error.message()));
    }
    return DEFAULT_SYSTEM_CURRENCY;
}

}  // namespace tarvo
