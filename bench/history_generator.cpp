// Writes a database with ten years of history for the benchmarks, shaped as the program itself
// would have written it: entries into the locations of their own warehouse, lots with expiry
// dates, exits and transfers that consume the layers first in, first out (each consumption with
// its record and the layer's link moved to the consuming line, as posting does), counts with
// their corrections, and names that a common search finds. Stocked items keep their newest
// layers open behind a long consumed history. All with bulk SQL in one transaction.

#include "history_generator.h"

#include "core/db/database.h"
#include "core/storage/storage_connection.h"

namespace bench {

namespace {

// Returns the highest id in the table, or 0 when it is empty: MAX over no rows still yields one
// row holding NULL, which COALESCE turns into 0, so front() has a row to read. The name goes into
// the SQL as text, because a table name cannot be a bound value.
qint64 max_id(tarvo::Database& db, const char* table)
{
    return db.execute_query(QStringLiteral("SELECT COALESCE(MAX(id), 0) AS id FROM %1").arg(QLatin1String(table)))
        .front()
        .integer(QStringLiteral("id"));
}

// The history, step by step. %1 warehouses, %2 locations, %3 items, %4 entry layers, %5 entry
// documents, %6 exit documents, %7 transfer documents. The item of line n moves by one with
// each round of items (n / items), so that an item's receipts fall into every warehouse. Entry line n makes layer n; a transfer
// of layer n is line %4 + n and makes layer %4 + n; the exit that empties layer m is line
// 2 * %4 + m. Exit k is a correction of count k / 100 when k is a multiple of 100.
const char* const HISTORY = R"SQL(
WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < %1)
INSERT INTO warehouses (id, code, name, address) SELECT n, 'WH' || n, 'Magacin ' || n, 'Ulica ' || n FROM s;

WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < %2)
INSERT INTO locations (id, wh_id, code, zone, row, level, bin)
SELECT n, 1 + (n - 1) % %1, 'R' || substr('0000' || n, length('0000' || n) - 3), 'Z' || (n % 4), n % 20, n % 5, n % 10 FROM s;
-- Each warehouse's receiving dock: where transfers put what they bring, so that their layers
-- never share a place with older stock (first in, first out then holds there too).
WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < %1)
INSERT INTO locations (id, wh_id, code, zone) SELECT %2 + n, n, 'PRIJEM-' || n, 'PRIJEM' FROM s;

WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < %3)
INSERT INTO items (id, code, name, type, uom, pallet_flag, bulk_flag, min_qty, barcode)
SELECT n, 'ART' || substr('000000' || n, length('000000' || n) - 5),
  CASE n % 8 WHEN 0 THEN 'Boja' WHEN 1 THEN 'Vijak' WHEN 2 THEN 'Kabl' WHEN 3 THEN 'Ploča' WHEN 4 THEN 'Matica'
    WHEN 5 THEN 'Cev' WHEN 6 THEN 'Lanac' ELSE 'Šraf' END
  || CASE (n / 8) % 5 WHEN 0 THEN ' bela ' WHEN 1 THEN ' crna ' WHEN 2 THEN ' M8 ' WHEN 3 THEN ' inox ' ELSE ' ' END || n,
  CASE n % 3 WHEN 0 THEN 'MAT' WHEN 1 THEN 'FG' ELSE 'OS' END, 'kom', CASE WHEN n % 7 = 0 THEN 1 ELSE 0 END,
  CASE WHEN n % 11 = 0 THEN 1 ELSE 0 END,
  CASE WHEN n % 5 = 0 THEN 20 ELSE 0 END, '860' || substr('0000000000' || n, length('0000000000' || n) - 9) FROM s;

WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < %5)
INSERT INTO documents (id, doc_type, doc_no, date, wh_to, note, created_by)
SELECT n, 'ENTRY', 'UL-' || n, datetime('now', '-' || (87600 - n * 87600 / %5) || ' hours'), 1 + n % %1,
  CASE WHEN n % 10 = 0 THEN 'Dobavljač ' || (n % 37) END, 'SYSTEM' FROM s;

WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < %6)
INSERT INTO documents (id, doc_type, doc_no, date, wh_from, created_by)
SELECT %5 + n, CASE WHEN n % 100 = 0 THEN 'CORRECTION' ELSE 'EXIT' END,
  CASE WHEN n % 100 = 0 THEN 'KOR-' ELSE 'IZ-' END || n,
  datetime('now', '-' || (87360 - n * 87360 / %6) || ' hours'), 1 + n % %1, 'SYSTEM' FROM s;

WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < %7)
INSERT INTO documents (id, doc_type, doc_no, date, wh_from, wh_to, created_by)
SELECT %5 + %6 + n, 'TRANSFER', 'TR-' || n, datetime('now', '-' || (87480 - n * 87480 / %7) || ' hours'),
  1 + n % %1, 1 + (n + 1) % %1, 'SYSTEM' FROM s;

-- The counts whose shortages the corrections posted.
WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < %6 / 100)
INSERT INTO inventory_counts (id, doc_no, wh_id, status, date_start, date_close, created_by)
SELECT n, 'POP-' || n, d.wh_from, 'CLOSED', datetime(d.date, '-1 day'), d.date, 'SYSTEM'
FROM s JOIN documents d ON d.id = %5 + 100 * n;
UPDATE documents SET source_count_id = (id - %5) / 100 WHERE doc_type = 'CORRECTION';

-- Entry lines: each into its document's warehouse, half of them at one of its locations.
WITH RECURSIVE s(n) AS (SELECT CAST(1 AS BIGINT) UNION ALL SELECT n + 1 FROM s WHERE n < %4),
  l AS (SELECT n, 1 + (n - 1) * %5 / %4 AS doc, 1 + (n * 7919 + n / %3) % %3 AS item FROM s)
INSERT INTO doc_lines (id, doc_id, item_id, loc_to, lot, qty, unit_price, currency)
SELECT n, doc, item,
  CASE WHEN n % 2 = 0 THEN NULL ELSE 1 + doc % %1 + %1 * ((n * 31) % (%2 / %1)) END,
  CASE WHEN item % 6 = 0 THEN 'LOT' || (doc % 997) END,
  10 + n % 50, 1.5 + (n % 400) / 4.0, CASE WHEN item % 13 = 0 THEN 'EUR' ELSE 'USD' END FROM l;

INSERT INTO stock_layers (id, item_id, wh_id, loc_id, lot, qty_in, qty_out, unit_cost, currency, date_in,
  expiry_date, source_doc_id, source_line_id)
SELECT dl.id, dl.item_id, d.wh_to, dl.loc_to, dl.lot, dl.qty, 0, dl.unit_price, dl.currency, d.date,
  CASE WHEN dl.lot IS NOT NULL THEN datetime(d.date, '+730 days') END, d.id, dl.id
FROM doc_lines dl JOIN documents d ON d.id = dl.doc_id;

-- What stays: 17 items in 20 hold stock in the newest layer of each of their warehouses (a
-- few in the two newest); every older layer was consumed, so first in, first out holds.
CREATE TEMP TABLE fate AS
SELECT id, item_id, wh_id, date_in, qty_in,
  ROW_NUMBER() OVER (PARTITION BY item_id, wh_id ORDER BY date_in DESC, id DESC) AS newest
FROM stock_layers;
CREATE TEMP TABLE taken (layer_id INTEGER PRIMARY KEY, qty DOUBLE PRECISION, by_transfer INTEGER);
INSERT INTO taken
SELECT id, CASE WHEN item_id % 20 < 17 AND newest = 1 THEN CAST(qty_in AS INTEGER) / 2 ELSE qty_in END,
  CASE WHEN id % 25 = 0 AND NOT (item_id % 20 < 17 AND newest <= 2) THEN 1 ELSE 0 END
