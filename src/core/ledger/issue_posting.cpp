#include "core/ledger/issue_posting.h"

#include "core/db/batch_insert.h"
#include "core/db/database.h"
#include "core/ledger/lot.h"
#include "core/ledger/stock_consumption.h"
#include "core/ledger/stock_queries.h"
#include "core/valuation/stock_value.h"

#include <QHash>
#include <map>
#include <tuple>

namespace tarvo {

namespace {

// Rows per statement of the batched writes: far below SQLite's limit of bound values.
constexpr std::size_t BATCH_ROWS = INSERT_BATCH_ROWS;

QVariant optional_id(const std::optional<qint64>& id)
{
    return id ? QVariant(*id) : QVariant();
}

// A place of stock as the lines ask for it: item, location (0 for none), lot key.
using Place = std::tuple<qint64, qint64, QString>;

// The part of a line taken in one currency.
struct CurrencyPart {
    QVariant currency;  // as the layers store it
    std::vector<LayerTake> takes;
    double qty = 0;
    double value = 0;
    bool uncovered = false;  // holds the part no stock covered
};

QString currency_key(const QVariant& currency)
{
    return is_sql_null(currency) ? QString() : currency.toString();
}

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
        if (layer.remaining > 0 && currency_key(layer.currency) == currency_key(currency)) {
            held.add_layer(layer.remaining, layer.unit_cost);
        }
    }
    return held.average_cost();
}

