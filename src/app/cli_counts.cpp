// count new / set / refresh / close / unlock / delete / show / export: inventory counts without the
// window, on the same core operations the count view calls, so that a handheld scanner's file of
// counted quantities can be posted.

#include "cli_command.h"
#include "cli_lookup.h"
#include "core/base/formatting.h"
#include "core/counts/count_closing.h"
#include "core/counts/count_correction.h"
#include "core/counts/count_export.h"
#include "core/counts/inventory_count.h"
#include "core/db/database.h"
#include "core/ledger/document_numbers.h"

#include <QRegularExpression>

using namespace tarvo;

namespace {

// Thrown by refuse_closed for the commands that would change the lines of a closed count.
const QString LOCKED = QStringLiteral("Popis je zaključan (Zatvoren) i ne može se menjati!");

// The count with this number; CliFailure when there is none.
CountHeader count_by_number(Database& db, const QString& doc_no)
{
    // Two lookups in a row, number to id and id to header. Either one coming back empty ends in
    // the same "not found" message.
    const std::optional<qint64> count_id = find_count_by_number(db, doc_no);
    const std::optional<CountHeader> count = count_id ? get_count(db, *count_id) : std::nullopt;
    if (!count) {
        throw CliFailure(QStringLiteral("Popis \"%1\" nije pronađen!").arg(doc_no));
    }
    return *count;
}

// The minimum of one argument is what makes constFirst valid here. The callers below keep the
// default maximum, so a second number is a usage error. They open the database first, because the
// header is read in the same call.
CountHeader named_count(Database& db, const CliArgs& args, int max_positional = 1)
{
    args.expect_positional(1, max_positional);
    return count_by_number(db, args.positional().constFirst().trimmed());
}

// Guards count set and count refresh before they write. The other commands do not go through it:
// close gets the state back from close_count, unlock needs a closed count, and delete takes a
// count in either state.
void refuse_closed(const CountHeader& count)
{
    if (count.status == COUNT_CLOSED) {
        throw CliFailure(LOCKED);
    }
}

// Joins exactly three fields, so an empty location or lot still holds its column: item A1 alone
// becomes A1 followed by two tabs. Both the outdated listing and count show append their
// quantities after it and rely on that.
QString place_words(const QString& item_code, const QString& loc_code, const QString& lot)
{
    return QStringList{item_code, loc_code, lot}.join(QLatin1Char('\t'));
}

// Settles number and date before the database is opened, so a usage error in them touches nothing.
// The warehouse code needs the database and is resolved last, just before the count is created.
int run_count_new(const CliContext& context)
{
    context.args.expect_positional(0, 0);
    if (!context.args.has(QStringLiteral("warehouse"))) {
        throw CliUsageError(QStringLiteral("--warehouse is required"));
    }
    NewCountRequest request;
    // The choice rests on whether the option was given, not on its text. A blank --number
    // therefore does not fall back to a proposed number but is refused below.
    request.doc_no = context.args.has(QStringLiteral("number")) ? context.args.value(QStringLiteral("number")).trimmed()
                                                                : form_document_number(QStringLiteral("POP-"));
    // A proposed number moves on to a free one, as the forms' numbers do; a given one is kept or refused.
    request.new_number_if_taken = !context.args.has(QStringLiteral("number"));
    if (request.doc_no.isEmpty()) {
        throw CliUsageError(QStringLiteral("--number must not be empty"));
    }
    // Only the first ten characters of the checked text are parsed, the length of YYYY-MM-DD, so
    // anything after the day is dropped. Without --date the count gets today's date by the local
    // clock.
    request.date =
        context.args.has(QStringLiteral("date")) ? QDate::fromString(
            day_text(context.args.value(QStringLiteral("date")), QStringLiteral("--date")).left(10), Qt::ISODate)
                                                 : QDate::currentDate();
    request.blind = context.args.has(QStringLiteral("blind"));
    // The flag is inverted: stock lines are loaded by default and --empty turns that off.
    request.load_stock = !context.args.has(QStringLiteral("empty"));
    const std::unique_ptr<Database> db = open_database(context.db_path);
    request.wh_id = warehouse_id_by_code(*db, context.args.value(QStringLiteral("warehouse")));
    try {
        // Prints the number of the count that was created, not request.doc_no, since a proposed
        // number may have moved on to a free one.
        print_out(create_numbered_count(*db, request).doc_no);
    } catch (const CountNumberTakenError& taken) {
        throw CliFailure(taken.message());
    }
    return 0;
}

// Works in two passes: first the form of every --line word, then the codes behind them. The only
// write is the single call at the end, so an error thrown in either pass leaves the count as it
// was.
int run_count_set(const CliContext& context)
{
    context.args.expect_positional(1, 1);
    const QStringList words = context.args.values(QStringLiteral("line"));
    if (words.isEmpty()) {
        throw CliUsageError(QStringLiteral("at least one --line ITEM,QTY[,LOCATION[,LOT]] is required"));
    }
    // The words are checked before anything is opened.
    static const QRegularExpression plain_number(QStringLiteral("^[0-9]+(\\.[0-9]{1,2})?$"));
    std::vector<QStringList> lines;
    int row = 0;
    for (const QString& text : words) {
        // Counted from 1, so that a message names the first --line as 1.
        ++row;
        // Empty parts are kept, so "A1,5,,L7" gives four fields: no location, lot L7. A comma
        // always separates, even one meant as a decimal sign: "A1,2,5" reads as quantity 2 at
        // location 5.
        const QStringList fields = text.split(QLatin1Char(','));
        if (fields.size() < 2 || fields.size() > 4 || fields.constFirst().trimmed().isEmpty()) {
            throw CliUsageError(
                QStringLiteral("--line %1 must be ITEM,QTY[,LOCATION[,LOT]], not \"%2\"").arg(row).arg(text));
        }
        const QString qty = fields.at(1).trimmed();
        // The pattern leaves no sign, exponent or bare point, so the text converts to a number
        // without a further check: 12.5 passes, while -1, .5 and 12.345 do not. The limit is
        // inclusive: 999999 passes and 999999.5 is refused.
        if (!plain_number.match(qty).hasMatch() || qty.toDouble() > 999999) {
            throw CliUsageError(QStringLiteral("--line %1: QTY must be a number from 0 to 999999 with at most two "
                                               "decimals, not \"%2\"")
                                    .arg(row)
                                    .arg(fields.at(1)));
        }
        // Kept as typed, spaces included; the second pass trims each field again when it reads it.
        lines.push_back(fields);
    }
    const std::unique_ptr<Database> db = open_database(context.db_path);
    const CountHeader count = count_by_number(*db, context.args.positional().constFirst().trimmed());
    // Comes before the item and location lookups, so a closed count is reported as locked whatever
    // codes the lines hold.
    refuse_closed(count);
    std::vector<CountAtPlace> places;
    for (const QStringList& fields : lines) {
        CountAtPlace place;
        place.item_id = item_id_by_code(*db, fields.at(0).trimmed());
        // The location is looked up in the warehouse of the count, which is why the header has to
        // be read first. A line of two fields, such as "A1,5", passes an empty location code here
        // and gets an empty lot below.
        place.loc_id = location_id_by_code(*db, count.wh_id, fields.size() > 2 ? fields.at(2).trimmed() : QString());
        place.lot = fields.size() > 3 ? fields.at(3).trimmed() : QString();
        // The same trimmed text that passed the pattern in the first pass, so the conversion
        // cannot fail here.
        place.counted_qty = fields.at(1).trimmed().toDouble();
        places.push_back(place);
    }
    // The whole file or nothing.
    set_counted_at_places(*db, count.id, places);
    return 0;
}

// Prints how many lines refresh_count_lines reports as changed. Zero is a normal result and still
// exits 0.
int run_count_refresh(const CliContext& context)
{
    const std::unique_ptr<Database> db = open_database(context.db_path);
    const CountHeader count = named_count(*db, context.args);
    refuse_closed(count);
    const int changed = refresh_count_lines(*db, count.id);
    print_out(QStringLiteral("Osveženo stavki: %1").arg(changed));
    return 0;
}

// Writes to standard error, so a refused close leaves standard output empty for a script that
// reads document numbers from it. Each row has five fields: the three of the place, the system
// quantity of the line and the stock now.
void print_outdated(const std::vector<OutdatedCountLine>& lines)
{
    print_err(QStringLiteral("Zalihe su se promenile tokom popisa kod ovih stavki (osvežite sa \"count refresh\" ili "
                             "zatvorite sa --refresh):"));
    for (const OutdatedCountLine& line : lines) {
        print_err(place_words(line.item_code, line.loc_code, line.lot) + QLatin1Char('\t')
                  + format_quantity(line.system_qty) + QLatin1Char('\t') + format_quantity(line.now_qty));
    }
}

// Passes the two flags on and turns the outcome of close_count into messages and an exit status.
// It has no status check of its own, because AlreadyClosed and CountMissing come back as outcomes,
// even for a count whose header was read a moment earlier.
int run_count_close(const CliContext& context)
{
    const std::unique_ptr<Database> db = open_database(context.db_path);
    const CountHeader count = named_count(*db, context.args);
    CountClosingOptions options;
    options.refresh_outdated = context.args.has(QStringLiteral("refresh"));
    options.uncounted_as_zero = context.args.has(QStringLiteral("uncounted-as-zero"));
    const CountClosing closing = close_count(*db, count.id, {}, options);
    // Closed is the only case that leaves the switch; the others throw or return. Everything after
    // it can therefore rely on the count being closed. A new outcome needs a case that ends the
    // same way, or it would be reported as a closing.
    switch (closing.outcome) {
    case CountClosing::Outcome::CountMissing:
        throw CliFailure(QStringLiteral("Popis \"%1\" nije pronađen!").arg(count.doc_no));
    case CountClosing::Outcome::AlreadyClosed:
        throw CliFailure(QStringLiteral("Popis je već finalizovan!"));
    case CountClosing::Outcome::NoLines:
        throw CliFailure(QStringLiteral("Popis nema stavki!"));
    case CountClosing::Outcome::Uncounted:
        throw CliFailure(QStringLiteral("Nije prebrojano stavki: %1 (zatvorite sa --uncounted-as-zero da se računaju "
                                        "kao 0).")
                             .arg(closing.uncounted));
    case CountClosing::Outcome::Outdated:
        // Returns 1 instead of throwing, as the explanation is a list already printed and a
        // CliFailure would add a message after it.
        print_outdated(closing.correction.outdated);
        return 1;
    case CountClosing::Outcome::Closed:
        break;
    }
    // The count is closed by this point, so shortfalls are notes on standard error, one per entry,
    // and the status stays 0.
    for (const CountShortfall& shortfall : closing.correction.shortfalls) {
        print_err(QStringLiteral("Nedovoljno zaliha za korekciju. Nedostaje %1 za artikal %2")
                      .arg(format_quantity(shortfall.missing), shortfall.item_code));
    }
    // Standard output is not left empty when nothing was posted: it carries this sentence in place
    // of numbers. With two documents it carries two lines, one number each. A script that reads
    // the numbers has to expect both forms.
    if (closing.correction.documents.empty()) {
        print_out(QStringLiteral("Nema novih razlika za knjiženje"));
    }
    for (const CountDocument& document : closing.correction.documents) {
        print_out(document.doc_no);
    }
    return 0;
}

// The reverse of refuse_closed: only a closed count goes on to reopen_count, and an open one is a
// failure with exit 1.
int run_count_unlock(const CliContext& context)
{
    const std::unique_ptr<Database> db = open_database(context.db_path);
    const CountHeader count = named_count(*db, context.args);
    if (count.status != COUNT_CLOSED) {
        throw CliFailure(QStringLiteral("Popis je već otvoren!"));
    }
    reopen_count(*db, count.id);
    print_out(QStringLiteral("Popis je otključan i ponovo otvoren!"));
    return 0;
}

// Hands the count to delete_count whether it is open or closed. The header was read before the
// deletion, so its number is still at hand for the closing message.
int run_count_delete(const CliContext& context)
{
    const std::unique_ptr<Database> db = open_database(context.db_path);
    const CountHeader count = named_count(*db, context.args);
    try {
        delete_count(*db, count.id);
    } catch (const DatabaseError& error) {
        // Only a DatabaseError gets this prefix; other exceptions pass through unchanged. The
        // right named here has to match the one given for count delete in count_commands, so that
        // a refusal reads the same on both paths.
        throw CliFailure(QStringLiteral("Greška pri brisanju: ") + failure_message(error, Right::ManageCounts));
    }
    print_out(QStringLiteral("Popis %1 je obrisan!").arg(count.doc_no));
    return 0;
}

// Prints a header row and then one row per line. The order of the cells below must follow the
// header, as nothing else ties the two together.
int run_count_show(const CliContext& context)
{
    const std::unique_ptr<Database> db = open_database(context.db_path);
    const CountHeader count = named_count(*db, context.args);
    print_out(
        QStringLiteral("item_code\tloc_code\tlot\tsystem_qty\tcounted_qty\tvariance_qty\tvariance_value\toutdated"));
    for (const CountLineRow& line : load_count_lines(*db, count.id)) {
        // An uncounted line leaves counted_qty and both variances empty, which keeps it apart from
        // a line counted as 0, where those cells hold numbers.
        const bool counted = line.counted_qty.has_value();
        // The lot may be NULL in the database; it is printed as an empty cell.
        print_out(place_words(line.item_code, line.loc_code, is_sql_null(line.lot) ? QString() : line.lot.toString())
                  + QLatin1Char('\t') + format_quantity(line.system_qty) + QLatin1Char('\t')
                  + (counted ? format_quantity(*line.counted_qty) : QString()) + QLatin1Char('\t')
                  + (counted ? format_quantity(line.variance_qty) : QString()) + QLatin1Char('\t')
                  + (counted ? format_quantity(line.variance_value) : QString()) + QLatin1Char('\t')
                  + (line.outdated ? QStringLiteral("1") : QStringLiteral("0")));
    }
    return 0;
}

// Checks for exactly two arguments before opening the database, so a forgotten file name is
// reported first. The count is looked up outside the try block, so "not found" keeps its own
// wording without the export prefix.
int run_count_export(const CliContext& context)
{
    context.args.expect_positional(2, 2);
    const std::unique_ptr<Database> db = open_database(context.db_path);
    const CountHeader count = count_by_number(*db, context.args.positional().constFirst().trimmed());
    // Taken as typed, without the trimming the number gets, and printed back unchanged on success.
    const QString path = context.args.positional().at(1);
    try {
        export_count_lines(*db, count.id, path);
    } catch (const Error& error) {
        throw CliFailure(QStringLiteral("Greška pri izvozu:\n") + error.message());
    }
    print_out(path);
    return 0;
}

}  // namespace

