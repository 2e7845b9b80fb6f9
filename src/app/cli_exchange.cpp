// export: one table of the database to a workbook, as the spreadsheet dialog writes it.
// import: a workbook's first sheet into a table, as the spreadsheet dialog reads it.

#include "cli_command.h"
#include "cli_lookup.h"
#include "core/db/database.h"
#include "core/exchange/excel_import_export.h"

using namespace tarvo;

namespace {

// The table must be one the spreadsheet dialog offers; anything else is a usage error.
QString offered_table(const QString& table)
{
    if (!excel_tables().contains(table)) {
        throw CliUsageError(QStringLiteral("TABLE must be one of: %1").arg(excel_tables().join(QStringLiteral(", "))));
    }
    return table;
}

void require_spreadsheet_support()
{
    if (!spreadsheet_support().available) {
        throw CliFailure(missing_support_text(spreadsheet_support().reason));
    }
}

int run_export(const CliContext& context)
{
    context.args.expect_positional(2, 2);
    const QString table = offered_table(context.args.positional().at(0));
    const QString path = context.args.positional().at(1);
    require_spreadsheet_support();
    const std::unique_ptr<Database> db = open_database(context.db_path);
    try {
        print_out(ExcelImportExport(*db).export_to_excel(table, path));
    } catch (const Error& error) {
        throw CliFailure(QStringLiteral("Greška pri izvozu:\n") + error.message());
    }
    return 0;
}

// The summary goes to standard output whenever the import went through, since the rows it
// counts are saved. Rejected rows make the status 1 so that a script notices them without
// reading the summary; the rows that went in stay in, as in the window.
int run_import(const CliContext& context)
{
    context.args.expect_positional(2, 2);
    const QString table = offered_table(context.args.positional().at(0));
    const QString path = context.args.positional().at(1);
    const bool update_existing = context.args.has(QStringLiteral("update"));
    require_spreadsheet_support();
    const std::unique_ptr<Database> db = open_database(context.db_path, MissingDatabase::Create);
    ImportResult result;
    try {
        result = ExcelImportExport(*db).import_from_excel(table, path, update_existing);
    } catch (const Error& error) {
        throw CliFailure(QStringLiteral("Greška pri uvozu:\n") + failure_message(error, import_right(table)));
    }
    QString summary = import_summary(result);
    if (summary.endsWith(QLatin1Char('\n'))) {
        summary.chop(1);  // print_out ends the last line itself
    }
    print_out(summary);
    return result.errors.isEmpty() ? 0 : 1;
}

}  // namespace

std::vector<CliCommand> exchange_commands()
{
    return {
        {QStringLiteral("export"),
         QStringLiteral("TABLE FILE.xlsx"),
         QStringLiteral("export a table to a workbook"),
         QStringLiteral("TABLE is one of: %1.\nEvery row and column of the table; prints the path written.")
             .arg(excel_tables().join(QStringLiteral(", "))),
         {},
         run_export},
        {QStringLiteral("import"),
         QStringLiteral("TABLE FILE.xlsx [--update]"),
         QStringLiteral("import a workbook into a table"),
         QStringLiteral("TABLE is one of: %1.\n"
                        "Adds the records of the workbook's first sheet (row 1 names the columns) in one transaction;\n"
                        "with --update, a record whose code exists already updates that row instead.\n"
                        "Prints the summary: records added, records updated, and the rows refused with the reason.\n"
                        "Exit status 0 when every row went in; 1 when rows were refused (the others are saved, as the\n"
                        "summary says) or when nothing could be imported (then nothing changes).")
             .arg(excel_tables().join(QStringLiteral(", "))),
         {{QStringLiteral("update"), false}},
         run_import},
    };
}
