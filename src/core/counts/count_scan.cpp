/*
 * Books one scan onto a count: checks that the count is open, resolves the text to an item, picks
 * the location and lot, and lets save_count_line add the quantity there. The early exits before
 * the transaction write nothing and report why through the outcome. The total is read back only
 * after the commit.
 */
#include "core/counts/count_scan.h"

#include "core/counts/inventory_count.h"
#include "core/db/database.h"
#include "core/ledger/scan_lookup.h"

namespace tarvo {

CountScanResult count_scan(Database& db, const CountScan& scan)
{
    CountScanResult result;
    const std::optional<CountHeader> count = get_count(db, scan.count_id);
    if (!count || count->status != COUNT_OPEN) {
        result.outcome = CountScanResult::Outcome::Closed;
        return result;
    }
    const std::optional<ScanMatch> match = resolve_scan(db, scan.text);
    if (!match) {
        // The outcome still has its initial value, Unknown.
        return result;
    }
    std::optional<qint64> loc_id;
    QString lot;
    double qty = 1;
    const std::vector<CountLineRow> lines = load_count_lines(db, scan.count_id);
    if (match->from_label) {
        if (!match->wh_id || *match->wh_id != count->wh_id) {
            result.outcome = CountScanResult::Outcome::OtherWarehouse;
            return result;
        }
        if (!match->location_known) {
            result.outcome = CountScanResult::Outcome::UnknownPlace;
            return result;
        }
        loc_id = match->loc_id;
        lot = match->lot;
        // The printed quantity is used only when it is wanted, present and above zero; otherwise
        // the scan adds 1.
        if (scan.label_quantity && match->qty && *match->qty > 0) {
            qty = *match->qty;
        }
    } else {
        const CountLineRow* chosen = nullptr;
        for (const CountLineRow& line : lines) {
            if (line.item_id != match->item_id) {
                continue;
            }
            if (scan.line_hint && line.id == *scan.line_hint) {
                chosen = &line;
                break;
            }
            if (chosen == nullptr) {
                chosen = &line;
            }
        }
        if (chosen != nullptr) {
            // save_count_line finds the line by its place, not by id, so the chosen line's
            // location and lot are passed on.
            loc_id = chosen->loc_id;
            lot = chosen->lot.isValid() ? chosen->lot.toString().trimmed() : QString();
        }
    }
    TransactionGuard transaction(db);
    // No line id is given, which makes the save add to a line already at this place; passing an id
    // would overwrite its quantity.
    const CountLineSave saved = save_count_line(db, {scan.count_id, std::nullopt, match->item_id, loc_id, lot, qty});
    if (saved.outcome == CountLineSave::Outcome::CountMissing) {
        result.outcome = CountScanResult::Outcome::Closed;
        return result;
    }
    transaction.commit();
    result.outcome = CountScanResult::Outcome::Counted;
    result.line_id = saved.line_id;
    result.added = qty;
    const std::optional<CountLineRecord> line = get_count_line(db, saved.line_id);
    // With 4 already counted and 1 scanned, added is 1 and counted is 5. The scanned quantity
    // stands in if the line cannot be read back.
    result.counted = line && line->counted_qty ? *line->counted_qty : qty;
    const Rows item = db.execute_query(QStringLiteral("SELECT code FROM items WHERE id = ?"), {match->item_id});
    result.item_code = item.empty() ? QString() : item.front().text(QStringLiteral("code"));
    return result;
}

}  // namespace tarvo
