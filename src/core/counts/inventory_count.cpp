/*
 * Keeps inventory counts and their lines in the database, from creation through counting to
 * closing and reopening. A line stands for a place, meaning item, location and lot, and lots are
 * normalized on both sides before places are compared. System quantities come from
 * count_place_quantities, which sets the count's own corrections aside, so posting them does not
 * shift what the count is measured against. Code that changes a line's counted or system quantity
 * then calls recalc_count_line or recalc_count_lines, as the stored variance and value do not
 * follow by themselves.
 */
#include "core/counts/inventory_count.h"

#include "core/audit/audit_records.h"
#include "core/base/formatting.h"
#include "core/db/batch_insert.h"
#include "core/db/database.h"
#include "core/ledger/lot.h"
#include "core/ledger/stock_queries.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <tuple>

#include <QStringList>

namespace tarvo {

namespace {

// An invalid QVariant stands for SQL NULL, so a line without a location is stored with a null
// loc_id, not 0.
QVariant id_param(const std::optional<qint64>& id)
{
    return id ? QVariant(*id) : QVariant();
}

// The reverse of lot_text for storage: empty text, the key form of "no lot", goes back to NULL.
QVariant lot_param(const QString& lot)
{
    return lot.isEmpty() ? QVariant() : QVariant(lot);
}

// Gives the form of a lot used in place keys and comparisons. Both the stored and the requested
// lot must pass through it, or one place could look like two.
QString lot_text(const QVariant& lot)
{
    const QVariant normalized = normalize_lot(lot);
    // Empty, not null: a null text would be bound as NULL and compare as unknown.
    return normalized.isValid() ? normalized.toString() : QStringLiteral("");
}

// A place of the count's warehouse: item, location (0 for none) and lot (empty for none).
using PlaceKey = std::tuple<qint64, qint64, QString>;

PlaceKey place_key(qint64 item_id, const std::optional<qint64>& loc_id, const QString& lot)
{
    return {item_id, loc_id.value_or(0), lot};
}

// The system quantity of every place of the warehouse (of one item when item_id is given) for
// this count: the open stock, less the layers its ENTRY corrections brought in, plus what its
// EXIT corrections took from layers. Without the stock, the negative of what the count's
// corrections did at each place.
//
// Each part starts from what stays small however long the history grows: the partial index of
// the open layers (the unary + keeps the warehouse's index, which holds every layer it ever
// had, out of it) and the count's own documents (CROSS JOIN keeps them the outer loop), so
// neither the consumed layers nor other documents are read.
std::map<PlaceKey, double> count_place_quantities(Database& db, qint64 count_id, qint64 wh_id,
                                                  std::optional<qint64> item_id, bool with_stock = true)
{
    // The filter adds one placeholder to each part it is appended to, and place_params adds the
    // matching value; the two must change together.
    const QString item_filter = item_id ? QStringLiteral(" AND sl.item_id = ?") : QString();
    Params params;
    // Placeholders are bound by position, so values are appended in the order the parts are built.
    // With the stock and one item that is 2 + 3 + 3 = 8 values; with the stock and no item filter,
    // 1 + 2 + 2 = 5.
    const auto place_params = [&] {
        params << wh_id;
        if (item_id) {
            params << *item_id;
        }
    };
    QStringList parts;
    if (with_stock) {
        parts << QStringLiteral("SELECT sl.item_id, sl.loc_id, " TARVO_LOT_KEY(
                     "sl") " AS lot_key, sl.qty_in - sl.qty_out AS qty FROM stock_layers sl"
                           " WHERE +sl.wh_id = ? AND " TARVO_OPEN_LAYER("sl"))
                     + item_filter;
        place_params();
    }
    // What an ENTRY correction brought in is taken off again: if stock is 12 after a correction of
    // 2, the place counts as 12 - 2 = 10.
    parts << QStringLiteral("SELECT sl.item_id, sl.loc_id, " TARVO_LOT_KEY(
                 "sl") " AS lot_key, -sl.qty_in AS qty"
                       " FROM documents d CROSS JOIN stock_layers sl ON sl.source_doc_id = d.id"
                       " WHERE d.source_count_id = ? AND d.doc_type = 'ENTRY' AND +sl.wh_id = ?")
                 + item_filter;
    params << count_id;
    place_params();
    // What an EXIT correction took is put back: if 7 are left after a correction of 3, the place
    // counts as 7 + 3 = 10. This part has no column aliases of its own; a compound select takes
    // its names from its first part, so this one must not come first.
    parts << QStringLiteral("SELECT sl.item_id, sl.loc_id, " TARVO_LOT_KEY(
                 "sl") ", sc.qty"
                       " FROM documents d CROSS JOIN doc_lines dl ON dl.doc_id = d.id"
                       " CROSS JOIN stock_consumptions sc ON sc.line_id = dl.id"
                       " CROSS JOIN stock_layers sl ON sl.id = sc.layer_id"
                       " WHERE d.source_count_id = ? AND d.doc_type = 'EXIT' AND +sl.wh_id = ?")
                 + item_filter;
    params << count_id;
    place_params();
    // UNION ALL, because UNION drops equal rows: two layers of 5 at one place and lot must give
    // 10, not 5.
    const QString sql = QStringLiteral("SELECT item_id, loc_id, lot_key, SUM(qty) AS qty FROM (")
                        + parts.join(QStringLiteral(" UNION ALL "))
                        + QStringLiteral(") parts GROUP BY item_id, loc_id, lot_key");
    std::map<PlaceKey, double> quantities;
    db.for_each_row(sql, params, [&quantities](const Row& row) {
        // Adds rather than assigns, because the key turns a null location into 0 and so could join
        // groups that SQL kept apart.
        quantities[place_key(row.integer(QStringLiteral("item_id")), optional_id(row.value(QStringLiteral("loc_id"))),
                             row.text(QStringLiteral("lot_key")))] += row.real(QStringLiteral("qty"));
    });
    return quantities;
}

// A place absent from the map has nothing to report, so it reads as 0. The sum is rounded here,
// which removes the small remainders of adding floating-point quantities.
double quantity_at(const std::map<PlaceKey, double>& quantities, const PlaceKey& key)
{
    const auto found = quantities.find(key);
    return found == quantities.end() ? 0.0 : round_count_qty(found->second);
}

}  // namespace

double round_count_qty(double qty)
{
    // For example -0.001 rounds to -0.0, which equals 0.0 and is therefore returned as plain 0.0.
    const double rounded = round_decimal(qty, 2);
    return rounded == 0.0 ? 0.0 : rounded;  // no -0.00
}

std::vector<CountSummary> load_counts(Database& db)
{
    std::vector<CountSummary> counts;
    db.for_each_row(
        QStringLiteral("SELECT id, doc_no, status, date_start FROM inventory_counts ORDER BY date_start DESC"), {},
        [&counts](const Row& row) {
            counts.push_back({row.integer(QStringLiteral("id")), row.text(QStringLiteral("doc_no")),
                              row.text(QStringLiteral("status")), row.text(QStringLiteral("date_start"))});
        });
    return counts;
}

std::optional<CountHeader> get_count(Database& db, qint64 count_id)
{
    const Rows rows = db.execute_query(
        QStringLiteral(
            "SELECT id, doc_no, wh_id, status, date_start, date_close, mode_blind FROM inventory_counts WHERE id = ?"),
        {count_id});
    if (rows.empty()) {
        return std::nullopt;
    }
    const Row& row = rows.front();
    CountHeader header;
    header.id = row.integer(QStringLiteral("id"));
    header.doc_no = row.text(QStringLiteral("doc_no"));
    header.wh_id = row.integer(QStringLiteral("wh_id"));
    header.status = row.text(QStringLiteral("status"));
    header.date_start = row.text(QStringLiteral("date_start"));
    header.date_close = row.value(QStringLiteral("date_close"));
    // Only a stored 1 makes the count blind.
    header.mode_blind = row.integer(QStringLiteral("mode_blind")) == 1;
    return header;
}

// Reads the lines in id order, then, for an open count, compares each with the stock as it stands
// now. The location is left-joined so that a line without one is still listed.
std::vector<CountLineRow> load_count_lines(Database& db, qint64 count_id)
{
    std::vector<CountLineRow> lines;
    db.for_each_row(
        QStringLiteral(
            "SELECT il.id, il.item_id, i.code AS item_code, i.name AS item_name, il.loc_id, l.code AS loc_code, "
            "il.lot, il.system_qty, il.counted_qty, il.variance_qty, il.variance_value "
            "FROM inventory_lines il "
            "JOIN items i ON i.id = il.item_id "
            "LEFT JOIN locations l ON l.id = il.loc_id "
            "WHERE il.count_id = ? ORDER BY il.id"),
        {count_id}, [&lines](const Row& row) {
            CountLineRow line;
            line.id = row.integer(QStringLiteral("id"));
            line.item_id = row.integer(QStringLiteral("item_id"));
            line.item_code = row.text(QStringLiteral("item_code"));
            line.item_name = row.text(QStringLiteral("item_name"));
            line.loc_id = optional_id(row.value(QStringLiteral("loc_id")));
            line.loc_code = row.text(QStringLiteral("loc_code"));
            line.lot = row.value(QStringLiteral("lot"));
            line.system_qty = row.real(QStringLiteral("system_qty"));
            line.counted_qty = optional_real(row.value(QStringLiteral("counted_qty")));
            line.variance_qty = row.real(QStringLiteral("variance_qty"));
            line.variance_value = row.real(QStringLiteral("variance_value"));
            lines.push_back(std::move(line));
        });
    const std::optional<CountHeader> count = get_count(db, count_id);
    // Only an open count is compared with current stock; for a closed one the outdated check is
    // skipped. The quantities of all places are fetched in one query instead of one per line.
    if (count && count->status == COUNT_OPEN && !lines.empty()) {
        const std::map<PlaceKey, double> now = count_place_quantities(db, count_id, count->wh_id, std::nullopt);
        for (CountLineRow& line : lines) {
            line.current_system_qty = quantity_at(now, place_key(line.item_id, line.loc_id, lot_text(line.lot)));
            // Both sides have gone through round_count_qty, so exact comparison works: a stored
            // 4.004 and a current 4 both become 4 and the line is not outdated.
            line.outdated = line.current_system_qty != round_count_qty(line.system_qty);
        }
    }
    return lines;
}

// Reads the line's own row without joins and without the stock comparison of load_count_lines,
// which suits callers that need a single line, such as save_count_line.
std::optional<CountLineRecord> get_count_line(Database& db, qint64 line_id)
{
    const Rows rows = db.execute_query(
        QStringLiteral(
            "SELECT id, count_id, item_id, loc_id, lot, system_qty, counted_qty FROM inventory_lines WHERE id = ?"),
        {line_id});
    if (rows.empty()) {
        return std::nullopt;
    }
    const Row& row = rows.front();
    CountLineRecord line;
    line.id = row.integer(QStringLiteral("id"));
    line.count_id = row.integer(QStringLiteral("count_id"));
    line.item_id = row.integer(QStringLiteral("item_id"));
    line.loc_id = optional_id(row.value(QStringLiteral("loc_id")));
    line.lot = row.value(QStringLiteral("lot"));
    line.system_qty = row.real(QStringLiteral("system_qty"));
    line.counted_qty = optional_real(row.value(QStringLiteral("counted_qty")));
    return line;
}

int count_line_total(Database& db, qint64 count_id)
{
    const Rows rows =
        db.execute_query(QStringLiteral("SELECT COUNT(*) FROM inventory_lines WHERE count_id = ?"), {count_id});
    return rows.empty() ? 0 : static_cast<int>(rows.front().value(0).toLongLong());
}

// Keeps the number apart from the message, so a handler need not parse it out of the text. After a
// failed search for a free number it is the last one tried.
CountNumberTakenError::CountNumberTakenError(const QString& doc_no)
    : DatabaseError(QStringLiteral("Popis sa brojem %1 već postoji!").arg(doc_no)), doc_no_(doc_no)
{
}

namespace {

bool count_number_taken(Database& db, const QString& doc_no)
{
    return !db.execute_query(QStringLiteral("SELECT 1 FROM inventory_counts WHERE doc_no = ?"), {doc_no}).empty();
}

}  // namespace

qint64 create_count(Database& db, const NewCountRequest& request)
{
    return create_numbered_count(db, request).id;
}

// Finds the number, inserts the count, fills its lines if asked and records the creation, all in
// one transaction, so a failure on the way does not reach the commit. The returned number can
// differ from the requested one.
CreatedCount create_numbered_count(Database& db, const NewCountRequest& request)
{
    TransactionGuard transaction(db);
    CreatedCount created;
    created.doc_no = request.doc_no;
    // The suffix is always put on the requested number, not on the previous try: if P7 and P7-2
    // are taken, the next is P7-3. Without new_number_if_taken the first clash throws; with it the
    // search gives up once P7-10000 is taken too.
    for (int suffix = 2; count_number_taken(db, created.doc_no); ++suffix) {
        if (!request.new_number_if_taken || suffix > 10000) {
            throw CountNumberTakenError(created.doc_no);
        }
        created.doc_no = request.doc_no + QLatin1Char('-') + QString::number(suffix);
    }
    // The request carries only a day, so the start is stored as midnight. Year-first text also
    // sorts by time, which the ordering in load_counts relies on.
    const QString date_start = request.date.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("T00:00:00");
    const qint64 count_id = db.execute_insert(
        QStringLiteral("INSERT INTO inventory_counts (doc_no, wh_id, date_start, mode_blind, status, created_by) "
                       "VALUES (?, ?, ?, ?, 'OPEN', ?)"),
        {created.doc_no, request.wh_id, date_start, request.blind ? 1 : 0, db.author()});
    created.id = count_id;
    // Rows are inserted by item, location and lot, so their ids rise in that order and
    // load_count_lines, which sorts by id, lists them the same way. Places with nothing left get
    // no line.
    if (request.load_stock) {
        // One line per item, location and lot as stored. In a visible count the counted
        // quantity starts equal to the system quantity, so only real differences need typing;
        // a blind count starts uncounted, so an untouched line confirms nothing. The unary +
        // reads the warehouse's open layers, not every layer it ever held.
        db.execute_query(
            QStringLiteral("INSERT INTO inventory_lines (count_id, item_id, loc_id, lot, system_qty, counted_qty, "
                           "variance_qty, variance_value) "
                           "SELECT ?, item_id, loc_id, CASE WHEN lot = '' THEN NULL ELSE lot END, qty, "
                           "CASE WHEN ? THEN NULL ELSE qty END, 0, 0 FROM ("
                           " SELECT sl.item_id, sl.loc_id, sl.lot, SUM(sl.qty_in - sl.qty_out) AS qty "
                           " FROM stock_layers sl WHERE +sl.wh_id = ? AND " TARVO_OPEN_LAYER(
                               "sl") " "
                                     " GROUP BY sl.item_id, sl.loc_id, sl.lot) held "
                                     "WHERE qty > 0 ORDER BY item_id, loc_id NULLS FIRST, lot NULLS FIRST"),
            {count_id, request.blind ? 1 : 0, request.wh_id});
    }
    // Recorded before the commit and after the lines are in.
    record_count_created(db, count_id);
    transaction.commit();
    return created;
}

// Adds up the stock rows found for the place, without rounding. It takes no count id, so unlike
// count_system_quantity it cannot set a count's own corrections aside.
double place_stock_quantity(Database& db, qint64 item_id, qint64 wh_id, std::optional<qint64> loc_id,
                            const QString& lot)
{
    double total = 0;
    for (const Row& row : get_current_stock_context(db, item_id, wh_id, loc_id, lot_param(lot))) {
        total += row.real(QStringLiteral("qty"));
    }
    return total;
}

// The quantity a line at this place is measured against, limited to one item to keep the query
// small. An unknown count gives 0, the same as a place without stock.
double count_system_quantity(Database& db, qint64 count_id, qint64 item_id, std::optional<qint64> loc_id,
                             const QString& lot)
{
    const std::optional<CountHeader> count = get_count(db, count_id);
    if (!count) {
        return 0;
    }
    return quantity_at(count_place_quantities(db, count_id, count->wh_id, item_id),
                       place_key(item_id, loc_id, lot_text(lot)));
}

// What the count's own corrections did at each place, positive for stock brought in. Without the
// stock part the query returns the opposite sign, hence the minus: an ENTRY of 5 comes back as -5
// and is reported as 5, an EXIT of 3 as -3. An unknown count gives an empty map.
std::map<CountPlaceKey, double> count_correction_effects(Database& db, qint64 count_id)
{
    std::map<CountPlaceKey, double> effects;
    const std::optional<CountHeader> count = get_count(db, count_id);
    if (count) {
        for (const auto& [place, qty] : count_place_quantities(db, count_id, count->wh_id, std::nullopt, false)) {
            effects[place] = -round_count_qty(qty);
        }
    }
    return effects;
}

// The same figure as count_correction_effects, for one place only; when many places are needed,
// the map version saves a query for each.
double count_correction_effect(Database& db, qint64 count_id, qint64 item_id, std::optional<qint64> loc_id,
                               const QString& lot)
{
    const std::optional<CountHeader> count = get_count(db, count_id);
    if (!count) {
        return 0;
    }
    return -quantity_at(count_place_quantities(db, count_id, count->wh_id, item_id, false),
                        place_key(item_id, loc_id, lot_text(lot)));
}

// Finds the line with the lowest id at a place. IS is needed for the location because "= NULL"
// matches no row. The CASE brings a stored lot to the form lot_text gives the requested one, with
// null, blank and "none" all becoming empty. Without except_line the comparison is with id 0,
// which leaves no ordinary line out.
std::optional<qint64> count_line_at(Database& db, qint64 count_id, qint64 item_id, std::optional<qint64> loc_id,
                                    const QString& lot, std::optional<qint64> except_line)
{
    const Rows rows = db.execute_query(
        QStringLiteral("SELECT id FROM inventory_lines WHERE count_id = ? AND item_id = ? AND loc_id IS ? "
                       "AND (CASE WHEN lot IS NULL OR TRIM(lot) = '' OR LOWER(TRIM(lot)) = 'none' THEN '' "
                       "ELSE TRIM(lot) END) = ? AND id <> ? ORDER BY id LIMIT 1"),
        {count_id, item_id, id_param(loc_id), lot_text(lot), except_line.value_or(0)});
    return rows.empty() ? std::nullopt : std::optional<qint64>(rows.front().integer(QStringLiteral("id")));
}

// With a line id this edits that line and replaces its quantity. Without one it adds to the line
// already at the place, or inserts a new line if there is none. An edit never merges: moving a
// line onto a place held by another returns PlaceTaken with the other line's id and changes
// nothing.
CountLineSave save_count_line(Database& db, const CountLineRequest& request)
{
    TransactionGuard transaction(db);
    CountLineSave saved;
    const QString lot = lot_text(request.lot);
    if (!get_count(db, request.count_id)) {
        transaction.commit();
        return saved;
    }
    // The line being edited is left out of the search, otherwise it would find itself and every
    // edit that keeps its place would be refused.
    const std::optional<qint64> other =
        count_line_at(db, request.count_id, request.item_id, request.loc_id, lot, request.line_id);
    if (request.line_id) {
        const std::optional<CountLineRecord> line = get_count_line(db, *request.line_id);
        if (other || !line) {
            transaction.commit();
            saved.outcome = other ? CountLineSave::Outcome::PlaceTaken : CountLineSave::Outcome::CountMissing;
            saved.line_id = other.value_or(0);
            return saved;
        }
        // While the place stays the same the stored system quantity is kept, even if stock has
        // moved since; bringing it up to date is the job of refresh_count_lines.
        const bool same_place =
            line->item_id == request.item_id && line->loc_id == request.loc_id && lot_text(line->lot) == lot;
        // A line counts its place: another place has another system quantity.
        const double system_qty =
            same_place ? line->system_qty
                       : count_system_quantity(db, request.count_id, request.item_id, request.loc_id, lot);
        db.execute_query(QStringLiteral("UPDATE inventory_lines SET item_id = ?, loc_id = ?, lot = ?, system_qty = ?, "
                                        "counted_qty = ? WHERE id = ?"),
                         {request.item_id, id_param(request.loc_id), lot_param(lot), system_qty,
                          round_count_qty(request.counted_qty), *request.line_id});
        saved.line_id = *request.line_id;
    } else if (other) {
        // Counting one place in two passes: the second pass adds to the first.
        db.execute_query(QStringLiteral("UPDATE inventory_lines SET counted_qty = COALESCE(counted_qty, 0) + ? "
                                        "WHERE id = ?"),
                         {round_count_qty(request.counted_qty), *other});
        saved.line_id = *other;
    } else {
        // Taken now, at the moment the place joins the count, not as of the count's start.
        const double system_qty = count_system_quantity(db, request.count_id, request.item_id, request.loc_id, lot);
        saved.line_id = db.execute_insert(
            QStringLiteral(
                "INSERT INTO inventory_lines (count_id, item_id, loc_id, lot, system_qty, counted_qty, variance_qty, "
                "variance_value) VALUES (?, ?, ?, ?, ?, ?, 0, 0)"),
            {request.count_id, request.item_id, id_param(request.loc_id), lot_param(lot), system_qty,
             round_count_qty(request.counted_qty)});
    }
    // Passing no quantity makes the recalculation read the one just written, which for a merge is
    // the sum: 3 stored plus 2 added is valued as 5. It must run after the write and before the
    // commit, so that quantity and variance are stored together.
    recalc_count_line(db, saved.line_id, std::nullopt);
    transaction.commit();
    // An edit that met another line has already returned, so a set value here can only mean that
    // the quantity was added to an existing line.
    saved.outcome = other ? CountLineSave::Outcome::Merged : CountLineSave::Outcome::Saved;
    return saved;
}

// Sets the quantity at a place, where save_count_line would add to it: a line holding 3 that is
// set to 5 ends with 5, not 8. That is why an existing line is updated here directly and only a
// new place goes through save_count_line.
std::optional<qint64> set_counted_at_place(Database& db, qint64 count_id, qint64 item_id, std::optional<qint64> loc_id,
                                           const QString& lot, double counted_qty)
{
    TransactionGuard transaction(db);
    std::optional<qint64> line_id = count_line_at(db, count_id, item_id, loc_id, lot);
    if (line_id) {
        db.execute_query(QStringLiteral("UPDATE inventory_lines SET counted_qty = ? WHERE id = ?"),
                         {round_count_qty(counted_qty), *line_id});
        recalc_count_line(db, *line_id, std::nullopt);
    } else {
        const CountLineSave saved = save_count_line(db, {count_id, std::nullopt, item_id, loc_id, lot, counted_qty});
        // When nothing was saved, as for an unknown count, the result stays empty.
        if (saved.outcome == CountLineSave::Outcome::Saved) {
            line_id = saved.line_id;
        }
    }
    transaction.commit();
    return line_id;
}

// The batch form of set_counted_at_place. The places are looked up in one read, new ones are
// inserted one by one, and existing lines are collected and recalculated together at the end.
// Result i belongs to places[i] and stays empty when its line could not be saved.
std::vector<std::optional<qint64>> set_counted_at_places(Database& db, qint64 count_id,
                                                         const std::vector<CountAtPlace>& places)
{
    TransactionGuard transaction(db);
    std::vector<std::optional<qint64>> ids(places.size());
    // The first line of each place, as count_line_at finds it.
    std::map<PlaceKey, qint64> lines;
    db.for_each_row_view(
        QStringLiteral("SELECT id, item_id, loc_id, CASE WHEN lot IS NULL OR TRIM(lot) = '' OR LOWER(TRIM(lot)) = "
                       "'none' THEN '' ELSE TRIM(lot) END FROM inventory_lines WHERE count_id = ? ORDER BY id"),
        {count_id}, [&lines](const RowView& row) {
            // Columns are read by position: id, item, location, lot. emplace keeps the first entry
            // for a key, and with rows in id order that is the lowest id.
            lines.emplace(place_key(row.integer(1), optional_id(row.value(2)), row.text(3)), row.integer(0));
        });
    std::vector<CountedLine> counted;
    for (std::size_t i = 0; i < places.size(); ++i) {
        const CountAtPlace& place = places[i];
        const PlaceKey key = place_key(place.item_id, place.loc_id, lot_text(place.lot));
        const auto found = lines.find(key);
        if (found != lines.end()) {
            ids[i] = found->second;
            counted.push_back({found->second, place.counted_qty});
            continue;
        }
        const CountLineSave saved =
            save_count_line(db, {count_id, std::nullopt, place.item_id, place.loc_id, place.lot, place.counted_qty});
        if (saved.outcome == CountLineSave::Outcome::Saved) {
            ids[i] = saved.line_id;
            // Lets a later mention of the same place find the new line. If a new place is given
            // with 4 and then 6, the line is inserted with 4, and the second mention sets it to 6
            // instead of adding up to 10.
            lines.emplace(key, saved.line_id);
        }
    }
    // Also stores the collected quantities; for a line listed twice the later one stays.
    recalc_count_lines(db, counted);
    transaction.commit();
    return ids;
}

// Relies on the marks set by load_count_lines, so a closed count yields an empty list.
std::vector<OutdatedCountLine> outdated_count_lines(Database& db, qint64 count_id)
{
    std::vector<OutdatedCountLine> outdated;
    for (const CountLineRow& line : load_count_lines(db, count_id)) {
        if (line.outdated) {
            outdated.push_back(
                {line.id, line.item_code, line.loc_code, lot_text(line.lot), line.system_qty, line.current_system_qty});
        }
    }
    return outdated;
}

// Brings the stored system quantities up to current stock and recalculates the variances. Each
// selected line is written, but the return value counts only those whose quantity really changed.
// An unknown count changes nothing and gives 0.
int refresh_count_lines(Database& db, qint64 count_id, const std::vector<qint64>& line_ids)
{
    TransactionGuard transaction(db);
    int changed = 0;
    const std::optional<CountHeader> count = get_count(db, count_id);
    if (count) {
        const std::map<PlaceKey, double> now = count_place_quantities(db, count_id, count->wh_id, std::nullopt);
        const std::set<qint64> chosen(line_ids.begin(), line_ids.end());
        std::vector<Params> system_quantities;
        std::vector<CountedLine> refreshed;
        db.for_each_row(
            QStringLiteral("SELECT id, item_id, loc_id, lot, system_qty FROM inventory_lines WHERE count_id = ? "
                           "ORDER BY id"),
            {count_id}, [&](const Row& line) {
                const qint64 id = line.integer(QStringLiteral("id"));
                // An empty list of ids means the whole count, not no lines.
                if (!chosen.empty() && chosen.count(id) == 0) {
                    return;
                }
                const double system_qty = quantity_at(now, place_key(line.integer(QStringLiteral("item_id")),
                                                                     optional_id(line.value(QStringLiteral("loc_id"))),
                                                                     lot_text(line.value(QStringLiteral("lot")))));
                // Compared after rounding, by the same test load_count_lines uses, so the lines
                // counted here are the ones it would mark as outdated.
                if (system_qty != round_count_qty(line.real(QStringLiteral("system_qty")))) {
                    ++changed;
                }
                system_quantities.push_back({id, system_qty});
                // No counted quantity is passed, so what the user counted is kept.
                refreshed.push_back({id, std::nullopt});
            });
        update_rows(db,
                    QStringLiteral("WITH v(id, qty) AS (VALUES %1) UPDATE inventory_lines SET system_qty = v.qty "
                                   "FROM v WHERE inventory_lines.id = v.id"),
                    system_quantities);
        // Must follow the update, because the recalculation reads system_qty from the table. With
        // 8 counted, a system quantity going from 10 to 9 changes the variance from -2 to -1.
        recalc_count_lines(db, refreshed);
    }
    transaction.commit();
    return changed;
}

// Removes the row only; an id that does not exist is no error, as the DELETE then matches nothing.
void delete_count_line(Database& db, qint64 line_id)
{
    db.execute_query(QStringLiteral("DELETE FROM inventory_lines WHERE id = ?"), {line_id});
}

// A count already closed is left alone, so a second call does not move its closing time. The
// separate null test is needed because NULL <> 'CLOSED' is not true in SQL, and a count without a
// status would otherwise not be closed.
void mark_count_closed(Database& db, qint64 count_id)
{
    db.execute_query(QStringLiteral("UPDATE inventory_counts SET status = 'CLOSED', date_close = CURRENT_TIMESTAMP "
                                    "WHERE id = ? AND (status IS NULL OR status <> 'CLOSED')"),
                     {count_id});
}

// Clears the closing time so that the next mark_count_closed sets a new one. The change and its
// record share a transaction. The lines are not touched here, so their system quantities stay as
// stored until refreshed.
void reopen_count(Database& db, qint64 count_id)
{
    TransactionGuard transaction(db);
    db.execute_query(QStringLiteral("UPDATE inventory_counts SET status = 'OPEN', date_close = NULL WHERE id = ?"),
                     {count_id});
    record_count_unlocked(db, count_id);
    transaction.commit();
}

// Adds the known parts of the location in brackets: code A1 with zone 2, row 3, no level and bin 7
// gives "A1 (Z2-R3-7)". Null and empty parts are left out together with their prefix, and with no
// parts the code stands alone.
QString count_location_text(const QString& code, const QVariant& zone, const QVariant& row, const QVariant& level,
                            const QVariant& bin)
{
    QStringList parts;
    const auto add = [&parts](const QVariant& value, const QString& prefix) {
        if (!is_sql_null(value) && !value.toString().isEmpty()) {
            parts << prefix + value.toString();
        }
    };
    add(zone, QStringLiteral("Z"));
    add(row, QStringLiteral("R"));
    add(level, QStringLiteral("N"));
    add(bin, QString());
    return parts.isEmpty() ? code : code + QStringLiteral(" (") + parts.join(QLatin1Char('-')) + QLatin1Char(')');
}

// Looks for the exact number as given, without trimming it or trying suffixes; no match gives an
// empty result.
std::optional<qint64> find_count_by_number(Database& db, const QString& doc_no)
{
    const Rows rows = db.execute_query(QStringLiteral("SELECT id FROM inventory_counts WHERE doc_no = ?"), {doc_no});
    if (rows.empty()) {
        return std::nullopt;
    }
    return rows.front().integer(QStringLiteral("id"));
}

}  // namespace tarvo
