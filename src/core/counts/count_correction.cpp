#include "core/counts/count_correction.h"

#include "core/audit/audit_records.h"
#include "core/db/batch_insert.h"
#include "core/db/database.h"
#include "core/ledger/document_numbers.h"
#include "core/counts/count_costs.h"
#include "core/counts/inventory_count.h"
#include "core/ledger/lot.h"
#include "core/ledger/posting.h"
#include "core/ledger/reversal.h"
#include "core/ledger/stock_consumption.h"
#include "core/ledger/stock_queries.h"

#include <cmath>
#include <map>
#include <tuple>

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

QVariant stored_lot(const QVariant& lot)
{
    const QVariant normalized = normalize_lot(lot);
    return normalized.isValid() ? normalized : QVariant();
}

// The value the count's documents posted at each of its places (item, location or 0, lot or
// empty): surpluses positive, shortages negative. One read from the count's own documents.
std::map<std::tuple<qint64, qint64, QString>, double> posted_values_by_place(Database& db, qint64 count_id)
{
    std::map<std::tuple<qint64, qint64, QString>, double> values;
    db.for_each_row_view(
        QStringLiteral(
            "SELECT dl.item_id, CASE WHEN d.doc_type = 'ENTRY' THEN dl.loc_to ELSE dl.loc_from END, " TARVO_LOT_KEY(
                "dl") ", SUM(CASE WHEN d.doc_type = 'ENTRY' THEN 1 ELSE -1 END "
                      " * dl.qty * dl.unit_price) FROM documents d CROSS JOIN doc_lines dl ON dl.doc_id = d.id "
                      "WHERE d.source_count_id = ? AND d.doc_type IN ('ENTRY', 'EXIT') GROUP BY 1, 2, 3"),
        {count_id}, [&values](const RowView& row) {
            values[{row.integer(0), row.integer(1), row.text(2)}] += row.real(3);
        });
    return values;
}

// The counted places in the order of their first lines. Lines not counted yet ask for nothing.
// A place on two lines (older files allowed that) is one place: its counts add up against one
// system quantity.
std::vector<CountedPlace> counted_places(Database& db, qint64 count_id)
{
    std::vector<CountedPlace> places;
    std::map<std::tuple<qint64, std::optional<qint64>, QString>, std::size_t> known;
    db.for_each_row(QStringLiteral("SELECT il.id, il.item_id, i.code AS item_code, il.loc_id, il.lot, il.system_qty, "
                                   "il.counted_qty FROM inventory_lines il JOIN items i ON i.id = il.item_id "
                                   "WHERE il.count_id = ? AND il.counted_qty IS NOT NULL ORDER BY il.id"),
                    {count_id}, [&places, &known](const Row& row) {
                        CountedPlace place;
                        place.first_line = row.integer(QStringLiteral("id"));
                        place.item_id = row.integer(QStringLiteral("item_id"));
                        place.item_code = row.text(QStringLiteral("item_code"));
                        place.loc_id = optional_id(row.value(QStringLiteral("loc_id")));
                        place.lot = stored_lot(row.value(QStringLiteral("lot")));
                        place.system_qty = row.real(QStringLiteral("system_qty"));
                        place.counted_qty = row.real(QStringLiteral("counted_qty"));
                        const auto [found, added] = known.emplace(
                            std::make_tuple(place.item_id, place.loc_id, place.lot.toString()), places.size());
                        if (!added) {
                            places[found->second].counted_qty += place.counted_qty;
                            return;
                        }
                        places.push_back(place);
                    });
    return places;
}

