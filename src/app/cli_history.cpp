// history: the stock card of an item, tab-separated.
// log: the change log, oldest entry first, tab-separated.

#include "cli_command.h"
#include "cli_fields.h"
#include "cli_lookup.h"
#include "core/audit/change_log.h"
#include "core/db/database.h"
#include "core/history/stock_at_date.h"
#include "core/history/stock_card.h"

using namespace tarvo;

namespace {

// An option that was not given comes back as empty text and is not checked; run_history takes an
// empty start as no opening line. One that was given must be a day, or the command stops with a
// usage error.
QString checked_day(const CliArgs& args, const QString& option)
{
    const QString day = args.value(option);
    if (args.has(option) && !is_day_text(day)) {
        throw CliUsageError(QStringLiteral("--%1 must be a date YYYY-MM-DD, not \"%2\"").arg(option, day));
    }
    return day;
}

// "12.5 USD; 3 EUR": the running value of each currency the card holds.
QString running_value_text(const MoneyByCurrency& money)
{
    // Money without entries gives an empty cell, not a zero, as there would be no currency to
    // name.
    QStringList parts;
    for (const auto& [currency, amount] : money.entries()) {
        parts << plain_number(amount) + QLatin1Char(' ') + currency;
    }
    return parts.join(QStringLiteral("; "));
}

// Checks the words first, then opens the database and turns codes into ids, and only then reads
// the card. The output is built as one text and printed at the end, so an error on the way leaves
// standard output empty.
int run_history(const CliContext& context)
{
    const CliArgs& args = context.args;
    args.expect_positional(1, 1);
    if (args.has(QStringLiteral("location")) && !args.has(QStringLiteral("warehouse"))) {
        throw CliUsageError(
            QStringLiteral("--location needs --warehouse (a location code is unique in its warehouse)"));
    }
    StockCardFilter filter;
    filter.from = checked_day(args, QStringLiteral("from"));
    filter.to = checked_day(args, QStringLiteral("to"));
    const std::unique_ptr<Database> db = open_database(context.db_path);
    filter.item_id = item_id_by_code(*db, args.positional().front());
    if (args.has(QStringLiteral("warehouse"))) {
        filter.wh_id = warehouse_id_by_code(*db, args.value(QStringLiteral("warehouse")));
    }
    if (args.has(QStringLiteral("location"))) {
        // Both fields are needed: the flag lifts the default of every location, and the id says
        // which one remains. The lookup uses the warehouse id set just above, hence the order.
        filter.any_location = false;
        filter.loc_id = location_id_by_code(*db, filter.wh_id, args.value(QStringLiteral("location")));
    }
    // Set only when the option is present, so an empty lot (stock without a lot) stays distinct
    // from no lot filter at all.
    if (args.has(QStringLiteral("lot"))) {
        filter.lot = args.value(QStringLiteral("lot"));
    }
    // Also handed to the page loader below, whose running figures start from it. It is computed in
    // every case but printed only with --from.
    const StockCardPosition opening = stock_card_opening(*db, filter);
    QString text = QStringLiteral(
        "date\tdoc_no\tdoc_type\twarehouse\tlocation\tlot\tqty_in\tqty_out\trunning_qty\tunit_cost\tcurrency\t"
        "value_in\tvalue_out\trunning_value");
    if (!filter.from.isEmpty()) {
        // The empty cells put the quantity in column 9, running_qty, and the value in column 14,
        // running_value. A column added to the header has to be added here as well.
        text += QStringLiteral("\n%1\t\tOPENING\t\t\t\t\t\t%2\t\t\t\t\t%3")
                    .arg(filter.from, plain_number(opening.qty), running_value_text(opening.value));
    }
    for (const StockMovement& m : load_stock_card_page(*db, filter, opening, 0).rows) {
        // The first 13 columns in header order. The last, running_value, is appended after the
        // loop because it is a text built from several currencies.
        const QVariantList fields{m.date,    m.doc_no,      m.doc_type,  m.wh_code,  m.loc_code, m.lot,      m.qty_in,
                                  m.qty_out, m.running_qty, m.unit_cost, m.currency, m.value_in, m.value_out};
        QStringList cells;
        for (const QVariant& field : fields) {
            cells << field_text(field);
        }
        cells << running_value_text(m.running_value);
        text += QLatin1Char('\n') + cells.join(QLatin1Char('\t'));
    }
    print_out(text);
    return 0;
}

// Filters are checked before the database is opened, and the rows are printed in one go after all
// are read.
int run_log(const CliContext& context)
{
    const CliArgs& args = context.args;
    args.expect_positional(0, 0);
    ChangeLogFilter filter;
    filter.newest_first = false;
    filter.from = checked_day(args, QStringLiteral("from"));
    filter.to = checked_day(args, QStringLiteral("to"));
    // Trimmed and put in capitals before the comparison, so the kind may be typed in any case.
    // Without the option it stays empty and skips the check.
    filter.kind = args.value(QStringLiteral("kind")).trimmed().toUpper();
    if (!filter.kind.isEmpty() && !change_kinds().contains(filter.kind)) {
        throw CliUsageError(QStringLiteral("--kind must be one of: %1").arg(change_kinds().join(QStringLiteral(", "))));
    }
    filter.item_code = args.value(QStringLiteral("item"));
    filter.doc_no = args.value(QStringLiteral("document"));
    const std::unique_ptr<Database> db = open_database(context.db_path);
    QString text = QStringLiteral("id\tat\twho\tkind\twhat\tdoc_no\titems");
    for (const ChangeLogEntry& entry : read_change_log(*db, filter)) {
        // The item codes share one cell, joined by commas, such as "A1,B2", so each entry keeps
        // its seven columns.
        const QVariantList fields{
            entry.id, entry.at, entry.who, entry.kind, entry.what, entry.doc_no, entry.items.join(QLatin1Char(','))};
        QStringList cells;
        for (const QVariant& field : fields) {
            cells << field_text(field);
        }
        text += QLatin1Char('\n') + cells.join(QLatin1Char('\t'));
    }
    print_out(text);
    return 0;
}

}  // namespace

// The options here each take a value and may appear once. Neither command names a right, so both
// keep the default, Right::Read.
std::vector<CliCommand> history_commands()
{
    return {
        {QStringLiteral("history"),
         QStringLiteral("ITEM [--warehouse CODE] [--location CODE] [--lot LOT] [--from YYYY-MM-DD] [--to YYYY-MM-DD]"),
         QStringLiteral("the stock card of an item, tab-separated"),
         QStringLiteral(
             "Every movement of the item in time order (document date, then posting order): what each\n"
             "document brought into or took from its stock, with the running quantity and the running value\n"
             "per currency. --location needs --warehouse; --lot \"\" is stock without a lot. With --from the\n"
             "first line (OPENING) is the balance before that day."),
         {{QStringLiteral("warehouse")},
          {QStringLiteral("location")},
          {QStringLiteral("lot")},
          {QStringLiteral("from")},
          {QStringLiteral("to")}},
         run_history},
        {QStringLiteral("log"),
         QStringLiteral("[--from YYYY-MM-DD] [--to YYYY-MM-DD] [--kind KIND] [--item CODE] [--document NO]"),
         QStringLiteral("the change log, tab-separated"),
         QStringLiteral("Every recorded change, oldest first: when, who, what kind, what, the document or count\n"
                        "number and the codes of the items it touched. `check` verifies the chain of its hashes."),
         {{QStringLiteral("from")},
          {QStringLiteral("to")},
          {QStringLiteral("kind")},
          {QStringLiteral("item")},
          {QStringLiteral("document")}},
         run_log},
    };
}
