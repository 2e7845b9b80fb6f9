/*
 * Writes entry, exit and transfer documents, each within one transaction guard. The document row
 * goes in first because its lines and layers carry its id; the audit record follows, and the
 * commit comes last, so an exception on the way leaves nothing of the document behind. Entries
 * write their lines and layers here, while exits and transfers hand theirs to the shared issue
 * posting. A PostedDocument is filled step by step and returned to the caller.
 */
#include "core/ledger/posting.h"

#include "core/audit/audit_records.h"
#include "core/db/batch_insert.h"
#include "core/db/ledger_upgrade.h"
#include "core/ledger/document_numbers.h"
#include "core/ledger/issue_posting.h"
#include "core/ledger/lot.h"
#include "core/ledger/posting_checks.h"
#include "core/ledger/stock_consumption.h"
#include "core/storage/storage_connection.h"

namespace tarvo {

namespace {

// A missing id becomes an invalid QVariant, which stands for NULL among the statement's
// parameters.
QVariant optional_id(const std::optional<qint64>& id)
{
    return id ? QVariant(*id) : QVariant();
}

// Quantities are rounded to two decimals in the text only; the error object keeps the exact
// values. With 4.999 available and 5 requested, both numbers read 5.00.
QString shortage_text(int row, double available, double requested)
{
    return QStringLiteral("Nedovoljno zaliha za artikal u redu %1. Dostupno: %2, Traženo: %3")
        .arg(row)
        .arg(available, 0, 'f', 2)
        .arg(requested, 0, 'f', 2);
}

// On a server every document names the server's user who posted it; a file keeps what the
// caller gives (an import may bring the author of another program).
QVariant document_author(Database& db, const DocumentHead& head)
{
    if (db.storage().engine() == StorageEngine::PostgreSql) {
        return db.author();
    }
    return head.created_by;
}

// Runs inside the posting's write transaction: no other process can take the number between
// the check and the insert.
void insert_document(Database& db, const QString& doc_type, const DocumentHead& head, const QVariant& wh_from,
                     const QVariant& wh_to, const QVariant& cost_method, PostedDocument& posted)
{
    // Starts as the head's number and is replaced only when that one is taken and the caller
    // allows another. The caller must therefore show posted.doc_no, not the number it sent.
    posted.doc_no = head.doc_no;
    if (document_number_exists(db, head.doc_no)) {
        if (!head.new_number_if_taken) {
            throw DocumentNumberTakenError(head.doc_no);
        }
        posted.doc_no = generate_unique_document_number(db, doc_type, head.doc_no);
    }
    // The new id is needed by every later step of the posting. A null note is stored as an empty
    // text, and the date goes in its canonical form.
    posted.doc_id = db.execute_insert(
        QStringLiteral("INSERT INTO documents (doc_type, doc_no, date, wh_from, wh_to, note, source_count_id, "
                       "created_by, cost_method) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {doc_type, posted.doc_no, canonical_date_text(head.date), wh_from, wh_to,
         head.note.isNull() ? QStringLiteral("") : head.note, head.source_count_id, document_author(db, head),
         cost_method});
}

// Writes the issue lines of a posted exit or transfer.
void write_issue_lines(Database& db, const IssueDocument& document, const std::vector<IssueLine>& lines,
                       PostedDocument& posted)
{
    std::vector<IssueRow> rows;
    int row = 0;
    for (const IssueLine& line : lines) {
        // Rows are numbered from 1 in request order, as the user counts them.
        rows.push_back({++row, line, {}});
    }
    for (const IssueLineResult& result : post_issue_lines(db, document, rows)) {
        // A line split by currency has several stored ids and only the first is kept: ids 41 and
        // 42 give 41. A line with no stored row gets 0, so line_ids stays in step with unfilled.
        posted.line_ids.push_back(result.line_ids.empty() ? 0 : result.line_ids.front());
        posted.unfilled.push_back(result.unfilled);
    }
}

}  // namespace

// The base class is built before doc_no_, so the message has to come from the parameter, not from
// the member.
DocumentNumberTakenError::DocumentNumberTakenError(const QString& doc_no)
    : DatabaseError(document_number_taken_text(doc_no)), doc_no_(doc_no)
{
}

StockShortageError::StockShortageError(int row, double available, double requested)
    : DatabaseError(shortage_text(row, available, requested)), row_(row), available_(available), requested_(requested)
{
}

PostedDocument post_entry(Database& db, const EntryRequest& request)
{
    TransactionGuard transaction(db);
    PostedDocument posted;
    insert_document(db, QStringLiteral("ENTRY"), request.head, QVariant(), request.wh_to, QVariant(), posted);
    // The lines, then one layer per line linked to it, each kind in a few statements.
    std::vector<Params> lines;
    int row = 0;
    for (const EntryLine& line : request.lines) {
        // A line with its own place uses that place even when it holds no location: the line is
        // then stored without one and does not fall back to the document's loc_to.
        lines.push_back({posted.doc_id, optional_id(line.item_id),
                         optional_id(line.place ? line.place->loc_id : request.loc_to), normalize_lot(line.lot),
                         line.qty, line.unit_price, line.currency, ++row});
    }
    posted.line_ids =
        insert_rows(db,
                    QStringLiteral("INSERT INTO doc_lines (doc_id, item_id, loc_to, lot, qty, unit_price, "
                                   "currency, request_row) VALUES"),
                    lines);
    // Layers can be built only now, since each one needs the id of its stored line.
    std::vector<Params> layers;
    const QString date_in = canonical_date_text(request.head.date);
    for (std::size_t i = 0; i < request.lines.size(); ++i) {
        const EntryLine& line = request.lines[i];
        // Positions 1, 2 and 3 are the item, the location and the normalised lot. Reusing them
        // keeps the layer identical to its line; reordering the line parameters above means
        // changing these positions too.
        const Params& stored = lines[i];
        layers.push_back({stored.at(1), request.wh_to, stored.at(2), stored.at(3), line.qty, line.unit_price,
                          line.currency, date_in, line.expiry_date, posted.doc_id, posted.line_ids[i]});
        // An entry takes nothing from stock, so nothing can stay uncovered.
        posted.unfilled.push_back(0);
    }
    insert_rows(db,
                QStringLiteral("INSERT INTO stock_layers (item_id, wh_id, loc_id, lot, qty_in, unit_cost, currency, "
                               "date_in, expiry_date, source_doc_id, source_line_id) VALUES"),
                layers);
    // Runs before the commit, so that the document and its audit record are kept or dropped
    // together.
    record_posting(db, posted.doc_id);
    transaction.commit();
    return posted;
}

PostedDocument post_exit(Database& db, const ExitRequest& request)
{
    TransactionGuard transaction(db);
    PostedDocument posted;
    // The cost method is written on the document and also passed to the issue posting below; both
    // must come from the same request field.
    insert_document(db, QStringLiteral("EXIT"), request.head, request.wh_from, QVariant(),
                    cost_method_code(request.cost_method), posted);
    IssueDocument document;
    document.doc_id = posted.doc_id;
    document.wh_from = request.wh_from;
    document.loc_from = request.loc_from;
    document.cost_method = request.cost_method;
    write_issue_lines(db, document, request.lines, posted);
    record_posting(db, posted.doc_id);
    transaction.commit();
    return posted;
}

PostedDocument post_transfer(Database& db, const TransferRequest& request)
{
    TransactionGuard transaction(db);
    PostedDocument posted;
    // A transfer stores no cost method on its document, unlike an exit.
    insert_document(db, QStringLiteral("TRANSFER"), request.head, request.wh_from, request.wh_to, QVariant(), posted);
    IssueDocument document;
    document.doc_id = posted.doc_id;
    // Tells the issue posting to use the destination fields as well, which an exit leaves at their
    // defaults.
    document.transfer = true;
    document.wh_from = request.wh_from;
    document.loc_from = request.loc_from;
    document.wh_to = request.wh_to;
    document.loc_to = request.loc_to;
    write_issue_lines(db, document, request.lines, posted);
    record_posting(db, posted.doc_id);
    transaction.commit();
    return posted;
}

}  // namespace tarvo
