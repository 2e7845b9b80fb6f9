#pragma once
// What a scanner types into a field: an item's barcode or code, or the QR code of one of the
// program's own labels (ITEM|<code - name>|WH|<warehouse>|LOC|<location>|LOT|<lot>|QTY|<qty>).
// Both end in Enter; these functions tell which it was and what it names.

#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

namespace tarvo {

class Database;

// The five fields of a label's code, as printed.
struct LabelPayload {
    QString item;       // "code - name"
    QString item_code;  // before the first " - " (the whole item text when it has none)
    QString warehouse;  // the warehouse's name
    QString location;   // location code, empty when none
    QString lot;        // empty when none
    std::optional<double> qty;
};

// Reads a label's code; nothing when the text is not one. Values are not escaped on the label,
// so a bar inside the item's name stays with the item.
std::optional<LabelPayload> parse_label_payload(const QString& text);

// What a scanned text names. For a label: the item and the place and lot it was printed for.
struct ScanMatch {
    QString text;  // as scanned, trimmed
    qint64 item_id = 0;
    bool from_label = false;
    std::optional<qint64> wh_id;   // labels only: none when the warehouse is unknown now
    std::optional<qint64> loc_id;  // labels only: none for "without location"
    bool location_known = true;    // false when the label names a location the warehouse lacks
    QString lot;                   // labels only; empty for no lot
    std::optional<double> qty;     // labels only
};

// The item whose code is exactly the text (trimmed), else the first by code whose barcode is.
std::optional<qint64> find_item_by_code_or_barcode(Database& db, const QString& text);

// True when some item's code or name holds the text (in any case, for ASCII letters).
bool any_item_matches(Database& db, const QString& text);

// A label's code, a barcode or an item code; nothing when the text names no item.
std::optional<ScanMatch> resolve_scan(Database& db, const QString& text);

// An entry of a form line's item list: an item, and for issues one lot of it that a place holds.
struct ItemOffer {
    qint64 item_id = 0;
    QString code;
    QString name;
    QString barcode;
    QString lot;                      // empty: no lot
    std::optional<double> available;  // issues: what the place holds of it
};

// Every item, by code.
std::vector<ItemOffer> all_item_offers(Database& db);

// What can be issued from exactly this place: one entry per item and lot that its open layers
// hold, by item code and lot. No location means the stock kept without one (as posting takes
// it); "None" and blank lots are no lot.
std::vector<ItemOffer> stock_offers_at(Database& db, qint64 wh_id, std::optional<qint64> loc_id);

// The locations of a warehouse that hold stock (ids), and whether stock lies there without one.
struct StockPlaces {
    std::vector<qint64> locations;
    bool without_location = false;
};
StockPlaces stock_places(Database& db, qint64 wh_id);

}  // namespace tarvo
