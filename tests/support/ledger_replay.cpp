/*
 * Rebuilds a ledger by posting and turns a ledger into comparable text. replay_documents first
 * copies the master data, then reads each stored document, groups its lines back into the lines
 * once requested, and passes an entry, exit or transfer request to the posting functions. Layers
 * and consumption records are not copied, so those in the target come from posting alone.
 * ledger_snapshot can then be run on both databases and the two lists compared.
 */
#include "ledger_replay.h"

#include "core/ledger/posting.h"

#include <map>

using namespace tarvo;

namespace {

// Each SELECT lists its columns in the order of the INSERT below it, since the values are bound by
// position. Ids are kept because document lines name items and locations by them, and warehouses
// go before the locations that refer to them.
void copy_master_data(Database& from, Database& to)
{
    for (const Row& r : from.execute_query("SELECT id, code, name, type, uom FROM items ORDER BY id")) {
        to.execute_query("INSERT INTO items (id, code, name, type, uom) VALUES (?, ?, ?, ?, ?)", r.values().toList());
    }
    for (const Row& r : from.execute_query("SELECT id, code, name FROM warehouses ORDER BY id")) {
        to.execute_query("INSERT INTO warehouses (id, code, name) VALUES (?, ?, ?)", r.values().toList());
    }
    for (const Row& r : from.execute_query("SELECT id, wh_id, code FROM locations ORDER BY id")) {
        to.execute_query("INSERT INTO locations (id, wh_id, code) VALUES (?, ?, ?)", r.values().toList());
    }
}

// Rounding hides floating-point noise: 0.1 + 0.2 and 0.3 both give 0.300000. NULL gives a dash, so
// it stays distinct from zero.
QString number(const QVariant& v)
{
    return is_sql_null(v) ? QStringLiteral("-") : QString::number(v.toDouble(), 'f', 6);
}

QString text(const QVariant& v)
{
    return is_sql_null(v) ? QStringLiteral("-") : v.toString();
}

}  // namespace

void replay_documents(Database& from, Database& to)
{
    // The commit at the end is reached only when no posting has thrown.
    TransactionGuard transaction(to);
    copy_master_data(from, to);
    const Rows documents =
        from.execute_query("SELECT id, doc_type, doc_no, date, wh_from, wh_to, note, cost_method FROM documents "
                           "WHERE doc_type IN ('ENTRY', 'EXIT', 'TRANSFER') ORDER BY id");
    for (const Row& d : documents) {
        DocumentHead head;
        head.doc_no = d.text("doc_no");
        head.date = d.text("date");
        head.note = d.text("note");
        // One requested line per row: an issue line may be stored once per currency.
        std::map<qint64, Rows> rows;
        for (const Row& l :
             from.execute_query("SELECT * FROM doc_lines WHERE doc_id = ? ORDER BY id", {d.value("id")})) {
            // Rows with request_row 2 in two currencies share key 2. A row without one gets its
            // negated id as a key of its own: id 7 gives -7.
            const qint64 key = l.is_null("request_row") ? -l.integer("id") : l.integer("request_row");
            rows[key].push_back(l);
        }
        const QString type = d.text("doc_type");
        if (type == "ENTRY") {
            EntryRequest r;
            r.head = head;
            r.wh_to = d.integer("wh_to");
            for (const auto& [key, parts] : rows) {
                // Receipt rows are not merged, as each has its own price and currency.
                for (const Row& l : parts) {
                    // The expiry date is read from the layer this line created; with no such layer
                    // it stays null.
                    const Rows layer =
                        from.execute_query("SELECT expiry_date FROM stock_layers WHERE source_line_id = ? "
                                           "AND source_doc_id = ?",
                                           {l.value("id"), d.value("id")});
                    EntryLine line;
                    line.item_id = l.integer("item_id");
                    line.qty = l.real("qty");
                    line.unit_price = l.real("unit_price");
                    line.currency = l.text("currency");
                    line.lot = l.value("lot");
                    line.expiry_date = layer.empty() ? QVariant() : layer.front().value("expiry_date");
                    line.place = LinePlace{optional_id(l.value("loc_to"))};
                    r.lines.push_back(line);
                }
            }
            post_entry(to, r);
            continue;
        }
        std::vector<IssueLine> lines;
        std::optional<qint64> loc_to;
        for (const auto& [key, parts] : rows) {
            IssueLine line;
            // Item, lot and source place are taken from the first part for the whole group.
            line.item_id = parts.front().integer("item_id");
            line.lot = parts.front().value("lot");
            line.place = LinePlace{optional_id(parts.front().value("loc_from"))};
            // Parts of 3 and 2 are requested as 5 again, and posting decides afresh which layers
            // they come from.
            for (const Row& part : parts) {
                line.qty += part.real("qty");
            }
            // A transfer request has one destination place for all its lines; the last group's
            // value is the one used.
            loc_to = optional_id(parts.front().value("loc_to"));
            lines.push_back(line);
        }
        if (type == "EXIT") {
            ExitRequest r;
            r.head = head;
            r.wh_from = d.integer("wh_from");
            // Anything but AVG is posted as FIFO.
            r.cost_method = d.text("cost_method") == "AVG" ? CostMethod::Average : CostMethod::Fifo;
            r.lines = lines;
            post_exit(to, r);
        } else {
            TransferRequest r;
            r.head = head;
            r.wh_from = d.integer("wh_from");
            r.wh_to = d.integer("wh_to");
            r.loc_to = loc_to;
            r.lines = lines;
            post_transfer(to, r);
        }
    }
    transaction.commit();
}