FROM fate
WHERE NOT (item_id % 20 < 17 AND (newest = 1 AND (item_id % 20 < 5 OR id % 3 != 0) OR newest = 2 AND item_id % 20 < 5));

-- Transfers: the whole layer to the next warehouse, on a transfer dated after its receipt.
CREATE TEMP TABLE moved (origin INTEGER PRIMARY KEY, doc INTEGER, wh_to INTEGER, date TEXT);
INSERT INTO moved
SELECT origin, doc, (SELECT wh_to FROM documents WHERE id = doc) AS wh_to, (SELECT date FROM documents WHERE id = doc) AS date
FROM (SELECT origin, %5 + %6 + k0 + ((wh_id - 1 - k0 % %1) % %1 + %1) % %1 AS doc
      FROM (SELECT f.id AS origin, f.wh_id,
              MIN(%7 - %1 + 1, MAX(1, CAST(trunc((julianday(f.date_in) - julianday('now') + 3645) * %7 / 3645) AS INTEGER) + 1)) AS k0
            FROM fate f JOIN taken k ON k.layer_id = f.id AND k.by_transfer = 1) firsts) picked;
INSERT INTO doc_lines (id, doc_id, item_id, loc_from, loc_to, lot, qty, unit_price, currency)
SELECT %4 + m.origin, m.doc, sl.item_id, sl.loc_id, %2 + m.wh_to, sl.lot, sl.qty_in, sl.unit_cost, sl.currency
FROM moved m JOIN stock_layers sl ON sl.id = m.origin;
INSERT INTO stock_layers (id, item_id, wh_id, loc_id, lot, qty_in, qty_out, unit_cost, currency, date_in,
  expiry_date, source_doc_id, source_line_id)
SELECT %4 + m.origin, sl.item_id, m.wh_to, %2 + m.wh_to, sl.lot, sl.qty_in, 0, sl.unit_cost, sl.currency, m.date,
  sl.expiry_date, m.doc, %4 + m.origin
FROM moved m JOIN stock_layers sl ON sl.id = m.origin;
INSERT INTO stock_consumptions (layer_id, line_id, qty, previous_line_id)
SELECT m.origin, %4 + m.origin, sl.qty_in, sl.source_line_id FROM moved m JOIN stock_layers sl ON sl.id = m.origin;
UPDATE stock_layers SET qty_out = qty_in, source_line_id = %4 + id WHERE id IN (SELECT origin FROM moved);
-- The moved stock leaves its new warehouse by an exit later.
INSERT INTO taken SELECT %4 + origin, (SELECT qty_in FROM stock_layers WHERE id = %4 + origin), 0 FROM moved;

-- Exits: one line per consumed layer, on an exit of its warehouse dated after its receipt.
CREATE TEMP TABLE issued (layer_id INTEGER PRIMARY KEY, qty DOUBLE PRECISION, doc INTEGER);
INSERT INTO issued
SELECT layer_id, qty, %5 + k0 + ((wh_id - 1 - k0 % %1) % %1 + %1) % %1 AS doc
FROM (SELECT k.layer_id, k.qty, sl.wh_id,
        MIN(%6 - %1 + 1, MAX(1, CAST(trunc((julianday(sl.date_in) - julianday('now') + 3640) * %6 / 3640) AS INTEGER) + 2)) AS k0
      FROM taken k JOIN stock_layers sl ON sl.id = k.layer_id WHERE k.by_transfer = 0) firsts;
