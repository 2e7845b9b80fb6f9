// stock: the current stock groups as plain tab-separated text for other programs.
// aging: the reports view's workbook.

#include "cli_command.h"
#include "cli_lookup.h"
#include "core/reports/aging_export.h"
#include "core/base/formatting.h"
#include "core/db/database.h"
#include "core/exchange/excel_import_export.h"
#include "core/ledger/stock_queries.h"

#include <algorithm>

using namespace tarvo;

namespace {

// Plain decimals without exponent or grouping, at most six decimals, no trailing zeros, so that
// the sums of two-decimal quantities read as typed (3, not 2.9999999999999996).
QString plain_number(double value)
{
    QString text = decimal_text(value, 6);
    while (text.endsWith(QLatin1Char('0'))) {
        text.chop(1);
    }
    if (text.endsWith(QLatin1Char('.'))) {
        text.chop(1);
    }
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

// One cell: NULL is empty; tabs and line breaks inside a text become blanks so that every row
// stays one line of fields.
QString cell(const QVariant& value)
{
    if (!value.isValid() || value.isNull()) {
        return QString();
    }
    if (value.type() == QVariant::Double) {
        return plain_number(value.toDouble());
    }
    QString text = value.toString();
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

qint64 chosen_warehouse(Database& db, const CliArgs& args)
{
    return args.has(QStringLiteral("warehouse")) ? warehouse_id_by_code(db, args.value(QStringLiteral("warehouse")))
                                                 : 0;
}

// The stock view's export: every stock group, whatever the filters.
int export_stock(const CliContext& context)
{
    if (context.args.has(QStringLiteral("warehouse"))) {
        throw CliUsageError(QStringLiteral("--xlsx writes the stock of every warehouse; leave out --warehouse"));
    }
    if (!spreadsheet_support().available) {
        throw CliFailure(QStringLiteral("Greška pri izvozu: ") + spreadsheet_support().reason);
    }
    const QString path = context.args.value(QStringLiteral("xlsx"));
    const std::unique_ptr<Database> db = open_database(context.db_path);
    int written = 0;
    try {
        written = export_current_stock(*db, path);
    } catch (const Error& error) {
        throw CliFailure(QStringLiteral("Greška pri izvozu: ") + error.message());
    }
    if (written == 0) {
        throw CliFailure(QStringLiteral("Nema podataka za izvoz!"));
    }
    print_out(path);
    return 0;
}

int run_stock(const CliContext& context)
{
    const CliArgs& args = context.args;
    args.expect_positional(0, 0);
    if (args.has(QStringLiteral("xlsx"))) {
        return export_stock(context);
    }
    const std::unique_ptr<Database> db = open_database(context.db_path);
    Rows rows = get_current_stock(*db, 0, chosen_warehouse(*db, args), std::nullopt, StockGrouping::PlaceAndCurrency);
    // A fixed order (item, warehouse, location, lot) keeps the output comparable between runs.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        const auto key = [](const Row& row) {
            return std::make_tuple(row.integer(QStringLiteral("item_id")), row.integer(QStringLiteral("wh_id")),
                                   row.integer(QStringLiteral("loc_id")), row.text(QStringLiteral("lot")));
        };
        return key(a) < key(b);
    });
    QString text = current_stock_export_columns().join(QLatin1Char('\t'));
    for (const Row& row : rows) {
        QStringList cells;
        for (const QString& field : current_stock_export_columns()) {
            cells << cell(row.value(field));
        }
        text += QLatin1Char('\n') + cells.join(QLatin1Char('\t'));
    }
    print_out(text);
    return 0;
}

int run_aging(const CliContext& context)
{
    const CliArgs& args = context.args;
    args.expect_positional(0, 0);
    const QString path = args.value(QStringLiteral("xlsx"));
    if (path.isEmpty()) {
        throw CliUsageError(QStringLiteral("--xlsx FILE is required"));
    }
    const std::unique_ptr<Database> db = open_database(context.db_path);
    const qint64 wh_id = chosen_warehouse(*db, args);
    try {
        write_aging_report(*db, wh_id, path);
    } catch (const Error& error) {
        throw CliFailure(QStringLiteral("Greška pri izvozu:\n") + error.message());
    }
    print_out(path);
    return 0;
}

}  // namespace

std::vector<CliCommand> report_commands()
{
    return {
        {QStringLiteral("stock"),
         QStringLiteral("[--warehouse CODE] [--xlsx FILE]"),
         QStringLiteral("the current stock groups, tab-separated"),
         QStringLiteral(
             "One line per item, warehouse, location and lot that holds stock, after a header line of\n"
             "the field names of the stock export. Numbers are plain decimals; an empty field has no value.\n"
             "With --xlsx FILE: the stock export workbook of every warehouse instead; prints the path."),
         {{QStringLiteral("warehouse")}, {QStringLiteral("xlsx")}},
         run_stock},
        {QStringLiteral("aging"),
         QStringLiteral("[--warehouse CODE] --xlsx FILE"),
         QStringLiteral("the aging report workbook"),
         QStringLiteral("Writes the workbook of the reports view: age summary, layer list and dead stock (more than\n"
                        "180 days without a receipt), of one warehouse or all. Prints the path written."),
         {{QStringLiteral("warehouse")}, {QStringLiteral("xlsx")}},
         run_aging},
    };
}
