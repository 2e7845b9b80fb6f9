/*
 * Turns counted quantities into the variance and value stored on each count line. The public
 * functions read the lines into LineToValue records, settle which counted quantity applies, and
 * pass them to recalc_lines, which values them together through count_variance_values and writes
 * them back. store_counted_quantities skips that path and saves quantities only, so variances stay
 * as they were until a recalculation runs. Batch writes first reduce repeated line ids to one row,
 * the later one winning.
 */
#include "core/counts/count_line_values.h"

#include "core/base/console.h"
#include "core/counts/count_costs.h"
#include "core/counts/inventory_count.h"
#include "core/db/batch_insert.h"
#include "core/db/database.h"
#include "core/ledger/lot.h"

#include <map>

namespace tarvo {

namespace {

// What recalculating a line reads of it.
struct LineToValue {
    qint64 item_id = 0;
    qint64 wh_id = 0;
    std::optional<qint64> loc_id;
    QVariant lot;
    double system_qty = 0;
    std::optional<double> counted_qty;
};

// Shared by the single-line and the whole-count read, so both supply the columns line_to_value
// looks up by name. The caller appends the WHERE clause; the warehouse comes from the count, not
// from the line.
#define TARVO_LINE_TO_VALUE                                                                                            \
    "SELECT il.id, il.item_id, il.loc_id, il.lot, il.system_qty, il.counted_qty, ic.wh_id "                            \
    "FROM inventory_lines il JOIN inventory_counts ic ON ic.id = il.count_id "

LineToValue line_to_value(const Row& row)
{
    LineToValue line;
    line.item_id = row.integer(QStringLiteral("item_id"));
    line.wh_id = row.integer(QStringLiteral("wh_id"));
    line.loc_id = optional_id(row.value(QStringLiteral("loc_id")));
    line.lot = row.value(QStringLiteral("lot"));
    line.system_qty = row.real(QStringLiteral("system_qty"));
    line.counted_qty = optional_real(row.value(QStringLiteral("counted_qty")));
    return line;
}

// A line to value: what it reads, and the counted quantity it ends with.
struct LineToRecalc {
    qint64 id = 0;
    // Not owned: the record pointed to must live until recalc_lines returns.
    const LineToValue* line = nullptr;
    std::optional<double> counted;
};

// Computes the lines' variances and values, then writes them, each line once with its last
// result. All lines belong to one count.
std::vector<LineVariance> recalc_lines(Database& db, const std::vector<LineToRecalc>& lines)
{
    // Sized up front, so an uncounted line keeps the defaults: variance 0, value 0, counted false.
    std::vector<LineVariance> results(lines.size());
    std::vector<PlaceVariance> variances;
    std::vector<std::size_t> valued;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const LineToRecalc& r = lines[i];
        if (r.counted) {
            results[i].counted = true;
            // Negative for a shortage: 8 counted against 10 in the system gives -2.
            results[i].variance = round_count_qty(*r.counted - r.line->system_qty);
            variances.push_back({{r.line->item_id, r.line->loc_id, normalize_lot(r.line->lot)}, results[i].variance});
            valued.push_back(i);
        }
    }
    // The warehouse is taken from the first line, so the list must not be empty here; it serves
    // for all of them because they share one count.
    if (!lines.empty()) {
        const std::vector<CountValue> values = count_variance_values(db, lines.front().line->wh_id, variances);
        for (std::size_t j = 0; j < valued.size(); ++j) {
            results[valued[j]].value = values[j].value;
        }
    }
    // Keyed by line id so the UPDATE joins a single row to each line; with two rows for one id,
    // SQL would not say which one is stored.
    std::map<qint64, Params> last;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const LineToRecalc& r = lines[i];
        last[r.id] = {r.id, r.counted ? QVariant(*r.counted) : QVariant(), results[i].variance, results[i].value};
    }
    std::vector<Params> rows;
    for (auto& entry : last) {
        rows.push_back(std::move(entry.second));
    }
    update_rows(db,
                QStringLiteral("WITH v(id, counted, variance, value) AS (VALUES %1) UPDATE inventory_lines SET "
                               "counted_qty = v.counted, variance_qty = v.variance, variance_value = v.value "
                               "FROM v WHERE inventory_lines.id = v.id"),
                rows);
    return results;
}

