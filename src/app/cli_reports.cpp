// stock: the current stock groups as plain tab-separated text for other programs.
// aging: the reports view's workbook.
// reorder: the items below their minimum, with what to order.

#include "cli_command.h"
#include "cli_fields.h"
#include "cli_lookup.h"
#include "core/reports/aging_export.h"
#include "core/base/formatting.h"
#include "core/db/database.h"
#include "core/exchange/excel_import_export.h"
#include "core/history/stock_at_date.h"
#include "core/ledger/stock_queries.h"
#include "core/printing/reorder_pdf.h"
#include "core/reports/reorder_list.h"

#include <algorithm>

using namespace tarvo;

namespace {

// Gives 0 when --warehouse is absent, which the callers pass on as the choice of no single
// warehouse. A code that was given goes through the lookup, so the database must be open by then.
qint64 chosen_warehouse(Database& db, const CliArgs& args)
{
    return args.has(QStringLiteral("warehouse")) ? warehouse_id_by_code(db, args.value(QStringLiteral("warehouse")))
                                                 : 0;
}

// The stock view's export: every stock group, whatever the filters.
int export_stock(const CliContext& context)
{
    // export_current_stock takes no warehouse, so the option is refused here; ignoring it would
    // hand the user a workbook wider than the one asked for.
    if (context.args.has(QStringLiteral("warehouse"))) {
        throw CliUsageError(QStringLiteral("--xlsx writes the stock of every warehouse; leave out --warehouse"));
    }
    // Tested before the database is opened, so a run that cannot write a workbook ends without
    // touching the data.
    if (!spreadsheet_support().available) {
        throw CliFailure(QStringLiteral("Greška pri izvozu: ") + spreadsheet_support().reason);
    }
    const QString path = context.args.value(QStringLiteral("xlsx"));
    const std::unique_ptr<Database> db = open_database(context.db_path);
    int written = 0;
    // Only the export itself is wrapped. An error from opening the database leaves this function
    // as it was thrown, without the export wording.
    try {
        written = export_current_stock(*db, path);
    } catch (const Error& error) {
        throw CliFailure(QStringLiteral("Greška pri izvozu: ") + error.message());
    }
    // An export of no rows counts as a failure, so the path is not printed and a calling script
    // does not take it for a result.
    if (written == 0) {
        throw CliFailure(QStringLiteral("Nema podataka za izvoz!"));
    }
    print_out(path);
    return 0;
}

// The stock at the end of a past day, in the fields and order of the current stock's lines.
int print_stock_at(const CliContext& context)
{
    const CliArgs& args = context.args;
    if (args.has(QStringLiteral("xlsx"))) {
        throw CliUsageError(QStringLiteral("--at prints the stock of that day; leave out --xlsx"));
    }
    const QString day = args.value(QStringLiteral("at"));
    // The day is checked before the database is opened, so load_stock_rows_at gets only text that
    // passed is_day_text.
    if (!is_day_text(day)) {
        throw CliUsageError(QStringLiteral("--at must be a date YYYY-MM-DD, not \"%1\"").arg(day));
    }
    const std::unique_ptr<Database> db = open_database(context.db_path);
    StockFilter filter;
    filter.wh_id = chosen_warehouse(*db, args);
    std::vector<StockRow> rows = load_stock_rows_at(*db, filter, day);
    // The same key as in run_stock: item, warehouse, location, lot. A row without a location
    // counts as location 0, so for the same item and warehouse it comes before location 3. Rows
    // equal in all four keep the order in which they were loaded, because the sort is stable.
    std::stable_sort(rows.begin(), rows.end(), [](const StockRow& a, const StockRow& b) {
        return std::make_tuple(a.item_id, a.wh_id, a.loc_id.value_or(0), a.lot)
               < std::make_tuple(b.item_id, b.wh_id, b.loc_id.value_or(0), b.lot);
    });
    // The header comes from the shared column list, but the cells below are listed by hand. A
    // column added, removed or moved in that list needs the same change in fields, or the values
    // end up under the wrong names.
    QString text = current_stock_export_columns().join(QLatin1Char('\t'));
    for (const StockRow& row : rows) {
        // A missing location, lot or expiry date goes in as a null QVariant instead of 0 or empty
        // text, so field_text sees that there is no value. The entry still takes its place in the
        // list, which keeps the later columns aligned.
        const QVariantList fields{row.item_id,
                                  row.item_code,
                                  row.item_name,
                                  row.wh_id,
                                  row.wh_name,
                                  row.loc_id ? QVariant(*row.loc_id) : QVariant(),
                                  row.loc_code.isEmpty() ? QVariant() : QVariant(row.loc_code),
                                  row.lot.isEmpty() ? QVariant() : QVariant(row.lot),
                                  row.qty,
                                  row.avg_cost(),
                                  row.currency,
                                  row.first_date_in,
                                  row.last_date_in,
                                  row.expiry_date.isEmpty() ? QVariant() : QVariant(row.expiry_date)};
        QStringList cells;
        for (const QVariant& field : fields) {
            cells << field_text(field);
        }
        // The line break goes before each row, so the text does not end in one, and a stock
        // without rows prints the header alone.
        text += QLatin1Char('\n') + cells.join(QLatin1Char('\t'));
    }
    print_out(text);
    return 0;
}

// Chooses between three outputs: the workbook, the stock of a past day, or the current stock as
// text. The first two open the database themselves, so this function opens it only after both have
// been ruled out.
int run_stock(const CliContext& context)
{
    const CliArgs& args = context.args;
    args.expect_positional(0, 0);
    if (args.has(QStringLiteral("xlsx"))) {
        return export_stock(context);
    }
    if (args.has(QStringLiteral("at"))) {
        return print_stock_at(context);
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
        // Cells are fetched by the names in the header list, so here the list alone sets both the
        // columns and their order. Each name in it must also be a field of the rows from
        // get_current_stock.
        for (const QString& field : current_stock_export_columns()) {
            cells << field_text(row.value(field));
        }
        text += QLatin1Char('\n') + cells.join(QLatin1Char('\t'));
    }
    print_out(text);
    return 0;
}

// Writes the workbook for one warehouse or, with wh_id 0, without choosing one. The path is
// printed only after the write has succeeded.
int run_aging(const CliContext& context)
{
    const CliArgs& args = context.args;
    args.expect_positional(0, 0);
    const QString path = args.value(QStringLiteral("xlsx"));
    // An empty path is refused before the database is opened.
    if (path.isEmpty()) {
        throw CliUsageError(QStringLiteral("--xlsx FILE is required"));
    }
    const std::unique_ptr<Database> db = open_database(context.db_path);
    // Resolved outside the try block, so an error from looking up the code is not reported as a
    // failed export.
    const qint64 wh_id = chosen_warehouse(*db, args);
    try {
        write_aging_report(*db, wh_id, path);
    } catch (const Error& error) {
        throw CliFailure(QStringLiteral("Greška pri izvozu:\n") + error.message());
    }
    print_out(path);
    return 0;
}

// Loads the list once and gives the same rows to each output, so a workbook and a PDF from one run
// agree.
int run_reorder(const CliContext& context)
{
    const CliArgs& args = context.args;
    args.expect_positional(0, 0);
    const std::unique_ptr<Database> db = open_database(context.db_path);
    const std::vector<ReorderRow> rows = load_reorder_list(*db);
    // Either option replaces the text list. With both, the workbook is written first and its path
    // printed at once: if the PDF then fails, the workbook's path is already out, and if the
    // workbook fails, the PDF is not tried.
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
    // These nine names must stay in step with the nine cells built for each row below; nothing
    // else ties them together.
    static const QStringList fields{
        QStringLiteral("item_code"), QStringLiteral("item_name"),     QStringLiteral("uom"),
        QStringLiteral("on_hand"),   QStringLiteral("per_warehouse"), QStringLiteral("min_qty"),
        QStringLiteral("max_qty"),   QStringLiteral("packaging"),     QStringLiteral("suggested_qty")};
    QString text = fields.join(QLatin1Char('\t'));
    for (const ReorderRow& row : rows) {
        QStringList per_warehouse;
        for (const ReorderWarehouseQty& wh : row.per_warehouse) {
            // Each warehouse adds CODE:QTY, and the parts are joined with commas into a single
            // cell, so two warehouses read CODE:QTY,CODE:QTY and the number of tabs in a line
            // stays the same.
            per_warehouse << wh.wh_code + QLatin1Char(':') + plain_number(wh.qty);
        }
        // A maximum or package size of 0 or less means that none is set and leaves its cell empty.
        // Stock on hand, minimum and suggestion are written even when they are 0, since there 0 is
        // a real quantity: an item with no stock shows its zero.
        text += QLatin1Char('\n')
                + QStringList{field_text(row.item_code),
                              field_text(row.item_name),
                              field_text(row.uom),
                              plain_number(row.on_hand),
                              field_text(per_warehouse.join(QLatin1Char(','))),
                              plain_number(row.min_qty),
                              row.max_qty > 0 ? plain_number(row.max_qty) : QString(),
                              row.packaging > 0 ? plain_number(row.packaging) : QString(),
                              plain_number(row.suggested)}
                      .join(QLatin1Char('\t'));
    }
    print_out(text);
    return 0;
}

}  // namespace

// Each entry ties a command's name and help texts to the options it accepts and the function that
// runs it. The option names must match those the function asks for through has and value, so a new
// option has to be added in both places.
std::vector<CliCommand> report_commands()
{
    return {
        {QStringLiteral("stock"),
         QStringLiteral("[--warehouse CODE] [--at YYYY-MM-DD] [--xlsx FILE]"),
         QStringLiteral("the current stock groups, tab-separated"),
         QStringLiteral(
             "One line per item, warehouse, location and lot that holds stock, after a header line of\n"
             "the field names of the stock export. Numbers are plain decimals; an empty field has no value.\n"
             "With --at YYYY-MM-DD: the stock as it stood at the end of that day (what the documents dated\n"
             "up to that day brought in, less what the documents dated up to it took out).\n"
             "With --xlsx FILE: the stock export workbook of every warehouse instead; prints the path."),
         {{QStringLiteral("warehouse")}, {QStringLiteral("xlsx")}, {QStringLiteral("at")}},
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
