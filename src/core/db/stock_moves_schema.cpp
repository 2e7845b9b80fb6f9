#include "core/db/stock_moves_schema.h"

#include "core/base/console.h"
#include "core/db/database.h"
#include "core/storage/storage_connection.h"

namespace tarvo {

namespace {

const char* const CREATE_TABLE = R"SQL(
CREATE TABLE IF NOT EXISTS stock_pair_moves (
    item_id INTEGER NOT NULL,
    wh_id INTEGER NOT NULL,
    receipt_jd REAL,
    issue_jd REAL,
    stale INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (item_id, wh_id)
);
CREATE INDEX IF NOT EXISTS idx_stock_pair_moves_stale ON stock_pair_moves(item_id, wh_id) WHERE stale = 1;
)SQL";

// The later of a stored moment and a new one; an unreadable date (NULL) changes nothing.
#define TARVO_LATER(stored, incoming)                                                                                  \
    "CASE WHEN " incoming " IS NULL THEN " stored " WHEN " stored " IS NULL OR " incoming " > " stored                 \
    " THEN " incoming " ELSE " stored " END"

// Earlier files marked a pair stale at every deletion; the triggers that replace them only when
// the deleted layer or record may have held one of the pair's two moments.
const char* const DROP_OLD_TRIGGERS = R"SQL(
DROP TRIGGER IF EXISTS trg_stock_moves_layer_out;
DROP TRIGGER IF EXISTS trg_stock_moves_given_back;
)SQL";

// A deletion leaves a pair's moments as they are when what it removes came before them: the
// maximum stays where it is, and the pair need not be reckoned again. A layer that consumption
// records still point to takes their issues with it, so it always marks the pair.
const char* const CREATE_TRIGGERS = R"SQL(
CREATE TRIGGER IF NOT EXISTS trg_stock_moves_layer_in AFTER INSERT ON stock_layers BEGIN
    INSERT INTO stock_pair_moves (item_id, wh_id, receipt_jd) VALUES (NEW.item_id, NEW.wh_id, julianday(NEW.date_in))
    ON CONFLICT (item_id, wh_id) DO UPDATE SET receipt_jd = )SQL" TARVO_LATER("receipt_jd",
                                                                              "excluded.receipt_jd") R"SQL(;
END;
CREATE TRIGGER IF NOT EXISTS trg_stock_moves_layer_gone AFTER DELETE ON stock_layers BEGIN
    UPDATE stock_pair_moves SET stale = 1
    WHERE item_id = OLD.item_id AND wh_id = OLD.wh_id AND stale = 0
      AND (receipt_jd IS NULL OR NOT COALESCE(julianday(OLD.date_in) < receipt_jd, 1)
           OR EXISTS (SELECT 1 FROM stock_consumptions c WHERE c.layer_id = OLD.id));
END;
CREATE TRIGGER IF NOT EXISTS trg_stock_moves_layer_moved AFTER UPDATE OF item_id, wh_id, date_in ON stock_layers BEGIN
    UPDATE stock_pair_moves SET stale = 1 WHERE item_id = OLD.item_id AND wh_id = OLD.wh_id;
    INSERT INTO stock_pair_moves (item_id, wh_id, receipt_jd, stale)
    VALUES (NEW.item_id, NEW.wh_id, julianday(NEW.date_in), 1)
    ON CONFLICT (item_id, wh_id) DO UPDATE SET stale = 1;
END;
CREATE TRIGGER IF NOT EXISTS trg_stock_moves_taken AFTER INSERT ON stock_consumptions
WHEN NEW.layer_id IS NOT NULL BEGIN
    INSERT INTO stock_pair_moves (item_id, wh_id, issue_jd)
    SELECT sl.item_id, sl.wh_id,
           (SELECT julianday(d.date) FROM doc_lines dl JOIN documents d ON d.id = dl.doc_id WHERE dl.id = NEW.line_id)
    FROM stock_layers sl WHERE sl.id = NEW.layer_id
    ON CONFLICT (item_id, wh_id) DO UPDATE SET issue_jd = )SQL" TARVO_LATER("issue_jd", "excluded.issue_jd") R"SQL(;
END;
CREATE TRIGGER IF NOT EXISTS trg_stock_moves_returned AFTER DELETE ON stock_consumptions
WHEN OLD.layer_id IS NOT NULL BEGIN
    UPDATE stock_pair_moves SET stale = 1
    WHERE (item_id, wh_id) = (SELECT sl.item_id, sl.wh_id FROM stock_layers sl WHERE sl.id = OLD.layer_id)
      AND stale = 0
      AND (issue_jd IS NULL OR NOT COALESCE((SELECT julianday(d.date) FROM doc_lines dl JOIN documents d
                                             ON d.id = dl.doc_id WHERE dl.id = OLD.line_id) < issue_jd, 0));
END;
)SQL";

