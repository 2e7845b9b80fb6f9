// post entry / post exit / post transfer: the posting forms without the window. Values are
// checked as the form's editors would limit them, then the shared form checks run, then the
// same core posting the dialogs call writes the document in one transaction.

#include "core/base/rights.h"
#include "cli_command.h"
#include "cli_lookup.h"
#include "core/base/config.h"
#include "core/db/database.h"
#include "core/ledger/document_numbers.h"
#include "core/ledger/posting.h"
#include "core/ledger/posting_checks.h"

#include <QRegularExpression>

using namespace tarvo;

namespace {

// The limits of the forms' spin boxes: two decimals, quantity 0.01 to 999999, price 0 to 999999.
constexpr double MAX_AMOUNT = 999999;
// A quantity of 0 is therefore refused, while run_post_entry passes 0 as the lower bound for
// prices.
constexpr double MIN_QTY = 0.01;

// One --line option cut at its commas. The row travels with the fields so that a later error can
// name the line as the user counts it. The fields are kept untrimmed; whoever reads one trims it.
struct LineWords {
    int row = 0;  // counted from 1, as the forms count their lines
    QStringList fields;
};

// Checks only the number of fields and that the item code is not blank. "BOLT,5" has two fields:
// enough for an exit (2 to 3), too few for an entry (3 to 6). Empty fields keep their place, so in
// "BOLT,5,2.50,,L1" the currency is empty and L1 is still at index 4. Callers rely on min_fields
// when they use at() on the first fields. Without any --line the result is empty and no error is
// raised here.
std::vector<LineWords> split_lines(const CliArgs& args, int min_fields, int max_fields, const QString& form)
{
    std::vector<LineWords> lines;
    int row = 0;
    for (const QString& text : args.values(QStringLiteral("line"))) {
        ++row;
        const QStringList fields = text.split(QLatin1Char(','));
        if (fields.size() < min_fields || fields.size() > max_fields || fields.constFirst().trimmed().isEmpty()) {
            throw CliUsageError(QStringLiteral("--line %1 must be %2, not \"%3\"").arg(row).arg(form, text));
        }
        lines.push_back({row, fields});
    }
    return lines;
}

double amount(const QString& text, double min, const QString& what, int row)
{
    static const QRegularExpression plain_number(QStringLiteral("^[0-9]+(\\.[0-9]{1,2})?$"));
    const QString trimmed = text.trimmed();
    const double value = trimmed.toDouble();
    if (!plain_number.match(trimmed).hasMatch() || value < min - 1e-9 || value > MAX_AMOUNT) {
        throw CliUsageError(QStringLiteral("--line %1: %2 must be a number from %3 to 999999 with at most two "
                                           "decimals, not \"%4\"")
                                .arg(row)
                                .arg(what)
                                .arg(min)
                                .arg(text));
    }
    return value;
}

// Compared in upper case, so "usd" and "USD" are the same code, and the upper-case form is what
// gets stored in the line. Only a blank field falls back to USD; an unknown code is an error, as a
// silent default would post the price in the wrong currency.
QString currency_code(const QString& text, int row)
{
    const QString code = text.trimmed().toUpper();
    if (code.isEmpty()) {
        return QStringLiteral("USD");  // the form's first currency
    }
    for (const CodeName& currency : CURRENCIES) {
        if (code == QLatin1String(currency.code)) {
            return code;
        }
    }
    throw CliUsageError(QStringLiteral("--line %1: unknown currency \"%2\"").arg(row).arg(text));
}

// Trimmed; no value when nothing is left.
QVariant lot_value(const QStringList& fields, int index)
{
    // The size test covers lines that stop before the lot: "BOLT,5" has nothing at index 2. The
    // invalid QVariant then stands for "no lot", which is not the same as a lot with empty text.
    const QString lot = fields.size() > index ? fields.at(index).trimmed() : QString();
    return lot.isEmpty() ? QVariant() : QVariant(lot);
}

// Shared by the three posting commands. Their handlers read --date, --number and --note as single
// values, --new-number-if-taken only for its presence, and --line as a list.
const std::vector<CliOption> HEAD_OPTIONS{{QStringLiteral("date")},
                                          {QStringLiteral("number")},
                                          {QStringLiteral("note")},
                                          {QStringLiteral("new-number-if-taken"), false},
                                          {QStringLiteral("line"), true, true}};

// The list comes in by value, so the command's own options stay in front and HEAD_OPTIONS is only
// copied from.
std::vector<CliOption> with_head_options(std::vector<CliOption> options)
{
    options.insert(options.end(), HEAD_OPTIONS.begin(), HEAD_OPTIONS.end());
    return options;
}

// Number (as typed, trimmed, or the form's proposal), date and note. The date is checked here,
// before anything is opened.
DocumentHead document_head(const CliArgs& args, const QString& form_prefix)
{
    DocumentHead head;
    // The proposal is made only when --number is absent; the prefix "UL-" then leads to a number
    // such as UL-20250314-093005.
    head.doc_no = args.has(QStringLiteral("number")) ? args.value(QStringLiteral("number")).trimmed()
                                                     : form_document_number(form_prefix);
    head.date = args.has(QStringLiteral("date"))
                    ? day_text(args.value(QStringLiteral("date")), QStringLiteral("--date"))
                    : today_text();
    head.note = args.value(QStringLiteral("note"), QStringLiteral(""));
    return head;
}

// A number the user gave must be free unless a new one may be taken; a proposed number simply
// moves on to a free one, as two runs within one second would otherwise collide. The posting
// checks the number inside its own write transaction.
void settle_number(const CliArgs& args, DocumentHead& head)
{
    // Without --number the flag becomes true. With --number A1 it is false, so a taken A1 ends in
    // an error, and adding --new-number-if-taken makes it true again.
    const bool typed = args.has(QStringLiteral("number"));
    head.new_number_if_taken = !typed || args.has(QStringLiteral("new-number-if-taken"));
}

// The form checks return their finding as text, empty when there is none; this turns that text
// into the exception that ends the command.
void refuse_on_problem(const QString& problem)
{
    if (!problem.isEmpty()) {
        throw CliFailure(problem);
    }
}

// The last step of all three commands, with post_entry, post_exit or post_transfer as the
// callable. The request is taken by non-const reference because its head is completed here.
// Handlers are tried in order, so a taken number is reported in its own words before the
// DatabaseError handler, with its prefix about saving, is considered.
template <typename Request, typename Post>
int post_and_report(Database& db, const CliArgs& args, Request& request, Post post)
{
    settle_number(args, request.head);
    PostedDocument posted;
    try {
        posted = post(db, request);
    } catch (const DocumentNumberTakenError& error) {
        throw CliFailure(error.message());
    } catch (const DatabaseError& error) {
        throw CliFailure(QStringLiteral("Greška pri čuvanju: ") + refusal_text(error, Right::Post));
    }
    // Taken from the result and not from the request, because the posting may have moved on to
    // another free number.
    print_out(posted.doc_no);
    return 0;
}

// A location code has a meaning only within a warehouse, so with wh_id 0 nothing is looked up,
// even if the option was given. The missing warehouse is still visible to the form check as 0 in
// the request.
std::optional<qint64> optional_location(Database& db, qint64 wh_id, const CliArgs& args, const QString& option)
{
    if (wh_id == 0) {
        return std::nullopt;
    }
    return location_id_by_code(db, wh_id, args.value(option));
}

// 0 stands for "option not given" and is left for the form check to judge. A code that was given
// but is unknown still throws.
qint64 optional_warehouse(Database& db, const CliArgs& args, const QString& option)
{
    return args.has(option) ? warehouse_id_by_code(db, args.value(option)) : 0;
}

// Shared by exit and transfer. Needs the open database for the item ids, so it runs after the
// callers' own pass over the quantities. Both at() calls are covered by the minimum of two fields
// given to split_lines, while the lot may be missing and goes through lot_value. "BOLT,5,L1" gives
// quantity 5 and lot L1.
std::vector<IssueLine> issue_lines(Database& db, const std::vector<LineWords>& words)
{
    std::vector<IssueLine> lines;
    for (const LineWords& line : words) {
        IssueLine issue;
        issue.qty = amount(line.fields.at(1), MIN_QTY, QStringLiteral("QTY"), line.row);
        issue.lot = lot_value(line.fields, 2);
        issue.item_id = item_id_by_code(db, line.fields.at(0).trimmed());
        lines.push_back(issue);
    }
    return lines;
}

const QString ISSUE_LINE_FORM = QStringLiteral("ITEM_CODE,QTY[,LOT]");

// Works in two stages. All that can be judged from the text alone (field counts, date, amounts,
// currency, expiry) is settled first, so a typing mistake is reported without opening the
// database. Then the codes become ids, the form check sees the complete request, and only after
// that is anything posted.
int run_post_entry(const CliContext& context)
{
    const CliArgs& args = context.args;
    args.expect_positional(0, 0);
    const std::vector<LineWords> words =
        split_lines(args, 3, 6, QStringLiteral("ITEM_CODE,QTY,PRICE[,CURRENCY[,LOT[,EXPIRY]]]"));
    EntryRequest request;
    request.head = document_head(args, QStringLiteral("UL-"));
    std::vector<EntryLine> lines;
    for (const LineWords& line : words) {
        EntryLine entry;
        entry.qty = amount(line.fields.at(1), MIN_QTY, QStringLiteral("QTY"), line.row);
        entry.unit_price = amount(line.fields.at(2), 0, QStringLiteral("PRICE"), line.row);
        // value() gives an empty string beyond the end of the list, so a short line needs no size
        // test: no currency means USD here, and no expiry leaves expiry_date unset below.
        entry.currency = currency_code(line.fields.value(3), line.row);
        entry.lot = lot_value(line.fields, 4);
        const QString expiry = line.fields.value(5).trimmed();
        if (!expiry.isEmpty()) {
            entry.expiry_date = day_text(expiry, QStringLiteral("--line %1: EXPIRY").arg(line.row));
        }
        lines.push_back(entry);
    }

    const std::unique_ptr<Database> db = open_database(context.db_path);
    request.wh_to = optional_warehouse(*db, args, QStringLiteral("warehouse"));
    request.loc_to = optional_location(*db, request.wh_to, args, QStringLiteral("location"));
    // Both vectors hold one element per --line in the same order, so index i joins an entry to its
    // words. A step that dropped or sorted lines in between would give entries the wrong item.
    for (size_t i = 0; i < lines.size(); ++i) {
        lines[i].item_id = item_id_by_code(*db, words[i].fields.at(0).trimmed());
    }
    request.lines = std::move(lines);
    refuse_on_problem(entry_form_problem(request));
    return post_and_report(*db, args, request, post_entry);
}

int run_post_exit(const CliContext& context)
{
    const CliArgs& args = context.args;
    args.expect_positional(0, 0);
    const std::vector<LineWords> words = split_lines(args, 2, 3, ISSUE_LINE_FORM);
    ExitRequest request;
    request.head = document_head(args, QStringLiteral("IZ-"));
    // Run only for the exception amount() may throw; its result is dropped, and issue_lines reads
    // the same quantity again once the database is open.
    for (const LineWords& line : words) {
        amount(line.fields.at(1), MIN_QTY, QStringLiteral("QTY"), line.row);  // malformed before opening
    }

    const std::unique_ptr<Database> db = open_database(context.db_path);
    request.wh_from = optional_warehouse(*db, args, QStringLiteral("warehouse"));
    request.loc_from = optional_location(*db, request.wh_from, args, QStringLiteral("location"));
    request.lines = issue_lines(*db, words);
    refuse_on_problem(exit_form_problem(request));
    return post_and_report(*db, args, request, post_exit);
}

// Follows run_post_exit, but resolves two ends. Each warehouse must be found before its location,
// since the location code is searched for in that warehouse alone; the same code under
// --from-location and --to-location can thus lead to two different ids.
int run_post_transfer(const CliContext& context)
{
    const CliArgs& args = context.args;
    args.expect_positional(0, 0);
    const std::vector<LineWords> words = split_lines(args, 2, 3, ISSUE_LINE_FORM);
    TransferRequest request;
    request.head = document_head(args, QStringLiteral("TR-"));
    for (const LineWords& line : words) {
        amount(line.fields.at(1), MIN_QTY, QStringLiteral("QTY"), line.row);
    }

    const std::unique_ptr<Database> db = open_database(context.db_path);
    request.wh_from = optional_warehouse(*db, args, QStringLiteral("from-warehouse"));
    request.loc_from = optional_location(*db, request.wh_from, args, QStringLiteral("from-location"));
    request.wh_to = optional_warehouse(*db, args, QStringLiteral("to-warehouse"));
    request.loc_to = optional_location(*db, request.wh_to, args, QStringLiteral("to-location"));
    request.lines = issue_lines(*db, words);
    refuse_on_problem(transfer_form_problem(request));
    return post_and_report(*db, args, request, post_transfer);
}

// Each command fills %1 with its prefix without the dash, so "TR" shows TR-20250314-093005. Keep
// it in step with the prefix the handler passes to document_head.
const QString HEAD_DETAILS = QStringLiteral(
    "  --date YYYY-MM-DD        document date (default: today)\n"
    "  --number NO              document number (default: the form's proposal, e.g. %1-20250314-093005)\n"
    "  --new-number-if-taken    take a free number when NO is taken (otherwise that is an error)\n"
    "  --note TEXT              note\n"
    "Prints the number of the posted document. Nothing is written when any line fails.");

}  // namespace

