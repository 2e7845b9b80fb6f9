/*
 * Builds an item's stock card by turning layers and consumption records into one list of movements
 * in SQL, then adding them up in time order. card_moves unites receipts and issues under the name
 * moves, and add_day_bounds cuts that list at the first and last day. stock_card_opening sums what
 * lies before the first day; its position starts load_stock_card_page, and the position a page
 * returns starts the next. SQL text and bound values grow side by side, so values must be appended
 * in the order of their placeholders.
 */
#include "core/history/stock_card.h"

#include "core/base/formatting.h"
#include "core/db/database.h"
#include "core/db/sql_forms.h"
#include "core/db/settings.h"

#include <QStringList>

namespace tarvo {

namespace {

// A stored lot as the card compares and shows it: NULL, blank and "None" are no lot.
#define TARVO_CARD_LOT(alias)                                                                                          \
    "CASE WHEN " alias ".lot IS NULL OR trim(" alias ".lot) = '' OR lower(trim(" alias ".lot)) = 'none' "              \
    "THEN '' ELSE trim(" alias ".lot) END"

// The start of a statement with the values for its placeholders; a caller adds its own SELECT and
// its own values behind them.
struct CardQuery {
    QString moves;  // the WITH clause naming `moves`
    Params params;
};

QString layer_conditions(const StockCardFilter& filter, Params& params)
{
    QString sql = QStringLiteral("sl.item_id = ?");
    params << filter.item_id;
    if (filter.wh_id != 0) {
        sql += QStringLiteral(" AND sl.wh_id = ?");
        params << filter.wh_id;
    }
    if (!filter.any_location) {
        if (filter.loc_id) {
            sql += QStringLiteral(" AND sl.loc_id = ?");
            params << *filter.loc_id;
        } else {
            // An equality test with NULL is never true in SQL, so stock without a location needs
            // its own test.
            sql += QStringLiteral(" AND sl.loc_id IS NULL");
        }
    }
    if (filter.lot) {
        sql += QStringLiteral(" AND (" TARVO_CARD_LOT("sl") ") = ?");
        // Bound as text even when empty: a null text would bind as NULL and match nothing.
        params << (filter.lot->trimmed().isEmpty() ? QString(QLatin1String("")) : filter.lot->trimmed());
    }
    return sql;
}

// Receipts are the layers a document created; issues are the consumption records of the lines
// that took from the selection's layers. Both are dated by their document; `kind` puts a
// document's issues before its receipts (a transfer inside the selection leaves first).
CardQuery card_moves(const StockCardFilter& filter)
{
    CardQuery q;
    const QString receipts = layer_conditions(filter, q.params);
    // Called a second time for its values: the text equals receipts, but the second SELECT has
    // placeholders of its own. For item 7 in warehouse 2 the list becomes 7, 2, 7, 2.
    const QString issues = layer_conditions(filter, q.params);
    // Both halves use LEFT JOIN for the document, so a layer or consumption without one still
    // counts, dated by the layer's date_in. Such rows have doc_id 0; solo keeps them apart with
    // the layer's id or the negated consumption id, while documented rows get 0 and can be merged
    // by the page query.
    q.moves =
        QStringLiteral(
            "WITH moves AS ("
            "SELECT julianday(COALESCE(d.date, sl.date_in)) AS jd, COALESCE(d.date, sl.date_in) AS date, "
            "COALESCE(d.id, 0) AS doc_id, 1 AS kind, CASE WHEN d.id IS NULL THEN sl.id ELSE 0 END AS solo, "
            "d.doc_no, d.doc_type, sl.wh_id, sl.loc_id, " TARVO_CARD_LOT(
                "sl") " AS lot, "
                      "sl.qty_in AS qty_in, 0.0 AS qty_out, sl.unit_cost, COALESCE(sl.currency, '') AS currency "
                      "FROM stock_layers sl LEFT JOIN documents d ON d.id = sl.source_doc_id WHERE %1 "
                      "UNION ALL "
                      "SELECT julianday(COALESCE(d.date, sl.date_in)), COALESCE(d.date, sl.date_in), COALESCE(d.id, "
                      "0), 0, "
                      "CASE WHEN d.id IS NULL THEN -c.id ELSE 0 END, d.doc_no, d.doc_type, sl.wh_id, sl.loc_id, "
                      "" TARVO_CARD_LOT("sl") ", 0.0, c.qty, sl.unit_cost, COALESCE(sl.currency, '') "
                                              "FROM stock_layers sl JOIN stock_consumptions c ON c.layer_id = sl.id "
                                              "LEFT JOIN doc_lines dl ON dl.id = c.line_id LEFT JOIN documents d ON "
                                              "d.id = dl.doc_id WHERE %2) ")
            .arg(receipts, issues);
    return q;
}

// With before_from, from must not be blank; stock_card_opening returns early in that case. The two
// cuts at from exclude each other, so no movement is in both the opening and the card.
void add_day_bounds(const StockCardFilter& filter, QStringList& where, Params& params, bool before_from)
{
    if (before_from) {
        where << QStringLiteral("jd < julianday(?)");
        params << filter.from.trimmed();
        return;
    }
    if (!filter.from.trimmed().isEmpty()) {
        where << QStringLiteral("jd >= julianday(?)");
        params << filter.from.trimmed();
    }
    // The end is the midnight after to: with to 2024-03-31 a movement at 18:30 that day is kept,
    // one at 00:00 on April 1 is not.
    if (!filter.to.trimmed().isEmpty()) {
        where << QStringLiteral("jd < julianday(?, '+1 day')");
        params << filter.to.trimmed();
    }
}

QString where_text(const QStringList& where)
{
    return where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
}

}  // namespace

QString money_text(const MoneyByCurrency& money)
{
    QStringList parts;
    for (const auto& [currency, amount] : money.entries()) {
        parts << format_money(amount) + QLatin1Char(' ') + currency;
    }
    return parts.join(QStringLiteral("; "));
}

// offset stays 0, because pages count only movements from the first day on; earlier ones enter
// through qty and value alone. SQL returns one row per stored currency: quantities are added
// across them, values go in under their currency.
StockCardPosition stock_card_opening(Database& db, const StockCardFilter& filter)
{
    StockCardPosition opening{0, 0, MoneyByCurrency(get_system_currency(db))};
    if (filter.from.trimmed().isEmpty()) {
        return opening;
    }
    CardQuery q = card_moves(filter);
    QStringList where;
    add_day_bounds(filter, where, q.params, true);
    db.for_each_row_view(q.moves
                             + QStringLiteral("SELECT currency, SUM(qty_in - qty_out), "
                                              "SUM((qty_in - qty_out) * unit_cost) FROM moves")
                             + where_text(where) + QStringLiteral(" GROUP BY currency"),
                         q.params, [&opening](const RowView& row) {
                             opening.qty += row.real(1);
                             opening.value.add(row.text(0), row.real(2));
                         });
    return opening;
}

StockCardPage load_stock_card_page(Database& db, const StockCardFilter& filter, const StockCardPosition& start,
                                   int size)
{
    // A group is one document's movement at one place and cost: its date and names are one.
    CardQuery q = card_moves(filter);
    QStringList where;
    add_day_bounds(filter, where, q.params, false);
    const auto one = [&db](const char* column) { return per_group(db, QLatin1String(column)); };
    QString sql =
        q.moves
        + QStringLiteral("SELECT %1, m.doc_id, %2, %3, %4, %5, %6, m.lot, SUM(m.qty_in), SUM(m.qty_out), "
                         "m.unit_cost, m.currency FROM moves m LEFT JOIN warehouses w ON w.id = m.wh_id "
                         "LEFT JOIN locations l ON l.id = m.loc_id")
              .arg(one("m.date"), one("m.doc_no"), one("m.doc_type"), one("w.code"), one("w.name"), one("l.code"))
        + where_text(where)
        + QStringLiteral(" GROUP BY m.doc_id, m.kind, m.solo, m.wh_id, m.loc_id, m.lot, m.unit_cost, "
                         "m.currency ORDER BY MIN(m.jd), m.doc_id, m.kind, m.solo, %1, %2 NULLS FIRST, "
                         "m.lot, m.unit_cost, m.currency")
              .arg(one("w.code"), one("l.code"));
    // One row more than asked tells whether another page follows. With size 50 and offset 100 it
    // reads up to 51 rows; the 51st only sets more, and next has offset 150. A size of 0 reads
    // everything.
    if (size > 0) {
        sql += QStringLiteral(" LIMIT ? OFFSET ?");
        q.params << size + 1 << start.offset;
    }
    StockCardPage page;
    StockCardPosition at = start;
    bool more = false;
    db.for_each_row_view(sql, q.params, [&](const RowView& row) {
        if (size > 0 && static_cast<int>(page.rows.size()) == size) {
            more = true;
            return;
        }
        StockMovement m;
        m.date = row.text(0);
        m.doc_id = row.integer(1);
        m.doc_no = row.text(2);
        m.doc_type = row.text(3);
        m.wh_code = row.text(4);
        m.wh_name = row.text(5);
        m.loc_code = row.text(6);
        m.lot = row.text(7);
        m.qty_in = row.real(8);
        m.qty_out = row.real(9);
        m.unit_cost = row.real(10);
        m.currency = row.text(11);
        m.value_in = m.qty_in * m.unit_cost;
        m.value_out = m.qty_out * m.unit_cost;
        // The figures carry on from start: with 10 in hand, a receipt of 5 gives 15 and an issue
        // of 8 after it gives 7. Each row keeps the figures as they are after its own movement.
        at.qty += m.qty_in - m.qty_out;
        at.value.add(m.currency, m.value_in - m.value_out);
        ++at.offset;
        m.running_qty = at.qty;
        m.running_value = at.value;
        page.rows.push_back(std::move(m));
    });
    if (more) {
        page.next = at;
    }
    return page;
}

std::vector<StockMovement> load_stock_card(Database& db, const StockCardFilter& filter)
{
    // Size 0 turns paging off, so the rows are complete.
    return load_stock_card_page(db, filter, stock_card_opening(db, filter), 0).rows;
}

}  // namespace tarvo
