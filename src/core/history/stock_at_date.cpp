/*
 * Works out what was in stock at the end of a given day from stock layers, their consumptions and
 * document dates. day_stock() checks the day, then returns the cached result or has
 * read_day_stock() query the layers and group them into places. filtered_rows() applies the filter
 * to these in memory, adds names and sorts. load_stock_page_at() cuts pages from the sorted rows,
 * so its paging depends on item code being the first sort key.
 */
#include "core/history/stock_at_date.h"

#include "core/db/data_version.h"
#include "core/db/database.h"
#include "core/db/settings.h"
#include "core/ledger/stock_consumption.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <map>
#include <mutex>
#include <tuple>

namespace tarvo {

namespace {

// What a layer held at the end of the day, with the per-layer columns the rows are built from.
const char* const LAYER_COLUMNS = "sl.item_id, sl.wh_id, sl.loc_id, sl.lot, sl.unit_cost, sl.currency, sl.date_in, "
                                  "julianday(?) - julianday(sl.date_in)";

// Few documents up to the day: start from them and take off what their lines consumed.
const char* const FORWARD_SQL =
    "SELECT %1, sl.qty_in - COALESCE((SELECT SUM(c.qty) FROM stock_consumptions c "
    "JOIN doc_lines dl ON dl.id = c.line_id JOIN documents cd ON cd.id = dl.doc_id "
    "WHERE c.layer_id = sl.id AND julianday(cd.date) < julianday(?)), 0) "
    "FROM documents d JOIN stock_layers sl ON sl.source_doc_id = d.id "
    "WHERE d.date < ? AND julianday(d.date) < julianday(?) "
    "UNION ALL "
    "SELECT %1, sl.qty_in - COALESCE((SELECT SUM(c.qty) FROM stock_consumptions c "
    "JOIN doc_lines dl ON dl.id = c.line_id JOIN documents cd ON cd.id = dl.doc_id "
    "WHERE c.layer_id = sl.id AND julianday(cd.date) < julianday(?)), 0) "
    "FROM stock_layers sl WHERE sl.source_doc_id IS NULL AND julianday(sl.date_in) < julianday(?)";

// Few documents after the day: start from what the layers hold now and give back what the
// later documents' lines took; layers the later documents made are left out. The later lines
// are reached from the range of the documents' date index (CROSS JOIN keeps that order), not
// by walking every consumption record.
const char* const BACKWARD_SQL =
    "WITH later AS (SELECT c.layer_id AS layer_id, SUM(c.qty) AS qty FROM documents d "
    "CROSS JOIN doc_lines dl ON dl.doc_id = d.id CROSS JOIN stock_consumptions c ON c.line_id = dl.id "
    "WHERE d.date >= ? AND julianday(d.date) >= julianday(?) AND +c.layer_id IS NOT NULL GROUP BY c.layer_id), "
    "candidates AS (SELECT sl.id AS id FROM stock_layers sl WHERE sl.qty_out < sl.qty_in "
    "UNION SELECT layer_id FROM later) "
    "SELECT %1, (sl.qty_in - sl.qty_out) + COALESCE(later.qty, 0) "
    "FROM candidates JOIN stock_layers sl ON sl.id = candidates.id LEFT JOIN later ON later.layer_id = sl.id "
    "LEFT JOIN documents d ON d.id = sl.source_doc_id "
    "WHERE julianday(COALESCE(d.date, sl.date_in)) < julianday(?)";

using PlaceKey = std::tuple<qint64, qint64, qint64, int, QString, QString>;

// Stock of one item in one warehouse, location, lot and currency, summed over its layers. An
// item_id of 0 marks an entry that the map has just created.
struct Place {
    qint64 item_id = 0;
    qint64 wh_id = 0;
    std::optional<qint64> loc_id;
    QString lot;
    QString currency;
    double qty = 0;
    // Sum of remaining quantity times unit cost, in this place's currency.
    double value = 0;
    QString first_date_in;
    QString last_date_in;
    // Age of the oldest layer; it stays empty when no layer has a readable date.
    std::optional<double> days_old;
};

struct Names {
    struct Item {
        QString code, name, type;
        bool pallet = false, bulk = false;
    };
    // Names are keyed by id, so filtering looks them up in memory without a query for each row.
    QHash<qint64, Item> items;
    QHash<qint64, QString> warehouses;
    QHash<qint64, QString> locations;
};

struct DayStock {
    std::vector<Place> places;
    Names names;
};

qint64 count_documents(Database& db, const char* condition, const QString& next)
{
    // The condition is pasted into the SQL, so it must be an operator written in the code; the
    // date is bound as a parameter.
    return db
        .execute_query(QStringLiteral("SELECT COUNT(*) FROM documents WHERE date %1 ?").arg(QLatin1String(condition)),
                       {next})
        .front()
        .value(0)
        .toLongLong();
}

DayStock read_day_stock(Database& db, const QString& next)
{
    // Both queries answer the same question from opposite ends, so the side with fewer documents
    // is taken. With 200 documents before the boundary and 9000 from it on, it reads forward; a
    // tie also goes forward.
    const bool forward = count_documents(db, "<", next) <= count_documents(db, ">=", next);
    const QString columns = QString::fromLatin1(LAYER_COLUMNS);
    QString sql;
    Params params;
    if (forward) {
        sql = QString::fromLatin1(FORWARD_SQL).arg(columns);
        // One value for each placeholder, including the one inside LAYER_COLUMNS, which occurs
        // twice in the forward query and once in the backward one. A change to the SQL must keep
        // these counts in step: seven here, four below.
        params = {next, next, next, next, next, next, next};
    } else {
        sql = QString::fromLatin1(BACKWARD_SQL).arg(columns);
        params = {next, next, next, next};
    }
    const QString system = get_system_currency(db);
    std::map<PlaceKey, Place> grouped;
    db.for_each_row_view(sql, params, [&](const RowView& r) {
        const double remaining = r.real(8);
        // Quantities are doubles, so a used-up layer may leave a tiny remainder; anything up to
        // the tolerance counts as empty.
        if (remaining <= QTY_EPSILON) {
            return;
        }
        // A layer without a currency counts as the system currency, so it joins the layers that
        // name that currency.
        const QString currency = r.text(5).isEmpty() ? system : r.text(5);
        // A null location becomes -1. A null lot gets its own flag, because its text alone could
        // not be told from an empty lot.
        const PlaceKey key{r.integer(0),         r.integer(1), r.is_null(2) ? -1 : r.integer(2),
                           r.is_null(3) ? 0 : 1, r.text(3),    currency};
        Place& place = grouped[key];
        if (place.item_id == 0) {
            place.item_id = r.integer(0);
            place.wh_id = r.integer(1);
            if (!r.is_null(2)) {
                place.loc_id = r.integer(2);
            }
            place.lot = r.text(3);
            place.currency = currency;
        }
        place.qty += remaining;
        // Each layer is valued at its own cost: 10 left at 2.00 and 5 left at 3.00 give a quantity
        // of 15 and a value of 35.
        place.value += remaining * r.real(4);
        const QString date_in = r.text(6);
        // Dates are compared as text, which follows the calendar for year-month-day strings.
        if (place.first_date_in.isEmpty() || date_in < place.first_date_in) {
            place.first_date_in = date_in;
        }
        if (date_in > place.last_date_in) {
            place.last_date_in = date_in;
        }
        // Age is measured to the start of the following day: for 2024-03-10, a layer from
        // 2024-03-01 is 10 days old. The largest age wins.
        if (!r.is_null(7) && (!place.days_old || r.real(7) > *place.days_old)) {
            place.days_old = r.real(7);
        }
    });
    DayStock stock;
    for (auto& entry : grouped) {
        if (entry.second.qty > QTY_EPSILON) {
            stock.places.push_back(std::move(entry.second));
        }
    }
    db.for_each_row_view(QStringLiteral("SELECT id, code, name, type, pallet_flag, bulk_flag FROM items"), {},
                         [&stock](const RowView& r) {
                             stock.names.items.insert(
                                 r.integer(0), {r.text(1), r.text(2), r.text(3), r.integer(4) == 1, r.integer(5) == 1});
                         });
    db.for_each_row_view(QStringLiteral("SELECT id, name FROM warehouses"), {},
                         [&stock](const RowView& r) { stock.names.warehouses.insert(r.integer(0), r.text(1)); });
    db.for_each_row_view(QStringLiteral("SELECT id, code FROM locations"), {},
                         [&stock](const RowView& r) { stock.names.locations.insert(r.integer(0), r.text(1)); });
    return stock;
}

// The last day read, kept while the data stay the same: paging and typing a filter read it again.
struct DayCache {
    std::mutex mutex;
    // Used only for comparison. The path is compared as well, since a later connection could be
    // given the same address.
    const Database* db = nullptr;
    QString path;
    QString day;
    DataVersion version;
    QDateTime modified;  // of the file: a restore writes it under the same connection
    // Shared, so a caller keeps its result even when another day replaces it in the cache.
    std::shared_ptr<const DayStock> stock;
};

std::shared_ptr<const DayStock> day_stock(Database& db, const QString& day)
{
    // Checked before the day is used for date arithmetic and as a cache key.
    if (!is_day_text(day)) {
        throw DatabaseError(QStringLiteral("Neispravan datum: %1 (očekuje se GGGG-MM-DD)").arg(day));
    }
    static DayCache cache;
    const DataVersion version = current_data_version(db);
    const QDateTime modified = QFileInfo(db.path()).lastModified();
    // Held during the read too, so a second caller waits instead of running the same long query
    // alongside.
    std::lock_guard<std::mutex> lock(cache.mutex);
    if (cache.stock && cache.db == &db && cache.path == db.path() && cache.day == day && cache.version == version
        && cache.modified == modified) {
        return cache.stock;
    }
    // The queries use the next day as an exclusive limit, so documents with a time late on the day
    // still count. 2024-02-29 gives 2024-03-01.
    const QString next = QDate::fromString(day, Qt::ISODate).addDays(1).toString(Qt::ISODate);
    auto stock = std::make_shared<const DayStock>(read_day_stock(db, next));
    // The cache is filled only after the read has succeeded; if the read throws, the earlier entry
    // stays whole.
    cache.db = &db;
    cache.path = db.path();
    cache.day = day;
    cache.version = current_data_version(db);
    cache.modified = QFileInfo(db.path()).lastModified();
    cache.stock = stock;
    return stock;
}

// The search as SQL LIKE reads it: contains, ASCII letters in either case, % and _ as wildcards.
QRegularExpression like_pattern(const QString& search)
{
    // Built character by character so that the two wildcards are translated and regex signs in the
    // search stay literal: a_1% becomes a.1.* here.
    QString pattern;
    for (const QChar c : search) {
        if (c == QLatin1Char('%')) {
            pattern += QStringLiteral(".*");
        } else if (c == QLatin1Char('_')) {
            pattern += QLatin1Char('.');
        } else {
            pattern += QRegularExpression::escape(QString(c));
        }
    }
    // The pattern has no anchors, which makes it a contains search. The dot also matches line
    // breaks, as LIKE wildcards do.
    return QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption
                                           | QRegularExpression::DotMatchesEverythingOption);
}

std::vector<StockRow> filtered_rows(const DayStock& stock, const StockFilter& filter)
{
    const QString search = filter.search.trimmed();
    const QRegularExpression matcher = like_pattern(search);
    std::vector<StockRow> rows;
    for (const Place& place : stock.places) {
        const auto item = stock.names.items.constFind(place.item_id);
        if (item == stock.names.items.cend() || !stock.names.warehouses.contains(place.wh_id)) {
            continue;  // as the stock view: the item and the warehouse must exist
        }
        // A warehouse id of 0, an empty type and unset flags each mean no restriction.
        if ((filter.wh_id != 0 && place.wh_id != filter.wh_id)
            || (!filter.item_type.isEmpty() && item->type != filter.item_type) || (filter.pallet_only && !item->pallet)
            || (filter.bulk_only && !item->bulk) || !age_class_contains(filter.age_class, place.days_old)) {
            continue;
        }
        // A place without a location, or with one missing from the table, shows an empty code and
        // is still listed.
        const QString loc_code = place.loc_id ? stock.names.locations.value(*place.loc_id) : QString();
        // One match among item code, item name, location code and lot is enough to keep the row.
        if (!search.isEmpty() && !matcher.match(item->code).hasMatch() && !matcher.match(item->name).hasMatch()
            && !(place.loc_id && matcher.match(loc_code).hasMatch()) && !matcher.match(place.lot).hasMatch()) {
            continue;
        }
        StockRow row;
        row.item_id = place.item_id;
        row.wh_id = place.wh_id;
        row.loc_id = place.loc_id;
        row.item_code = item->code;
        row.item_name = item->name;
        row.item_type = item->type;
        row.wh_name = stock.names.warehouses.value(place.wh_id);
        row.loc_code = loc_code;
        row.lot = place.lot;
        row.qty = place.qty;
        row.value = place.value;
        row.currency = place.currency;
        row.first_date_in = place.first_date_in;
        row.last_date_in = place.last_date_in;
        row.days_old = place.days_old;
        rows.push_back(std::move(row));
    }
    // Item code comes first because paging searches by it and keeps its rows together; the other
    // keys give a steady order within an item.
    std::sort(rows.begin(), rows.end(), [](const StockRow& a, const StockRow& b) {
        return std::tie(a.item_code, a.wh_name, a.loc_code, a.lot, a.currency)
               < std::tie(b.item_code, b.wh_name, b.loc_code, b.lot, b.currency);
    });
    return rows;
}

}  // namespace

