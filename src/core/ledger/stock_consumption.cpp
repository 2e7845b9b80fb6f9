/*
 * Takes stock out of layers in first-in, first-out order and puts it back when a line is undone.
 * Open layers are selected per place, a plan divides the wanted quantity among them without
 * writing, and applying it updates the layers and stores one record per take. A layer's
 * source_line_id names the last line that took from it, and previous_line_id in a record names the
 * link that take replaced, so the records form a chain per layer. Giving back follows that chain,
 * either line by line or for a whole set at once when no other line has built on it.
 */
#include "core/ledger/stock_consumption.h"

#include "core/db/batch_insert.h"
#include "core/db/database.h"
#include "core/db/sql_forms.h"
#include "core/ledger/lot.h"
#include "core/ledger/stock_queries.h"

#include <algorithm>
#include <limits>
#include <map>
#include <set>

namespace tarvo {

namespace {

// A quantity that differs from zero only by rounding is zero.
double snapped(double qty)
{
    // Negative values become zero as well, so a small overshoot in a subtraction does not survive
    // as a quantity.
    return qty < QTY_EPSILON ? 0.0 : qty;
}

// A link may only point at a line that still exists (the column is a foreign key in new files).
QVariant existing_line_or_null(Database& db, const QVariant& line_id)
{
    if (is_sql_null(line_id)) {
        return QVariant();
    }
    const Rows rows = db.execute_query(QStringLiteral("SELECT 1 FROM doc_lines WHERE id = ?"), {line_id});
    return rows.empty() ? QVariant() : line_id;
}

}  // namespace

// Looks up many places with one query per batch. A place without open layers has no entry in the
// result, and the places must be distinct, since a repeated one would collect its layers twice
// under the same key.
std::map<FifoPlace, std::vector<OpenLayer>> select_fifo_layers_of(Database& db, qint64 wh_id,
                                                                  const std::vector<FifoPlace>& places,
                                                                  std::optional<qint64> posted_before)
{
    std::map<FifoPlace, std::vector<OpenLayer>> found;
    for (std::size_t start = 0; start < places.size(); start += INSERT_BATCH_ROWS) {
        const std::size_t end = std::min(places.size(), start + static_cast<std::size_t>(INSERT_BATCH_ROWS));
        QString values;
        Params params;
        for (std::size_t i = start; i < end; ++i) {
            const auto& [item, loc, lot] = places[i];
            values += i == start ? QStringLiteral("(?, ?, ?, ?)") : QStringLiteral(", (?, ?, ?, ?)");
            // The index counts through the whole list, not the batch, so the returned place number
            // finds its key directly in places. Location 0 becomes NULL, which the IS comparison
            // in the query matches with stock kept without a location.
            params << static_cast<qint64>(i) << item << (loc == 0 ? QVariant() : QVariant(loc)) << lot;
        }
        // A document id above every other when nothing is excluded.
        params << wh_id << posted_before.value_or(std::numeric_limits<qint64>::max());
        // CROSS JOIN keeps the places the outer loop, each a seek in the index of open layers:
        // left to itself, the planner may walk every layer of the warehouse instead.
        db.for_each_row(
            QStringLiteral("WITH wanted(place, item_id, loc_id, lot) AS (VALUES %1) "
                           "SELECT w.place, sl.id, sl.qty_in, sl.qty_out, sl.unit_cost, sl.currency, sl.expiry_date, "
                           "sl.date_in, sl.source_line_id FROM wanted w CROSS JOIN stock_layers sl "
                           "ON sl.item_id = w.item_id AND sl.wh_id = ? AND sl.loc_id IS w.loc_id "
                           "AND " TARVO_LOT_KEY("sl") " = w.lot AND " TARVO_OPEN_LAYER(
                               "sl") " "
                                     "AND COALESCE(sl.source_doc_id, 0) < ? ORDER BY w.place, " TARVO_FIFO_ORDER("sl"))
                .arg(values),
            params, [&](const Row& row) {
                found[places[static_cast<std::size_t>(row.integer(QStringLiteral("place")))]].push_back(
                    open_layer(row));
            });
    }
    return found;
}

std::vector<OpenLayer> select_fifo_layers(Database& db, qint64 item_id, qint64 wh_id, std::optional<qint64> loc_id,
                                          const QVariant& lot, std::optional<qint64> posted_before)
{
    const FifoPlace place{item_id, loc_id.value_or(0), lot_key(lot)};
    std::map<FifoPlace, std::vector<OpenLayer>> found = select_fifo_layers_of(db, wh_id, {place}, posted_before);
    // Indexing creates an empty list when the query found nothing, so a place without open stock
    // yields no layers instead of an error.
    return std::move(found[place]);
}

// Reads columns by name, so a query that feeds it must select each of them under these names; the
// remainder is worked out here and is not a column.
OpenLayer open_layer(const Row& row)
{
    OpenLayer layer;
    layer.id = row.integer(QStringLiteral("id"));
    layer.qty_in = row.real(QStringLiteral("qty_in"));
    layer.qty_out = row.real(QStringLiteral("qty_out"));
    layer.remaining = layer.qty_in - layer.qty_out;
    layer.unit_cost = row.real(QStringLiteral("unit_cost"));
    layer.currency = row.value(QStringLiteral("currency"));
    layer.expiry_date = row.value(QStringLiteral("expiry_date"));
    layer.date_in = row.value(QStringLiteral("date_in"));
    layer.source_line_id = row.value(QStringLiteral("source_line_id"));
    return layer;
}

double available_quantity(const std::vector<OpenLayer>& layers)
{
    double total = 0;
    for (const OpenLayer& layer : layers) {
        total += layer.remaining;
    }
    return total;
}

// Only computes; the caller passes the layers in the order they are to be used. With remainders of
// 5 and 10, a quantity of 8 takes 5 and 3 and leaves nothing unfilled, while 20 takes 5 and 10 and
// leaves 5 unfilled.
ConsumptionPlan plan_fifo_consumption(const std::vector<OpenLayer>& layers, double qty)
{
    ConsumptionPlan plan;
    double wanted = qty;
    for (const OpenLayer& layer : layers) {
        // Stops at a leftover that is only rounding, which would otherwise add a meaningless take
        // from the next layer.
        if (wanted <= QTY_EPSILON) {
            break;
        }
        if (layer.remaining <= 0) {
            continue;
        }
        // A want that matches the remainder up to rounding empties the layer exactly.
        const bool empties = wanted >= layer.remaining - QTY_EPSILON;
        LayerTake take;
        take.layer_id = layer.id;
        // Emptying may take slightly more than was wanted, within the epsilon; the want then turns
        // slightly negative, and snapping sets it to zero at the end.
        take.qty = empties ? layer.remaining : wanted;
        take.unit_cost = layer.unit_cost;
        take.currency = layer.currency;
        take.expiry_date = layer.expiry_date;
        take.date_in = layer.date_in;
        take.empties_layer = empties;
        // The layer's state is copied into the take so that apply_consumptions can compute the new
        // one without reading the layer again. It must therefore be applied before anything else
        // changes that layer.
        take.layer_qty_in = layer.qty_in;
        take.layer_qty_out = layer.qty_out;
        take.previous_line_id = layer.source_line_id;
        plan.takes.push_back(take);
        wanted -= take.qty;
    }
    plan.unfilled = snapped(wanted);
    return plan;
}

// Writes final values, not differences, so the states must already include everything taken or
// given back. An empty list writes nothing.
void write_layer_states(Database& db, const std::vector<LayerState>& layers)
{
    for (std::size_t start = 0; start < layers.size(); start += INSERT_BATCH_ROWS) {
        const std::size_t end = std::min(layers.size(), start + static_cast<std::size_t>(INSERT_BATCH_ROWS));
        QString values;
        Params params;
        for (std::size_t i = start; i < end; ++i) {
            values += i == start ? QStringLiteral("(?, ?, ?)") : QStringLiteral(", (?, ?, ?)");
            params << layers[i].id << layers[i].qty_out << layers[i].source_line_id;
        }
        db.execute_query(QStringLiteral("WITH state(id, qty_out, line_id) AS (VALUES %1) UPDATE stock_layers "
                                        "SET qty_out = state.qty_out, source_line_id = state.line_id FROM state "
                                        "WHERE stock_layers.id = state.id")
                             .arg(values),
                         params);
        // An id that is gone, or one listed twice in a batch, makes the count fall short. Earlier
        // batches are already written when this throws, so the caller needs a transaction to undo
        // them.
        if (db.changes() != static_cast<int>(end - start)) {
            throw DatabaseError(QStringLiteral("Stock layers changed while they were being written"));
        }
    }
}

void apply_consumptions(Database& db, const std::vector<LineConsumption>& lines)
{
    // Each layer once: its final qty_out and the link of the last line that took from it; each
    // take one record, naming the link it replaced.
    std::map<qint64, LayerState> layers;
    std::vector<Params> records;
    for (const LineConsumption& line : lines) {
        for (const LayerTake& take : line.takes) {
            auto known = layers.find(take.layer_id);
            // From the second take on, the pending state in the map counts instead of the one in
            // the plan, which does not know the link set by an earlier line of this call.
            const QVariant previous = known != layers.end() ? known->second.source_line_id : take.previous_line_id;
            const double before = known != layers.end() ? known->second.qty_out : take.layer_qty_out;
            // Emptying a layer writes qty_in itself: a sum could exceed it by a rounding error.
            const double after = take.empties_layer ? take.layer_qty_in : before + take.qty;
            layers[take.layer_id] = {take.layer_id, after, line.line_id};
            records.push_back({take.layer_id, line.line_id, take.qty, previous});
        }
        // The part no stock covered is recorded without a layer, so even a line that found no
        // stock at all leaves a trace.
        if (line.unfilled > QTY_EPSILON) {
            records.push_back({QVariant(), line.line_id, line.unfilled, QVariant()});
        }
    }
    std::vector<LayerState> states;
    for (const auto& entry : layers) {
        states.push_back(entry.second);
    }
    // The layers go first: if one of them is missing, this throws before any record is inserted.
    write_layer_states(db, states);
    insert_rows(db, QStringLiteral("INSERT INTO stock_consumptions (layer_id, line_id, qty, previous_line_id) VALUES"),
                records);
}

void apply_consumption(Database& db, qint64 line_id, const ConsumptionPlan& plan)
{
    apply_consumptions(db, {{line_id, plan.takes, plan.unfilled}});
}

// Also true for a line whose only record is its uncovered part.
bool has_consumption_records(Database& db, qint64 line_id)
{
    return !db.execute_query(QStringLiteral("SELECT 1 FROM stock_consumptions WHERE line_id = ? LIMIT 1"), {line_id})
                .empty();
}

double give_back_recorded_consumption(Database& db, qint64 line_id)
{
    double given_back = 0;
    const Rows records = db.execute_query(
        QStringLiteral(
            "SELECT id, layer_id, qty, previous_line_id FROM stock_consumptions WHERE line_id = ? ORDER BY id"),
        {line_id});
    for (const Row& record : records) {
        if (record.is_null(QStringLiteral("layer_id"))) {
            continue;  // the part no stock covered: nothing to give back
        }
        const qint64 record_id = record.integer(QStringLiteral("id"));
        const qint64 layer_id = record.integer(QStringLiteral("layer_id"));
        const double qty = record.real(QStringLiteral("qty"));
        const QVariant previous = record.value(QStringLiteral("previous_line_id"));

        const Rows layers = db.execute_query(
            QStringLiteral("SELECT qty_out, source_line_id FROM stock_layers WHERE id = ?"), {layer_id});
        if (layers.empty()) {
            continue;  // cannot happen while the record's foreign key holds
        }
        const Row& layer = layers.front();
        // The floor at zero and the snapping keep rounding from leaving a negative or tiny qty_out
        // on a layer that is whole again.
        const double new_out = snapped(std::max(0.0, layer.real(QStringLiteral("qty_out")) - qty));

        // The consumption that came after this one replaced this line's link; it now replaces
        // what this one replaced. Without a successor this line holds the layer's link.
        const Rows successors = db.execute_query(
            QStringLiteral("SELECT id FROM stock_consumptions WHERE layer_id = ? AND previous_line_id = ? AND id > ? "
                           "ORDER BY id LIMIT 1"),
            {layer_id, line_id, record_id});
        if (!successors.empty()) {
            db.execute_query(QStringLiteral("UPDATE stock_consumptions SET previous_line_id = ? WHERE id = ?"),
                             {previous, successors.front().value(0)});
            // The layer's link belongs to a later consumer here, so only the quantity changes.
            db.execute_query(QStringLiteral("UPDATE stock_layers SET qty_out = ? WHERE id = ?"), {new_out, layer_id});
        } else if (layer.integer(QStringLiteral("source_line_id")) == line_id) {
            // This line was the last to take from the layer, so the link steps back to the one
            // before it, or to null if that line has since been deleted.
            db.execute_query(QStringLiteral("UPDATE stock_layers SET qty_out = ?, source_line_id = ? WHERE id = ?"),
                             {new_out, existing_line_or_null(db, previous), layer_id});
        } else {
            db.execute_query(QStringLiteral("UPDATE stock_layers SET qty_out = ? WHERE id = ?"), {new_out, layer_id});
        }
        given_back += qty;
    }
    // Removes the uncovered part's record too. A second call for the same line then finds nothing
    // and gives back 0, so stock is not returned twice.
    db.execute_query(QStringLiteral("DELETE FROM stock_consumptions WHERE line_id = ?"), {line_id});
    return given_back;
}

// Builds an array text such as [3,7,9], or [] for no ids. It is bound as one parameter, so the
// number of ids does not change the statement.
QString id_list(const std::vector<qint64>& ids)
{
    QString list = QStringLiteral("[");
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i > 0) {
            list += QLatin1Char(',');
        }
        list += QString::number(ids[i]);
    }
    return list + QLatin1Char(']');
}

