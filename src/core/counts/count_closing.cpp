/*
 * Closes an inventory count in one transaction: stores the typed quantities, deals with lines left
 * uncounted, posts the correction and only then marks and records the count as closed. Each early
 * return commits too, so a refusal for uncounted lines or outdated data keeps the quantities
 * already stored while the count stays open.
 */
#include "core/counts/count_closing.h"

#include "core/audit/audit_records.h"
#include "core/db/database.h"

namespace tarvo {

CountClosing close_count(Database& db, qint64 count_id, const std::vector<CountedLine>& counted,
                         const CountClosingOptions& options)
{
    CountClosing closing;
    TransactionGuard transaction(db);
    const std::optional<CountHeader> count = get_count(db, count_id);
    if (!count) {
        transaction.commit();
        return closing;
    }
    if (count->status == COUNT_CLOSED) {
        transaction.commit();
        closing.outcome = CountClosing::Outcome::AlreadyClosed;
        return closing;
    }
    if (count_line_total(db, count_id) == 0) {
        transaction.commit();
        closing.outcome = CountClosing::Outcome::NoLines;
        return closing;
    }
    // The counted quantities as the user last saw them. The correction computes every line's
    // variance and value from the stored quantities; only a refusal computes them here, so that
    // the lines left open show what was counted.
    std::vector<CountedLine> stored = counted;
    store_counted_quantities(db, stored);

    // Read after the store above, so that a line typed just now is not reported as uncounted.
    std::vector<qint64> uncounted;
    db.for_each_row(
        QStringLiteral("SELECT id FROM inventory_lines WHERE count_id = ? AND counted_qty IS NULL ORDER BY id"),
        {count_id}, [&uncounted](const Row& row) { uncounted.push_back(row.integer(QStringLiteral("id"))); });
    if (!uncounted.empty()) {
        if (!options.uncounted_as_zero) {
            recalc_count_lines(db, counted);
            transaction.commit();
            closing.outcome = CountClosing::Outcome::Uncounted;
            closing.uncounted = static_cast<int>(uncounted.size());
            return closing;
        }
        std::vector<CountedLine> found_empty;
        for (const qint64 line_id : uncounted) {
            found_empty.push_back({line_id, 0.0});
        }
        store_counted_quantities(db, found_empty);
        // Added so that the recalculation after an outdated correction covers the zeroed lines as
        // well.
        stored.insert(stored.end(), found_empty.begin(), found_empty.end());
    }

    closing.correction = post_count_correction(db, count_id, options.refresh_outdated);
    if (closing.correction.outcome == CountCorrectionResult::Outcome::Outdated) {
        recalc_count_lines(db, stored);
        transaction.commit();
        closing.outcome = CountClosing::Outcome::Outdated;
        return closing;
    }
    // Reached only once the correction was not refused as outdated; marking earlier would leave a
    // closed count without its correction.
    mark_count_closed(db, count_id);
    record_count_closed(db, count_id);
    transaction.commit();
    closing.outcome = CountClosing::Outcome::Closed;
    return closing;
}

}  // namespace tarvo
