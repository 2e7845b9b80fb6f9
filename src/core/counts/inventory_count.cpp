#include "core/counts/inventory_count.h"

#include "core/base/console.h"
#include "core/db/database.h"
#include "core/ledger/stock_queries.h"

namespace tarvo {

namespace {

std::optional<qint64> optional_id(const QVariant& v)
{
    return is_sql_null(v) ? std::nullopt : std::optional<qint64>(v.toLongLong());
}

std::optional<double> optional_real(const QVariant& v)
{
    return is_sql_null(v) ? std::nullopt : std::optional<double>(v.toDouble());
}

QVariant id_param(const std::optional<qint64>& id)
{
    return id ? QVariant(*id) : QVariant();
}

QVariant lot_param(const QString& lot)
{
    return lot.isEmpty() ? QVariant() : QVariant(lot);
}

// Appends the location and lot conditions of a count line to a layer query.
void add_place_conditions(QString& sql, Params& params, const std::optional<qint64>& loc_id, const QString& lot,
                          bool with_lot)
{
    if (loc_id) {
        sql += QStringLiteral(" AND sl.loc_id = ?");
        params << *loc_id;
    } else {
        sql += QStringLiteral(" AND sl.loc_id IS NULL");
    }
    if (!with_lot) {
        return;
    }
    if (lot.isEmpty()) {
        sql += QStringLiteral(" AND (sl.lot IS NULL OR sl.lot = '' OR sl.lot = 'None')");
    } else {
        sql += QStringLiteral(" AND sl.lot = ?");
        params << lot;
    }
}

QVariant mean_cost(Database& db, const QString& sql, const Params& params)
{
    const Rows rows = db.execute_query(sql, params);
    return rows.empty() ? QVariant() : rows.front().value(0);
}

}  // namespace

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
    header.mode_blind = row.integer(QStringLiteral("mode_blind")) == 1;
    return header;
}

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
    return lines;
}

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

qint64 create_count(Database& db, const NewCountRequest& request)
{
    TransactionGuard transaction(db);
    const QString date_start = request.date.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("T00:00:00");
    const qint64 count_id = db.execute_insert(
        QStringLiteral("INSERT INTO inventory_counts (doc_no, wh_id, date_start, mode_blind, status, created_by) "
                       "VALUES (?, ?, ?, ?, 'OPEN', 'SYSTEM')"),
        {request.doc_no, request.wh_id, date_start, request.blind ? 1 : 0});
    if (request.load_stock) {
        // One line per item, location and lot as stored; the counted quantity starts equal to
        // the system quantity, so only real differences need typing. The unary + reads the
        // warehouse's open layers, not every layer it ever held.
        db.execute_query(
            QStringLiteral("INSERT INTO inventory_lines (count_id, item_id, loc_id, lot, system_qty, counted_qty, "
                           "variance_qty, variance_value) "
                           "SELECT ?, item_id, loc_id, CASE WHEN lot = '' THEN NULL ELSE lot END, qty, qty, 0, 0 FROM ("
                           " SELECT sl.item_id, sl.loc_id, sl.lot, SUM(sl.qty_in - sl.qty_out) AS qty "
                           " FROM stock_layers sl WHERE +sl.wh_id = ? AND " TARVO_OPEN_LAYER(
                               "sl") " "
                                     " GROUP BY sl.item_id, sl.loc_id, sl.lot) "
                                     "WHERE qty > 0 ORDER BY item_id, loc_id, lot"),
            {count_id, request.wh_id});
    }
    transaction.commit();
    return count_id;
}

double place_stock_quantity(Database& db, qint64 item_id, qint64 wh_id, std::optional<qint64> loc_id,
                            const QString& lot)
{
    double total = 0;
    for (const Row& row : get_current_stock_context(db, item_id, wh_id, loc_id, lot_param(lot))) {
        total += row.real(QStringLiteral("qty"));
    }
    return total;
}

