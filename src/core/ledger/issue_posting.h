#pragma once
// The one place where an issue line (an exit's, a transfer's, a count shortage's) takes stock:
// posting a document and taking its lines again after an earlier document was deleted both
// come here, so both give the same layers, records and prices.

#include "core/ledger/posting.h"

#include <optional>
#include <vector>

namespace tarvo {

class Database;

// The document an issue line belongs to, as far as taking stock needs it.
struct IssueDocument {
    qint64 doc_id = 0;
    bool transfer = false;
    qint64 wh_from = 0;
    std::optional<qint64> loc_from;
    qint64 wh_to = 0;  // transfers
    std::optional<qint64> loc_to;
    CostMethod cost_method = CostMethod::Fifo;
};

struct IssueLineResult {
    std::vector<qint64> line_ids;  // one per currency, in the order of the first take of each
    double unfilled = 0;
};

// Checks that the line's layers cover it (StockShortageError naming `row` otherwise, unless the
// line has an UncoveredPrice), then writes one document line per currency of what it takes
// (`request_row` = row), the consumption records, and for transfers one destination layer per
// take. Runs inside the caller's transaction.
// `reuse` names stored lines of the same requested line to write again in place of new ones
// (taking a line again after a deletion keeps its ids where the currencies allow).
IssueLineResult post_issue_line(Database& db, const IssueDocument& document, int row, const IssueLine& line,
                                const std::vector<qint64>& reuse = {});

// The stored code of a cost method (documents.cost_method), and back.
QVariant cost_method_code(CostMethod method);
CostMethod cost_method_from_code(const QVariant& code);

}  // namespace tarvo
