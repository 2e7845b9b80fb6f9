// check: the start-up checks of the database file, with the window's warnings.
// backup, restore: the backup dialog's whole-file copy and its restore.

#include "cli_command.h"
#include "cli_lookup.h"
#include "core/db/backup_restore.h"
#include "core/db/database.h"
#include "core/audit/change_log.h"
#include "core/db/integrity.h"
#include "core/demo/demo_data.h"
#include "core/storage/server_location.h"
#include "core/storage/storage_connection.h"

#include <QFileInfo>

using namespace tarvo;

namespace {

// The closing paragraph of each of run_check's three failure messages.
const QString ADVICE = QStringLiteral("Preporučuje se kreiranje backup-a i provera podataka.");

// Runs all three checks even when an earlier one fails, so one run shows every kind of problem.
// The status starts at 0 and any failed check sets it to 1; a later pass never sets it back. The
// database is opened with the default Refuse, so a missing file fails here and is not checked as a
// new, empty one.
int run_check(const CliContext& context)
{
    context.args.expect_positional(0, 0);
    const std::unique_ptr<Database> db = open_database(context.db_path);
    int status = 0;
    const auto [file_ok, file_message] = check_database_integrity(*db);
    if (file_ok) {
        print_out(file_message);
    } else {
        print_err(
            QStringLiteral("Baza podataka možda ima probleme sa integritetom!\n%1\n\n%2").arg(file_message, ADVICE));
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
    // An empty result is the pass. Otherwise the text of each problem goes on its own line of a
    // single message, in the order check_change_log returned them.
    const std::vector<ChainProblem> chain = check_change_log(*db);
    if (chain.empty()) {
        print_out(QStringLiteral("Change log chain check passed"));
    } else {
        QStringList texts;
        for (const ChainProblem& problem : chain) {
            texts << problem.text;
        }
        print_err(
            QStringLiteral("Lanac dnevnika izmena je prekinut!\n%1\n\n%2").arg(texts.join(QLatin1Char('\n')), ADVICE));
        status = 1;
    }
    return status;
}

// A folder as TARGET receives a new backup file named as the backups folder's are.
QString backup_target(const QString& given)
{
    // Only a folder that already exists gets a generated file name: given "out", the copy goes
    // inside it if "out" is a folder, and otherwise "out" itself is the target file. Empty text is
    // handed on unchanged, which is how create_backup learns that no TARGET was typed.
    if (!given.isEmpty() && QFileInfo(given).isDir()) {
        return BackupRestoreManager::unused_copy_path(given);
    }
    return given;
}

int run_backup(const CliContext& context)
{
    context.args.expect_positional(0, 1);
    // value(0) gives an empty string when TARGET was left out, where at(0) would read past the end
    // of the list.
    const QString target = backup_target(context.args.positional().value(0));
    // Taken without opening the database: a backup must not create or upgrade the file.
    if (!is_server_location(context.db_path) && !QFileInfo::exists(context.db_path)) {
        throw CliFailure(QStringLiteral("Baza podataka još nije kreirana.\n"
                                        "Molimo unesite neke podatke (artikle, skladišta) pre kreiranja backup-a."));
    }
    // Built from the path alone; run_restore also passes its open connection.
    BackupRestoreManager manager(context.db_path);
    try {
        print_out(manager.create_backup(target));
    } catch (const DatabaseError& error) {
        throw CliFailure(QStringLiteral("Greška pri kreiranju backup-a:\n") + error.message()
                         + QStringLiteral("\n\nProverite da li baza podataka postoji:\n")
                         + shown_location(manager.db_path()));
    }
    return 0;
}

// The restore runs on an open connection, as in the window, so that the restored file is
// opened (and brought to the current schema) before the command reports success; a file
// that cannot be opened is replaced by the pre-restore copy again.
int run_restore(const CliContext& context)
{
    context.args.expect_positional(1, 1);
    const QString backup = context.args.positional().constFirst();
    // Create allows a restore when the database file itself is gone. The connection is declared
    // before the manager, which receives a raw pointer to it, so the manager is destroyed first;
    // keep that order.
    const std::unique_ptr<Database> db = open_database(context.db_path, MissingDatabase::Create);
    BackupRestoreManager manager(db->path(), db.get());
    try {
        manager.restore_backup(backup);
    } catch (const DatabaseError& error) {
        // The right named here is the one this command carries in the table below; change both
        // together.
        throw CliFailure(QStringLiteral("Greška pri učitavanju backup-a:\n")
                         + failure_message(error, Right::Administer));
    }
    // The path is empty when no copy was put aside, so the output is one line or two: the copy's
    // path first if there is one, then the database. Both are printed only after restore_backup
    // has returned without an error.
    if (!manager.last_pre_restore_path().isEmpty()) {
        print_out(manager.last_pre_restore_path());
    }
    print_out(shown_location(manager.db_path()));
    return 0;
}

// Sample data for a first look, into an empty database only.
int run_demo(const CliContext& context)
{
    context.args.expect_positional(0, 0);
    // Create, as the demo may be the first command ever run. Existing data is not tested for here
    // and nothing is caught, so a refusal thrown by load_demo_data passes straight on to the
    // caller.
    const std::unique_ptr<Database> db = open_database(context.db_path, MissingDatabase::Create);
    const DemoSummary summary = load_demo_data(*db);
    // Each arg() call fills the lowest place number still left, so the order of the calls must
    // follow %1 to %5; swapping two of them would swap the counts in the message.
    print_out(
        QStringLiteral("Primer podataka učitan: %1 skladišta, %2 lokacija, %3 artikala, %4 dokumenata, %5 popisa.")
            .arg(summary.warehouses)
            .arg(summary.locations)
            .arg(summary.items)
            .arg(summary.documents)
            .arg(summary.counts));
    return 0;
}

}  // namespace

// Hands out the handlers above, which are otherwise reachable only inside this file, together with
// their argument form and help text. The form shown must agree with the handler's
// expect_positional: "[TARGET]" goes with (0, 1) and "FILE" with (1, 1). Restore and demo, the two
// that open with Create, also name Right::Administer; the other two leave that field at its
// default.
std::vector<CliCommand> maintenance_commands()
{
    return {
        {QStringLiteral("check"),
         QString(),
         QStringLiteral("the start-up checks of the database file"),
         QStringLiteral("Runs SQLite's integrity check and the check for ledger rows that point at missing rows.\n"
                        "Passed checks are reported on standard output, problems on standard error (exit 1)."),
         {},
         run_check},
        {QStringLiteral("backup"),
         QStringLiteral("[TARGET]"),
         QStringLiteral("copy the database file to a backup"),
         QStringLiteral("Copies the database file to TARGET (a file, or a folder to put a new backup file in), or\n"
                        "without TARGET to a new file in the folder \"%1\" beside the database. The copy is checked\n"
                        "by opening it as a database. Prints the path written. A server database (--db\n"
                        "postgresql://...) is written row by row into a new database file of this program.")
             .arg(BACKUP_FOLDER_NAME),
         {},
         run_backup},
        {QStringLiteral("restore"),
         QStringLiteral("FILE"),
         QStringLiteral("replace the database file with a backup"),
         QStringLiteral("Checks that FILE is a regular, non-empty database file with this program's tables, copies\n"
                        "the current database aside into the folder \"%1\" (%2...), then writes FILE's content\n"
                        "into the database under its write lock (waiting up to 5 s for another process that is\n"
                        "saving). It asks no question: the copy aside is the way back. Prints the copy's path, then\n"
                        "the database file's path. When anything fails, the database stays as it was.")
             .arg(BACKUP_FOLDER_NAME, PRE_RESTORE_FILE_PREFIX),
         {},
         run_restore,
         Right::Administer},
        {QStringLiteral("demo"),
         QString(),
         QStringLiteral("fill an empty database with sample data"),
         QStringLiteral("Creates three warehouses with locations, items with Serbian names, a year of entries,\n"
                        "exits and transfers, and two counts, through the same postings the forms use. Refuses a\n"
                        "database that already holds data (exit 1)."),
         {},
         run_demo,
         Right::Administer},
    };
}
