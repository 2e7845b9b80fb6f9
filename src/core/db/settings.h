#pragma once
// The key/value settings of the program (table settings; every value is a text).

#include <QHash>
#include <QString>
#include <optional>

namespace tarvo {

class Database;

inline const QString SETTING_SYSTEM_CURRENCY = QStringLiteral("system_currency");
inline const QString SETTING_LANGUAGE = QStringLiteral("language");
inline const QString SETTING_BACKUP_AUTO_ENABLED = QStringLiteral("backup_auto_enabled");
inline const QString SETTING_BACKUP_INTERVAL = QStringLiteral("backup_interval");
// When the start-up checks last ran in full and found nothing (UTC, ISO 8601).
inline const QString SETTING_INTEGRITY_CHECKED_AT = QStringLiteral("integrity_checked_at");
// Printed at the top of delivery notes when set.
inline const QString SETTING_COMPANY_NAME = QStringLiteral("company_name");
inline const QString SETTING_COMPANY_ADDRESS = QStringLiteral("company_address");
inline const QString SETTING_COMPANY_PIB = QStringLiteral("company_pib");
// "1" when a PDF just saved is opened in the system viewer.
inline const QString SETTING_OPEN_PDF_AFTER_SAVING = QStringLiteral("open_pdf_after_saving");

// The system currency when none is stored.
inline const QString DEFAULT_SYSTEM_CURRENCY = QStringLiteral("RSD");

// The stored value of a key; nullopt when the row is missing (a stored NULL reads as empty).
// Throws DatabaseError.
std::optional<QString> get_setting(Database& db, const QString& key);

// Every stored key with its value. Throws DatabaseError.
QHash<QString, QString> get_all_settings(Database& db);

// Stores a value, replacing the row of that key and stamping updated_at. Throws DatabaseError.
void set_setting(Database& db, const QString& key, const QString& value);

// The stored system currency, or "RSD" when it is missing, empty or cannot be read. Never throws.
QString get_system_currency(Database& db);

}  // namespace tarvo
