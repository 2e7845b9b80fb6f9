#include "core/ledger/posting.h"

#include "core/audit/audit_records.h"
#include "core/ledger/document_numbers.h"
#include "core/ledger/lot.h"
#include "core/ledger/posting_checks.h"
#include "core/ledger/stock_consumption.h"

namespace tarvo {

namespace {

QVariant optional_id(const std::optional<qint64>& id)
{
    return id ? QVariant(*id) : QVariant();
}

QString shortage_text(int row, double available, double requested)
{
    return QStringLiteral("Nedovoljno zaliha za artikal u redu %1. Dostupno: %2, Traženo: %3")
        .arg(row)
        .arg(available, 0, 'f', 2)
        .arg(requested, 0, 'f', 2);
}

// Runs inside the posting's write transaction: no other process can take the number between
// the check and the insert.
void insert_document(Database& db, const QString& doc_type, const DocumentHead& head, const QVariant& wh_from,
                     const QVariant& wh_to, PostedDocument& posted)
{
    posted.doc_no = head.doc_no;
    if (document_number_exists(db, head.doc_no)) {
        if (!head.new_number_if_taken) {
            throw DocumentNumberTakenError(head.doc_no);
        }
        posted.doc_no = generate_unique_document_number(db, doc_type, head.doc_no);
    }
    posted.doc_id = db.execute_insert(
        QStringLiteral(
            "INSERT INTO documents (doc_type, doc_no, date, wh_from, wh_to, note, source_count_id, created_by) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
        {doc_type, posted.doc_no, head.date, wh_from, wh_to, head.note.isNull() ? QStringLiteral("") : head.note,
         head.source_count_id, head.created_by});
}

// The candidates of one issue line, refused as a whole when they do not cover it. Runs before
// anything of the line is written, so a short line never leaves a partial consumption.
std::vector<OpenLayer> covering_layers(Database& db, int row, const IssueLine& line, qint64 wh_id,
                                       const std::optional<qint64>& loc_id)
{
    if (!(line.qty > 0)) {
        // The forms never send it; other callers get a refusal instead of a line priced 0/0.
        throw DatabaseError(QStringLiteral("Količina mora biti veća od 0 u redu %1").arg(row));
    }
    std::vector<OpenLayer> layers = select_fifo_layers(db, line.item_id, wh_id, loc_id, normalize_lot(line.lot));
    const double available = available_quantity(layers);
    if (line.qty > available + QTY_EPSILON) {
        throw StockShortageError(row, available, line.qty);
    }
    return layers;
}

}  // namespace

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
    insert_document(db, QStringLiteral("ENTRY"), request.head, QVariant(), request.wh_to, posted);
    const QVariant loc_to = optional_id(request.loc_to);
    for (const EntryLine& line : request.lines) {
        const QVariant item_id = optional_id(line.item_id);
        const qint64 line_id = db.execute_insert(
            QStringLiteral("INSERT INTO doc_lines (doc_id, item_id, loc_to, lot, qty, unit_price, currency) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?)"),
            {posted.doc_id, item_id, loc_to, line.lot, line.qty, line.unit_price, line.currency});
        db.execute_insert(
            QStringLiteral(
                "INSERT INTO stock_layers (item_id, wh_id, loc_id, lot, qty_in, unit_cost, currency, date_in, "
                "expiry_date, source_doc_id, source_line_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {item_id, request.wh_to, loc_to, line.lot, line.qty, line.unit_price, line.currency, request.head.date,
             line.expiry_date, posted.doc_id, line_id});
        posted.line_ids.push_back(line_id);
    }
    record_posting(db, posted.doc_id);
    transaction.commit();
    return posted;
}

PostedDocument post_exit(Database& db, const ExitRequest& request)
{
    TransactionGuard transaction(db);
    PostedDocument posted;
    insert_document(db, QStringLiteral("EXIT"), request.head, request.wh_from, QVariant(), posted);
    const QVariant loc_from = optional_id(request.loc_from);
    int row = 0;
    for (const IssueLine& line : request.lines) {
        ++row;
        const std::vector<OpenLayer> layers = covering_layers(db, row, line, request.wh_from, request.loc_from);
        const ConsumptionPlan plan = plan_fifo_consumption(layers, line.qty);

        // Currencies are not converted: the line carries the currency of its last layer.
        QVariant currency = QStringLiteral("USD");
        double taken_cost = 0;
        for (const LayerTake& take : plan.takes) {
            taken_cost += take.qty * take.unit_cost;
            currency = take.currency;
        }
        double unit_price = taken_cost / line.qty;
        if (request.cost_method == CostMethod::Average) {
            double held = 0;
            double held_cost = 0;
            for (const OpenLayer& layer : layers) {
                held += layer.remaining;
                held_cost += layer.remaining * layer.unit_cost;
            }
            unit_price = held > 0 ? held_cost / held : 0;
        }

        const qint64 line_id = db.execute_insert(
            QStringLiteral("INSERT INTO doc_lines (doc_id, item_id, loc_from, lot, qty, unit_price, currency) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?)"),
            {posted.doc_id, line.item_id, loc_from, line.lot, line.qty, unit_price, currency});
        apply_consumption(db, line_id, plan);
        posted.line_ids.push_back(line_id);
    }
    record_posting(db, posted.doc_id);
    transaction.commit();
    return posted;
}

PostedDocument post_transfer(Database& db, const TransferRequest& request)
{
    TransactionGuard transaction(db);
    PostedDocument posted;
    insert_document(db, QStringLiteral("TRANSFER"), request.head, request.wh_from, request.wh_to, posted);
    const QVariant loc_from = optional_id(request.loc_from);
    const QVariant loc_to = optional_id(request.loc_to);
    int row = 0;
    for (const IssueLine& line : request.lines) {
        ++row;
        const std::vector<OpenLayer> layers = covering_layers(db, row, line, request.wh_from, request.loc_from);
        const ConsumptionPlan plan = plan_fifo_consumption(layers, line.qty);

        // The line shows the cost of the newest layer the transfer touches.
        double unit_price = 0;
        QVariant currency = QStringLiteral("USD");
        if (!plan.takes.empty()) {
            unit_price = plan.takes.back().unit_cost;
            currency = plan.takes.back().currency;
        }

        const qint64 line_id = db.execute_insert(
            QStringLiteral("INSERT INTO doc_lines (doc_id, item_id, loc_from, loc_to, lot, qty, unit_price, currency) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
            {posted.doc_id, line.item_id, loc_from, loc_to, line.lot, line.qty, unit_price, currency});
        apply_consumption(db, line_id, plan);
        // Each source layer becomes its own destination layer, so costs stay apart; the moved
        // stock starts a new age on the transfer date.
        for (const LayerTake& take : plan.takes) {
            db.execute_insert(
                QStringLiteral("INSERT INTO stock_layers (item_id, wh_id, loc_id, lot, qty_in, unit_cost, currency, "
                               "date_in, expiry_date, source_doc_id, source_line_id) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {line.item_id, request.wh_to, loc_to, line.lot, take.qty, take.unit_cost, take.currency,
                 request.head.date, take.expiry_date, posted.doc_id, line_id});
        }
        posted.line_ids.push_back(line_id);
    }
    record_posting(db, posted.doc_id);
    transaction.commit();
    return posted;
}

}  // namespace tarvo
