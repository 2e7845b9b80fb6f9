// pdf: the delivery note of one document, as the documents view prints it.
// labels: warehouse labels for current stock groups, as the label window prints them.

#include "cli_command.h"
#include "cli_lookup.h"
#include "core/db/database.h"
#include "core/ledger/document_queries.h"
#include "core/printing/document_pdf.h"
#include "core/printing/label_pdf.h"
#include "core/base/localization.h"
#include "core/formats/pdf_canvas.h"
#include "core/ledger/stock_queries.h"

using namespace tarvo;

namespace {

// Also the default: without --copies this number goes through label_copies as text, like a typed
// one.
constexpr int MIN_COPIES = 1;
constexpr int MAX_COPIES = 100;  // the label window's limit

// Finds the document by its number first, then passes its id and type to the writer. Either step
// can find nothing, the lookup with an empty optional and the writer with false, and both end in
// the same message. The path is printed only when the writer has returned true.
int run_pdf(const CliContext& context)
{
    context.args.expect_positional(2, 2);
    const QString doc_no = context.args.positional().at(0);
    const QString path = context.args.positional().at(1);
    const std::unique_ptr<Database> db = open_database(context.db_path);
    const std::optional<DocumentRef> document = find_document_by_number(*db, doc_no);
    const QString not_found = QStringLiteral("Dokument nije pronađen!");
    if (!document) {
        throw CliFailure(not_found);
    }
    bool written = false;
    // Only the writing is inside the try, so an error thrown by the lookup above does not get the
    // message about generating the PDF.
    try {
        written = write_document_pdf(*db, document->id, document->doc_type, path);
    } catch (const Error& error) {
        throw CliFailure(QStringLiteral("Greška pri generisanju PDF-a:\n") + error.message());
    }
    if (!written) {
        throw CliFailure(not_found);
    }
    print_out(path);
    return 0;
}

// The shown text of a label kind, as the label window's list offers it.
QString label_kind_text(const QString& kind)
{
    // The heading is always looked up in Serbian. The comparisons below are case-sensitive, so
    // "pallet" is accepted and "Pallet" ends in the usage error.
    const Localization serbian(QStringLiteral("sr"));
    if (kind == QLatin1String("pallet")) {
        return serbian.get(QStringLiteral("label_pallet"), QStringLiteral("Paleta"));
    }
    if (kind == QLatin1String("box")) {
        return serbian.get(QStringLiteral("label_box"), QStringLiteral("Kutija"));
    }
    if (kind == QLatin1String("bin")) {
        return serbian.get(QStringLiteral("label_bin"), QStringLiteral("Bin"));
    }
    throw CliUsageError(QStringLiteral("--kind must be pallet, box or bin, not \"%1\"").arg(kind));
}

// toInt clears ok for empty text, for 2.5 and for numbers too large for an int, so those are
// refused along with 0 and 101; 1 and 100 still pass.
int label_copies(const QString& text)
{
    bool ok = false;
    const int copies = text.toInt(&ok);
    if (!ok || copies < MIN_COPIES || copies > MAX_COPIES) {
        throw CliUsageError(QStringLiteral("--copies must be a whole number from %1 to %2, not \"%3\"")
                                .arg(MIN_COPIES)
                                .arg(MAX_COPIES)
                                .arg(text));
    }
    return copies;
}

// Kind and copies are checked before the database is opened, so a usage error costs nothing more.
// Each stock row then becomes one label line, and all lines go into one PDF. There are three ways
// to end without an exception: status 0 with a file, status 1 with a file that lacks some labels,
// and status 1 without a file when every label was left out.
int run_labels(const CliContext& context)
{
    const CliArgs& args = context.args;
    args.expect_positional(1, 1);
    const QString path = args.positional().constFirst();
    const QString kind_text = label_kind_text(args.value(QStringLiteral("kind"), QStringLiteral("pallet")));
    const int copies = label_copies(args.value(QStringLiteral("copies"), QString::number(MIN_COPIES)));
    const std::unique_ptr<Database> db = open_database(context.db_path);
    // 0 means no limit to one warehouse, and likewise for the item below. An unknown code throws,
    // so a mistyped one cannot widen the selection to the whole stock.
    const qint64 wh_id =
        args.has(QStringLiteral("warehouse")) ? warehouse_id_by_code(*db, args.value(QStringLiteral("warehouse"))) : 0;
    const qint64 item_id =
        args.has(QStringLiteral("item")) ? item_id_by_code(*db, args.value(QStringLiteral("item"))) : 0;

    std::vector<LabelLine> lines;
    for (const Row& row : get_current_stock(*db, item_id, wh_id)) {
        lines.push_back(label_line_from_item(label_item_from_stock_row(row)));
    }
    if (lines.empty()) {
        throw CliFailure(QStringLiteral("Nema zaliha za izabrane etikete!"));
    }
    // Filled by generate_labels_pdf with positions in lines, so lines must not be changed or
    // reordered before the report at the end has used them.
    std::vector<std::size_t> left_out;
    bool written = false;
    try {
        const QByteArray pdf = generate_labels_pdf(lines, kind_text, copies, {}, nullptr, &left_out);
        // Every label left out: nothing is written, not even an empty file.
        if (!pdf.isEmpty()) {
            PdfCanvas::save_bytes(pdf, path);
            // Set after save_bytes has returned, so a failed save never leads to the path being
            // printed.
            written = true;
        }
    } catch (const Error& error) {
        throw CliFailure(QStringLiteral("Greška pri štampi: ") + error.message());
    }
    if (written) {
        print_out(path);
    }
    if (!left_out.empty()) {
        // Each left-out label named on standard error (item, warehouse, location, lot), and the
        // status says labels are missing.
        print_err(QStringLiteral("Izostavljene etikete (podaci su predugi za QR kod): %1").arg(left_out.size()));
        for (const std::size_t index : left_out) {
            const LabelLine& line = lines[index];
            // The tabs keep four columns even when a field is empty, for example for stock without
            // a location or lot.
            print_err(QStringList{line.item, line.warehouse, line.location, line.lot}.join(QLatin1Char('\t')));
        }
        if (!written) {
            print_err(QStringLiteral("Nijedna etiketa nije napravljena; datoteka %1 nije zapisana.").arg(path));
        }
        return 1;
    }
    return 0;
}

}  // namespace

