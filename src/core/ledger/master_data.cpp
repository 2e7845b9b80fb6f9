/*
 * Lists, loads, saves and deletes items, warehouses and locations, and hands each change to the
 * audit records. Reads go through one converter per record type, which takes columns by name. A
 * save checks text lengths first, then updates the row if the record has an id and inserts one
 * otherwise. A delete checks for use, records the deletion, and removes dependent rows before the
 * record itself. In saves and deletes the audit call and the data change share one transaction,
 * committed as the last step.
 */
#include "core/ledger/master_data.h"

#include "core/audit/audit_records.h"
#include "core/db/database.h"
#include "core/db/record_usage.h"

#include <initializer_list>
#include <utility>

namespace tarvo {

namespace {

// Only a truly empty text becomes NULL; blanks are kept as they are. Use trimmed_or_null where a
// blank text should count as nothing.
QVariant text_or_null(const QString& text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

QVariant trimmed_or_null(const QString& text)
{
    return text_or_null(text.trimmed());
}

// Refuses the first text of a record that is longer than its column allows.
void check_lengths(std::initializer_list<std::pair<const char*, const QString*>> fields)
{
    for (const auto& field : fields) {
        // Fields are checked in the order given, so when two are too long the message names the
        // earlier one. The name in the list also selects the limit, so it must be one that
        // master_text_limit knows or the general limit applies.
        const QString problem = length_problem(QLatin1String(field.first), *field.second);
        if (!problem.isEmpty()) {
            throw DatabaseError(problem);
        }
    }
}

QString text_of(const Row& row, const char* column)
{
    return row.text(QLatin1String(column));
}

// Needs every column of ITEM_COLUMNS in the row. Because the id is set, passing the record to
// save_item updates the row instead of inserting a second one.
ItemRecord item_from(const Row& row)
{
    ItemRecord item;
    item.id = row.integer(QStringLiteral("id"));
    item.code = text_of(row, "code");
    item.name = text_of(row, "name");
    item.type = text_of(row, "type");
    item.uom = text_of(row, "uom");
    // The flags are stored as 0 or 1; any other number also reads as set.
    item.pallet = row.integer(QStringLiteral("pallet_flag")) != 0;
    item.bulk = row.integer(QStringLiteral("bulk_flag")) != 0;
    item.barcode = text_of(row, "barcode");
    item.min_qty = row.real(QStringLiteral("min_qty"));
    item.max_qty = row.real(QStringLiteral("max_qty"));
    item.standard_packaging = text_of(row, "standard_packaging");
    return item;
}

WarehouseRecord warehouse_from(const Row& row)
{
    WarehouseRecord warehouse;
    warehouse.id = row.integer(QStringLiteral("id"));
    warehouse.code = text_of(row, "code");
    warehouse.name = text_of(row, "name");
    warehouse.address = text_of(row, "address");
    return warehouse;
}

// The query must supply the location's own code under the name "code", which matters when the
// warehouse is joined in.
LocationRecord location_from(const Row& row)
{
    LocationRecord location;
    location.id = row.integer(QStringLiteral("id"));
    location.wh_id = row.integer(QStringLiteral("wh_id"));
    location.code = text_of(row, "code");
    location.zone = text_of(row, "zone");
    location.row = text_of(row, "row");
    location.level = text_of(row, "level");
    location.bin = text_of(row, "bin");
    return location;
}

// Shared by the list and the single load, so both fill the same fields. A column newly read in
// item_from has to be added here too; the order is free because values are read by name.
const QString ITEM_COLUMNS =
    QStringLiteral("id, code, name, type, uom, pallet_flag, bulk_flag, barcode, min_qty, max_qty, standard_packaging");

}  // namespace

// Joins the type and the letters and digits of the code, in upper case after the type, and keeps
// the first 13 characters. An empty type with code " ab-12/3 " gives MATAB123; with code
// ABCDEFGHIJKL it gives MATABCDEFGHIJ.
QString generate_barcode(const QString& type_code, const QString& code)
{
    const QString trimmed = code.trimmed();
    // A blank code gives no barcode, not even the type alone; save_item stores such an empty text
    // as NULL.
    if (trimmed.isEmpty()) {
        return QString();
    }
    QString cleaned;
    // Goes by whole code points, since a letter outside the basic plane is two UTF-16 units and
    // neither half would count as a letter on its own.
    for (const uint ch : trimmed.toUcs4()) {
        if (QChar::isLetterOrNumber(ch)) {
            cleaned += QString::fromUcs4(&ch, 1);
        }
    }
    const QString type = type_code.isEmpty() ? QStringLiteral("MAT") : type_code;
    // Cut by characters, not by UTF-16 units.
    const QVector<uint> chars = (type + cleaned.toUpper()).toUcs4();
    // The cut follows the change to upper case because that can lengthen the text (ß becomes SS),
    // and the limit has to hold for the final text.
    return QString::fromUcs4(chars.constData(), std::min(chars.size(), 13));
}

std::vector<ItemRecord> list_items(Database& db)
{
    std::vector<ItemRecord> items;
    // Only the fixed column list is put into the statement text; values go in as bound parameters.
    db.for_each_row(QStringLiteral("SELECT %1 FROM items ORDER BY code").arg(ITEM_COLUMNS), {},
                    [&](const Row& row) { items.push_back(item_from(row)); });
    return items;
}

std::optional<ItemRecord> load_item(Database& db, qint64 item_id)
{
    const Rows rows =
        db.execute_query(QStringLiteral("SELECT %1 FROM items WHERE id = ?").arg(ITEM_COLUMNS), {item_id});
    if (rows.empty()) {
        return std::nullopt;
    }
    return item_from(rows.front());
}

// Any name other than code and name, a mistyped one included, gets the limit of 500.
int master_text_limit(const QString& column)
{
    if (column == QLatin1String("code")) {
        return 50;
    }
    if (column == QLatin1String("name")) {
        return 200;
    }
    return 500;
}

// An empty result means the text fits. Surrounding blanks are not counted and the limit itself is
// allowed: a code of 50 passes, one of 51 is refused.
QString length_problem(const QString& column, const QString& value)
{
    const int limit = master_text_limit(column);
    const int length = value.trimmed().size();
    if (length <= limit) {
        return QString();
    }
    return QStringLiteral("Polje \"%1\" može imati najviše %2 znakova (uneto: %3)").arg(column).arg(limit).arg(length);
}

qint64 save_item(Database& db, const ItemRecord& item)
{
    // Checked before the transaction opens, so a text that is too long is refused with nothing
    // begun.
    check_lengths({{"code", &item.code},
                   {"name", &item.name},
                   {"type", &item.type},
                   {"uom", &item.uom},
                   {"barcode", &item.barcode},
                   {"standard_packaging", &item.standard_packaging}});
    // The order serves both statements below; the UPDATE appends the id for its WHERE. A null uom
    // is turned into an empty but non-null text, while an empty barcode or packaging goes the
    // other way and becomes NULL.
    const Params values{item.code.trimmed(),
                        item.name.trimmed(),
                        item.type,
                        item.uom.isNull() ? QString(QLatin1String("")) : item.uom,
                        item.pallet ? 1 : 0,
                        item.bulk ? 1 : 0,
                        text_or_null(item.barcode),
                        item.min_qty,
                        item.max_qty,
                        text_or_null(item.standard_packaging)};
    TransactionGuard transaction(db);
    if (item.id) {
        // The old values must be read before the UPDATE overwrites them; record_master_changed
        // receives them as the state before the change.
        const QJsonObject before = master_snapshot(db, QStringLiteral("items"), *item.id);
        Params params = values;
        params << *item.id;
        db.execute_query(QStringLiteral("UPDATE items SET code = ?, name = ?, type = ?, uom = ?, pallet_flag = ?, "
                                        "bulk_flag = ?, barcode = ?, min_qty = ?, max_qty = ?, standard_packaging = ?, "
                                        "updated_at = CURRENT_TIMESTAMP WHERE id = ?"),
                         params);
        // Called after the UPDATE and before the commit, so the new values are already in the row
        // and the entry belongs to the same transaction.
        record_master_changed(db, QStringLiteral("items"), *item.id, before);
        transaction.commit();
        return *item.id;
    }
    const qint64 id =
        db.execute_insert(QStringLiteral("INSERT INTO items (code, name, type, uom, pallet_flag, bulk_flag, barcode, "
                                         "min_qty, max_qty, standard_packaging) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                          values);
    // The audit record needs the new id, so it can only follow the insert.
    record_master_created(db, QStringLiteral("items"), id);
    transaction.commit();
    return id;
}

void delete_item(Database& db, qint64 item_id)
{
    TransactionGuard transaction(db);
    // Comes before the audit record and the deletes, so an error thrown here ends the call before
    // anything is changed.
    ensure_unused(db, RecordKind::Item, item_id);
    // Recorded while the row still exists, since its values cannot be read once it is deleted.
    record_master_deleted(db, QStringLiteral("items"), item_id);
    // Consumptions are found through the item's layers, so they must go first: with the layers
    // gone the subquery would match nothing and the consumptions would stay behind.
    db.execute_query(QStringLiteral("DELETE FROM stock_consumptions WHERE layer_id IN "
                                    "(SELECT id FROM stock_layers WHERE item_id = ?)"),
                     {item_id});
    db.execute_query(QStringLiteral("DELETE FROM stock_layers WHERE item_id = ?"), {item_id});
    db.execute_query(QStringLiteral("DELETE FROM items WHERE id = ?"), {item_id});
    transaction.commit();
}

std::vector<WarehouseRecord> list_warehouses(Database& db)
{
    std::vector<WarehouseRecord> warehouses;
    db.for_each_row(QStringLiteral("SELECT id, code, name, address FROM warehouses ORDER BY code"), {},
                    [&](const Row& row) { warehouses.push_back(warehouse_from(row)); });
    return warehouses;
}

std::optional<WarehouseRecord> load_warehouse(Database& db, qint64 wh_id)
{
    const Rows rows =
        db.execute_query(QStringLiteral("SELECT id, code, name, address FROM warehouses WHERE id = ?"), {wh_id});
    if (rows.empty()) {
        return std::nullopt;
    }
    return warehouse_from(rows.front());
}

// Returns the id of the stored row, the given one after an update or the new one after an insert.
qint64 save_warehouse(Database& db, const WarehouseRecord& warehouse)
{
    check_lengths({{"code", &warehouse.code}, {"name", &warehouse.name}, {"address", &warehouse.address}});
    // Code and name are stored trimmed, the address as typed unless it is empty, which becomes
    // NULL.
    const Params values{warehouse.code.trimmed(), warehouse.name.trimmed(), text_or_null(warehouse.address)};
    TransactionGuard transaction(db);
    if (warehouse.id) {
        // Read ahead of the UPDATE for the same reason as in save_item: afterwards the old values
        // are gone.
        const QJsonObject before = master_snapshot(db, QStringLiteral("warehouses"), *warehouse.id);
        Params params = values;
        params << *warehouse.id;
        db.execute_query(QStringLiteral("UPDATE warehouses SET code = ?, name = ?, address = ? WHERE id = ?"), params);
        record_master_changed(db, QStringLiteral("warehouses"), *warehouse.id, before);
        transaction.commit();
        return *warehouse.id;
    }
    const qint64 id =
        db.execute_insert(QStringLiteral("INSERT INTO warehouses (code, name, address) VALUES (?, ?, ?)"), values);
    record_master_created(db, QStringLiteral("warehouses"), id);
    transaction.commit();
    return id;
}

// The warehouse's locations and layers are removed with it. Its own row goes last because those
// rows refer to it by wh_id.
void delete_warehouse(Database& db, qint64 wh_id)
{
    TransactionGuard transaction(db);
    ensure_unused(db, RecordKind::Warehouse, wh_id);
    record_master_deleted(db, QStringLiteral("warehouses"), wh_id);
    db.execute_query(QStringLiteral("DELETE FROM locations WHERE wh_id = ?"), {wh_id});
    // As in delete_item, the consumptions have to go while the layers that lead to them still
    // exist.
    db.execute_query(QStringLiteral("DELETE FROM stock_consumptions WHERE layer_id IN "
                                    "(SELECT id FROM stock_layers WHERE wh_id = ?)"),
                     {wh_id});
    db.execute_query(QStringLiteral("DELETE FROM stock_layers WHERE wh_id = ?"), {wh_id});
    db.execute_query(QStringLiteral("DELETE FROM warehouses WHERE id = ?"), {wh_id});
    transaction.commit();
}

std::vector<LocationListRow> list_locations(Database& db)
{
    std::vector<LocationListRow> locations;
    // The warehouse columns get their own aliases because both tables have a code, and
    // location_from reads the location's by that name. The inner join leaves out a location whose
    // warehouse row does not exist.
    db.for_each_row(QStringLiteral("SELECT l.id, l.wh_id, l.code, l.zone, l.row, l.level, l.bin, "
                                   "w.code AS wh_code, w.name AS wh_name "
                                   "FROM locations l JOIN warehouses w ON w.id = l.wh_id ORDER BY w.code, l.code"),
                    {}, [&](const Row& row) {
                        locations.push_back({location_from(row), text_of(row, "wh_code"), text_of(row, "wh_name")});
                    });
    return locations;
}

std::optional<LocationRecord> load_location(Database& db, qint64 loc_id)
{
    const Rows rows = db.execute_query(
        QStringLiteral("SELECT id, wh_id, code, zone, row, level, bin FROM locations WHERE id = ?"), {loc_id});
    if (rows.empty()) {
        return std::nullopt;
    }
    return location_from(rows.front());
}

// An empty result means the move is allowed; otherwise the text is the message for the user.
QString location_move_problem(Database& db, qint64 loc_id, qint64 new_wh_id)
{
    const Rows current = db.execute_query(QStringLiteral("SELECT code, wh_id FROM locations WHERE id = ?"), {loc_id});
    // An unknown location or an unchanged warehouse is no move, so saving other fields of a
    // location in use stays possible.
    if (current.empty() || current.front().integer(QStringLiteral("wh_id")) == new_wh_id) {
        return QString();
    }
    // Layers carry their own warehouse and documents name both: a location that either refers
    // to would leave them behind in the old warehouse.
    const Rows uses = db.execute_query(
        QStringLiteral(
            "SELECT (SELECT COUNT(*) FROM stock_layers WHERE loc_id = ?1 AND qty_out < qty_in) AS stock, "
            "(SELECT COUNT(DISTINCT doc_id) FROM doc_lines WHERE loc_from = ?1 OR loc_to = ?1) AS documents, "
            "(SELECT COUNT(DISTINCT count_id) FROM inventory_lines WHERE loc_id = ?1) AS counts"),
        {loc_id});
    // The statement selects only counts, so it gives one row even when nothing refers to the
    // location.
    const Row& use = uses.front();
    // Any one kind of use blocks the move. A layer with 10 in and 10 out no longer counts as
    // stock, one with 7 out does; but a document line naming the location on either side, or a
    // count line, blocks it even when no stock is left.
    if (use.integer(QStringLiteral("stock")) == 0 && use.integer(QStringLiteral("documents")) == 0
        && use.integer(QStringLiteral("counts")) == 0) {
        return QString();
    }
    return QStringLiteral("Lokacija \"%1\" ima zalihe ili se pojavljuje u dokumentima ili popisima; "
                          "ne može preći u drugo skladište.")
        .arg(current.front().text(QStringLiteral("code")));
}

qint64 save_location(Database& db, const LocationRecord& location)
{
    check_lengths({{"code", &location.code},
                   {"zone", &location.zone},
                   {"row", &location.row},
                   {"level", &location.level},
                   {"bin", &location.bin}});
    // Only a stored location can have stock or documents tied to it, so a new one skips the check.
    if (location.id) {
        const QString problem = location_move_problem(db, *location.id, location.wh_id);
        if (!problem.isEmpty()) {
            throw DatabaseError(problem);
        }
    }
    // The optional parts are trimmed here and a blank one becomes NULL, so blanks alone are not
    // stored as a zone or bin.
    const Params values{location.wh_id,
                        location.code.trimmed(),
                        trimmed_or_null(location.zone),
                        trimmed_or_null(location.row),
                        trimmed_or_null(location.level),
                        trimmed_or_null(location.bin)};
    TransactionGuard transaction(db);
    if (location.id) {
        // Taken before the UPDATE so that a changed warehouse shows its old wh_id in the audit
        // record.
        const QJsonObject before = master_snapshot(db, QStringLiteral("locations"), *location.id);
        Params params = values;
        params << *location.id;
        db.execute_query(
            QStringLiteral("UPDATE locations SET wh_id = ?, code = ?, zone = ?, row = ?, level = ?, bin = ? "
                           "WHERE id = ?"),
            params);
        record_master_changed(db, QStringLiteral("locations"), *location.id, before);
        transaction.commit();
        return *location.id;
    }
    const qint64 id = db.execute_insert(
        QStringLiteral("INSERT INTO locations (wh_id, code, zone, row, level, bin) VALUES (?, ?, ?, ?, ?, ?)"), values);
    record_master_created(db, QStringLiteral("locations"), id);
    transaction.commit();
    return id;
}

// Follows the order of delete_item: check, audit record, consumptions, layers, then the location
// that the layers name.
void delete_location(Database& db, qint64 loc_id)
{
    TransactionGuard transaction(db);
    ensure_unused(db, RecordKind::Location, loc_id);
    record_master_deleted(db, QStringLiteral("locations"), loc_id);
    db.execute_query(QStringLiteral("DELETE FROM stock_consumptions WHERE layer_id IN "
                                    "(SELECT id FROM stock_layers WHERE loc_id = ?)"),
                     {loc_id});
    db.execute_query(QStringLiteral("DELETE FROM stock_layers WHERE loc_id = ?"), {loc_id});
    db.execute_query(QStringLiteral("DELETE FROM locations WHERE id = ?"), {loc_id});
    transaction.commit();
}

}  // namespace tarvo
