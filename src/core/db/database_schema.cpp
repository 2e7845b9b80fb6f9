#include "core/db/database_schema.h"

#include "core/base/console.h"
#include "core/db/database.h"
#include "core/storage/storage_connection.h"
#include "core/db/stock_moves_schema.h"

#include <QHash>
#include <algorithm>
#include <QStringList>

namespace tarvo {

namespace {

const char* const CREATE_CORE_TABLES = R"SQL(
CREATE TABLE IF NOT EXISTS items (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    code TEXT UNIQUE NOT NULL,
    name TEXT NOT NULL,
    type TEXT NOT NULL,
    uom TEXT NOT NULL,
    pallet_flag INTEGER DEFAULT 0,
    bulk_flag INTEGER DEFAULT 0,
    group_id INTEGER,
    barcode TEXT,
    min_qty REAL DEFAULT 0,
    max_qty REAL DEFAULT 0,
    standard_packaging TEXT,
    created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    updated_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP
);
CREATE TABLE IF NOT EXISTS warehouses (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    code TEXT UNIQUE NOT NULL,
    name TEXT NOT NULL,
    address TEXT,
    created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP
);
CREATE TABLE IF NOT EXISTS locations (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    wh_id INTEGER NOT NULL,
    code TEXT NOT NULL,
    zone TEXT,
    row TEXT,
    level TEXT,
    bin TEXT,
    created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    FOREIGN KEY (wh_id) REFERENCES warehouses(id),
    UNIQUE (wh_id, code)
);
CREATE TABLE IF NOT EXISTS stock_layers (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    item_id INTEGER NOT NULL,
    wh_id INTEGER NOT NULL,
    loc_id INTEGER,
    lot TEXT,
    qty_in REAL NOT NULL CHECK (qty_in > 0),
    qty_out REAL DEFAULT 0 CHECK (qty_out >= 0),
    unit_cost REAL NOT NULL CHECK (unit_cost >= 0),
    currency TEXT DEFAULT 'USD',
    date_in TIMESTAMP NOT NULL,
    expiry_date TIMESTAMP,
    source_doc_id INTEGER,
    source_line_id INTEGER,
    created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    FOREIGN KEY (item_id) REFERENCES items(id),
    FOREIGN KEY (wh_id) REFERENCES warehouses(id),
    FOREIGN KEY (loc_id) REFERENCES locations(id),
    FOREIGN KEY (source_doc_id) REFERENCES documents(id),
    FOREIGN KEY (source_line_id) REFERENCES doc_lines(id),
    CHECK (qty_out <= qty_in)
);
CREATE TABLE IF NOT EXISTS documents (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    doc_type TEXT NOT NULL,
    doc_no TEXT UNIQUE NOT NULL,
    date TIMESTAMP NOT NULL,
    wh_from INTEGER,
    wh_to INTEGER,
    note TEXT,
    source_count_id INTEGER,
    created_by TEXT,
    created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    cost_method TEXT,
    FOREIGN KEY (wh_from) REFERENCES warehouses(id),
    FOREIGN KEY (wh_to) REFERENCES warehouses(id),
    FOREIGN KEY (source_count_id) REFERENCES inventory_counts(id)
);
CREATE TABLE IF NOT EXISTS doc_lines (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    doc_id INTEGER NOT NULL,
    item_id INTEGER NOT NULL,
    loc_from INTEGER,
    loc_to INTEGER,
    lot TEXT,
    qty REAL NOT NULL,
    unit_price REAL,
    currency TEXT DEFAULT 'USD',
    created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    request_row INTEGER,
    FOREIGN KEY (doc_id) REFERENCES documents(id),
    FOREIGN KEY (item_id) REFERENCES items(id),
    FOREIGN KEY (loc_from) REFERENCES locations(id),
    FOREIGN KEY (loc_to) REFERENCES locations(id)
);
CREATE TABLE IF NOT EXISTS inventory_counts (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    doc_no TEXT UNIQUE NOT NULL,
    wh_id INTEGER NOT NULL,
    status TEXT DEFAULT 'OPEN',
    date_start TIMESTAMP NOT NULL,
    date_close TIMESTAMP,
    mode_blind INTEGER DEFAULT 0,
    created_by TEXT,
    created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    FOREIGN KEY (wh_id) REFERENCES warehouses(id)
);
CREATE TABLE IF NOT EXISTS inventory_lines (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    count_id INTEGER NOT NULL,
    item_id INTEGER NOT NULL,
    loc_id INTEGER,
    lot TEXT,
    system_qty REAL DEFAULT 0,
    counted_qty REAL,
    variance_qty REAL DEFAULT 0,
    variance_value REAL DEFAULT 0,
    created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    FOREIGN KEY (count_id) REFERENCES inventory_counts(id),
    FOREIGN KEY (item_id) REFERENCES items(id),
    FOREIGN KEY (loc_id) REFERENCES locations(id)
);
)SQL";

const char* const CREATE_OTHER_TABLES = R"SQL(
CREATE TABLE IF NOT EXISTS partners (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    code TEXT UNIQUE NOT NULL,
    name TEXT NOT NULL,
    type TEXT,
    address TEXT,
    contact TEXT,
    created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP
);
CREATE TABLE IF NOT EXISTS users (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    username TEXT UNIQUE NOT NULL,
    password_hash TEXT NOT NULL,
    full_name TEXT,
    role TEXT DEFAULT 'USER',
    active INTEGER DEFAULT 1,
    created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP
);
CREATE TABLE IF NOT EXISTS settings (
    key TEXT PRIMARY KEY,
    value TEXT,
    updated_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP
);
)SQL";