std::vector<CostPlace> cost_places(const std::vector<PostingLine>& lines)
{
    std::vector<CostPlace> places;
    for (const PostingLine& line : lines) {
        places.push_back({line.item_id, line.loc_id, line.lot});
    }
    return places;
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
    const std::map<CountPlaceKey, double> effects = count_correction_effects(db, count_id);
    std::vector<PostingLine> surpluses;
    std::vector<PostingLine> shortages;
    std::vector<const CountedPlace*> posted_places;
    for (const CountedPlace& place : places) {
        const double target = round_count_qty(place.counted_qty - place.system_qty);
        const auto effect = effects.find({place.item_id, place.loc_id.value_or(0), lot_key(place.lot)});
        const double qty = round_count_qty(target - (effect == effects.end() ? 0.0 : effect->second));
        // Only a difference that rounds to 0.00 posts nothing; 0.01 posts 0.01.
        if (qty == 0.0) {
            continue;
        }
        (qty > 0 ? surpluses : shortages).push_back({place.item_id, place.item_code, place.loc_id, place.lot, qty});
        posted_places.push_back(&place);
    }

    // Written in the one form of the program's dates, so that it orders by its moment.
    const QString now = db.execute_query(QStringLiteral("SELECT strftime('%Y-%m-%dT%H:%M:%S', 'now') AS now"))
                            .front()
                            .text(QStringLiteral("now"));
    const auto head = [&](const QString& doc_type, const QString& note) {
        DocumentHead document;
        document.doc_no = generate_unique_document_number(db, doc_type);
        document.new_number_if_taken = true;
        document.date = now;
        document.note = note + count->doc_no;
        document.source_count_id = count_id;
        return document;
    };

    if (!surpluses.empty()) {
        EntryRequest entry;
        entry.head = head(QStringLiteral("ENTRY"), QStringLiteral("Ulaz iz popisa "));
        entry.wh_to = count->wh_id;
        const std::vector<CountCost> costs = count_surplus_costs(db, count->wh_id, cost_places(surpluses));
        for (std::size_t i = 0; i < surpluses.size(); ++i) {
            const PostingLine& line = surpluses[i];
            const CountCost& cost = costs[i];
            EntryLine entry_line;
            entry_line.item_id = line.item_id;
            entry_line.qty = line.qty;
            entry_line.unit_price = cost.unit_cost;
            entry_line.currency = cost.currency;
            entry_line.lot = line.lot;
            entry_line.place = LinePlace{line.loc_id};
            entry.lines.push_back(entry_line);
        }
        const PostedDocument posted = post_entry(db, entry);
        result.documents.push_back({posted.doc_id, QStringLiteral("ENTRY"), posted.doc_no});
    }

    if (!shortages.empty()) {
        ExitRequest exit;
        exit.head = head(QStringLiteral("EXIT"), QStringLiteral("Izlaz iz popisa "));
        exit.wh_from = count->wh_id;
        // The line keeps the whole shortage even where the stock does not reach: the count
        // found less than the books hold, and the books follow the count. What no layer
        // covers is valued at the surplus cost, as it stands after the surpluses came in.
        const std::vector<CountCost> costs = count_surplus_costs(db, count->wh_id, cost_places(shortages));
        for (std::size_t i = 0; i < shortages.size(); ++i) {
            const PostingLine& line = shortages[i];
            const CountCost& cost = costs[i];
            IssueLine issue;
            issue.item_id = line.item_id;
            issue.qty = -line.qty;
            issue.lot = line.lot;
            issue.place = LinePlace{line.loc_id};
            issue.uncovered = UncoveredPrice{cost.unit_cost, cost.currency};
            exit.lines.push_back(issue);
        }
        const PostedDocument posted = post_exit(db, exit);
        for (std::size_t i = 0; i < shortages.size(); ++i) {
            if (posted.unfilled.at(i) > QTY_EPSILON) {
                const PostingLine& line = shortages.at(i);
                result.shortfalls.push_back(
                    {posted.unfilled.at(i), line.item_id, line.item_code, line.loc_id, line.lot});
            }
        }
        result.documents.push_back({posted.doc_id, QStringLiteral("EXIT"), posted.doc_no});
    }

    // After posting, a line's value is what the count's documents posted at its place.
    const std::map<std::tuple<qint64, qint64, QString>, double> posted = posted_values_by_place(db, count_id);
    std::vector<Params> line_values;
    for (const CountedPlace* place : posted_places) {
        const auto found = posted.find(
            {place->item_id, place->loc_id.value_or(0), is_sql_null(place->lot) ? QString() : place->lot.toString()});
        line_values.push_back({place->first_line, found == posted.end() ? 0.0 : found->second});
    }
    update_rows(db,
                QStringLiteral("WITH v(id, value) AS (VALUES %1) UPDATE inventory_lines SET variance_value = v.value "
                               "FROM v WHERE inventory_lines.id = v.id"),
                line_values);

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
