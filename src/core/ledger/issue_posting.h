#pragma once
// The one place where issue lines (an exit's, a transfer's, a count shortage's) take stock:
// posting a document and taking its lines again after an earlier document was deleted both
// come here, so both give the same layers, records and prices.

#include "core/ledger/posting.h"

#include <optional>
#include <vector>

namespace tarvo {

class Database;

// The document issue lines belong to, as far as taking stock needs it.
struct IssueDocument {
    qint64 doc_id = 0;
    bool transfer = false;
    qint64 wh_from = 0;
    std::optional<qint64> loc_from;
    qint64 wh_to = 0;  // transfers
    std::optional<qint64> loc_to;
    CostMethod cost_method = CostMethod::Fifo;
};

// One requested line of the document and where it is stored.
struct IssueRow {
    int row = 0;  // as the request numbers its lines, from 1
    IssueLine line;
    // Stored lines of this requested line to write again in place of new ones (taking a line
    // again after a deletion keeps its ids where the currencies allow); the caller deletes
    // those left over.
    std::vector<qint64> reuse;
};

struct IssueLineResult {
    std::vector<qint64> line_ids;  // one per currency, in the order of the first take of each
    double unfilled = 0;
};

// Checks that the layers cover every line (StockShortageError naming its row otherwise, unless
// the line has an UncoveredPrice; nothing is written then), then writes one document line per
// currency of what each line takes, the consumption records, and for transfers one destination
// layer per take. The lines take in their order, each seeing what the earlier ones left; a line
// sees only the layers of documents posted before its own. The work goes to the database in a
// few statements whatever the number of lines. Runs inside the caller's transaction.
std::vector<IssueLineResult> post_issue_lines(Database& db, const IssueDocument& document,
                                              const std::vector<IssueRow>& rows);

// The stored code of a cost method (documents.cost_method), and back.
QVariant cost_method_code(CostMethod method);
CostMethod cost_method_from_code(const QVariant& code);

}  // namespace tarvo
