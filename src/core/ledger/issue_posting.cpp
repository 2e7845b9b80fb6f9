/*
 * Plans what every requested line takes from the layers of its place, then writes document lines,
 * consumption records and, for a transfer, destination layers. The layers are loaded once into
 * memory and reduced there as each line is planned, so two lines of one place share the stock
 * without another query. Each planned part remembers the index of its request. Ids come from
 * reused rows or from the batch insert and must be known before the consumptions and destination
 * layers, which refer to them.
 */
#include "core/ledger/issue_posting.h"

#include "core/db/batch_insert.h"
#include "core/db/database.h"
#include "core/ledger/lot.h"
#include "core/ledger/stock_consumption.h"
#include "core/ledger/stock_queries.h"
#include "core/valuation/stock_value.h"

#include <map>

namespace tarvo {

namespace {

// An absent id becomes an invalid QVariant, which is stored as NULL.
QVariant optional_id(const std::optional<qint64>& id)
{
    return id ? QVariant(*id) : QVariant();
}

// The part of a line taken in one currency.
struct CurrencyPart {
    QVariant currency;  // as the layers store it
    std::vector<LayerTake> takes;
    double qty = 0;
    double value = 0;
    bool uncovered = false;  // holds the part no stock covered
};

// NULL and an empty text give equal keys, because Qt compares a null QString and an empty one as
// equal.
QString currency_key(const QVariant& currency)
{
    return is_sql_null(currency) ? QString() : currency.toString();
}

// Parts stay in the order their currency was first taken, which later becomes the order of
// line_ids. The returned reference is good only until the next call, since push_back may move the
// vector.
CurrencyPart& part_for(std::vector<CurrencyPart>& parts, const QVariant& currency)
{
    for (CurrencyPart& part : parts) {
        if (currency_key(part.currency) == currency_key(currency)) {
            return part;
        }
    }
    parts.push_back({currency, {}, 0, 0, false});
    return parts.back();
}

// The average cost method prices a part at what all candidate layers of its currency hold.
double held_average_cost(const std::vector<OpenLayer>& layers, const QVariant& currency)
{
    StockValue held;
    for (const OpenLayer& layer : layers) {
        // Layers emptied by earlier lines of the same document are passed over, so they do not
        // weigh on the average.
        if (layer.remaining > 0 && currency_key(layer.currency) == currency_key(currency)) {
            held.add_layer(layer.remaining, layer.unit_cost);
        }
    }
    return held.average_cost();
}

// A stored line to write: the part of one requested line in one currency.
struct LineToWrite {
    std::size_t request = 0;  // index into the rows
    CurrencyPart part;
    double unit_price = 0;
    qint64 id = 0;  // once written
};

}  // namespace

std::vector<IssueLineResult> post_issue_lines(Database& db, const IssueDocument& document,
                                              const std::vector<IssueRow>& rows)
{
    // places holds each place once for the query; line_places holds one entry per row, under the
    // same index as rows.
    std::vector<FifoPlace> places;
    std::vector<FifoPlace> line_places;
    for (const IssueRow& r : rows) {
        // Written as a negated comparison so that NaN is refused as well.
        if (!(r.line.qty > 0)) {
            // The forms never send it; other callers get a refusal instead of a line priced 0/0.
            throw DatabaseError(QStringLiteral("Količina mora biti veća od 0 u redu %1").arg(r.row));
        }
        // The line's own place wins over the document's location. No location is 0 in the
        // comparison key, while the stored line gets NULL.
        const std::optional<qint64> loc = r.line.place ? r.line.place->loc_id : document.loc_from;
        const FifoPlace place{r.line.item_id, loc.value_or(0), lot_key(r.line.lot)};
        line_places.push_back(place);
        if (std::find(places.begin(), places.end(), place) == places.end()) {
            places.push_back(place);
        }
    }
    std::map<FifoPlace, std::vector<OpenLayer>> layers =
        select_fifo_layers_of(db, document.wh_from, places, document.doc_id);

    // Plan every line before anything is written: a short line refuses the whole document.
    std::vector<IssueLineResult> results(rows.size());
    std::vector<LineToWrite> to_write;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const IssueLine& line = rows[i].line;
        // A reference, so what this line takes is missing for later lines of the same place. A
        // place without layers gets an empty list here.
        std::vector<OpenLayer>& candidates = layers[line_places[i]];
        const double available = available_quantity(candidates);
        // A request above the stock by no more than QTY_EPSILON still passes, so rounding does not
        // refuse it. A line with an uncovered price is not refused for shortage at all.
        if (!line.uncovered && line.qty > available + QTY_EPSILON) {
            throw StockShortageError(rows[i].row, available, line.qty);
        }
        const ConsumptionPlan plan = plan_fifo_consumption(candidates, line.qty);
        std::vector<CurrencyPart> parts;
        for (const LayerTake& take : plan.takes) {
            // Takes of 4 at 2.0 and 6 at 3.0 in one currency give one part with qty 10 and value
            // 26; in two currencies they give two parts, 4 worth 8 and 6 worth 18.
            CurrencyPart& part = part_for(parts, take.currency);
            part.takes.push_back(take);
            part.qty += take.qty;
            part.value += take.qty * take.unit_cost;
        }
        // The uncovered rest joins the part of its own currency if there is one. With 7 covered at
        // 2.0 and 3 uncovered at 5.0 in the same currency, the part has qty 10 and value 29.
        if (plan.unfilled > 0 && line.uncovered) {
            CurrencyPart& part = part_for(parts, line.uncovered->currency);
            part.qty += plan.unfilled;
            part.value += plan.unfilled * line.uncovered->unit_cost;
            part.uncovered = true;
        }
        results[i].unfilled = plan.unfilled;
        for (CurrencyPart& part : parts) {
            // The held average is read before this line's takes are deducted below, so they still
            // count in it. A part with uncovered quantity is priced from its own value under both
            // methods, because the layers do not hold the uncovered price.
            const double unit_price = document.cost_method == CostMethod::Average && !part.uncovered
                                          ? held_average_cost(candidates, part.currency)
                                          : average_cost(part.value, part.qty);
            to_write.push_back({i, part, unit_price, 0});
        }
        // What this line took is gone for the lines after it.
        for (const LayerTake& take : plan.takes) {
            for (OpenLayer& layer : candidates) {
                if (layer.id == take.layer_id) {
                    // An emptied layer is set to its exact end values instead of by subtraction,
                    // so floating point leaves no crumb for the next line to take.
                    layer.qty_out = take.empties_layer ? layer.qty_in : layer.qty_out + take.qty;
                    layer.remaining = take.empties_layer ? 0 : layer.remaining - take.qty;
                }
            }
        }
    }