INSERT INTO doc_lines (id, doc_id, item_id, loc_from, lot, qty, unit_price, currency)
SELECT 2 * %4 + i.layer_id, i.doc, sl.item_id, sl.loc_id, sl.lot, i.qty, sl.unit_cost, sl.currency
FROM issued i JOIN stock_layers sl ON sl.id = i.layer_id;
INSERT INTO stock_consumptions (layer_id, line_id, qty, previous_line_id)
SELECT i.layer_id, 2 * %4 + i.layer_id, i.qty, sl.source_line_id FROM issued i JOIN stock_layers sl ON sl.id = i.layer_id;
UPDATE stock_layers SET qty_out = (SELECT qty_out + i.qty FROM issued i WHERE i.layer_id = stock_layers.id),
  source_line_id = 2 * %4 + id
WHERE id IN (SELECT layer_id FROM issued);

-- The count lines behind each correction: counted short by what the correction took.
INSERT INTO inventory_lines (count_id, item_id, loc_id, lot, system_qty, counted_qty, variance_qty, variance_value)
SELECT d.source_count_id, dl.item_id, dl.loc_from, dl.lot, dl.qty + 5, 5, -dl.qty, -dl.qty * dl.unit_price
FROM doc_lines dl JOIN documents d ON d.id = dl.doc_id WHERE d.doc_type = 'CORRECTION';

DROP TABLE fate; DROP TABLE taken; DROP TABLE moved; DROP TABLE issued;
)SQL";

// A second copy of every fully consumed layer, with the lines that made, moved and consumed it
// and its consumption records, and of every document, all dated ten years earlier.
void double_consumed_history(tarvo::Database& db)
{
    const QString D = QString::number(max_id(db, "documents"));
    const QString LN = QString::number(max_id(db, "doc_lines"));
    const QString L = QString::number(max_id(db, "stock_layers"));
    // Only layers with qty_out equal to qty_in are copied, so the stock on hand stays the same.
    // The exact comparison holds because the generator sets both from the same number. The table
    // copied gathers the line ids first; OR IGNORE is needed since one line arrives by several
    // routes, such as a transfer line that consumes one layer and makes the next. The limits id <=
    // %1 and id <= %3 keep the statements from picking up the rows they insert. Copied corrections
    // keep pointing at the original counts, which are not copied.
    db.execute_script(
        QStringLiteral(
            "BEGIN;"
            "INSERT INTO documents (id, doc_type, doc_no, date, wh_from, wh_to, note, source_count_id, created_by) "
            "SELECT id + %1, doc_type, doc_no || '-S', datetime(date, '-3650 days'), wh_from, wh_to, note, "
            "  source_count_id, created_by FROM documents WHERE id <= %1;"
            "CREATE TEMP TABLE copied (id INTEGER PRIMARY KEY);"
            "INSERT OR IGNORE INTO copied SELECT source_line_id FROM stock_layers WHERE qty_out = qty_in "
            "  AND source_line_id IS NOT NULL;"
            "INSERT OR IGNORE INTO copied SELECT sc.line_id FROM stock_consumptions sc "
            "  JOIN stock_layers sl ON sl.id = sc.layer_id WHERE sl.qty_out = sl.qty_in;"
            "INSERT OR IGNORE INTO copied SELECT sc.previous_line_id FROM stock_consumptions sc "
            "  JOIN stock_layers sl ON sl.id = sc.layer_id WHERE sl.qty_out = sl.qty_in "
            "  AND sc.previous_line_id IS NOT NULL;"
            "INSERT INTO doc_lines (id, doc_id, item_id, loc_from, loc_to, lot, qty, unit_price, currency) "
            "SELECT dl.id + %2, dl.doc_id + %1, dl.item_id, dl.loc_from, dl.loc_to, dl.lot, dl.qty, dl.unit_price, "
            "  dl.currency FROM doc_lines dl JOIN copied c ON c.id = dl.id;"
            "INSERT INTO stock_layers (id, item_id, wh_id, loc_id, lot, qty_in, qty_out, unit_cost, currency, "
            "  date_in, expiry_date, source_doc_id, source_line_id) "
            "SELECT id + %3, item_id, wh_id, loc_id, lot, qty_in, qty_in, unit_cost, currency, "
            "  datetime(date_in, '-3650 days'), datetime(expiry_date, '-3650 days'), source_doc_id + %1, "
            "  source_line_id + %2 FROM stock_layers WHERE id <= %3 AND qty_out = qty_in;"
            "INSERT INTO stock_consumptions (layer_id, line_id, qty, previous_line_id) "
            "SELECT sc.layer_id + %3, sc.line_id + %2, sc.qty, sc.previous_line_id + %2 FROM stock_consumptions sc "
            "JOIN stock_layers sl ON sl.id = sc.layer_id WHERE sl.id <= %3 AND sl.qty_out = sl.qty_in ORDER BY sc.id;"
            "DROP TABLE copied;"
            "COMMIT;")
            .arg(D, LN, L));
}

}  // namespace