// Does the work of give_back_recorded_consumption for a whole set with a few statements. False
// means that nothing has been written and that the lines have to be given back one by one; both
// tests that lead to it come before the first write.
bool give_back_recorded_consumption_of(Database& db, const std::vector<qint64>& line_ids)
{
    if (line_ids.empty()) {
        return true;
    }
    const QString lines = id_list(line_ids);
    struct Record {
        qint64 layer_id;
        qint64 line_id;
        double qty;
        QVariant previous;
    };
    std::vector<Record> records;
    std::set<qint64> recorded_lines;
    const QString listed = id_list_rows(db);
    db.for_each_row(QStringLiteral("SELECT layer_id, line_id, qty, previous_line_id FROM stock_consumptions "
                                   "WHERE line_id IN (%1) ORDER BY id")
                        .arg(listed),
                    {lines}, [&](const Row& row) {
                        // Noted before the layer is tested, so a line with only an uncovered part
                        // still counts as recorded.
                        recorded_lines.insert(row.integer(QStringLiteral("line_id")));
                        if (!row.is_null(QStringLiteral("layer_id"))) {
                            records.push_back({row.integer(QStringLiteral("layer_id")),
                                               row.integer(QStringLiteral("line_id")), row.real(QStringLiteral("qty")),
                                               row.value(QStringLiteral("previous_line_id"))});
                        }
                    });
    // Both sides are sets, so an id passed twice does not look like a line without records.
    if (recorded_lines.size() != std::set<qint64>(line_ids.begin(), line_ids.end()).size()) {
        return false;  // lines of an earlier version: their links decide, one by one
    }
    if (!db.execute_query(QStringLiteral("SELECT 1 FROM stock_consumptions sc WHERE sc.previous_line_id IN (%1) "
                                         "AND sc.line_id NOT IN (%1) AND sc.layer_id IN (SELECT layer_id FROM "
                                         "stock_consumptions WHERE line_id IN (%1)) LIMIT 1")
                              .arg(listed),
                          {lines, lines, lines})
             .empty()) {
        return false;  // a later consumer took over a link: the chain is followed one by one
    }

    // Per layer: what goes back, and the link before the first of these lines took from it.
    std::map<qint64, std::pair<double, QVariant>> layers;
    for (const Record& record : records) {
        auto found = layers.find(record.layer_id);
        if (found == layers.end()) {
            layers.emplace(record.layer_id, std::make_pair(record.qty, record.previous));
        } else {
            found->second.first += record.qty;
        }
    }
    std::vector<qint64> layer_ids;
    std::vector<qint64> previous_ids;
    for (const auto& [id, change] : layers) {
        layer_ids.push_back(id);
        if (!is_sql_null(change.second)) {
            previous_ids.push_back(change.second.toLongLong());
        }
    }
    // One query finds which earlier lines still exist, in place of a lookup per layer.
    std::set<qint64> existing;
    db.for_each_row(QStringLiteral("SELECT id FROM doc_lines WHERE id IN (%1)").arg(listed), {id_list(previous_ids)},
                    [&existing](const Row& row) { existing.insert(row.integer(QStringLiteral("id"))); });
    const std::set<qint64> given(line_ids.begin(), line_ids.end());
    std::vector<LayerState> states;
    db.for_each_row(QStringLiteral("SELECT id, qty_out, source_line_id FROM stock_layers WHERE id IN (%1)").arg(listed),
                    {id_list(layer_ids)}, [&](const Row& row) {
                        const qint64 id = row.integer(QStringLiteral("id"));
                        // The query returns only ids taken from this map, so the lookup cannot
                        // fail.
                        const auto& [qty, previous] = layers.at(id);
                        const double new_out = snapped(std::max(0.0, row.real(QStringLiteral("qty_out")) - qty));
                        QVariant link = row.value(QStringLiteral("source_line_id"));
                        // The link goes back where one of these lines holds it (a line only
                        // while it still exists: the column is a foreign key in new files).
                        if (!is_sql_null(link) && given.count(link.toLongLong()) > 0) {
                            link = !is_sql_null(previous) && existing.count(previous.toLongLong()) > 0 ? previous
                                                                                                       : QVariant();
                        }
                        states.push_back({id, new_out, link});
                    });
    write_layer_states(db, states);
    // Comes last because the quantities and links above were worked out from these records; the
    // uncovered parts go with them.
    db.execute_query(QStringLiteral("DELETE FROM stock_consumptions WHERE line_id IN (%1)").arg(listed), {lines});
    return true;
}

}  // namespace tarvo
