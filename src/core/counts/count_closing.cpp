#include "core/counts/count_closing.h"

#include "core/db/database.h"

namespace tarvo {

CountClosing close_count(Database& db, qint64 count_id, const std::vector<CountedLine>& counted)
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
    recalc_count_lines(db, counted);
    closing.correction = post_count_correction(db, count_id);
    mark_count_closed(db, count_id);
    transaction.commit();
    closing.outcome = CountClosing::Outcome::Closed;
    return closing;
}

}  // namespace tarvo
