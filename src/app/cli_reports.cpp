// stock: the current stock groups as plain tab-separated text for other programs.
// aging: the reports view's workbook.
// reorder: the items below their minimum, with what to order.

#include "cli_command.h"
#include "cli_lookup.h"
#include "core/reports/aging_export.h"
#include "core/db/database.h"
#include "core/exchange/excel_import_export.h"
#include "core/ledger/stock_queries.h"
#include "core/printing/reorder_pdf.h"
#include "core/reports/reorder_list.h"

#include <algorithm>

using namespace tarvo;

namespace {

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

int run_reorder(const CliContext& context)
{
    const CliArgs& args = context.args;
    args.expect_positional(0, 0);
    const std::unique_ptr<Database> db = open_database(context.db_path);
    const std::vector<ReorderRow> rows = load_reorder_list(*db);
    if (args.has(QStringLiteral("xlsx")) || args.has(QStringLiteral("pdf"))) {
        if (args.has(QStringLiteral("xlsx"))) {
            const QString path = args.value(QStringLiteral("xlsx"));
            try {
                write_reorder_workbook(path, rows);
            } catch (const Error& error) {
                throw CliFailure(QStringLiteral("Greška pri izvozu: ") + error.message());
            }
            print_out(path);
        }
        if (args.has(QStringLiteral("pdf"))) {
            const QString path = args.value(QStringLiteral("pdf"));
            try {
                write_reorder_pdf(rows, path);
            } catch (const Error& error) {
                throw CliFailure(QStringLiteral("Greška pri štampi: ") + error.message());
            }
            print_out(path);
        }
        return 0;
    }
    static const QStringList fields{QStringLiteral("item_code"),    QStringLiteral("item_name"),
                                    QStringLiteral("uom"),          QStringLiteral("on_hand"),
                                    QStringLiteral("per_warehouse"), QStringLiteral("min_qty"),
                                    QStringLiteral("max_qty"),      QStringLiteral("packaging"),
                                    QStringLiteral("suggested_qty")};
    QString text = fields.join(QLatin1Char('\t'));
    for (const ReorderRow& row : rows) {
        QStringList per_warehouse;
        for (const ReorderWarehouseQty& wh : row.per_warehouse) {
            per_warehouse << wh.wh_code + QLatin1Char(':') + plain_number(wh.qty);
        }
        text += QLatin1Char('\n')
                + QStringList{cell(row.item_code), cell(row.item_name), cell(row.uom), plain_number(row.on_hand),
                              cell(per_warehouse.join(QLatin1Char(','))), plain_number(row.min_qty),
                              row.max_qty > 0 ? plain_number(row.max_qty) : QString(),
                              row.packaging > 0 ? plain_number(row.packaging) : QString(),
                              plain_number(row.suggested)}
                      .join(QLatin1Char('\t'));
    }
    print_out(text);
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
        {QStringLiteral("reorder"),
         QStringLiteral("[--xlsx FILE] [--pdf FILE]"),
         QStringLiteral("the items below their minimum, with what to order"),
         QStringLiteral(
             "One line per item whose stock on hand over all warehouses is below its minimum (no stock at\n"
             "all included), after a header line: on hand, per warehouse (CODE:QTY,...), minimum,\n"
             "maximum, package and the suggested quantity (up to the maximum, else to the minimum,\n"
             "rounded up to whole packages). --xlsx and --pdf write the list instead; each prints its path."),
         {{QStringLiteral("xlsx")}, {QStringLiteral("pdf")}},
         run_reorder},
    };
}
