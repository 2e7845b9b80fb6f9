// export: one table of the database to a workbook, as the spreadsheet dialog writes it.

#include "cli_command.h"
#include "cli_lookup.h"
#include "core/database.h"
#include "core/excel_import_export.h"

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
        throw CliFailure(spreadsheet_support().reason);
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
    } catch (const DatabaseError& error) {
        throw CliFailure(QStringLiteral("Greška pri izvozu:\n") + error.message());
    }
    return 0;
}

}  // namespace

std::vector<CliCommand> exchange_commands()
{
    return {
        {QStringLiteral("export"), QStringLiteral("TABLE FILE.xlsx"), QStringLiteral("export a table to a workbook"),
         QStringLiteral("TABLE is one of: %1.\nEvery row and column of the table; prints the path written.")
             .arg(excel_tables().join(QStringLiteral(", "))),
         {}, run_export},
    };
}