bool is_day_text(const QString& day)
{
    static const QRegularExpression form(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    // The pattern demands full two-digit months and days, and QDate rejects dates that do not
    // exist, such as 2023-02-30.
    return form.match(day).hasMatch() && QDate::fromString(day, Qt::ISODate).isValid();
}

std::vector<StockRow> load_stock_rows_at(Database& db, const StockFilter& filter, const QString& day)
{
    // The shared pointer lives until the whole expression ends, so the stock stays valid while it
    // is filtered.
    return filtered_rows(*day_stock(db, day), filter);
}

// Returns the rows after the item code in after, or from the start without one. The size is a
// minimum to fill rather than a strict limit, because an item's rows are not split between pages.
StockPage load_stock_page_at(Database& db, const StockFilter& filter, const QString& day,
                             const std::optional<QString>& after, int size)
{
    const std::vector<StockRow> rows = load_stock_rows_at(db, filter, day);
    auto first = rows.begin();
    if (after) {
        // Binary search needs the same item code order as the sort above. It lands past the last
        // row with that code, and still works if the code itself is no longer listed.
        first = std::upper_bound(rows.begin(), rows.end(), *after,
                                 [](const QString& code, const StockRow& row) { return code < row.item_code; });
    }
    StockPage page;
    auto end = first;
    // With size 2 and rows A, A, A, B, the inner loop takes all three A rows, the page stops there
    // and next is A, so the following page begins at B. A size below 1 counts as 1, so a page
    // still moves forward.
    while (end != rows.end() && static_cast<int>(end - first) < std::max(size, 1)) {
        const QString code = end->item_code;
        while (end != rows.end() && end->item_code == code) {
            ++end;
        }
    }
    page.rows.assign(first, end);
    // next stays unset on the last page, which tells the caller that nothing follows.
    if (end != rows.end() && !page.rows.empty()) {
        page.next = page.rows.back().item_code;
    }
    return page;
}

}  // namespace tarvo
