#include "core/counts/count_correction.h"

#include "core/audit/audit_records.h"
#include "core/base/user_name.h"
#include "core/db/database.h"
#include "core/ledger/document_numbers.h"
#include "core/counts/count_costs.h"
#include "core/counts/inventory_count.h"
#include "core/ledger/lot.h"
#include "core/ledger/reversal.h"
#include "core/ledger/stock_consumption.h"
#include "core/ledger/stock_queries.h"

#include <cmath>

namespace tarvo {

namespace {

struct PostingLine {
    qint64 item_id = 0;
    QString item_code;
    std::optional<qint64> loc_id;
    QVariant lot;
    double qty = 0;  // what this posting adds: positive surplus, negative shortage
};

// One place of the count as its lines describe it.
struct CountedPlace {
    qint64 first_line = 0;
    qint64 item_id = 0;
    QString item_code;
    std::optional<qint64> loc_id;
    QVariant lot;
    double system_qty = 0;
    double counted_qty = 0;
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
    const QVariant normalized = normalize_lot(lot);
    return normalized.isValid() ? normalized : QVariant();
}

// How layers and lines name "no lot".
#define TARVO_LOT_OF(alias)                                                                                            \
    "CASE WHEN " alias ".lot IS NULL OR " alias ".lot = '' OR " alias ".lot = 'None' THEN '' ELSE " alias ".lot END"

// The value the count's documents posted at the place: surpluses positive, shortages negative.
double posted_value_at_place(Database& db, qint64 count_id, const CountedPlace& place)
{
    // Empty, not null: a null text would be bound as NULL and compare as unknown.
    const QString lot = is_sql_null(place.lot) ? QStringLiteral("") : place.lot.toString();
    const Rows rows = db.execute_query(
        QStringLiteral("SELECT COALESCE(SUM(CASE WHEN d.doc_type = 'ENTRY' THEN 1 ELSE -1 END "
                       " * dl.qty * dl.unit_price), 0) FROM doc_lines dl JOIN documents d ON d.id = dl.doc_id "
                       "WHERE d.source_count_id = ? AND d.doc_type IN ('ENTRY', 'EXIT') AND dl.item_id = ? "
                       "AND (CASE WHEN d.doc_type = 'ENTRY' THEN dl.loc_to ELSE dl.loc_from END) IS ? "
                       "AND " TARVO_LOT_OF("dl") " = ?"),
        {count_id, place.item_id, id_param(place.loc_id), lot});
    return rows.front().value(0).toDouble();
}

// The counted places in the order of their first lines. Lines not counted yet ask for nothing.
// A place on two lines (older files allowed that) is one place: its counts add up against one
// system quantity.
std::vector<CountedPlace> counted_places(Database& db, qint64 count_id)
{
    std::vector<CountedPlace> places;
    db.for_each_row(QStringLiteral("SELECT il.id, il.item_id, i.code AS item_code, il.loc_id, il.lot, il.system_qty, "
                                   "il.counted_qty FROM inventory_lines il JOIN items i ON i.id = il.item_id "
                                   "WHERE il.count_id = ? AND il.counted_qty IS NOT NULL ORDER BY il.id"),
                    {count_id}, [&places](const Row& row) {
                        CountedPlace place;
                        place.first_line = row.integer(QStringLiteral("id"));
                        place.item_id = row.integer(QStringLiteral("item_id"));
                        place.item_code = row.text(QStringLiteral("item_code"));
                        place.loc_id = optional_id(row.value(QStringLiteral("loc_id")));
                        place.lot = stored_lot(row.value(QStringLiteral("lot")));
                        place.system_qty = row.real(QStringLiteral("system_qty"));
                        place.counted_qty = row.real(QStringLiteral("counted_qty"));
                        for (CountedPlace& known : places) {
                            if (known.item_id == place.item_id && known.loc_id == place.loc_id
                                && known.lot == place.lot) {
                                known.counted_qty += place.counted_qty;
                                return;
                            }
                        }
                        places.push_back(place);
                    });
    return places;
}

qint64 insert_count_document(Database& db, const QString& doc_type, const QString& doc_no, const QString& date,
                             qint64 wh_id, const QString& note, qint64 count_id)
{
    const bool entry = doc_type == QLatin1String("ENTRY");
    return db.execute_insert(
        QStringLiteral(
            "INSERT INTO documents (doc_type, doc_no, date, wh_from, wh_to, note, source_count_id, created_by) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
        {doc_type, doc_no, date, entry ? QVariant() : QVariant(wh_id), entry ? QVariant(wh_id) : QVariant(), note,
         count_id, current_user_name()});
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

CountCorrectionResult post_count_correction(Database& db, qint64 count_id, bool refresh_outdated)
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
    result.outdated = outdated_count_lines(db, count_id);
    if (!result.outdated.empty()) {
        if (!refresh_outdated) {
            transaction.commit();
            result.outcome = CountCorrectionResult::Outcome::Outdated;
            return result;
        }
        refresh_count_lines(db, count_id);
    }

    // Every counted line shows the variance and value it is posted with.
    std::vector<CountedLine> lines;
    db.for_each_row(QStringLiteral("SELECT id FROM inventory_lines WHERE count_id = ? ORDER BY id"), {count_id},
                    [&lines](const Row& row) {
                        lines.push_back({row.integer(QStringLiteral("id")), std::nullopt});
                    });
    recalc_count_lines(db, lines);

    std::vector<CountedPlace> places = counted_places(db, count_id);
    std::vector<PostingLine> surpluses;
    std::vector<PostingLine> shortages;
    std::vector<const CountedPlace*> posted_places;
    for (const CountedPlace& place : places) {
        const double target = round_count_qty(place.counted_qty - place.system_qty);
        const double qty = round_count_qty(
            target - count_correction_effect(db, count_id, place.item_id, place.loc_id, place.lot.toString()));
        if (std::fabs(qty) <= COUNT_QTY_STEP + QTY_EPSILON) {
            continue;
        }
        (qty > 0 ? surpluses : shortages).push_back({place.item_id, place.item_code, place.loc_id, place.lot, qty});
        posted_places.push_back(&place);
    }

    const QString now =
        db.execute_query(QStringLiteral("SELECT CURRENT_TIMESTAMP AS now")).front().text(QStringLiteral("now"));

    if (!surpluses.empty()) {
        const QString doc_no = generate_unique_document_number(db, QStringLiteral("ENTRY"));
        const qint64 doc_id = insert_count_document(db, QStringLiteral("ENTRY"), doc_no, now, count->wh_id,
                                                    QStringLiteral("Ulaz iz popisa ") + count->doc_no, count_id);
        for (const PostingLine& line : surpluses) {
            const CountCost cost = count_surplus_cost(db, line.item_id, count->wh_id, line.loc_id, line.lot);
            const qint64 line_id = db.execute_insert(
                QStringLiteral("INSERT INTO doc_lines (doc_id, item_id, loc_to, lot, qty, unit_price, currency) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                {doc_id, line.item_id, id_param(line.loc_id), line.lot, line.qty, cost.unit_cost, cost.currency});
            db.execute_insert(
                QStringLiteral(
                    "INSERT INTO stock_layers (item_id, wh_id, loc_id, lot, qty_in, qty_out, unit_cost, currency, "
                    "date_in, expiry_date, source_doc_id, source_line_id) "
                    "VALUES (?, ?, ?, ?, ?, 0, ?, ?, ?, NULL, ?, ?)"),
                {line.item_id, count->wh_id, id_param(line.loc_id), line.lot, line.qty, cost.unit_cost, cost.currency,
                 now, doc_id, line_id});
        }
        result.documents.push_back({doc_id, QStringLiteral("ENTRY"), doc_no});
    }

    if (!shortages.empty()) {
        const QString doc_no = generate_unique_document_number(db, QStringLiteral("EXIT"));
        const qint64 doc_id = insert_count_document(db, QStringLiteral("EXIT"), doc_no, now, count->wh_id,
                                                    QStringLiteral("Izlaz iz popisa ") + count->doc_no, count_id);
        for (const PostingLine& line : shortages) {
            const double qty = -line.qty;
            const ConsumptionPlan plan =
                plan_fifo_consumption(select_fifo_layers(db, line.item_id, count->wh_id, line.loc_id, line.lot), qty);
            // Priced like an issue line: the weighted cost of exactly the layers taken, in the
            // currency of the last of them.
            const CountValue value =
                count_variance_value(db, line.item_id, count->wh_id, line.loc_id, line.lot, line.qty);
            // The line keeps the whole shortage even where the stock does not reach: the
            // count found less than the books hold, and the books follow the count.
            const qint64 line_id = db.execute_insert(
                QStringLiteral("INSERT INTO doc_lines (doc_id, item_id, loc_from, lot, qty, unit_price, currency) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                {doc_id, line.item_id, id_param(line.loc_id), line.lot, qty, -value.value / qty, value.currency});
            apply_consumption(db, line_id, plan);
            if (plan.unfilled > QTY_EPSILON) {
                result.shortfalls.push_back({plan.unfilled, line.item_id, line.item_code, line.loc_id, line.lot});
            }
        }
        result.documents.push_back({doc_id, QStringLiteral("EXIT"), doc_no});
    }

    // After posting, a line's value is what the count's documents posted at its place.
    for (const CountedPlace* place : posted_places) {
        db.execute_query(QStringLiteral("UPDATE inventory_lines SET variance_value = ? WHERE id = ?"),
                         {posted_value_at_place(db, count_id, *place), place->first_line});
    }

    for (const CountDocument& document : result.documents) record_posting(db, document.id);
    transaction.commit();
    result.outcome = result.documents.empty() ? CountCorrectionResult::Outcome::NothingPosted
                                              : CountCorrectionResult::Outcome::Posted;
    return result;
}

void delete_count(Database& db, qint64 count_id)
{
    TransactionGuard transaction(db);
    record_count_deleted(db, count_id);
    std::vector<CountDocument> documents;
    db.for_each_row(
        QStringLiteral("SELECT id, doc_type, doc_no FROM documents WHERE source_count_id = ? ORDER BY id DESC"),
        {count_id}, [&documents](const Row& row) {
            documents.push_back({row.integer(QStringLiteral("id")), row.text(QStringLiteral("doc_type")),
                                 row.text(QStringLiteral("doc_no"))});
        });
    // Newest first: a later posting of the count may have consumed stock an earlier one
    // brought in, and only its reversal frees that stock.
    for (const CountDocument& document : documents) {
        const qint64 doc_id = document.id;
        const QString& doc_type = document.doc_type;
        const ReversalResult reversal = reverse_document(db, doc_id);
        if (reversal.stock_used_later) {
            // The layers it brought in are held by later documents: say so in the user's words.
            throw DatabaseError(
                QStringLiteral("Dokument %1 se ne može poništiti: zalihe koje je uneo su u međuvremenu korišćene.")
                    .arg(document.doc_no));
        }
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