// Every consumption of a layer, one row per consuming line and layer: what the line took, and
// the layer's source_line_id before it (so that reversing in any order restores the link).
// A row without layer_id holds the part of a line that no stock covered (count shortages).
const char* const CREATE_CONSUMPTIONS = R"SQL(
CREATE TABLE IF NOT EXISTS stock_consumptions (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    layer_id INTEGER,
    line_id INTEGER NOT NULL,
    qty REAL NOT NULL CHECK (qty > 0),
    previous_line_id INTEGER,
    created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    FOREIGN KEY (layer_id) REFERENCES stock_layers(id),
    FOREIGN KEY (line_id) REFERENCES doc_lines(id)
);
CREATE INDEX IF NOT EXISTS idx_stock_consumptions_layer ON stock_consumptions(layer_id);
CREATE INDEX IF NOT EXISTS idx_stock_consumptions_line ON stock_consumptions(line_id);
)SQL";

// The change log has no foreign keys: it outlives the documents and records it names.
const char* const CREATE_CHANGE_LOG = R"SQL(
CREATE TABLE IF NOT EXISTS change_log (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    at TIMESTAMP NOT NULL,
    who TEXT NOT NULL,
    kind TEXT NOT NULL,
    what TEXT NOT NULL,
    doc_no TEXT,
    items TEXT,
    snapshot TEXT,
    prev_hash TEXT NOT NULL,
    hash TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS idx_change_log_kind ON change_log(kind, id);
)SQL";

const char* const CREATE_INDEXES = R"SQL(
CREATE INDEX IF NOT EXISTS idx_items_code ON items(code);
CREATE INDEX IF NOT EXISTS idx_items_barcode ON items(barcode);
CREATE INDEX IF NOT EXISTS idx_stock_layers_item ON stock_layers(item_id, wh_id, date_in);
CREATE INDEX IF NOT EXISTS idx_stock_layers_date ON stock_layers(date_in, item_id, wh_id);
CREATE INDEX IF NOT EXISTS idx_doc_lines_doc ON doc_lines(doc_id);
CREATE INDEX IF NOT EXISTS idx_locations_wh ON locations(wh_id);
CREATE INDEX IF NOT EXISTS idx_stock_layers_open
    ON stock_layers(item_id, wh_id, loc_id, lot, date_in, qty_in, qty_out, unit_cost, currency) WHERE qty_out < qty_in;
CREATE INDEX IF NOT EXISTS idx_stock_layers_open_date ON stock_layers(date_in) WHERE qty_out < qty_in;
CREATE INDEX IF NOT EXISTS idx_documents_date ON documents(date, id);
)SQL";

// Reversal and document deletion find layers by the line or document that made them; these
// columns may come from an upgrade, so the indexes follow it.
const char* const CREATE_SOURCE_INDEXES = R"SQL(
CREATE INDEX IF NOT EXISTS idx_stock_layers_source_line ON stock_layers(source_line_id);
CREATE INDEX IF NOT EXISTS idx_stock_layers_source_doc ON stock_layers(source_doc_id);
CREATE INDEX IF NOT EXISTS idx_documents_source_count ON documents(source_count_id);
)SQL";

