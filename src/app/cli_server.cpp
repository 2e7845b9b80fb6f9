// server init: makes a server database ready for the workstations (its schema and roles).
// copy: moves a database file's data into an empty server database, showing how far it is.

#include "cli_command.h"
#include "cli_lookup.h"
#include "core/base/failure_words.h"
#include "core/base/localization.h"
#include "core/db/database.h"
#include "core/db/server_init.h"
#include "core/storage/server_location.h"
#include "core/storage/storage_connection.h"

using namespace tarvo;

namespace {

QString text(const char* key)
{
    return serbian_localization().get(QLatin1String(key));
}

QString server_argument(const QString& location)
{
    if (!is_server_location(location)) {
        throw CliUsageError(text("server_not_a_server").arg(location));
    }
    return location;
}

int run_server_init(const CliContext& context)
{
    context.args.expect_positional(1, 1);
    const QString location = server_argument(context.args.positional().constFirst());
    // Opening the database makes its schema, or brings it up to date.
    const std::unique_ptr<Database> db = open_database(location, MissingDatabase::Create);
    ServerInit done;
    try {
        done = init_server(*db);
    } catch (const DatabaseError& error) {
        // The server's own words follow the program's: they name the right or the role missing.
        QString words = text("server_init_failed").arg(failure_words(error));
        if (error.kind() == ErrorKind::Permission) {
            words += QLatin1Char('\n') + text("server_init_needs_rights");
        }
        throw CliFailure(words + QLatin1Char('\n') + error.message());
    }
    print_out(text("server_ready").arg(shown_location(location), done.schema));
    print_out(text(done.roles ? "server_roles_made" : "server_roles_none"));
    return 0;
}

// A line on standard error at each tenth of the way, so a long copy shows it is moving.
class ConsoleProgress {
public:
    void operator()(qint64 done, qint64 total)
    {
        const int tenth = total > 0 ? static_cast<int>(done * 10 / total) : 10;
        if (tenth > shown_ && done > 0) {
            shown_ = tenth;
            print_err(text("server_copy_progress").arg(tenth * 10).arg(done).arg(total));
        }
    }

private:
    int shown_ = 0;
};

int run_copy(const CliContext& context)
{
    context.args.expect_positional(2, 2);
    const QString file = context.args.positional().at(0);
    const QString location = server_argument(context.args.positional().at(1));
    if (is_server_location(file)) {
        throw CliUsageError(text("server_not_a_file").arg(shown_location(file)));
    }
    // The file is opened as the program opens it: an older file is brought to the current form
    // first, so the server receives what this version writes.
    const std::unique_ptr<Database> from = open_database(file);
    const std::unique_ptr<Database> to = open_database(location, MissingDatabase::Create);
    ConsoleProgress progress;
    qint64 moved = 0;
    try {
        moved = move_into_empty_database(*from, *to, [&](qint64 done, qint64 total) { progress(done, total); });
    } catch (const DatabaseError& error) {
        if (error.kind() == ErrorKind::RuleRefused) {
            throw CliFailure(error.message());
        }
        throw CliFailure(text("server_copy_failed").arg(failure_words(error)));
    }
    print_out(text("server_copy_done").arg(moved).arg(file, shown_location(location)));
    return 0;
}

}  // namespace

std::vector<CliCommand> server_commands()
{
    return {
        {QStringLiteral("server init"),
         QStringLiteral("URI"),
         QStringLiteral("make a server database ready: its schema and roles"),
         QStringLiteral("Opens the server database at URI (postgresql://USER@HOST/DATABASE; the password belongs in\n"
                        "~/.pgpass), creates or upgrades the program's schema there, and makes the roles whose\n"
                        "rights the server enforces. Running it again changes nothing."),
         {},
         run_server_init},
        {QStringLiteral("copy"),
         QStringLiteral("FILE.db URI"),
         QStringLiteral("move a database file's data into an empty server database"),
         QStringLiteral("Copies every table of the database file FILE.db, rows with their own ids, into the server\n"
                        "database at URI, in one transaction: the server gets all of it or nothing. Refused when\n"
                        "the server database already holds items, warehouses, locations, documents or counts.\n"
                        "Shows how far it is on standard error; prints the number of rows moved."),
         {},
         run_copy},
    };
}
