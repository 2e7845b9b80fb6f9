/*
 * Works out which item a scanned text names and lists what a form line can offer. A scan is first
 * tried as a label; text that is no label is looked up as an item code and then as a barcode,
 * while a label's item is found by code alone and its warehouse, location, lot and quantity are
 * added. The offer lists come either from the items table or from current stock, where rows of the
 * same item and lot are added together.
 */
#include "core/ledger/scan_lookup.h"

#include "core/db/database.h"
#include "core/ledger/lot.h"
#include "core/ledger/pick_lists.h"
#include "core/ledger/stock_queries.h"

#include <QHash>
#include <algorithm>
#include <map>
#include <set>

#include <QLocale>

namespace tarvo {

namespace {

const QString ITEM_TAG = QStringLiteral("ITEM|");

// The last "|TAG|" before `end`, or -1.
int tag_before(const QString& text, const QString& tag, int end)
{
    return text.lastIndexOf(QLatin1Char('|') + tag + QLatin1Char('|'), end - 1);
}

// The statement must select a column named id; rows after the first are ignored, so its ORDER BY
// decides which one wins.
std::optional<qint64> first_id(Database& db, const QString& sql, const Params& params)
{
    const Rows rows = db.execute_query(sql, params);
    if (rows.empty()) {
        return std::nullopt;
    }
    return rows.front().integer(QStringLiteral("id"));
}

}  // namespace

std::optional<LabelPayload> parse_label_payload(const QString& text)
{
    const QString payload = text.trimmed();
    if (!payload.startsWith(ITEM_TAG)) {
        return std::nullopt;
    }
    // From the right: the quantity never holds a bar, the item's name is the likeliest to.
    const int qty_at = tag_before(payload, QStringLiteral("QTY"), payload.size());
    // A missing tag passes -1 on to the searches that follow, so testing wh_at alone is enough to
    // notice that one of the four is absent.
    const int lot_at = qty_at < 0 ? -1 : tag_before(payload, QStringLiteral("LOT"), qty_at);
    const int loc_at = lot_at < 0 ? -1 : tag_before(payload, QStringLiteral("LOC"), lot_at);
    const int wh_at = loc_at < 0 ? -1 : tag_before(payload, QStringLiteral("WH"), loc_at);
    if (wh_at < ITEM_TAG.size() - 1) {
        return std::nullopt;
    }
    LabelPayload label;
    // The 4 and 5 below are the lengths of |WH| and of the three-letter tags with their bars. For
    // ITEM|A1 - Bolt|WH|Main|LOC|R1|LOT||QTY|2,5 the tags start at 14, 22, 29 and 34, which gives
    // a warehouse of 22 - 14 - 4 = 4 characters and a lot of none.
    label.item = payload.mid(ITEM_TAG.size(), wh_at - ITEM_TAG.size());
    label.warehouse = payload.mid(wh_at + 4, loc_at - wh_at - 4);
    label.location = payload.mid(loc_at + 5, lot_at - loc_at - 5);
    label.lot = payload.mid(lot_at + 5, qty_at - lot_at - 5);
    const QString qty = payload.mid(qty_at + 5).trimmed();
    bool ok = false;
    // Accepts a decimal comma whatever the system's language: 2,5 reads as 2.5. A quantity that is
    // no number leaves qty empty, but the label still counts as one.
    const double value = QLocale::c().toDouble(QString(qty).replace(QLatin1Char(','), QLatin1Char('.')), &ok);
    if (ok) {
        label.qty = value;
    }
    // The first separator ends the code, so A1 - Bolt - M8 gives A1 and the rest belongs to the
    // name.
    const int cut = label.item.indexOf(QStringLiteral(" - "));
    label.item_code = (cut < 0 ? label.item : label.item.left(cut)).trimmed();
    return label;
}

std::optional<qint64> find_item_by_code_or_barcode(Database& db, const QString& text)
{
    const QString key = text.trimmed();
    if (key.isEmpty()) {
        return std::nullopt;
    }
    // The code goes first, so a text that is one item's code and another's barcode names the item
    // with that code.
    if (const auto by_code = find_item_id_by_code(db, key)) {
        return by_code;
    }
    return first_id(db, QStringLiteral("SELECT id FROM items WHERE barcode = ? ORDER BY code LIMIT 1"), {key});
}

bool any_item_matches(Database& db, const QString& text)
{
    const QString key = text.trimmed();
    // Blank text is turned away because an empty needle would be found in every code and name.
    if (key.isEmpty()) {
        return false;
    }
    // instr() rather than LIKE: a typed % or _ is a character here, not a wildcard.
    return !db.execute_query(QStringLiteral("SELECT 1 FROM items WHERE instr(lower(code), lower(?)) > 0 "
                                            "OR instr(lower(name), lower(?)) > 0 LIMIT 1"),
                             {key, key})
                .empty();
}

std::optional<ScanMatch> resolve_scan(Database& db, const QString& text)
{
    const std::optional<LabelPayload> label = parse_label_payload(text);
    if (!label) {
        const std::optional<qint64> item = find_item_by_code_or_barcode(db, text);
        if (!item) {
            return std::nullopt;
        }
        ScanMatch match;
        match.text = text.trimmed();
        match.item_id = *item;
        return match;
    }
    ScanMatch match;
    match.text = text.trimmed();
    match.from_label = true;
    const std::optional<qint64> item = find_item_id_by_code(db, label->item_code);
    if (!item) {
        return std::nullopt;
    }
    match.item_id = *item;
    // Labels print the warehouse's name; names need not be unique, so the first by code wins,
    // and a code typed in its place is understood as well.
    match.wh_id = first_id(db, QStringLiteral("SELECT id FROM warehouses WHERE name = ? ORDER BY code LIMIT 1"),
                           {label->warehouse});
    if (!match.wh_id) {
        match.wh_id = find_warehouse_id_by_code(db, label->warehouse);
    }
    const QString location = label->location.trimmed();
    // A location is searched only inside the warehouse that was found. With an unknown warehouse,
    // location_known stays true and wh_id alone shows the problem.
    if (match.wh_id && !location.isEmpty()) {
        match.loc_id = find_location_id_by_code(db, *match.wh_id, location);
        match.location_known = match.loc_id.has_value();
    }
    match.lot = label->lot.trimmed();
    match.qty = label->qty;
    return match;
}

std::vector<ItemOffer> all_item_offers(Database& db)
{
    std::vector<ItemOffer> offers;
    db.for_each_row(QStringLiteral("SELECT id, code, name, barcode FROM items ORDER BY code"), {}, [&](const Row& row) {
        ItemOffer offer;
        offer.item_id = row.integer(QStringLiteral("id"));
        offer.code = row.text(QStringLiteral("code"));
        offer.name = row.text(QStringLiteral("name"));
        offer.barcode = row.text(QStringLiteral("barcode"));
        offers.push_back(offer);
    });
    return offers;
}

std::vector<ItemOffer> stock_offers_at(Database& db, qint64 wh_id, std::optional<qint64> loc_id)
{
    QHash<qint64, QString> barcodes;
    db.for_each_row(QStringLiteral("SELECT id, barcode FROM items WHERE barcode IS NOT NULL AND barcode <> ''"), {},
                    [&](const Row& row) {
                        barcodes.insert(row.integer(QStringLiteral("id")), row.text(QStringLiteral("barcode")));
                    });
    // Keyed by code and lot so that the list reads in code order; the lot forms of "no lot" meet.
    std::map<std::pair<QString, QString>, ItemOffer> offers;
    for (const Row& row : get_current_stock(db, 0, wh_id, loc_id)) {
        // Without a location the stock query is not narrowed, so rows lying in a named location
        // have to be dropped here.
        if (!loc_id && !row.is_null(QStringLiteral("loc_id"))) {
            continue;
        }
        const QVariant lot = normalize_lot(row.value(QStringLiteral("lot")));
        const QString lot_text = lot.isValid() ? lot.toString() : QString();
        ItemOffer& offer = offers[{row.text(QStringLiteral("item_code")), lot_text}];
        offer.item_id = row.integer(QStringLiteral("item_id"));
        offer.code = row.text(QStringLiteral("item_code"));
        offer.name = row.text(QStringLiteral("item_name"));
        offer.barcode = barcodes.value(offer.item_id);
        offer.lot = lot_text;
        // Several rows can share an item and lot: 3 and then 2 give 5. The first one starts from 0
        // because the map creates the offer with available unset.
        offer.available = offer.available.value_or(0.0) + row.real(QStringLiteral("qty"));
    }
    std::vector<ItemOffer> result;
    result.reserve(offers.size());
    for (auto& entry : offers) {
        result.push_back(std::move(entry.second));
    }
    return result;
}

StockPlaces stock_places(Database& db, qint64 wh_id)
{
    StockPlaces places;
    // The set only filters repeats; the vector keeps the order in which the stock rows first name
    // a location.
    std::set<qint64> seen;
    for (const Row& row : get_current_stock(db, 0, wh_id)) {
        if (row.is_null(QStringLiteral("loc_id"))) {
            places.without_location = true;
        } else if (seen.insert(row.integer(QStringLiteral("loc_id"))).second) {
            places.locations.push_back(row.integer(QStringLiteral("loc_id")));
        }
    }
    return places;
}

}  // namespace tarvo