// Deleting an item, warehouse or location makes SQLite look for rows that still refer to it
// (the foreign keys) and the deletion itself finds the item's or place's layers: without these
// each of those looks reads the whole table. The last one serves the key figures: the items
// with a minimum quantity, without reading the items table; the one after it the stock expiring
// soon, without reading the open layers. Files of older versions get them
// on opening, each as far as their columns allow.
const char* const CREATE_REFERENCE_INDEXES = R"SQL(
CREATE INDEX IF NOT EXISTS idx_doc_lines_item ON doc_lines(item_id);
CREATE INDEX IF NOT EXISTS idx_doc_lines_loc_from ON doc_lines(loc_from) WHERE loc_from IS NOT NULL;
CREATE INDEX IF NOT EXISTS idx_doc_lines_loc_to ON doc_lines(loc_to) WHERE loc_to IS NOT NULL;
CREATE INDEX IF NOT EXISTS idx_inventory_lines_item ON inventory_lines(item_id);
CREATE INDEX IF NOT EXISTS idx_inventory_lines_loc ON inventory_lines(loc_id) WHERE loc_id IS NOT NULL;
CREATE INDEX IF NOT EXISTS idx_inventory_counts_wh ON inventory_counts(wh_id);
CREATE INDEX IF NOT EXISTS idx_stock_layers_wh ON stock_layers(wh_id);
CREATE INDEX IF NOT EXISTS idx_stock_layers_loc ON stock_layers(loc_id) WHERE loc_id IS NOT NULL;
CREATE INDEX IF NOT EXISTS idx_documents_wh_from ON documents(wh_from) WHERE wh_from IS NOT NULL;
CREATE INDEX IF NOT EXISTS idx_documents_wh_to ON documents(wh_to) WHERE wh_to IS NOT NULL;
CREATE INDEX IF NOT EXISTS idx_documents_type_date ON documents(doc_type, date, id);
CREATE INDEX IF NOT EXISTS idx_items_minimum ON items(id, min_qty) WHERE min_qty > 0;
CREATE INDEX IF NOT EXISTS idx_stock_layers_open_expiry ON stock_layers(expiry_date, currency, qty_in, qty_out, unit_cost)
    WHERE qty_out < qty_in AND expiry_date IS NOT NULL;
)SQL";

// The stock reads are answered from these two indexes alone, so their cost follows the stock
// on hand (and, for the latest receipt of a pair, one seek in the pair index) rather than the
// size of the layers table; the receipt-date index names each layer's pair, so the pairs received
// lately are one range of it. Picking layers to consume orders by +date_in, so that the pair
// index's date order does not draw it away from the partial index of the open layers. Files
// made with the older forms get these.
void widen_stock_indexes(Database& db)
{
    const struct {
        const char* name;
        const char* current_form;  // a part of its columns that only the current form has
    } widened[] = {{"idx_stock_layers_item", "wh_id, date_in)"},
                   {"idx_stock_layers_date", "date_in, item_id"},
                   {"idx_stock_layers_open", "currency"}};
    for (const auto& index : widened) {
        const QString name = QString::fromLatin1(index.name);
        const std::vector<SchemaObject> objects = db.storage().schema_objects();
        const auto found = std::find_if(objects.begin(), objects.end(), [&](const SchemaObject& object) {
            return object.type == QLatin1String("index") && object.name == name;
        });
        if (found != objects.end() && !found->sql.contains(QLatin1String(index.current_form))) {
            db.execute_script(QStringLiteral("DROP INDEX %1").arg(QLatin1String(index.name)));
        }
    }
    db.execute_script(QString::fromUtf8(CREATE_INDEXES));
}

// Each upgrade step is best effort: a file that refuses it keeps working without the column, and
// the console says which step was left out and why.
template <typename Step>
void try_upgrade(const QString& what, Step step)
{
    try {
        step();
    } catch (const DatabaseError& error) {
        console_line(QStringLiteral("Database upgrade left out (%1): %2").arg(what, error.message()));
    }
}

struct DescribedObject {
    QString type;
    QString sql;          // indexes: their CREATE text, which tells the current form from older ones
    QStringList columns;  // tables
};

using SchemaDescription = QHash<QString, DescribedObject>;

