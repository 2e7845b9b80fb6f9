#include "core/ledger/document_undo.h"

#include "core/base/formatting.h"
#include "core/counts/count_costs.h"
#include "core/db/settings.h"
#include "core/db/sql_forms.h"
#include "core/ledger/issue_posting.h"
#include "core/ledger/lot.h"
#include "core/ledger/stock_consumption.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <tuple>

namespace tarvo {

namespace {

// A place of stock: item, warehouse, location (0 for none) and lot key ('' for none).
using Place = std::tuple<qint64, qint64, qint64, QString>;

// One stored line with what taking it again needs of its document.
struct StoredLine {
    qint64 id = 0;
    qint64 doc_id = 0;
    QString doc_no;
    QString doc_type;
    qint64 item_id = 0;
    qint64 wh_from = 0;
    qint64 wh_to = 0;
    std::optional<qint64> loc_from;
    std::optional<qint64> loc_to;
    QVariant lot;
    double qty = 0;
    QVariant request_row;
    QVariant cost_method;
    bool from_count = false;

    bool transfer() const { return doc_type == QLatin1String("TRANSFER"); }
    bool issue() const { return transfer() || doc_type == QLatin1String("EXIT"); }
    Place source() const { return {item_id, wh_from, loc_from.value_or(0), lot_key(lot)}; }
    Place destination() const { return {item_id, wh_to, loc_to.value_or(0), lot_key(lot)}; }
};

#define TARVO_STORED_LINE_FIELDS                                                                                       \
    "SELECT dl.id, dl.doc_id, d.doc_no, d.doc_type, dl.item_id, d.wh_from, d.wh_to, dl.loc_from, dl.loc_to, dl.lot, "  \
    "dl.qty, dl.request_row, d.cost_method, d.source_count_id "
#define TARVO_STORED_LINE_COLUMNS TARVO_STORED_LINE_FIELDS "FROM doc_lines dl JOIN documents d ON d.id = dl.doc_id "

StoredLine stored_line(const Row& row)
{
    StoredLine line;
    line.id = row.integer(QStringLiteral("id"));
    line.doc_id = row.integer(QStringLiteral("doc_id"));
    line.doc_no = row.text(QStringLiteral("doc_no"));
    line.doc_type = row.text(QStringLiteral("doc_type"));
    line.item_id = row.integer(QStringLiteral("item_id"));
    line.wh_from = row.integer(QStringLiteral("wh_from"));
    line.wh_to = row.integer(QStringLiteral("wh_to"));
    line.loc_from = optional_id(row.value(QStringLiteral("loc_from")));
    line.loc_to = optional_id(row.value(QStringLiteral("loc_to")));
    line.lot = normalize_lot(row.value(QStringLiteral("lot")));
    line.qty = row.real(QStringLiteral("qty"));
    line.request_row = row.value(QStringLiteral("request_row"));
    line.cost_method = row.value(QStringLiteral("cost_method"));
    line.from_count = !row.is_null(QStringLiteral("source_count_id"));
    return line;
}

// The issue lines posted after the document `after` that take from any of the places, in one
// statement. Lines posted after it have higher ids than its first line (`after_line`), so the
// walk through each item's lines starts there instead of at the item's first line ever.
std::vector<StoredLine> later_issue_lines(Database& db, const std::vector<Place>& places, qint64 after,
                                          qint64 after_line)
{
    std::vector<StoredLine> lines;
    for (std::size_t start = 0; start < places.size(); start += 200) {
        const std::size_t end = std::min(places.size(), start + 200);
        QString values;
        Params params;
        for (std::size_t i = start; i < end; ++i) {
            const auto& [item_id, wh_id, loc_id, lot] = places[i];
            values += i == start ? QStringLiteral("(?, ?, ?, ?)") : QStringLiteral(", (?, ?, ?, ?)");
            params << item_id << wh_id << (loc_id == 0 ? QVariant() : QVariant(loc_id)) << lot;
        }
        params << after_line << after;
        // Place by place through the item's lines (CROSS JOIN keeps that order).
        db.for_each_row(
            QStringLiteral("WITH place(item_id, wh_id, loc_id, lot) AS (VALUES %1) " TARVO_STORED_LINE_FIELDS
                           "FROM place p CROSS JOIN doc_lines dl ON dl.item_id = p.item_id "
                           "AND dl.loc_from IS p.loc_id AND " TARVO_LOT_KEY(
                               "dl") " = p.lot "
                                     "CROSS JOIN documents d ON d.id = dl.doc_id AND d.wh_from = p.wh_id "
                                     "WHERE dl.id > ? AND dl.doc_id > ? AND d.doc_type IN ('EXIT', 'TRANSFER')")
                .arg(values),
            params, [&lines](const Row& row) { lines.push_back(stored_line(row)); });
    }
    return lines;
}

MoneyByCurrency document_value(Database& db, qint64 doc_id, const QString& system_currency)
{
    MoneyByCurrency value(system_currency);
    db.for_each_row(QStringLiteral("SELECT currency, SUM(qty * unit_price) AS value FROM doc_lines WHERE doc_id = ? "
                                   "GROUP BY currency"),
                    {doc_id}, [&value](const Row& row) {
                        value.add(row.text(QStringLiteral("currency")), row.real(QStringLiteral("value")));
                    });
    return value;
}

bool same_value(const MoneyByCurrency& a, const MoneyByCurrency& b)
{
    for (const auto& [currency, amount] : a.entries()) {
        if (std::fabs(amount - b.amount(currency)) >= 0.005) {
            return false;
        }
    }
    for (const auto& [currency, amount] : b.entries()) {
        if (std::fabs(amount - a.amount(currency)) >= 0.005) {
            return false;
        }
    }
    return true;
}

[[noreturn]] void refuse_inexact(const StoredLine& line)
{
    throw StockUsedLaterError(QStringLiteral("document %1 was written by an earlier version of the program and the "
                                             "stock its line took cannot be given back exactly; nothing was changed")
                                  .arg(line.doc_no));
}

// A line without consumption records (an earlier version wrote it) is given back along the
// layers that still name it, but only when those layers account for exactly its quantity:
// otherwise a later or earlier consumer shares them and any split would be a guess.
void give_back_by_links(Database& db, const StoredLine& line)
{
    const Rows layers = db.execute_query(
        QStringLiteral("SELECT id, qty_out FROM stock_layers WHERE source_line_id = ? AND qty_out > 0 ORDER BY id"),
        {line.id});
    double linked = 0;
    for (const Row& layer : layers) {
        linked += layer.real(QStringLiteral("qty_out"));
    }
    if (std::fabs(linked - line.qty) > 1e-6) {
        refuse_inexact(line);
    }
    for (const Row& layer : layers) {
        db.execute_query(QStringLiteral("UPDATE stock_layers SET qty_out = 0, source_line_id = NULL WHERE id = ?"),
                         {layer.value(QStringLiteral("id"))});
    }
}

// The numbers of the documents that took stock from the layers this document created.
QStringList consumers_of(Database& db, qint64 doc_id)
{
    QStringList numbers;
    db.for_each_row(
        QStringLiteral(
            "SELECT DISTINCT d.doc_no FROM stock_layers sl JOIN stock_consumptions sc ON sc.layer_id = sl.id "
            "JOIN doc_lines dl ON dl.id = sc.line_id JOIN documents d ON d.id = dl.doc_id "
            "WHERE sl.source_doc_id = ? AND d.id != ? ORDER BY 1"),
        {doc_id, doc_id}, [&numbers](const Row& row) { numbers << row.text(QStringLiteral("doc_no")); });
    return numbers;
}

QString used_later_text(const QStringList& numbers)
{
    if (numbers.isEmpty()) {
        return QStringLiteral("the stock of this document was used by later documents");
    }
    // A long list names the first ten, in their order, and how many more there are.
    constexpr int SHOWN = 10;
    QString named = numbers.mid(0, SHOWN).join(QStringLiteral(", "));
    if (numbers.size() > SHOWN) {
        named += QStringLiteral(" and %1 more").arg(numbers.size() - SHOWN);
    }
    return QStringLiteral("the stock of this document was used by %1: %2 (delete %3 first)")
        .arg(numbers.size() == 1 ? QStringLiteral("a later document") : QStringLiteral("later documents"), named,
             numbers.size() == 1 ? QStringLiteral("it") : QStringLiteral("them"));
}

// The layers that lines brought in (`line_filter`: a transfer line's, or the whole entry's) go;
// all of them must be untouched by now, since every later consumer of them has been given back.
void remove_layers(Database& db, const StoredLine& line, const QString& line_filter, const Params& params, double qty)
{
    const QString& doc_no = line.doc_no;
    const Rows layers =
        db.execute_query(QStringLiteral("SELECT id, qty_in, qty_out FROM stock_layers WHERE ") + line_filter, params);
    double created = 0;
    for (const Row& layer : layers) {
        if (layer.real(QStringLiteral("qty_out")) > QTY_EPSILON) {
            throw StockUsedLaterError(used_later_text(consumers_of(db, line.doc_id)));
        }
        created += layer.real(QStringLiteral("qty_in"));
    }
    if (std::fabs(created - qty) > 1e-6) {
        throw StockUsedLaterError(QStringLiteral("the stock document %1 brought in is no longer linked to it (an "
                                                 "earlier version wrote it), so it cannot be taken back exactly; "
                                                 "nothing was changed")
                                      .arg(doc_no));
    }
    for (const Row& layer : layers) {
        db.execute_query(QStringLiteral("DELETE FROM stock_layers WHERE id = ?"), {layer.value(QStringLiteral("id"))});
    }
}

// The issuing side of a line, and a transfer line's destination layers. An entry's layers go
// with the whole entry (remove_entry_layers).
void give_back_line(Database& db, const StoredLine& line)
{
    if (line.issue()) {
        if (has_consumption_records(db, line.id)) {
            give_back_recorded_consumption(db, line.id);
        } else {
            give_back_by_links(db, line);
        }
    }
    if (line.transfer()) {
        remove_layers(db, line, QStringLiteral("source_doc_id = ? AND source_line_id = ?"), {line.doc_id, line.id},
                      line.qty);
    }
}

void remove_entry_layers(Database& db, const std::vector<StoredLine>& lines)
{
    double qty = 0;
    for (const StoredLine& line : lines) {
        qty += line.qty;
    }
    remove_layers(db, lines.front(), QStringLiteral("source_doc_id = ?"), {lines.front().doc_id}, qty);
}

// The issue lines given back and the layers the transfers among them brought in removed, as
// if one by one newest first (the later lines, then the document's own): in a few statements
// where the records allow, else line by line.
void give_back_lines(Database& db, const std::map<qint64, StoredLine>& later, const std::vector<StoredLine>& own)
{
    std::vector<const StoredLine*> newest_first;
    for (auto it = later.rbegin(); it != later.rend(); ++it) {
        newest_first.push_back(&it->second);
    }
    for (const StoredLine& line : own) {
        newest_first.push_back(&line);
    }
    std::vector<qint64> issue_lines;
    for (const StoredLine* line : newest_first) {
        if (line->issue()) {
            issue_lines.push_back(line->id);
        }
    }
    if (!give_back_recorded_consumption_of(db, issue_lines)) {
        for (const StoredLine* line : newest_first) {
            give_back_line(db, *line);
        }
        return;
    }
    std::vector<const StoredLine*> transfers;
    std::vector<qint64> transfer_ids;
    for (const StoredLine* line : newest_first) {
        if (line->transfer()) {
            transfers.push_back(line);
            transfer_ids.push_back(line->id);
        }
    }
    if (transfers.empty()) {
        return;
    }
    // What each transfer line brought in, all of it untouched by now.
    std::map<qint64, double> created;
    std::vector<qint64> layer_ids;
    bool used = false;
    db.for_each_row(QStringLiteral("SELECT id, source_line_id, source_doc_id, qty_in, qty_out FROM stock_layers "
                                   "WHERE source_line_id IN (%1)")
                        .arg(id_list_rows(db)),
                    {id_list(transfer_ids)}, [&](const Row& row) {
                        created[row.integer(QStringLiteral("source_line_id"))] += row.real(QStringLiteral("qty_in"));
                        used = used || row.real(QStringLiteral("qty_out")) > QTY_EPSILON;
                        layer_ids.push_back(row.integer(QStringLiteral("id")));
                    });
    for (const StoredLine* line : transfers) {
        if (used || std::fabs(created[line->id] - line->qty) > 1e-6) {
            // Something only the one-by-one way can name.
            remove_layers(db, *line, QStringLiteral("source_doc_id = ? AND source_line_id = ?"),
                          {line->doc_id, line->id}, line->qty);
        }
    }
    db.execute_query(QStringLiteral("DELETE FROM stock_layers WHERE id IN (%1)").arg(id_list_rows(db)),
                     {id_list(layer_ids)});
}

// The lines of one requested line of a document: an issue line is stored once per currency.
struct LineGroup {
    std::vector<StoredLine> lines;
    int row = 0;  // as the document's request numbered it
    const StoredLine& first() const { return lines.front(); }
    double qty() const
    {
        double total = 0;
        for (const StoredLine& line : lines) {
            total += line.qty;
        }
        return total;
    }
};

std::vector<LineGroup> group_lines(Database& db, const std::map<qint64, StoredLine>& lines)
{
    std::map<std::pair<qint64, qint64>, LineGroup> groups;  // (document, row or -line id)
    for (const auto& [id, line] : lines) {
        const qint64 key = is_sql_null(line.request_row) ? -id : line.request_row.toLongLong();
        LineGroup& group = groups[{line.doc_id, key}];
        if (group.lines.empty()) {
            group.row = is_sql_null(line.request_row)
                            ? static_cast<int>(db.execute_query(QStringLiteral("SELECT COUNT(*) FROM doc_lines "
                                                                               "WHERE doc_id = ? AND id <= ?"),
                                                                {line.doc_id, id})
                                                   .front()
                                                   .value(0)
                                                   .toLongLong())
                            : static_cast<int>(line.request_row.toLongLong());
        }
        group.lines.push_back(line);
    }
    std::vector<LineGroup> ordered;
    for (auto& entry : groups) {
        ordered.push_back(std::move(entry.second));
    }
    std::sort(ordered.begin(), ordered.end(), [](const LineGroup& a, const LineGroup& b) {
        return std::make_pair(a.first().doc_id, a.first().id) < std::make_pair(b.first().doc_id, b.first().id);
    });
    return ordered;
}

// Takes the group's stock again as posting it now would. False when its place no longer
// covers it.
bool take_again(Database& db, const LineGroup& group)
{
    const StoredLine& first = group.first();
    IssueDocument document;
    document.doc_id = first.doc_id;
    document.transfer = first.transfer();
    document.wh_from = first.wh_from;
    document.wh_to = first.wh_to;
    document.loc_to = first.loc_to;
    document.cost_method = cost_method_from_code(first.cost_method);
    IssueLine line;
    line.item_id = first.item_id;
    line.qty = group.qty();
    line.lot = first.lot;
    line.place = LinePlace{first.loc_from};
    if (first.from_count && first.doc_type == QLatin1String("EXIT")) {
        // A count's shortage follows the count even where stock does not reach.
        const CountCost cost = count_surplus_cost(db, first.item_id, first.wh_from, first.loc_from, first.lot);
        line.uncovered = UncoveredPrice{cost.unit_cost, cost.currency};
    }
    std::vector<qint64> stored;
    for (const StoredLine& part : group.lines) {
        stored.push_back(part.id);
    }
    try {
        const IssueLineResult result = post_issue_lines(db, document, {IssueRow{group.row, line, stored}}).front();
        // Parts of currencies the line no longer takes from go.
        for (std::size_t i = result.line_ids.size(); i < stored.size(); ++i) {
            db.execute_query(QStringLiteral("DELETE FROM doc_lines WHERE id = ?"), {stored[i]});
        }
        return true;
    } catch (const StockShortageError&) {
        // Refused before the line wrote anything; the deletion as a whole is refused below.
        return false;
    }
}

}  // namespace

QString cost_change_text(const CostChange& change)
{
    const auto side = [](const MoneyByCurrency& money) {
        QStringList parts;
        for (const auto& [currency, amount] : money.entries()) {
            parts << format_money(amount) + QLatin1Char(' ') + currency;
        }
        return parts.isEmpty() ? format_money(0) : parts.join(QStringLiteral(" + "));
    };
    return QStringLiteral("%1: %2 → %3").arg(change.doc_no, side(change.before), side(change.after));
}

std::vector<CostChange> undo_document(Database& db, qint64 doc_id)
{
    std::vector<StoredLine> own;
    db.for_each_row(QStringLiteral(TARVO_STORED_LINE_COLUMNS "WHERE dl.doc_id = ? ORDER BY dl.id DESC"), {doc_id},
                    [&own](const Row& row) { own.push_back(stored_line(row)); });

    // The places whose later history changes, and the later issue lines taken from them.
    std::set<Place> places;
    std::vector<Place> pending;
    const auto touch = [&](const Place& place) {
        if (places.insert(place).second) {
            pending.push_back(place);
        }
    };
    for (const StoredLine& line : own) {
        if (line.issue()) {
            touch(line.source());
        }
        if (line.transfer() || line.doc_type == QLatin1String("ENTRY")) {
            touch(line.destination());
        }
    }
    qint64 first_own_line = 0;
    for (const StoredLine& line : own) {
        first_own_line = first_own_line == 0 ? line.id : std::min(first_own_line, line.id);
    }
    std::map<qint64, StoredLine> later;
    while (!pending.empty()) {
        const std::vector<Place> round = std::move(pending);
        pending.clear();
        for (StoredLine& line : later_issue_lines(db, round, doc_id, first_own_line)) {
            if (line.transfer()) {
                touch(line.destination());
            }
            later.emplace(line.id, std::move(line));
        }
    }

    const QString system_currency = get_system_currency(db);
    std::map<qint64, CostChange> changes;
    for (const auto& [id, line] : later) {
        if (changes.count(line.doc_id) == 0) {
            changes[line.doc_id] = {line.doc_id, line.doc_no, document_value(db, line.doc_id, system_currency),
                                    MoneyByCurrency(system_currency)};
        }
    }

    const std::vector<LineGroup> groups = group_lines(db, later);
    give_back_lines(db, later, own);
    if (!own.empty() && own.front().doc_type == QLatin1String("ENTRY")) {
        remove_entry_layers(db, own);
    }
    // Anything the document brought in that still lies somewhere was used by a document that
    // cannot take its stock again.
    if (!db.execute_query(QStringLiteral("SELECT 1 FROM stock_layers WHERE source_doc_id = ? LIMIT 1"), {doc_id})
             .empty()) {
        throw StockUsedLaterError(used_later_text(consumers_of(db, doc_id)));
    }
    db.execute_query(QStringLiteral("DELETE FROM doc_lines WHERE doc_id = ?"), {doc_id});
    db.execute_query(QStringLiteral("DELETE FROM documents WHERE id = ?"), {doc_id});

    // A line that cannot be covered is named, unless it only went short because a transfer
    // named before it did not bring its stock: deleting the first one is what the user must do.
    QStringList uncovered;
    std::set<Place> short_places;
    for (const LineGroup& group : groups) {
        if (take_again(db, group)) {
            continue;
        }
        const bool follows_a_short_transfer = short_places.count(group.first().source()) > 0;
        if (uncovered.isEmpty() || (!follows_a_short_transfer && !uncovered.contains(group.first().doc_no))) {
            uncovered << group.first().doc_no;
        }
        if (group.first().transfer()) {
            short_places.insert(group.first().destination());
        }
    }
    if (!uncovered.isEmpty()) {
        throw StockUsedLaterError(used_later_text(uncovered));
    }

    std::vector<CostChange> changed;
    for (auto& [id, change] : changes) {
        change.after = document_value(db, id, system_currency);
        if (!same_value(change.before, change.after)) {
            changed.push_back(change);
        }
    }
    return changed;
}

}  // namespace tarvo
