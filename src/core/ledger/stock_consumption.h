#pragma once
// Consumption of stock layers, first in first out, and its exact undoing.
//
// Every quantity a document line takes from a layer is written twice: the layer's qty_out
// grows and its source_line_id names the line (the link older files rely on), and one row of
// stock_consumptions records the layer, the line, the quantity and the link it replaced. That
// record lets a reversal give back exactly what one line took, in any order of reversals. A
// record without a layer holds the part of a line that no stock covered (count shortages), so
// that the records of a line always add up to its quantity.
//
// First in, first out means: the layer received at the earliest moment first. Stored dates
// come in two text forms ("YYYY-MM-DDTHH:MM:SS" and "YYYY-MM-DD HH:MM:SS"); they are compared
// as the moments they mean, and layers of one moment in the order of the documents that made
// them, then of their ids. A posting made afresh and one taken again after a deletion
// therefore pick the same layers.

#include "core/db/row.h"

#include <QString>
#include <QVariant>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

namespace tarvo {

class Database;

// Quantities closer than this count as equal; it absorbs the rounding of repeated sums.
constexpr double QTY_EPSILON = 1e-9;

// SQL: the first-in first-out order of layers (alias = the stock_layers alias).
#define TARVO_FIFO_ORDER(alias) "julianday(" alias ".date_in), COALESCE(" alias ".source_doc_id, 0), " alias ".id"

struct OpenLayer {
    qint64 id = 0;
    double qty_in = 0;
    double qty_out = 0;
    double remaining = 0;  // qty_in - qty_out
    double unit_cost = 0;
    QVariant currency;        // as stored (may be NULL)
    QVariant expiry_date;     // as stored (may be NULL)
    QVariant date_in;         // as stored
    QVariant source_line_id;  // the layer's link before this take
};

struct LayerTake {
    qint64 layer_id = 0;
    double qty = 0;
    double unit_cost = 0;
    QVariant currency;
    QVariant expiry_date;
    QVariant date_in;
    bool empties_layer = false;  // the take is all the layer still held
    double layer_qty_in = 0;
    double layer_qty_out = 0;   // before the take
    QVariant previous_line_id;  // the layer's link before the take
};

struct ConsumptionPlan {
    std::vector<LayerTake> takes;  // in consumption order
    double unfilled = 0;           // what the layers could not cover
};

// A place layers are taken from, within one warehouse: item, location (0 for none) and lot key
// (lot_key: '' for no lot).
using FifoPlace = std::tuple<qint64, qint64, QString>;

// The strict first-in first-out candidates of each place in the warehouse: its open layers at
// exactly that location (0: only layers without one) with exactly that lot (no lot: only layers
// stored without one), in first-in first-out order, read in one statement per batch of places.
// With `posted_before`, only layers that documents posted before that one brought in (and layers
// that name no document): what a line of that document could see when it was posted.
std::map<FifoPlace, std::vector<OpenLayer>> select_fifo_layers_of(Database& db, qint64 wh_id,
                                                                  const std::vector<FifoPlace>& places,
                                                                  std::optional<qint64> posted_before = std::nullopt);
// The same for one place; loc_id nullopt means without a location; the lot is normalised here.
std::vector<OpenLayer> select_fifo_layers(Database& db, qint64 item_id, qint64 wh_id, std::optional<qint64> loc_id,
                                          const QVariant& lot, std::optional<qint64> posted_before = std::nullopt);

// A layer read with the columns id, qty_in, qty_out, unit_cost, currency, expiry_date, date_in
// and source_line_id.
OpenLayer open_layer(const Row& row);

double available_quantity(const std::vector<OpenLayer>& layers);

// Walks the layers in order taking the smaller of what is still wanted and what each holds.
// Changes nothing.
ConsumptionPlan plan_fifo_consumption(const std::vector<OpenLayer>& layers, double qty);

// What one document line takes: its takes in order, and what no stock covered.
struct LineConsumption {
    qint64 line_id = 0;
    std::vector<LayerTake> takes;
    double unfilled = 0;
};

// Writes the takes of document lines, in their order, in a few statements: each layer's qty_out
// raised (to exactly qty_in when a take empties it) and its source_line_id pointed at the last
// line that took from it; one record per take with the link it replaced, and one without a layer
// for an unfilled part. Runs in the caller's transaction; throws DatabaseError.
void apply_consumptions(Database& db, const std::vector<LineConsumption>& lines);
// The same for one line.
void apply_consumption(Database& db, qint64 line_id, const ConsumptionPlan& plan);

// Sets qty_out and source_line_id of layers by id, in a few statements; throws DatabaseError when
// a layer is missing.
struct LayerState {
    qint64 id = 0;
    double qty_out = 0;
    QVariant source_line_id;
};
void write_layer_states(Database& db, const std::vector<LayerState>& layers);

// True when the line's consumption is recorded (it was posted by code that writes records).
bool has_consumption_records(Database& db, qint64 line_id);

// Gives back exactly what the line took according to its records, restores the links those
// takes replaced (also when later consumers of the same layer are still there), and deletes
// the records. Returns the quantity given back to layers.
double give_back_recorded_consumption(Database& db, qint64 line_id);

// The same for several lines at once, in a few statements, as if each were given back newest
// first. Only where that is plain: every line has records, and no consumer outside the lines
// took over a link from one of them. Returns false, changing nothing, otherwise (the caller
// gives them back one by one then).
bool give_back_recorded_consumption_of(Database& db, const std::vector<qint64>& line_ids);

// A JSON array of ids, to bind as one value: "... IN (SELECT value FROM json_each(?))".
QString id_list(const std::vector<qint64>& ids);

}  // namespace tarvo