SchemaDescription describe_schema(Database& db)
{
    SchemaDescription objects;
    StorageConnection& storage = db.storage();
    for (const SchemaObject& found : storage.schema_objects()) {
        // Triggers by name only: a file that lacks one (or has an earlier one by another name)
        // is upgraded.
        if (found.type != QLatin1String("table") && found.type != QLatin1String("index")
            && found.type != QLatin1String("trigger")) {
            continue;
        }
        DescribedObject object{found.type, found.sql, {}};
        if (object.type == QLatin1String("table")) {
            for (const TableColumn& column : storage.table_columns(found.name)) {
                object.columns << column.name;
            }
        }
        objects.insert(found.name, object);
    }
    return objects;
}

// What create_schema makes, read once from a fresh in-memory database.
const SchemaDescription& current_schema()
{
    static const SchemaDescription reference = [] {
        Database memory(QStringLiteral(":memory:"));
        return describe_schema(memory);
    }();
    return reference;
}

}  // namespace

bool schema_is_current(Database& db)
{
    if (db.path() == QLatin1String(":memory:")) {
        return false;  // the reference itself is built this way
    }
    const SchemaDescription actual = describe_schema(db);
    const SchemaDescription& wanted = current_schema();
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) {
        const auto found = actual.constFind(it.key());
        if (found == actual.cend() || found->type != it->type) {
            return false;
        }
        if (it->type == QLatin1String("index") && found->sql != it->sql) {
            return false;
        }
        for (const QString& column : it->columns) {
            if (!found->columns.contains(column)) {
                return false;
            }
        }
    }
    return true;
}

bool table_has_column(Database& db, const char* table, const char* column)
{
    for (const TableColumn& found : db.storage().table_columns(QLatin1String(table))) {
        if (found.name == QLatin1String(column)) {
            return true;
        }
    }
    return false;
}

void create_schema(Database& db)
{
    db.execute_script(QString::fromUtf8(CREATE_CORE_TABLES));

    try_upgrade(QStringLiteral("inventory_lines.lot"), [&] {
        if (!table_has_column(db, "inventory_lines", "lot")) {
            db.execute_script(QStringLiteral("ALTER TABLE inventory_lines ADD COLUMN lot TEXT"));
        }
    });

    db.execute_script(QString::fromUtf8(CREATE_OTHER_TABLES));
    widen_stock_indexes(db);

    try_upgrade(QStringLiteral("stock_layers.source_doc_id, source_line_id"), [&] {
        if (!table_has_column(db, "stock_layers", "source_doc_id")) {
            db.execute_script(QStringLiteral("ALTER TABLE stock_layers ADD COLUMN source_doc_id INTEGER"));
        }
        if (!table_has_column(db, "stock_layers", "source_line_id")) {
            db.execute_script(QStringLiteral("ALTER TABLE stock_layers ADD COLUMN source_line_id INTEGER"));
        }
    });

    try_upgrade(QStringLiteral("documents.source_count_id"), [&] {
        if (!table_has_column(db, "documents", "source_count_id")) {
            db.execute_script(QStringLiteral("ALTER TABLE documents ADD COLUMN source_count_id INTEGER"));
        }
    });

    // How an exit was priced, and which requested line each stored line belongs to (an issue
    // line is stored once per currency): what taking a document's lines again needs.
    if (!table_has_column(db, "documents", "cost_method")) {
        db.execute_script(QStringLiteral("ALTER TABLE documents ADD COLUMN cost_method TEXT"));
    }
    if (!table_has_column(db, "doc_lines", "request_row")) {
        db.execute_script(QStringLiteral("ALTER TABLE doc_lines ADD COLUMN request_row INTEGER"));
    }

    try_upgrade(QStringLiteral("source indexes"), [&] { db.execute_script(QString::fromUtf8(CREATE_SOURCE_INDEXES)); });
    // One by one: a file of an older version may lack a column; it keeps the others.
    for (const QString& index : QString::fromUtf8(CREATE_REFERENCE_INDEXES).split(QLatin1Char(';'))) {
        if (!index.trimmed().isEmpty()) {
            try_upgrade(index.simplified(), [&] { db.execute_script(index); });
        }
    }

    // Files written before this table existed get it empty; their consumptions fall back to
    // the source_line_id links.
    db.execute_script(QString::fromUtf8(CREATE_CONSUMPTIONS));

    // Files of earlier versions start their log empty at the first opening.
    db.execute_script(QString::fromUtf8(CREATE_CHANGE_LOG));
    create_stock_moves(db);
}

}  // namespace tarvo