// The open layers of every place the lines ask for, in one statement: the strict first-in
// first-out candidates of select_fifo_layers, place by place. CROSS JOIN keeps the places the
// outer loop, each a seek in the index of open layers: left to itself, the planner may walk
// every layer of the warehouse instead.
std::map<Place, std::vector<OpenLayer>> candidate_layers(Database& db, const IssueDocument& document,
                                                         const std::vector<Place>& places)
{
    std::map<Place, std::vector<OpenLayer>> found;
    for (std::size_t start = 0; start < places.size(); start += BATCH_ROWS) {
        const std::size_t end = std::min(places.size(), start + BATCH_ROWS);
        QString values;
        Params params;
        for (std::size_t i = start; i < end; ++i) {
            const auto& [item, loc, lot] = places[i];
            values += (i == start ? QStringLiteral("(?, ?, ?, ?)") : QStringLiteral(", (?, ?, ?, ?)"));
            params << static_cast<qint64>(i) << item << (loc == 0 ? QVariant() : QVariant(loc)) << lot;
        }
        params << document.wh_from << document.doc_id;
        db.for_each_row(
            QStringLiteral("WITH wanted(place, item_id, loc_id, lot) AS (VALUES %1) "
                           "SELECT w.place, sl.id, sl.qty_in, sl.qty_out, sl.unit_cost, sl.currency, sl.expiry_date, "
                           "sl.date_in, sl.source_line_id FROM wanted w CROSS JOIN stock_layers sl "
                           "ON sl.item_id = w.item_id AND sl.wh_id = ? AND sl.loc_id IS w.loc_id "
                           "AND " TARVO_LOT_KEY("sl") " = w.lot AND " TARVO_OPEN_LAYER("sl") " "
                           "AND IFNULL(sl.source_doc_id, 0) < ? ORDER BY w.place, " TARVO_FIFO_ORDER("sl"))
                .arg(values),
            params, [&](const Row& row) {
                const OpenLayer layer = open_layer(row);
                found[places[static_cast<std::size_t>(row.integer(QStringLiteral("place")))]].push_back(layer);
            });
    }
    return found;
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
    std::vector<Place> places;
    std::vector<Place> line_places;
    for (const IssueRow& r : rows) {
        if (!(r.line.qty > 0)) {
            // The forms never send it; other callers get a refusal instead of a line priced 0/0.
            throw DatabaseError(QStringLiteral("Količina mora biti veća od 0 u redu %1").arg(r.row));
        }
        const std::optional<qint64> loc = r.line.place ? r.line.place->loc_id : document.loc_from;
        const Place place{r.line.item_id, loc.value_or(0), lot_key(r.line.lot)};
        line_places.push_back(place);
        if (std::find(places.begin(), places.end(), place) == places.end()) {
            places.push_back(place);
        }
    }
    std::map<Place, std::vector<OpenLayer>> layers = candidate_layers(db, document, places);

    // Plan every line before anything is written: a short line refuses the whole document.
    std::vector<IssueLineResult> results(rows.size());
    std::vector<LineToWrite> to_write;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const IssueLine& line = rows[i].line;
        std::vector<OpenLayer>& candidates = layers[line_places[i]];
        const double available = available_quantity(candidates);
        if (!line.uncovered && line.qty > available + QTY_EPSILON) {
            throw StockShortageError(rows[i].row, available, line.qty);
        }
        const ConsumptionPlan plan = plan_fifo_consumption(candidates, line.qty);
        std::vector<CurrencyPart> parts;
        for (const LayerTake& take : plan.takes) {
            CurrencyPart& part = part_for(parts, take.currency);
            part.takes.push_back(take);
            part.qty += take.qty;
            part.value += take.qty * take.unit_cost;
        }
        if (plan.unfilled > 0 && line.uncovered) {
            CurrencyPart& part = part_for(parts, line.uncovered->currency);
            part.qty += plan.unfilled;
            part.value += plan.unfilled * line.uncovered->unit_cost;
            part.uncovered = true;
        }
        results[i].unfilled = plan.unfilled;
        for (CurrencyPart& part : parts) {
            const double unit_price = document.cost_method == CostMethod::Average && !part.uncovered
                                          ? held_average_cost(candidates, part.currency)
                                          : average_cost(part.value, part.qty);
            to_write.push_back({i, part, unit_price, 0});
        }
        // What this line took is gone for the lines after it.
        for (const LayerTake& take : plan.takes) {
            for (OpenLayer& layer : candidates) {
                if (layer.id == take.layer_id) {
                    layer.qty_out = take.empties_layer ? layer.qty_in : layer.qty_out + take.qty;
                    layer.remaining = take.empties_layer ? 0 : layer.remaining - take.qty;
                }
            }
        }
    }

    // The lines: in place of the reused ones, the rest in one statement per batch.
    const QVariant loc_to = document.transfer ? optional_id(document.loc_to) : QVariant();
    const auto line_values = [&](const LineToWrite& w) {
        const IssueRow& r = rows[w.request];
        const std::optional<qint64> loc = r.line.place ? r.line.place->loc_id : document.loc_from;
        return Params{document.doc_id, r.line.item_id, optional_id(loc), loc_to, normalize_lot(r.line.lot),
                      w.part.qty, w.unit_price, w.part.currency, r.row};
    };
    std::vector<LineToWrite*> new_lines;
    for (LineToWrite& w : to_write) {
        const std::vector<qint64>& reuse = rows[w.request].reuse;
        const std::size_t n = results[w.request].line_ids.size();
        results[w.request].line_ids.push_back(0);
        if (n < reuse.size()) {
            w.id = reuse[n];
            db.execute_query(QStringLiteral("UPDATE doc_lines SET doc_id = ?, item_id = ?, loc_from = ?, loc_to = ?, "
                                            "lot = ?, qty = ?, unit_price = ?, currency = ?, request_row = ? "
                                            "WHERE id = ?"),
                             line_values(w) << w.id);
        } else {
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
    for (std::size_t i = 0; i < new_lines.size(); ++i) {
        new_lines[i]->id = new_ids[i];
    }
    std::vector<std::size_t> filled(rows.size(), 0);
    for (const LineToWrite& w : to_write) {
        results[w.request].line_ids[filled[w.request]++] = w.id;
    }

    // Each layer once: its final qty_out and the link of the last line that took from it; each
    // take one record, naming the link it replaced.
    struct Record {
        QVariant layer_id;
        qint64 line_id;
        double qty;
        QVariant previous;
    };
    std::vector<Record> records;
    std::map<qint64, std::pair<double, qint64>> layer_updates;  // layer -> (qty_out, link)
    QHash<qint64, QVariant> links;                               // the link each layer holds now
    struct Destination {
        qint64 line_id;
        const IssueRow* row;
        LayerTake take;
    };
    std::vector<Destination> destinations;
    for (const LineToWrite& w : to_write) {
        for (const LayerTake& take : w.part.takes) {
            const QVariant previous = links.contains(take.layer_id) ? links.value(take.layer_id) : take.previous_line_id;
            const auto known = layer_updates.find(take.layer_id);
            const double before = known != layer_updates.end() ? known->second.first : take.layer_qty_out;
            // Emptying a layer writes qty_in itself: a sum could exceed it by a rounding error.
            const double after = take.empties_layer ? take.layer_qty_in : before + take.qty;
            layer_updates[take.layer_id] = {after, w.id};
            links.insert(take.layer_id, w.id);
            records.push_back({take.layer_id, w.id, take.qty, previous});
            if (document.transfer) {
                destinations.push_back({w.id, &rows[w.request], take});
            }
        }
        if (w.part.uncovered && results[w.request].unfilled > QTY_EPSILON) {
            records.push_back({QVariant(), w.id, results[w.request].unfilled, QVariant()});
        }
    }
    std::vector<std::pair<qint64, std::pair<double, qint64>>> updates(layer_updates.begin(), layer_updates.end());
    for (std::size_t start = 0; start < updates.size(); start += BATCH_ROWS) {
        const std::size_t end = std::min(updates.size(), start + BATCH_ROWS);
        QString values;
        Params params;
        for (std::size_t i = start; i < end; ++i) {
            values += (i == start ? QStringLiteral("(?, ?, ?)") : QStringLiteral(", (?, ?, ?)"));
            params << updates[i].first << updates[i].second.first << updates[i].second.second;
        }
        db.execute_query(QStringLiteral("WITH taken(id, qty_out, line_id) AS (VALUES %1) UPDATE stock_layers "
                                        "SET qty_out = taken.qty_out, source_line_id = taken.line_id FROM taken "
                                        "WHERE stock_layers.id = taken.id")
                             .arg(values),
                         params);
        if (db.changes() != static_cast<int>(end - start)) {
            throw DatabaseError(QStringLiteral("Stock layers changed while they were being taken"));
        }
    }
    std::vector<Params> record_rows;
    for (const Record& r : records) {
        record_rows.push_back({r.layer_id, r.line_id, r.qty, r.previous});
    }
    insert_rows(db, QStringLiteral("INSERT INTO stock_consumptions (layer_id, line_id, qty, previous_line_id) VALUES"),
                record_rows);
    // Each source layer a transfer took from becomes its own destination layer, so costs stay
    // apart and the moved stock keeps its receipt date.
    std::vector<Params> destination_rows;
    for (const Destination& d : destinations) {
        destination_rows.push_back({d.row->line.item_id, document.wh_to, loc_to, normalize_lot(d.row->line.lot),
                                    d.take.qty, d.take.unit_cost, d.take.currency, d.take.date_in, d.take.expiry_date,
                                    document.doc_id, d.line_id});
    }
    insert_rows(db,
                QStringLiteral("INSERT INTO stock_layers (item_id, wh_id, loc_id, lot, qty_in, unit_cost, currency, "
                               "date_in, expiry_date, source_doc_id, source_line_id) VALUES"),
                destination_rows);
    return results;
}

QVariant cost_method_code(CostMethod method)
{
    return method == CostMethod::Average ? QVariant(QStringLiteral("AVG")) : QVariant();
}

CostMethod cost_method_from_code(const QVariant& code)
{
    return !is_sql_null(code) && code.toString() == QLatin1String("AVG") ? CostMethod::Average : CostMethod::Fifo;
}

}  // namespace tarvo
