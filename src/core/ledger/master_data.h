#pragma once
// Items, warehouses and locations: reading, storing and deleting one record. Codes and names
// are stored trimmed; uniqueness is left to the database, whose refusal reaches the caller as
// a DatabaseError with SQLite's own message.

#include <QString>
#include <optional>
#include <vector>

namespace tarvo {

class Database;

struct ItemRecord {
    std::optional<qint64> id;  // none for a new item
    QString code;              // trimmed on save
    QString name;              // trimmed on save
    QString type = QStringLiteral("MAT");
    QString uom;  // stored exactly as given, empty included
    bool pallet = false;
    bool bulk = false;
    QString barcode;  // exactly as given; empty is stored as no value
    double min_qty = 0;
    double max_qty = 0;
    QString standard_packaging;  // exactly as given; empty is stored as no value
};

struct WarehouseRecord {
    std::optional<qint64> id;
    QString code;     // trimmed on save
    QString name;     // trimmed on save
    QString address;  // exactly as given; empty is stored as no value
};

struct LocationRecord {
    std::optional<qint64> id;
    qint64 wh_id = 0;
    QString code;                   // trimmed on save
    QString zone, row, level, bin;  // trimmed on save; empty is stored as no value
};

// A location with its warehouse's code and name, for the locations list.
struct LocationListRow {
    LocationRecord location;
    QString wh_code;
    QString wh_name;
};

// The barcode an item gets from its type and code: the type code (MAT when empty) followed by
// the code's letters and digits in upper case, cut to 13 characters. Empty when the trimmed
// code is empty (the caller then keeps the barcode it has).
QString generate_barcode(const QString& type_code, const QString& code);

// The longest texts items, warehouses and locations keep: a code 50 characters, a name 200,
// every other text 500. Saving and importing refuse longer ones with length_problem's text.
int master_text_limit(const QString& column);
// Empty when the (trimmed) value fits its column; otherwise
// "Polje "{column}" može imati najviše {limit} znakova (uneto: {length})".
QString length_problem(const QString& column, const QString& value);

// All reads and writes throw DatabaseError; a text longer than its limit is refused before
// anything is written.
std::vector<ItemRecord> list_items(Database& db);  // ordered by code
std::optional<ItemRecord> load_item(Database& db, qint64 item_id);
// Inserts (no id) or updates (id, also setting updated_at); returns the item's id.
qint64 save_item(Database& db, const ItemRecord& item);
// In one transaction: the item's stock layers (with their consumption records), then the item.
// Refused with RecordInUseError (record_usage.h), naming how many documents and counts refer to
// the item; nothing changes then.
void delete_item(Database& db, qint64 item_id);

std::vector<WarehouseRecord> list_warehouses(Database& db);  // ordered by code
std::optional<WarehouseRecord> load_warehouse(Database& db, qint64 wh_id);
qint64 save_warehouse(Database& db, const WarehouseRecord& warehouse);
// In one transaction: the warehouse's locations, its stock layers, the warehouse. Refused with
// RecordInUseError while a document names the warehouse or one of its locations, or a count
// names the warehouse; because the locations go first, the database also refuses while a layer
// lies at one of them. Nothing changes then.
void delete_warehouse(Database& db, qint64 wh_id);

// Locations whose warehouse exists, ordered by warehouse code, then location code.
std::vector<LocationListRow> list_locations(Database& db);
std::optional<LocationRecord> load_location(Database& db, qint64 loc_id);
// Why the location may not move to another warehouse (it holds stock, or a document or count
// names it), or an empty text when it may (or does not move). The one rule for every path
// that changes a location's warehouse.
QString location_move_problem(Database& db, qint64 loc_id, qint64 new_wh_id);
// Throws DatabaseError with location_move_problem's text when the location may not move.
qint64 save_location(Database& db, const LocationRecord& location);
// In one transaction: the stock layers at the location, then the location. Refused with
// RecordInUseError while a document line or count line refers to the location.
void delete_location(Database& db, qint64 loc_id);

}  // namespace tarvo