    // The lines: in place of the reused ones, the rest in one statement per batch.
    const QVariant loc_to = document.transfer ? optional_id(document.loc_to) : QVariant();
    // The order of these values must match the column lists of both the UPDATE and the INSERT
    // below; the UPDATE only appends the id.
    const auto line_values = [&](const LineToWrite& w) {
        const IssueRow& r = rows[w.request];
        const std::optional<qint64> loc = r.line.place ? r.line.place->loc_id : document.loc_from;
        return Params{document.doc_id, r.line.item_id, optional_id(loc), loc_to, normalize_lot(r.line.lot),
                      w.part.qty,      w.unit_price,   w.part.currency,  r.row};
    };
    std::vector<LineToWrite*> new_lines;
    for (LineToWrite& w : to_write) {
        const std::vector<qint64>& reuse = rows[w.request].reuse;
        // The number of this request's parts already handled picks the next row to reuse. With
        // reuse {41, 42} and three parts, the first two rewrite rows 41 and 42 and the third is
        // inserted.
        const std::size_t n = results[w.request].line_ids.size();
        results[w.request].line_ids.push_back(0);
        if (n < reuse.size()) {
            w.id = reuse[n];
            db.execute_query(QStringLiteral("UPDATE doc_lines SET doc_id = ?, item_id = ?, loc_from = ?, loc_to = ?, "
                                            "lot = ?, qty = ?, unit_price = ?, currency = ?, request_row = ? "
                                            "WHERE id = ?"),
                             line_values(w) << w.id);
        } else {
            // The pointers stay valid because to_write does not grow after planning.
            new_lines.push_back(&w);
        }
    }
    std::vector<Params> inserted;
    for (const LineToWrite* w : new_lines) {
        inserted.push_back(line_values(*w));
    }
    const std::vector<qint64> new_ids =
        insert_rows(db,
                    QStringLiteral("INSERT INTO doc_lines (doc_id, item_id, loc_from, loc_to, lot, qty, unit_price, "
                                   "currency, request_row) VALUES"),
                    inserted);
    // Ids are paired by position, so this relies on insert_rows returning them in the order of the
    // rows.
    for (std::size_t i = 0; i < new_lines.size(); ++i) {
        new_lines[i]->id = new_ids[i];
    }
    // Replaces the zeros put into line_ids above. Parts of one request follow each other in
    // to_write, so filled counts them in the same order.
    std::vector<std::size_t> filled(rows.size(), 0);
    for (const LineToWrite& w : to_write) {
        results[w.request].line_ids[filled[w.request]++] = w.id;
    }

    std::vector<LineConsumption> consumptions;
    std::vector<Params> destination_rows;
    for (const LineToWrite& w : to_write) {
        // Only the part holding the uncovered quantity records it; the request's other currencies
        // record 0.
        const double unfilled = w.part.uncovered ? results[w.request].unfilled : 0.0;
        consumptions.push_back({w.id, w.part.takes, unfilled});
        // Each source layer a transfer took from becomes its own destination layer, so costs
        // stay apart and the moved stock keeps its receipt date.
        if (document.transfer) {
            const IssueLine& line = rows[w.request].line;
            for (const LayerTake& take : w.part.takes) {
                destination_rows.push_back({line.item_id, document.wh_to, loc_to, normalize_lot(line.lot), take.qty,
                                            take.unit_cost, take.currency, take.date_in, take.expiry_date,
                                            document.doc_id, w.id});
            }
        }
    }
    apply_consumptions(db, consumptions);
    insert_rows(db,
                QStringLiteral("INSERT INTO stock_layers (item_id, wh_id, loc_id, lot, qty_in, unit_cost, currency, "
                               "date_in, expiry_date, source_doc_id, source_line_id) VALUES"),
                destination_rows);
    return results;
}

// First in, first out is stored as NULL, so only the average method has a code.
QVariant cost_method_code(CostMethod method)
{
    return method == CostMethod::Average ? QVariant(QStringLiteral("AVG")) : QVariant();
}

// NULL and any code other than AVG read as first in, first out.
CostMethod cost_method_from_code(const QVariant& code)
{
    return !is_sql_null(code) && code.toString() == QLatin1String("AVG") ? CostMethod::Average : CostMethod::Fifo;
}

}  // namespace tarvo