std::optional<qint64> save_count_line(Database& db, const CountLineRequest& request)
{
    const std::optional<CountHeader> count = get_count(db, request.count_id);
    if (!count) {
        return std::nullopt;
    }
    if (request.line_id) {
        // The system quantity is a snapshot of the moment the line was made; it stays.
        db.execute_query(
            QStringLiteral("UPDATE inventory_lines SET item_id = ?, loc_id = ?, lot = ?, counted_qty = ? WHERE id = ?"),
            {request.item_id, id_param(request.loc_id), lot_param(request.lot), request.counted_qty, *request.line_id});
        return request.line_id;
    }
    const double system_qty = place_stock_quantity(db, request.item_id, count->wh_id, request.loc_id, request.lot);
    return db.execute_insert(
        QStringLiteral(
            "INSERT INTO inventory_lines (count_id, item_id, loc_id, lot, system_qty, counted_qty, variance_qty, "
            "variance_value) VALUES (?, ?, ?, ?, ?, ?, 0, 0)"),
        {request.count_id, request.item_id, id_param(request.loc_id), lot_param(request.lot), system_qty,
         request.counted_qty});
}

void delete_count_line(Database& db, qint64 line_id)
{
    db.execute_query(QStringLiteral("DELETE FROM inventory_lines WHERE id = ?"), {line_id});
}

double count_unit_cost(Database& db, qint64 item_id, qint64 wh_id, std::optional<qint64> loc_id, const QString& lot,
                       bool with_lot)
{
    // Each open layer counts once, whatever it still holds; currencies are not converted.
    const QString base = QStringLiteral("SELECT AVG(sl.unit_cost) FROM stock_layers sl "
                                        "WHERE sl.item_id = ? AND sl.wh_id = ? AND " TARVO_OPEN_LAYER("sl"));
    QString sql = base;
    Params params{item_id, wh_id};
    add_place_conditions(sql, params, loc_id, lot, with_lot);
    const QVariant at_place = mean_cost(db, sql, params);
    if (!is_sql_null(at_place) && at_place.toDouble() != 0.0) {
        return at_place.toDouble();
    }
    const QVariant anywhere = mean_cost(db, base, {item_id, wh_id});
    return is_sql_null(anywhere) ? 0.0 : anywhere.toDouble();
}

LineVariance recalc_count_line(Database& db, qint64 line_id, std::optional<double> counted_qty)
{
    try {
        const Rows rows = db.execute_query(
            QStringLiteral("SELECT il.item_id, il.loc_id, il.lot, il.system_qty, il.counted_qty, ic.wh_id "
                           "FROM inventory_lines il JOIN inventory_counts ic ON ic.id = il.count_id WHERE il.id = ?"),
            {line_id});
        if (rows.empty()) {
            console_line(QStringLiteral("Warning: count line %1 not found").arg(line_id));
            return {};
        }
        const Row& line = rows.front();
        const std::optional<qint64> loc_id = optional_id(line.value(QStringLiteral("loc_id")));
        const QString lot = line.text(QStringLiteral("lot")).trimmed();
        const double system_qty = line.real(QStringLiteral("system_qty"));
        const double counted = counted_qty ? *counted_qty : line.real(QStringLiteral("counted_qty"));
        const double variance = counted - system_qty;
        const double cost = count_unit_cost(db, line.integer(QStringLiteral("item_id")),
                                            line.integer(QStringLiteral("wh_id")), loc_id, lot, true);
        const double value = variance * cost;
        db.execute_query(
            QStringLiteral(
                "UPDATE inventory_lines SET counted_qty = ?, variance_qty = ?, variance_value = ? WHERE id = ?"),
            {counted, variance, value, line_id});
        return {variance, value};
    } catch (const DatabaseError& error) {
        console_line(QStringLiteral("Error recalculating count line %1: %2").arg(line_id).arg(error.message()));
        return {};
    }
}

std::vector<LineVariance> recalc_count_lines(Database& db, const std::vector<CountedLine>& lines)
{
    std::vector<LineVariance> results;
    results.reserve(lines.size());
    TransactionGuard transaction(db);
    for (const CountedLine& line : lines) {
        results.push_back(recalc_count_line(db, line.line_id, line.counted_qty));
    }
    transaction.commit();
    return results;
}

void mark_count_closed(Database& db, qint64 count_id)
{
    db.execute_query(QStringLiteral("UPDATE inventory_counts SET status = 'CLOSED', date_close = CURRENT_TIMESTAMP "
                                    "WHERE id = ? AND (status IS NULL OR status <> 'CLOSED')"),
                     {count_id});
}

void reopen_count(Database& db, qint64 count_id)
{
    db.execute_query(QStringLiteral("UPDATE inventory_counts SET status = 'OPEN', date_close = NULL WHERE id = ?"),
                     {count_id});
}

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

}  // namespace tarvo
