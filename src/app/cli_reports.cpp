// stock: the current stock groups as plain tab-separated text for other programs.
// aging: the reports view's workbook.

#include "cli_command.h"
#include "cli_lookup.h"
#include "core/aging_export.h"
#include "core/database.h"
#include "core/stock_queries.h"

#include <algorithm>

using namespace tarvo;

namespace {

// The fields of the stock export, in its order; the header line of the text output.
const QStringList STOCK_FIELDS{
    QStringLiteral("item_id"), QStringLiteral("item_code"), QStringLiteral("item_name"), QStringLiteral("wh_id"),
    QStringLiteral("wh_name"), QStringLiteral("loc_id"),    QStringLiteral("loc_code"),  QStringLiteral("lot"),
    QStringLiteral("qty"),     QStringLiteral("avg_cost"),  QStringLiteral("currency"),  QStringLiteral("first_date_in"),
    QStringLiteral("last_date_in")};

// Plain decimals without exponent or grouping, at most six decimals, no trailing zeros, so that
// the sums of two-decimal quantities read as typed (3, not 2.9999999999999996).
QString plain_number(double value)
{
    QString text = QString::number(value, 'f', 6);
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
    return args.has(QStringLiteral("warehouse")) ? warehouse_id_by_code(db, args.value(QStringLiteral("warehouse"))) : 0;
}

int run_stock(const CliContext& context)
{
    const CliArgs& args = context.args;
    args.expect_positional(0, 0);
    const std::unique_ptr<Database> db = open_database(context.db_path);
    Rows rows = get_current_stock(*db, 0, chosen_warehouse(*db, args));
    // A fixed order (item, warehouse, location, lot) keeps the output comparable between runs.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        const auto key = [](const Row& row) {
            return std::make_tuple(row.integer(QStringLiteral("item_id")), row.integer(QStringLiteral("wh_id")),
                                   row.integer(QStringLiteral("loc_id")), row.text(QStringLiteral("lot")));
        };
        return key(a) < key(b);
    });
    QString text = STOCK_FIELDS.join(QLatin1Char('\t'));
    for (const Row& row : rows) {
        QStringList cells;
        for (const QString& field : STOCK_FIELDS) {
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
    } catch (const DatabaseError& error) {
        throw CliFailure(QStringLiteral("Greška pri izvozu:\n") + error.message());
    }
    print_out(path);
    return 0;
}

}  // namespace

std::vector<CliCommand> report_commands()
{
    return {
        {QStringLiteral("stock"), QStringLiteral("[--warehouse CODE]"),
         QStringLiteral("the current stock groups, tab-separated"),
         QStringLiteral("One line per item, warehouse, location and lot that holds stock, after a header line of\n"
                        "the field names of the stock export. Numbers are plain decimals; an empty field has no value."),
         {{QStringLiteral("warehouse")}}, run_stock},
        {QStringLiteral("aging"), QStringLiteral("[--warehouse CODE] --xlsx FILE"),
         QStringLiteral("the aging report workbook"),
         QStringLiteral("Writes the workbook of the reports view: age summary, layer list and dead stock (more than\n"
                        "180 days without a receipt), of one warehouse or all. Prints the path written."),
         {{QStringLiteral("warehouse")}, {QStringLiteral("xlsx")}}, run_aging},
    };
}