QStringList ledger_snapshot(Database& db)
{
    // A layer is described by its document number and contents in place of its id, which may
    // differ between two files. Both queries using this text must alias stock_layers as sl. IFNULL
    // is needed because joining NULL with || makes the whole text NULL.
    const QString layer_text =
        "IFNULL((SELECT doc_no FROM documents WHERE id = sl.source_doc_id), '-') || ' ' || sl.item_id || ' ' || "
        "sl.wh_id || ' ' || IFNULL(sl.loc_id, '-') || ' ' || IFNULL(sl.lot, '-') || ' ' || "
        "printf('%.6f', sl.qty_in) || ' ' || printf('%.6f', sl.unit_cost) || ' ' || IFNULL(sl.currency, '-') || ' ' || "
        "sl.date_in";
    QStringList lines;
    for (const Row& r : db.execute_query("SELECT " + layer_text + " AS layer, sl.qty_out FROM stock_layers sl")) {
        lines << "layer " + r.text("layer") + " out " + number(r.value("qty_out"));
    }
    // The LEFT JOIN keeps consumption records without a layer, shown as (uncovered).
    for (const Row& r : db.execute_query(
             "SELECT d.doc_no, IFNULL(dl.request_row, -dl.id) AS row, IFNULL(dl.currency, '-') AS currency, sc.qty, "
             "CASE WHEN sl.id IS NULL THEN '(uncovered)' ELSE "
             + layer_text
             + " END AS layer "
               "FROM stock_consumptions sc JOIN doc_lines dl ON dl.id = sc.line_id JOIN documents d ON d.id = "
               "dl.doc_id "
               "LEFT JOIN stock_layers sl ON sl.id = sc.layer_id")) {
        lines << "take " + r.text("doc_no") + " row " + r.text("row") + " " + r.text("currency") + " from "
                     + r.text("layer") + " qty " + number(r.value("qty"));
    }
    for (const Row& r : db.execute_query(
             "SELECT d.doc_no, IFNULL(dl.request_row, -dl.id) AS row, dl.item_id, dl.loc_from, dl.loc_to, dl.lot, "
             "dl.qty, dl.unit_price, dl.currency FROM doc_lines dl JOIN documents d ON d.id = dl.doc_id")) {
        lines << "line " + r.text("doc_no") + " row " + r.text("row") + " item " + r.text("item_id") + " "
                     + text(r.value("loc_from")) + ">" + text(r.value("loc_to")) + " lot " + text(r.value("lot"))
                     + " qty " + number(r.value("qty")) + " at " + number(r.value("unit_price")) + " "
                     + text(r.value("currency"));
    }
    // The queries set no order, so the lists can be compared only once sorted.
    lines.sort();
    return lines;
}