// Leaves size untouched when the name is unknown, so a caller must look at the result before using
// it. The values below follow the field order of HistorySize: items, warehouses, locations,
// layers, documents.
bool history_size(const QString& name, HistorySize& size)
{
    // The SQL builds on relations between these numbers. Line n names item 1 + (n * 7919 + n /
    // items) % items, and 7919 shares no factor with 200, 2000 or 20000, so each full round of
    // lines names every item once. Locations divided by warehouses gives the places per warehouse,
    // here 10, and must not be 0, as the SQL takes a remainder by it.
    if (name == QLatin1String("tiny")) {
        size = {200, 2, 20, 5000, 1500};
    } else if (name == QLatin1String("small")) {
        size = {2000, 2, 200, 50000, 15000};
    } else if (name == QLatin1String("large")) {
        // At this size (n - 1) * entries reaches about 135 billion and n * 7919 nearly 8 billion,
        // both beyond 32 bits; that is why the series for the entry lines starts from a BIGINT.
        // There are 50 entry layers per item here, against 25 in the smaller sizes.
        size = {20000, 5, 2000, 1000000, 300000};
    } else {
        return false;
    }
    return true;
}

void generate_history(tarvo::Database& db, const HistorySize& size, bool double_history)
{
    // 45 % entries, 45 % exits (one in a hundred of them a count's correction), 10 % transfers.
    const int entries = size.documents * 45 / 100;
    // An exit line takes the first exit from number k0 on that belongs to its layer's warehouse:
    // with 2 warehouses, k0 = 7 and warehouse 1 it is exit 8, since 1 + 8 % 2 = 1. k0 is capped at
    // exits - warehouses + 1, so the choice stays inside the exits provided there are at least as
    // many of them as warehouses. Transfers are chosen the same way.
    const int exits = size.documents * 45 / 100;
    // The remainder, so that the three kinds add up to size.documents whatever the divisions drop:
    // 1500 gives 675, 675 and 150, while 1501 gives 151 transfers. Transfer k leads from warehouse
    // 1 + k % warehouses to the next one, so it takes at least two warehouses for stock to change
    // place.
    const int transfers = size.documents - entries - exits;
    QString sql = QStringLiteral("BEGIN;") + QString::fromUtf8(HISTORY) + QStringLiteral("COMMIT;");
    // Each arg() call replaces all occurrences of the lowest-numbered marker left, so the values
    // must stand in the order of %1 to %7. A remainder by a plain number in the SQL needs a space
    // after its percent sign: "n % 20" is left alone, but "n %20" would be read as marker 20.
    for (const int value : {size.warehouses, size.locations, size.items, size.layers, entries, exits, transfers}) {
        sql = sql.arg(value);
    }
    db.execute_script(sql);
    // The copy reads the final qty_out and the source lines as the exits left them, so it can only
    // follow the finished script. It runs in a transaction of its own.
    if (double_history) {
        double_consumed_history(db);
    }
    // Comes after both scripts, because the copy also writes explicit ids, above those of the
    // first one.
    db.storage().follow_bulk_write();  // the rows brought their own ids
}

}  // namespace bench
