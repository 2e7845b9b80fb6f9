#include "core/reports/stock_table.h"

#include "core/db/database.h"
#include "core/db/sql_forms.h"
#include "core/ledger/currency_split.h"
#include "core/ledger/scan_lookup.h"
#include "core/ledger/stock_queries.h"
#include "core/reports/expiry.h"
#include "core/valuation/stock_value.h"

#include <algorithm>
#include <limits>

namespace tarvo {

namespace {

struct AgeClass {
    const char* key;
    double above;    // the age must be greater than this
    double at_most;  // and not greater than this
};
constexpr double ANY_AGE = std::numeric_limits<double>::infinity();
const AgeClass AGE_CLASSES[] = {
    {"0-30", -ANY_AGE, 30}, {"31-90", 30, 90}, {"91-180", 90, 180}, {"181-365", 180, 365}, {"365+", 365, ANY_AGE},
};

const AgeClass* find_age_class(const QString& key)
{
    for (const AgeClass& c : AGE_CLASSES) {
        if (key == QLatin1String(c.key)) {
            return &c;
        }
    }
    return nullptr;
}

}  // namespace

bool age_class_contains(const QString& age_class, std::optional<double> days_old)
{
    const AgeClass* c = find_age_class(age_class);
    return c == nullptr || (days_old && *days_old > c->above && *days_old <= c->at_most);
}

namespace {

struct PlaceQuery {
    QString sql;
    Params params;
};

// The HAVING clause of the expiry and age filters over a place's open layers (empty when
// neither applies). A place is judged by its earliest expiry (what goes first); a place of
// several currencies is kept here and filtered by the age of each part afterwards.
QString place_conditions(const StockFilter& filter, const QString& expiry, Params& params)
{
    QStringList conditions;
    if (!filter.expiry_class.isEmpty()) {
        conditions << expiry_condition(expiry, filter.expiry_class, params);
    }
    if (const AgeClass* age = find_age_class(filter.age_class)) {
        const QString days = QStringLiteral("julianday('now') - julianday(MIN(sl.date_in))");
        QString condition = QStringLiteral("(MIN(COALESCE(sl.currency, '')) <> MAX(COALESCE(sl.currency, ''))"
                                           " OR (MIN(sl.date_in) IS NOT NULL");
        if (age->above != -ANY_AGE) {
            condition += QStringLiteral(" AND ") + days + QStringLiteral(" > ?");
            params << age->above;
        }
        if (age->at_most != ANY_AGE) {
            condition += QStringLiteral(" AND ") + days + QStringLiteral(" <= ?");
            params << age->at_most;
        }
        conditions << condition + QStringLiteral("))");
    }
    return conditions.isEmpty() ? QString() : QStringLiteral(" HAVING ") + conditions.join(QStringLiteral(" AND "));
}

// The value a sorted page orders the places by, from the open layers of one place alone (the
// names it needs are looked up per place).
QString sort_key(Database& db, const StockSort& sort, Params& params)
{
    switch (sort.column) {
    case StockOrder::Item:
        break;
    case StockOrder::Type: {
        if (sort.type_order.isEmpty()) {
            return QStringLiteral("(SELECT t.type FROM items t WHERE t.id = sl.item_id)");
        }
        QString key = QStringLiteral("(SELECT CASE t.type");
        for (int rank = 0; rank < sort.type_order.size(); ++rank) {
            key += QStringLiteral(" WHEN ? THEN %1").arg(rank);
            params << sort.type_order.at(rank);
        }
        return key + QStringLiteral(" ELSE %1 END FROM items t WHERE t.id = sl.item_id)").arg(sort.type_order.size());
    }
    case StockOrder::Warehouse:
        return case_blind_key(db, QStringLiteral("(SELECT w.name FROM warehouses w WHERE w.id = sl.wh_id)"));
    case StockOrder::Location:
        return case_blind_key(db,
                              QStringLiteral("(SELECT NULLIF(l.code, '') FROM locations l WHERE l.id = sl.loc_id)"));
    case StockOrder::Lot:
        return case_blind_key(db, QStringLiteral("NULLIF(sl.lot, '')"));
    case StockOrder::Quantity:
        return QStringLiteral(TARVO_REMAINING_SUM("sl"));
    case StockOrder::Value:
        return QStringLiteral(TARVO_STOCK_VALUE("sl"));
    case StockOrder::Age:
        return QStringLiteral("julianday('now') - julianday(MIN(sl.date_in))");
    case StockOrder::LastMovement:
        return QStringLiteral("MAX(sl.date_in)");
    case StockOrder::Expiry:
        return QStringLiteral("MIN(sl.expiry_date)");
    }
    return QStringLiteral("(SELECT t.code FROM items t WHERE t.id = sl.item_id)");
}

// A sorted page in two steps of one statement: first the places of the open layers that pass the
// filters, with only the value they sort by, sorted and cut to the page (no names joined, so
// summing every open place stays cheap); then the page's places read in full from the open
// layers and joined to their names, in the same order.
PlaceQuery sorted_place_query(Database& db, const StockFilter& filter, const StockSort& sort, int offset, int limit)
{
    Params params;
    QString page = QStringLiteral("SELECT sl.item_id, sl.wh_id, sl.loc_id, sl.lot, ") + sort_key(db, sort, params)
                   + QStringLiteral(" AS k, (SELECT t.code FROM items t WHERE t.id = sl.item_id) AS code "
                                    "FROM stock_layers sl WHERE " TARVO_OPEN_LAYER("sl"));
    if (filter.wh_id != 0) {
        page += QStringLiteral(" AND sl.wh_id = ?");
        params << filter.wh_id;
    }
    QStringList item_conditions;
    if (!filter.item_type.isEmpty()) {
        item_conditions << QStringLiteral("type = ?");
    }
    if (filter.pallet_only) {
        item_conditions << QStringLiteral("pallet_flag = 1");
    }
    if (filter.bulk_only) {
        item_conditions << QStringLiteral("bulk_flag = 1");
    }
    if (!item_conditions.isEmpty()) {
        page += QStringLiteral(" AND sl.item_id IN (SELECT id FROM items WHERE ")
                + item_conditions.join(QStringLiteral(" AND ")) + QLatin1Char(')');
        if (!filter.item_type.isEmpty()) {
            params << filter.item_type;
        }
    }
    const QString search = filter.search.trimmed();
    if (!search.isEmpty()) {
        const QString contains = QStringLiteral("'%' || ? || '%'");
        page += QStringLiteral(" AND (sl.item_id IN (SELECT id FROM items WHERE ")
                + like_any_case(db, QStringLiteral("code"), contains) + QStringLiteral(" OR ")
                + like_any_case(db, QStringLiteral("name"), contains)
                + QStringLiteral(") OR sl.loc_id IN (SELECT id FROM locations WHERE ")
                + like_any_case(db, QStringLiteral("code"), contains) + QStringLiteral(") OR ")
                + like_any_case(db, QStringLiteral("sl.lot"), contains) + QLatin1Char(')');
        params << search << search << search << search;
    }
    page += QStringLiteral(" GROUP BY sl.item_id, sl.wh_id, sl.loc_id, sl.lot")
            + place_conditions(filter, QStringLiteral("MIN(sl.expiry_date)"), params);
    // Places without a location or lot (and keys without a value) come first, as SQLite puts them.
    const QString direction = sort.descending ? QStringLiteral(" DESC NULLS LAST") : QStringLiteral(" NULLS FIRST");
    page += QStringLiteral(" ORDER BY k") + direction
            + QStringLiteral(", code, sl.wh_id, sl.loc_id NULLS FIRST, sl.lot NULLS FIRST LIMIT ? OFFSET ?");
    params << limit << offset;

    const auto one = [&db](const char* column) { return per_group(db, QLatin1String(column)); };
    PlaceQuery q;
    q.sql = QStringLiteral("SELECT %1, p.wh_id, p.loc_id, %2, %3, %4, %5, %6, p.lot, " TARVO_REMAINING_SUM(
                               "sl") ", " TARVO_STOCK_VALUE("sl") ", %7, MIN(sl.date_in), MAX(sl.date_in), "
                                                                  "julianday('now') - julianday(MIN(sl.date_in)) AS "
                                                                  "age, " TARVO_CURRENCY_RANGE(
                                                                      "sl") ", MIN(sl.expiry_date) FROM (")
                .arg(one("i.id"), one("i.code"), one("i.name"), one("i.type"), one("w.name"), one("l.code"),
                     one("sl.currency"))
            + page
            + QStringLiteral(") p CROSS JOIN stock_layers sl ON sl.item_id = p.item_id AND sl.wh_id = p.wh_id "
                             "AND sl.loc_id IS p.loc_id AND sl.lot IS p.lot AND " TARVO_OPEN_LAYER(
                                 "sl") " CROSS JOIN items i ON i.id = p.item_id CROSS JOIN warehouses w ON w.id = "
                                       "p.wh_id LEFT JOIN locations l ON l.id = p.loc_id "
                                       "GROUP BY p.item_id, p.wh_id, p.loc_id, p.lot ORDER BY ")
            + one("p.k") + direction + QStringLiteral(", ") + one("p.code")
            + QStringLiteral(", p.wh_id, p.loc_id NULLS FIRST, p.lot NULLS FIRST");
    q.params = params;
    return q;
}

// The items in code order (after `after`, or the one item `only`), each with its open layers
// summed per place: the partial index hands an item's open layers in place order, so nothing is
// sorted and a LIMIT stops the walk. Names are looked up per place (CROSS JOIN keeps the items
// as the outer loop whatever the planner guesses). The age filter is applied here to places of
// one currency; a place to be split is filtered by the age of each of its parts afterwards.
PlaceQuery place_query(Database& db, const StockFilter& filter, const std::optional<QString>& after,
                       const std::optional<QString>& only, int limit)
{
    const auto one = [&db](const char* column) { return per_group(db, QLatin1String(column)); };
    PlaceQuery q;
    q.sql = QStringLiteral(
                "SELECT %1, sl.wh_id, sl.loc_id, i.code, %2, %3, %4, %5, sl.lot, " TARVO_REMAINING_SUM(
                    "sl") ", " TARVO_STOCK_VALUE("sl") ", %6, MIN(sl.date_in), MAX(sl.date_in), "
                                                       "julianday('now') - julianday(MIN(sl.date_in)) AS "
                                                       "age, " TARVO_CURRENCY_RANGE(
                                                           "sl") ", MIN(sl.expiry_date) AS expiry "
                                                                 "FROM items i CROSS JOIN stock_layers sl "
                                                                 "ON sl.item_id = i.id AND " TARVO_OPEN_LAYER("sl"))
                .arg(one("i.id"), one("i.name"), one("i.type"), one("w.name"), one("l.code"), one("sl.currency"));
    if (filter.wh_id != 0) {
        q.sql += QStringLiteral(" AND sl.wh_id = ?");
        q.params << filter.wh_id;
    }
    q.sql += QStringLiteral(" CROSS JOIN warehouses w ON w.id = sl.wh_id "
                            "LEFT JOIN locations l ON l.id = sl.loc_id "
                            "WHERE 1 = 1");
    if (only) {
        q.sql += QStringLiteral(" AND i.code = ?");
        q.params << *only;
    } else if (after) {
        q.sql += QStringLiteral(" AND i.code > ?");
        q.params << *after;
    }
    const QString search = filter.search.trimmed();
    if (const std::optional<LabelPayload> label = parse_label_payload(search)) {
        // A scanned label shows exactly the stock it was printed for.
        q.sql +=
            QStringLiteral(" AND i.code = ? AND w.name = ? AND COALESCE(l.code, '') = ? AND COALESCE(sl.lot, '') = ?");
        q.params << label->item_code << label->warehouse << label->location.trimmed() << label->lot.trimmed();
    } else if (!search.isEmpty()) {
        // A scanned barcode names its item exactly.
        const QString contains = QStringLiteral("'%' || ? || '%'");
        q.sql += QStringLiteral(" AND (") + like_any_case(db, QStringLiteral("i.code"), contains)
                 + QStringLiteral(" OR ") + like_any_case(db, QStringLiteral("i.name"), contains)
                 + QStringLiteral(" OR ") + like_any_case(db, QStringLiteral("l.code"), contains)
                 + QStringLiteral(" OR ") + like_any_case(db, QStringLiteral("sl.lot"), contains)
                 + QStringLiteral(" OR i.barcode = ?)");
        q.params << search << search << search << search << search;
    }
    if (!filter.item_type.isEmpty()) {
        q.sql += QStringLiteral(" AND i.type = ?");
        q.params << filter.item_type;
    }
    if (filter.pallet_only) {
        q.sql += QStringLiteral(" AND i.pallet_flag = 1");
    }
    if (filter.bulk_only) {
        q.sql += QStringLiteral(" AND i.bulk_flag = 1");
    }
    q.sql += QStringLiteral(" GROUP BY i.code, sl.wh_id, sl.loc_id, sl.lot")
             + place_conditions(filter, QStringLiteral("MIN(sl.expiry_date)"), q.params);
    q.sql += QStringLiteral(" ORDER BY i.code, sl.wh_id, sl.loc_id NULLS FIRST, sl.lot NULLS FIRST");
    if (limit > 0) {
        q.sql += QStringLiteral(" LIMIT ?");
        q.params << limit;
    }
    return q;
}

struct PlaceRead {
    std::vector<StockRow> rows;
    std::vector<MixedRow> mixed;  // rows to split by currency
};

void read_places(Database& db, const PlaceQuery& query, PlaceRead& out)
{
    db.for_each_row_view(query.sql, query.params, [&out](const RowView& r) {
        StockRow row;
        row.item_id = r.integer(0);
        row.wh_id = r.integer(1);
        if (!r.is_null(2)) {
            row.loc_id = r.integer(2);
        }
        row.item_code = r.text(3);
        row.item_name = r.text(4);
        row.item_type = r.text(5);
        row.wh_name = r.text(6);
        row.loc_code = r.text(7);
        row.lot = r.text(8);
        row.qty = r.real(9);
        row.value = r.real(10);
        row.currency = r.text(11);
        row.first_date_in = r.text(12);
        row.last_date_in = r.text(13);
        if (!r.is_null(14)) {
            row.days_old = r.real(14);
        }
        row.expiry_date = r.text(17);
        if (may_mix_currencies(r.text(15), r.text(16))) {
            out.mixed.push_back({out.rows.size(), PlaceKey{row.item_id, row.wh_id, r.value(2), r.value(8)}});
        }
        out.rows.push_back(std::move(row));
    });
}

// Splits the places bought in several currencies (rare) into one row per currency, each with
// the age of its own layers, and orders each item's places by warehouse name, location code
// (no location first) and lot.
std::vector<StockRow> finish_rows(Database& db, PlaceRead read, const StockFilter& filter, bool sorted = false)
{
    std::vector<StockRow> rows = split_rows_by_currency(db, std::move(read.rows), read.mixed,
                                                        [&filter](const StockRow& whole, const CurrencyPart& part) {
                                                            std::optional<StockRow> row = whole;
                                                            row->qty = part.qty;
                                                            row->value = part.value;
                                                            row->currency = part.currency;
                                                            row->first_date_in = part.first_date_in;
                                                            row->last_date_in = part.last_date_in;
                                                            row->days_old = part.days_old;
                                                            if (!age_class_contains(filter.age_class, row->days_old)) {
                                                                row.reset();
                                                            }
                                                            return row;
                                                        });
    if (sorted) {
        return rows;  // the database put them in order
    }
    const auto by_place = [](const StockRow& a, const StockRow& b) {
        if (const int c = a.wh_name.compare(b.wh_name)) {
            return c < 0;
        }
        if (const int c = a.loc_code.compare(b.loc_code)) {
            return c < 0;
        }
        return a.lot < b.lot;
    };
    for (auto first = rows.begin(); first != rows.end();) {
        auto end = std::find_if(first, rows.end(), [&](const StockRow& r) { return r.item_id != first->item_id; });
        std::stable_sort(first, end, by_place);
        first = end;
    }
    return rows;
}

// True when some layer holds stock: one probe of the partial index. Without stock the item walk
// is skipped, however many items there are.
bool holds_any_stock(Database& db)
{
    bool any = false;
    db.for_each_row_view(QStringLiteral("SELECT 1 FROM stock_layers sl WHERE " TARVO_OPEN_LAYER("sl") " LIMIT 1"), {},
                         [&any](const RowView&) { any = true; });
    return any;
}

}  // namespace

std::vector<StockRow> load_stock_rows(Database& db, const StockFilter& filter)
{
    if (!holds_any_stock(db)) {
        return {};
    }
    PlaceRead read;
    read_places(db, place_query(db, filter, std::nullopt, std::nullopt, 0), read);
    return finish_rows(db, std::move(read), filter);
}

StockPage load_stock_page(Database& db, const StockFilter& filter, const std::optional<QString>& after, int size)
{
    size = std::max(size, 1);
    if (!holds_any_stock(db)) {
        return {};
    }
    PlaceRead read;
    read_places(db, place_query(db, filter, after, std::nullopt, size), read);
    StockPage page;
    if (static_cast<int>(read.rows.size()) == size) {
        // The last item may go on past the limit: it is left to the next page, or read whole
        // when it is the page's only item.
        const qint64 last_item = read.rows.back().item_id;
        std::size_t cut = read.rows.size();
        while (cut > 0 && read.rows[cut - 1].item_id == last_item) {
            --cut;
        }
        if (cut == 0) {
            const QString code = read.rows.back().item_code;
            read = PlaceRead();
            read_places(db, place_query(db, filter, std::nullopt, code, 0), read);
        } else {
            read.rows.resize(cut);
            while (!read.mixed.empty() && read.mixed.back().position >= cut) {
                read.mixed.pop_back();
            }
        }
        if (!read.rows.empty()) {
            page.next = read.rows.back().item_code;
        }
    }
    page.rows = finish_rows(db, std::move(read), filter);
    return page;
}

SortedStockPage load_sorted_stock_page(Database& db, const StockFilter& filter, const StockSort& sort, int offset,
                                       int size)
{
    size = std::max(size, 1);
    offset = std::max(offset, 0);
    if (!holds_any_stock(db)) {
        return {};
    }
    PlaceRead read;
    read_places(db, sorted_place_query(db, filter, sort, offset, size), read);
    SortedStockPage page;
    if (static_cast<int>(read.rows.size()) == size) {
        page.next = offset + size;
    }
    page.rows = finish_rows(db, std::move(read), filter, true);
    return page;
}

}  // namespace tarvo
