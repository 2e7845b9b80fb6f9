#pragma once
// What the windows pick from lists, the command line names by code: the lookups of those codes,
// and the opening of the database file.

#include <QString>
#include <memory>
#include <optional>

namespace tarvo {
class Database;
}

// Opens the database file; CliFailure when it cannot be opened or, unless may_create, when it
// does not exist: a mistyped --db must not leave an empty database (and its folders) behind.
// Only the commands that fill a database (demo, import, restore) create a missing file, as the
// window does.
enum class MissingDatabase { Refuse, Create };
std::unique_ptr<tarvo::Database> open_database(const QString& path, MissingDatabase missing = MissingDatabase::Refuse);

// Each throws CliFailure naming the code when nothing has it.
qint64 warehouse_id_by_code(tarvo::Database& db, const QString& code);
// An empty code means "no location".
std::optional<qint64> location_id_by_code(tarvo::Database& db, qint64 wh_id, const QString& code);
qint64 item_id_by_code(tarvo::Database& db, const QString& code);

// "YYYY-MM-DD" as the forms store a chosen day ("YYYY-MM-DDT00:00:00"); CliUsageError naming
// the option when the text is not such a date.
QString day_text(const QString& date, const QString& what);
// Today (local date) in the same form.
QString today_text();