// A new quantity is rounded to two decimals and replaces the stored one; without one the stored
// quantity stays as it is, which may also be "not counted".
std::optional<double> counted_after(const std::optional<double>& given, const LineToValue& line)
{
    return given ? std::optional<double>(round_count_qty(*given)) : line.counted_qty;
}

}  // namespace

LineVariance recalc_count_line(Database& db, qint64 line_id, std::optional<double> counted_qty)
{
    try {
        const Rows rows = db.execute_query(QStringLiteral(TARVO_LINE_TO_VALUE "WHERE il.id = ?"), {line_id});
        if (rows.empty()) {
            console_line(QStringLiteral("Warning: count line %1 not found").arg(line_id));
            return {};
        }
        const LineToValue line = line_to_value(rows.front());
        return recalc_lines(db, {{line_id, &line, counted_after(counted_qty, line)}}).front();
    } catch (const DatabaseError& error) {
        // Inside a transaction the failure must end it: carrying on would let the statements
        // that follow commit without this one.
        console_line(QStringLiteral("Error recalculating count line %1: %2").arg(line_id).arg(error.message()));
        throw;
    }
}

void store_counted_quantities(Database& db, const std::vector<CountedLine>& lines)
{
    // The map keeps the later quantity for a repeated id. Entries without a quantity are passed
    // over, so they cannot clear an earlier one: 5 and then no value stores 5.
    std::map<qint64, double> last;
    for (const CountedLine& line : lines) {
        if (line.counted_qty) {
            last[line.line_id] = round_count_qty(*line.counted_qty);
        }
    }
    std::vector<Params> rows;
    for (const auto& [id, qty] : last) {
        rows.push_back({id, qty});
    }
    TransactionGuard transaction(db);
    update_rows(db,
                QStringLiteral("WITH v(id, qty) AS (VALUES %1) UPDATE inventory_lines SET counted_qty = v.qty "
                               "FROM v WHERE inventory_lines.id = v.id"),
                rows);
    transaction.commit();
}

std::vector<LineVariance> recalc_count_lines(Database& db, const std::vector<CountedLine>& lines)
{
    std::vector<LineVariance> results(lines.size());
    TransactionGuard transaction(db);
    // The lines of a whole count are read at once, not one statement per line.
    std::map<qint64, LineToValue> known;
    try {
        // A single line gains nothing from reading its whole count: known stays empty and the loop
        // hands the line to recalc_count_line.
        if (lines.size() > 1) {
            db.for_each_row(QStringLiteral(TARVO_LINE_TO_VALUE
                                           "WHERE il.count_id = (SELECT count_id FROM inventory_lines WHERE id = ?)"),
                            {lines.front().line_id}, [&known](const Row& row) {
                                known.emplace(row.integer(QStringLiteral("id")), line_to_value(row));
                            });
        }
        std::vector<LineToRecalc> together;
        // Maps each entry of together back to its place in the input, since lines handled on their
        // own leave gaps.
        std::vector<std::size_t> positions;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const CountedLine& line = lines[i];
            const auto found = known.find(line.line_id);
            if (found == known.end()) {
                // Of another count, or missing: on its own.
                results[i] = recalc_count_line(db, line.line_id, line.counted_qty);
                continue;
            }
            const std::optional<double> counted = counted_after(line.counted_qty, found->second);
            // The pointer into known stays valid, because a std::map does not move its elements
            // and nothing is inserted after the read.
            together.push_back({line.line_id, &found->second, counted});
            positions.push_back(i);
            // What the line holds for the next mention of it; its system quantity stays.
            if (line.counted_qty) {
                // If a line is given with 5 and then with no value, the second mention must see 5,
                // as it would after a separate recalculation. The first entry holds its own copy
                // of the quantity, so its result does not change.
                found->second.counted_qty = counted;
            }
        }
        const std::vector<LineVariance> computed = recalc_lines(db, together);
        for (std::size_t j = 0; j < positions.size(); ++j) {
            results[positions[j]] = computed[j];
        }
    } catch (const DatabaseError& error) {
        // Rethrown so that the commit below is not reached after a failure.
        console_line(QStringLiteral("Error recalculating count lines: %1").arg(error.message()));
        throw;
    }
    transaction.commit();
    return results;
}

}  // namespace tarvo