// The option names listed here must match the strings the handlers ask for: entry and exit read
// warehouse and location, transfer the from- and to- pairs. All three name Right::Post, the same
// right post_and_report passes to refusal_text.
std::vector<CliCommand> posting_commands()
{
    return {
        {QStringLiteral("post entry"),
         QStringLiteral(
             "--warehouse CODE [--location CODE] [--date YYYY-MM-DD] [--number NO] "
             "[--new-number-if-taken] [--note TEXT] --line ITEM_CODE,QTY,PRICE[,CURRENCY[,LOT[,EXPIRY]]] ..."),
         QStringLiteral("post a receipt (ENTRY) into a warehouse"),
         QStringLiteral(
             "One --line per received line: item code, quantity (0.01 to 999999), unit price (0 to 999999),\n"
             "currency (default USD), lot, expiry date YYYY-MM-DD. Without --location the stock lies\n"
             "without a location.\n")
             + HEAD_DETAILS.arg(QStringLiteral("UL")),
         with_head_options({{QStringLiteral("warehouse")}, {QStringLiteral("location")}}), run_post_entry, Right::Post},
        {QStringLiteral("post exit"),
         QStringLiteral("--warehouse CODE [--location CODE] [--date YYYY-MM-DD] [--number NO] "
                        "[--new-number-if-taken] [--note TEXT] --line ITEM_CODE,QTY[,LOT] ..."),
         QStringLiteral("post an issue (EXIT) from a warehouse, first in first out"),
         QStringLiteral("One --line per issued line. Only stock at exactly the given location (or without location\n"
                        "when none is given) and with exactly the given lot (or without lot) is taken.\n")
             + HEAD_DETAILS.arg(QStringLiteral("IZ")),
         with_head_options({{QStringLiteral("warehouse")}, {QStringLiteral("location")}}), run_post_exit, Right::Post},
        {QStringLiteral("post transfer"),
         QStringLiteral("--from-warehouse CODE [--from-location CODE] --to-warehouse CODE [--to-location CODE] "
                        "[--date YYYY-MM-DD] [--number NO] [--new-number-if-taken] [--note TEXT] "
                        "--line ITEM_CODE,QTY[,LOT] ..."),
         QStringLiteral("move stock between warehouses or locations (TRANSFER)"),
         QStringLiteral("One --line per moved line; the source is taken as by post exit.\n")
             + HEAD_DETAILS.arg(QStringLiteral("TR")),
         with_head_options({{QStringLiteral("from-warehouse")},
                            {QStringLiteral("from-location")},
                            {QStringLiteral("to-warehouse")},
                            {QStringLiteral("to-location")}}),
         run_post_transfer, Right::Post},
    };
}