// A pair's two moments reckoned again from its layers and consumption records. Each document
// posted does it for a few stale pairs, inside its own transaction (nothing is written at
// reading): a posting pays a small bounded price, and the stale pairs that deletions leave are
// settled over the next postings.
#define TARVO_SETTLE_STALE                                                                                             \
    "UPDATE stock_pair_moves SET "                                                                                     \
    "receipt_jd = (SELECT MAX(julianday(b.date_in)) FROM stock_layers b "                                              \
    "WHERE b.item_id = stock_pair_moves.item_id AND b.wh_id = stock_pair_moves.wh_id), "                               \
    "issue_jd = (SELECT MAX(julianday(d.date)) FROM stock_layers b "                                                   \
    "CROSS JOIN stock_consumptions c ON c.layer_id = b.id "                                                            \
    "CROSS JOIN doc_lines dl ON dl.id = c.line_id CROSS JOIN documents d ON d.id = dl.doc_id "                         \
    "WHERE b.item_id = stock_pair_moves.item_id AND b.wh_id = stock_pair_moves.wh_id), "                               \
    "stale = 0 WHERE rowid IN (SELECT rowid FROM stock_pair_moves WHERE stale = 1 LIMIT 16)"

const char* const CREATE_SETTLE_TRIGGER =
    "CREATE TRIGGER IF NOT EXISTS trg_stock_moves_settle AFTER INSERT ON documents BEGIN " TARVO_SETTLE_STALE "; END;";

const char* const FILL = R"SQL(
INSERT INTO stock_pair_moves (item_id, wh_id, receipt_jd)
SELECT b.item_id, b.wh_id, MAX(julianday(b.date_in)) FROM stock_layers b GROUP BY b.item_id, b.wh_id;
INSERT INTO stock_pair_moves (item_id, wh_id, issue_jd)
SELECT b.item_id, b.wh_id, MAX(julianday(d.date)) FROM stock_consumptions c
CROSS JOIN stock_layers b ON b.id = c.layer_id
CROSS JOIN doc_lines dl ON dl.id = c.line_id CROSS JOIN documents d ON d.id = dl.doc_id
WHERE c.layer_id IS NOT NULL GROUP BY b.item_id, b.wh_id
ON CONFLICT (item_id, wh_id) DO UPDATE SET issue_jd = excluded.issue_jd;
)SQL";

bool has_table(Database& db)
{
    return db.storage().has_table(QStringLiteral("stock_pair_moves"));
}

}  // namespace

void create_stock_moves(Database& db)
{
    try {
        // Within the schema's own transaction.
        const bool fresh = !has_table(db);
        db.execute_script(QString::fromUtf8(CREATE_TABLE));
        db.execute_script(QString::fromUtf8(DROP_OLD_TRIGGERS));
        db.execute_script(QString::fromUtf8(CREATE_TRIGGERS));
        db.execute_script(QString::fromUtf8(CREATE_SETTLE_TRIGGER));
        if (fresh) {
            db.execute_script(QString::fromUtf8(FILL));
        }
    } catch (const DatabaseError& error) {
        // Readers then reckon every pair from its layers, as for a stale one.
        console_line(QStringLiteral("Database upgrade left out (stock_pair_moves): ") + error.message());
    }
}

void refill_stock_moves(Database& db)
{
    if (has_table(db)) {
        db.execute_query(QStringLiteral("DELETE FROM stock_pair_moves"));
        db.execute_script(QString::fromUtf8(FILL));
    }
}

void clear_stock_moves(Database& db)
{
    if (has_table(db)) {
        db.execute_query(QStringLiteral("DELETE FROM stock_pair_moves"));
    }
}

}  // namespace tarvo
