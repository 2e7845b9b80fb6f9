#include "core/counts/count_correction.h"

#include "core/db/database.h"
#include "core/ledger/document_numbers.h"
#include "core/counts/inventory_count.h"
#include "core/ledger/reversal.h"
#include "core/ledger/stock_consumption.h"
#include "core/ledger/stock_queries.h"

#include <cmath>

namespace tarvo {

namespace {

// Differences up to this size are counting noise and are not posted.
constexpr double VARIANCE_THRESHOLD = 0.01;

struct PostingLine {
    qint64 item_id = 0;
    std::optional<qint64> loc_id;
    QVariant lot;
    double variance = 0;
    double cost = 0;
    QString currency;
};

std::optional<qint64> optional_id(const QVariant& v)
{
    return is_sql_null(v) ? std::nullopt : std::optional<qint64>(v.toLongLong());
}

QVariant id_param(const std::optional<qint64>& id)
{
    return id ? QVariant(*id) : QVariant();
}

QVariant stored_lot(const QVariant& lot)
{
    return is_sql_null(lot) || lot.toString().isEmpty() ? QVariant() : lot;
}

// Recomputes each differing line from its stored quantities with the cost of its place, the
// lot not considered, and stores the result: these are the values that get posted.
void freeze_line_values(Database& db, qint64 count_id, qint64 wh_id)
{
    const Rows lines =
        db.execute_query(QStringLiteral("SELECT id, item_id, loc_id, system_qty, counted_qty FROM inventory_lines "
                                        "WHERE count_id = ? AND ABS(variance_qty) > ? ORDER BY id"),
                         {count_id, VARIANCE_THRESHOLD});
    for (const Row& line : lines) {
        const double variance = line.real(QStringLiteral("counted_qty")) - line.real(QStringLiteral("system_qty"));
        const double cost = count_unit_cost(db, line.integer(QStringLiteral("item_id")), wh_id,
                                            optional_id(line.value(QStringLiteral("loc_id"))), QString(), false);
        db.execute_query(
            QStringLiteral(
                "UPDATE inventory_lines SET counted_qty = ?, variance_qty = ?, variance_value = ? WHERE id = ?"),
            {line.real(QStringLiteral("counted_qty")), variance, variance * cost, line.value(QStringLiteral("id"))});
    }
}

// The unit cost and currency a posted line carries: the frozen cost of the line, else the mean
// of every open layer of the item in the warehouse with the currency of one of them.
void settle_cost(Database& db, qint64 wh_id, double variance_value, PostingLine& line)
{
    line.cost = 0;
    line.currency = QStringLiteral("USD");
    if (variance_value != 0.0 && line.variance != 0.0) {
        line.cost = std::fabs(variance_value / line.variance);
    }
    if (line.cost != 0.0) {
        return;
    }
    const Rows rows = db.execute_query(
        QStringLiteral("SELECT AVG(sl.unit_cost) AS cost, sl.currency AS currency FROM stock_layers sl "
                       "WHERE sl.item_id = ? AND sl.wh_id = ? AND " TARVO_OPEN_LAYER("sl")),
        {line.item_id, wh_id});
    if (rows.empty() || rows.front().is_null(QStringLiteral("cost"))) {
        return;
    }
    line.cost = rows.front().real(QStringLiteral("cost"));
    if (!rows.front().is_null(QStringLiteral("currency"))) {
        line.currency = rows.front().text(QStringLiteral("currency"));
    }
}

qint64 insert_count_document(Database& db, const QString& doc_type, const QString& doc_no, const QString& date,
                             qint64 wh_id, const QString& note, qint64 count_id)
{
    const bool entry = doc_type == QLatin1String("ENTRY");
    return db.execute_insert(
        QStringLiteral(
            "INSERT INTO documents (doc_type, doc_no, date, wh_from, wh_to, note, source_count_id, created_by) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, 'SYSTEM')"),
        {doc_type, doc_no, date, entry ? QVariant() : QVariant(wh_id), entry ? QVariant(wh_id) : QVariant(), note,
         count_id});
}

}  // namespace

std::vector<CountDocument> count_correction_documents(Database& db, qint64 count_id)
{
    std::vector<CountDocument> documents;
    db.for_each_row(QStringLiteral("SELECT id, doc_type, doc_no FROM documents "
                                   "WHERE source_count_id = ? AND doc_type IN ('ENTRY', 'EXIT') ORDER BY id"),
                    {count_id}, [&documents](const Row& row) {
                        documents.push_back({row.integer(QStringLiteral("id")), row.text(QStringLiteral("doc_type")),
                                             row.text(QStringLiteral("doc_no"))});
                    });
    return documents;
}

CountCorrectionResult post_count_correction(Database& db, qint64 count_id)
{
    TransactionGuard transaction(db);
    CountCorrectionResult result;
    // Exits that change nothing commit rather than roll back, so that a caller's own
    // transaction around this one is left as it was.
    const std::optional<CountHeader> count = get_count(db, count_id);
    if (!count) {
        transaction.commit();
        return result;
    }
    result.documents = count_correction_documents(db, count_id);
    if (!result.documents.empty()) {
        transaction.commit();
        result.outcome = CountCorrectionResult::Outcome::AlreadyPosted;
        return result;
    }
    const Rows differing = db.execute_query(
        QStringLiteral("SELECT 1 FROM inventory_lines WHERE count_id = ? AND ABS(variance_qty) > ? LIMIT 1"),
        {count_id, VARIANCE_THRESHOLD});
    if (differing.empty()) {
        transaction.commit();
        result.outcome = CountCorrectionResult::Outcome::NoVariances;
        return result;
    }

    freeze_line_values(db, count_id, count->wh_id);

    std::vector<PostingLine> surpluses;
    std::vector<PostingLine> shortages;
    db.for_each_row(QStringLiteral("SELECT item_id, loc_id, lot, variance_qty, variance_value FROM inventory_lines "
                                   "WHERE count_id = ? AND ABS(variance_qty) > ? ORDER BY id"),
                    {count_id, VARIANCE_THRESHOLD}, [&](const Row& row) {
                        PostingLine line;
                        line.item_id = row.integer(QStringLiteral("item_id"));
                        line.loc_id = optional_id(row.value(QStringLiteral("loc_id")));
                        line.lot = stored_lot(row.value(QStringLiteral("lot")));
                        line.variance = row.real(QStringLiteral("variance_qty"));
                        // The cost lookup runs after the walk: one statement at a time.
                        line.cost = row.real(QStringLiteral("variance_value"));
                        (line.variance > 0 ? surpluses : shortages).push_back(line);
                    });
    for (std::vector<PostingLine>* lines : {&surpluses, &shortages}) {
        for (PostingLine& line : *lines) {
            settle_cost(db, count->wh_id, line.cost, line);
        }
    }

    const QString now =
        db.execute_query(QStringLiteral("SELECT CURRENT_TIMESTAMP AS now")).front().text(QStringLiteral("now"));

    if (!surpluses.empty()) {
        const QString doc_no = generate_unique_document_number(db, QStringLiteral("ENTRY"));
        const qint64 doc_id = insert_count_document(db, QStringLiteral("ENTRY"), doc_no, now, count->wh_id,
                                                    QStringLiteral("Ulaz iz popisa ") + count->doc_no, count_id);
        for (const PostingLine& line : surpluses) {
            const qint64 line_id = db.execute_insert(
                QStringLiteral("INSERT INTO doc_lines (doc_id, item_id, loc_to, lot, qty, unit_price, currency) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                {doc_id, line.item_id, id_param(line.loc_id), line.lot, line.variance, line.cost, line.currency});
            db.execute_insert(
                QStringLiteral(
                    "INSERT INTO stock_layers (item_id, wh_id, loc_id, lot, qty_in, qty_out, unit_cost, currency, "
                    "date_in, expiry_date, source_doc_id, source_line_id) "
                    "VALUES (?, ?, ?, ?, ?, 0, ?, ?, ?, NULL, ?, ?)"),
                {line.item_id, count->wh_id, id_param(line.loc_id), line.lot, line.variance, line.cost, line.currency,
                 now, doc_id, line_id});
        }
        result.documents.push_back({doc_id, QStringLiteral("ENTRY"), doc_no});
    }

    if (!shortages.empty()) {
        const QString doc_no = generate_unique_document_number(db, QStringLiteral("EXIT"));
        const qint64 doc_id = insert_count_document(db, QStringLiteral("EXIT"), doc_no, now, count->wh_id,
                                                    QStringLiteral("Izlaz iz popisa ") + count->doc_no, count_id);
        for (const PostingLine& line : shortages) {
            const double qty = std::fabs(line.variance);
            const QString lot = is_sql_null(line.lot) ? QString() : line.lot.toString().trimmed();
            const std::vector<OpenLayer> layers = select_fifo_layers(db, line.item_id, count->wh_id, line.loc_id,
                                                                     lot.isEmpty() ? QVariant() : QVariant(lot));
            // The line keeps the whole shortage even where the stock does not reach: the
            // count found less than the books hold, and the books follow the count.
            const qint64 line_id = db.execute_insert(
                QStringLiteral("INSERT INTO doc_lines (doc_id, item_id, loc_from, lot, qty, unit_price, currency) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                {doc_id, line.item_id, id_param(line.loc_id), line.lot, qty, line.cost, line.currency});
            const ConsumptionPlan plan = plan_fifo_consumption(layers, qty);
            apply_consumption(db, line_id, plan);
            if (plan.unfilled > 0) {
                result.shortfalls.push_back({plan.unfilled, line.item_id, line.loc_id, line.lot});
            }
        }
        result.documents.push_back({doc_id, QStringLiteral("EXIT"), doc_no});
    }

    transaction.commit();
    result.outcome = result.documents.empty() ? CountCorrectionResult::Outcome::NothingPosted
                                              : CountCorrectionResult::Outcome::Posted;
    return result;
}

void delete_count(Database& db, qint64 count_id)
{
    TransactionGuard transaction(db);
    std::vector<std::pair<qint64, QString>> documents;
    db.for_each_row(QStringLiteral("SELECT id, doc_type FROM documents WHERE source_count_id = ? ORDER BY id DESC"),
                    {count_id}, [&documents](const Row& row) {
                        documents.emplace_back(row.integer(QStringLiteral("id")), row.text(QStringLiteral("doc_type")));
                    });
    // Newest first: a later posting of the count may have consumed stock an earlier one
    // brought in, and only its reversal frees that stock.
    for (const auto& [doc_id, doc_type] : documents) {
        const ReversalResult reversal = reverse_document(db, doc_id);
        if (!reversal.ok) {
            throw DatabaseError(QStringLiteral("Failed to reverse %1 document %2: %3")
                                    .arg(doc_type, QString::number(doc_id), reversal.message));
        }
    }
    db.execute_query(QStringLiteral("DELETE FROM inventory_lines WHERE count_id = ?"), {count_id});
    db.execute_query(QStringLiteral("DELETE FROM inventory_counts WHERE id = ?"), {count_id});
    transaction.commit();
}

}  // namespace tarvo