// The options listed for labels are the four that run_labels reads, so a new one has to be added
// in both places. The pdf command has none and takes its two values by position: number first,
// then file. Neither entry names a right, so both keep the default of CliCommand, unlike the
// posting commands.
std::vector<CliCommand> printing_commands()
{
    return {
        {QStringLiteral("pdf"),
         QStringLiteral("NUMBER FILE.pdf"),
         QStringLiteral("the PDF of a document"),
         QStringLiteral("Writes the printed form of the document with this number (heading, warehouses, lines with\n"
                        "their total, signatures). Prints the path written."),
         {},
         run_pdf},
        {QStringLiteral("labels"),
         QStringLiteral("FILE.pdf [--kind pallet|box|bin] [--copies N] [--warehouse CODE] [--item CODE]"),
         QStringLiteral("warehouse labels for the stock"),
         QStringLiteral("One label with a QR code per current stock group (item, warehouse, location, lot), three\n"
                        "to a page, limited to one warehouse and/or one item when given. --kind chooses the heading\n"
                        "(default pallet); --copies N from 1 to 100 repeats the whole set (default 1).\n"
                        "Prints the path written; exit status 1 when no stock matches, or when a label had to\n"
                        "be left out (its data too long for a QR code): each is named on standard error, and\n"
                        "when every label was left out no file is written."),
         {{QStringLiteral("kind")},
          {QStringLiteral("copies")},
          {QStringLiteral("warehouse")},
          {QStringLiteral("item")}},
         run_labels},
    };
}
