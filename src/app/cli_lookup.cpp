/*
 * Turns what a user types into what the core functions take: an open database, row ids for codes
 * and day strings for dates. The id lookups need a database that open_database has returned, and a
 * location is searched for inside one warehouse, so the warehouse id has to be found first.
 * Failures leave as exceptions: CliFailure for a missing file, a failed opening or an unknown
 * code, CliUsageError for text that is not a date.
 */
#include "cli_lookup.h"

#include "cli_command.h"
#include "core/db/database.h"
#include "core/ledger/pick_lists.h"
#include "core/storage/server_location.h"
#include "core/storage/storage_connection.h"

#include <QDate>
#include <QFileInfo>

std::unique_ptr<tarvo::Database> open_database(const QString& path, MissingDatabase missing)
{
    // A server database is there or not only the server can say: opening it tells.
    if (missing == MissingDatabase::Refuse && !tarvo::is_server_location(path) && !QFileInfo::exists(path)) {
        throw CliFailure(
            QStringLiteral("Baza podataka ne postoji: %1\nProverite putanju date opcijom --db.").arg(path));
    }
    try {
        return std::make_unique<tarvo::Database>(path);
    } catch (const tarvo::DatabaseError& error) {
        throw CliFailure(QStringLiteral("Baza podataka se ne može otvoriti: %1\n%2")
                             .arg(tarvo::shown_location(path), error.message()));
    }
}

qint64 warehouse_id_by_code(tarvo::Database& db, const QString& code)
{
    const std::optional<qint64> id = tarvo::find_warehouse_id_by_code(db, code);
    if (!id) {
        throw CliFailure(QStringLiteral("Skladište \"%1\" nije pronađeno!").arg(code));
    }
    return *id;
}

std::optional<qint64> location_id_by_code(tarvo::Database& db, qint64 wh_id, const QString& code)
{
    if (code.isEmpty()) {
        return std::nullopt;
    }
    const std::optional<qint64> id = tarvo::find_location_id_by_code(db, wh_id, code);
    // An unknown code must throw and not fall through as nullopt, because callers read nullopt as
    // "no location" and would go on without one.
    if (!id) {
        throw CliFailure(QStringLiteral("Lokacija \"%1\" nije pronađena u izabranom skladištu!").arg(code));
    }
    return id;
}

qint64 item_id_by_code(tarvo::Database& db, const QString& code)
{
    const std::optional<qint64> id = tarvo::find_item_id_by_code(db, code);
    if (!id) {
        throw CliFailure(QStringLiteral("Artikal \"%1\" nije pronađen!").arg(code));
    }
    return *id;
}

QString day_text(const QString& date, const QString& what)
{
    // Impossible days fail as well as wrong forms: 2025-02-30 is invalid, while 2025-03-14 becomes
    // 2025-03-14T00:00:00, the time being added as plain text.
    const QDate day = QDate::fromString(date, QStringLiteral("yyyy-MM-dd"));
    if (!day.isValid()) {
        throw CliUsageError(QStringLiteral("%1 must be a date YYYY-MM-DD, not \"%2\"").arg(what, date));
    }
    return day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("T00:00:00");
}

QString today_text()
{
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("T00:00:00");
}
