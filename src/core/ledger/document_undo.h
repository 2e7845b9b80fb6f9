#pragma once
// Taking a document out of the ledger as if it had never been posted.
//
// The ledger is the documents posted in their order (their ids). Removing one changes what
// every later issue of the same stock would have taken first in, first out, so those issues
// are taken again: every later exit, transfer and count shortage line that takes from a place
// the document touched is given back (newest first), the document's own effect is undone, and
// then the given-back lines take their stock again in their order. A transfer taken again
// brings its destination place into the same treatment. Places nobody touched keep their
// history as it is.

#include "core/db/database.h"
#include "core/valuation/stock_value.h"

#include <QString>
#include <vector>

namespace tarvo {

// A later document whose value changed because it took its stock again.
struct CostChange {
    qint64 doc_id = 0;
    QString doc_no;
    MoneyByCurrency before;
    MoneyByCurrency after;
};

// "IZ-2: 100.00 USD → 50.00 USD" (each currency of either side).
QString cost_change_text(const CostChange& change);

// The deletion is refused because later documents used stock that nothing else can cover, or
// because stock of an earlier version cannot be given back exactly. The message names them.
class StockUsedLaterError : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

// Undoes the document's stock effect, takes the later issues of its places again, and deletes
// its lines and the document. Runs inside the caller's transaction (the caller rolls back on
// any error). Throws StockUsedLaterError for the refusals above, DatabaseError otherwise.
std::vector<CostChange> undo_document(Database& db, qint64 doc_id);

}  // namespace tarvo
