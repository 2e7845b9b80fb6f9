// check: the start-up checks of the database file, with the window's warnings.

#include "cli_command.h"
#include "cli_lookup.h"
#include "core/database.h"
#include "core/integrity.h"

using namespace tarvo;

namespace {

const QString ADVICE = QStringLiteral("Preporučuje se kreiranje backup-a i provera podataka.");

int run_check(const CliContext& context)
{
    context.args.expect_positional(0, 0);
    const std::unique_ptr<Database> db = open_database(context.db_path);
    int status = 0;
    const auto [file_ok, file_message] = check_database_integrity(*db);
    if (file_ok) {
        print_out(file_message);
    } else {
        print_err(QStringLiteral("Baza podataka možda ima probleme sa integritetom!\n%1\n\n%2").arg(file_message, ADVICE));
        status = 1;
    }
    const auto [keys_ok, key_messages] = check_foreign_keys(*db);
    if (keys_ok) {
        print_out(QStringLiteral("Foreign key check passed"));
    } else {
        print_err(QStringLiteral("Pronađeni su problemi sa stranim ključevima!\n%1\n\n%2")
                      .arg(key_messages.join(QLatin1Char('\n')), ADVICE));
        status = 1;
    }
    return status;
}

}  // namespace

std::vector<CliCommand> maintenance_commands()
{
    return {
        {QStringLiteral("check"), QString(), QStringLiteral("the start-up checks of the database file"),
         QStringLiteral("Runs SQLite's integrity check and the check for ledger rows that point at missing rows.\n"
                        "Passed checks are reported on standard output, problems on standard error (exit 1)."),
         {}, run_check},
    };
}