// The values of each entry follow the field order of CliCommand. In the options, a name alone
// takes one value and may appear once, false makes it a bare flag, and a second true lets it
// repeat, as only --line does. count show and count export give no right and so keep the default,
// Right::Read.
std::vector<CliCommand> count_commands()
{
    return {
        {QStringLiteral("count new"),
         QStringLiteral("--warehouse CODE [--blind] [--empty] [--number NO] [--date YYYY-MM-DD]"),
         QStringLiteral("open an inventory count and print its number"),
         QStringLiteral("Loads one line per item, location and lot in stock unless --empty. A blind count's lines\n"
                        "start uncounted; a visible count's start counted as the system says."),
         {{QStringLiteral("warehouse")},
          {QStringLiteral("number")},
          {QStringLiteral("date")},
          {QStringLiteral("blind"), false},
          {QStringLiteral("empty"), false}},
         run_count_new,
         Right::ManageCounts},
        {QStringLiteral("count set"),
         QStringLiteral("NO --line ITEM,QTY[,LOCATION[,LOT]] ..."),
         QStringLiteral("set counted quantities of an open count"),
         QStringLiteral("Sets (does not add) the counted quantity of each place, adding a line for a place that is\n"
                        "not in the count yet. All lines or none."),
         {{QStringLiteral("line"), true, true}},
         run_count_set,
         Right::TypeCounts},
        {QStringLiteral("count refresh"),
         QStringLiteral("NO"),
         QStringLiteral("re-read the system quantities of an open count"),
         QString(),
         {},
         run_count_refresh,
         Right::ManageCounts},
        {QStringLiteral("count close"),
         QStringLiteral("NO [--refresh] [--uncounted-as-zero]"),
         QStringLiteral("post the differences and close a count"),
         QStringLiteral("Prints the numbers of the documents posted, or that nothing was posted. Exits 1 listing\n"
                        "the lines whose stock moved during the count (item, location, lot, system, now) unless\n"
                        "--refresh, and refuses uncounted lines unless --uncounted-as-zero."),
         {{QStringLiteral("refresh"), false}, {QStringLiteral("uncounted-as-zero"), false}},
         run_count_close,
         Right::ManageCounts},
        {QStringLiteral("count unlock"),
         QStringLiteral("NO"),
         QStringLiteral("reopen a closed count"),
         QString(),
         {},
         run_count_unlock,
         Right::ManageCounts},
        {QStringLiteral("count delete"),
         QStringLiteral("NO"),
         QStringLiteral("delete a count and reverse its correction documents"),
         QString(),
         {},
         run_count_delete,
         Right::ManageCounts},
        {QStringLiteral("count show"),
         QStringLiteral("NO"),
         QStringLiteral("print a count's lines, tab-separated"),
         QStringLiteral("Columns: item_code, loc_code, lot, system_qty, counted_qty, variance_qty, variance_value,\n"
                        "outdated (1 when the stock at the place moved since the line's system quantity)."),
         {},
         run_count_show},
        {QStringLiteral("count export"),
         QStringLiteral("NO FILE.xlsx"),
         QStringLiteral("write a count's lines to a workbook"),
         QString(),
         {},
         run_count_export},
    };
}
