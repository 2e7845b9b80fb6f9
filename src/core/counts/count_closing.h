#pragma once
// Closing a count: the counted quantities as the user last saw them are stored, the
// differences are posted and the count is marked closed, all in one transaction, so a failure
// anywhere leaves the count open and the stock as it was.

#include "core/counts/count_correction.h"
#include "core/counts/inventory_count.h"

#include <vector>

namespace tarvo {

class Database;

struct CountClosingOptions {
    bool refresh_outdated = false;   // re-read the system quantity of outdated lines and close
    bool uncounted_as_zero = false;  // lines nobody counted were found empty
};

struct CountClosing {
    enum class Outcome {
        CountMissing,   // nothing done
        AlreadyClosed,  // nothing done
        NoLines,        // nothing done
        Uncounted,      // `uncounted` lines have no counted quantity; not closed
        Outdated,       // `correction.outdated` lists them; not closed
        Closed,         // `correction` tells what was posted
    };
    Outcome outcome = Outcome::CountMissing;
    int uncounted = 0;
    CountCorrectionResult correction;
};

// Stores the given counted quantities (the lines of the table, in its order), posts the
// correction and marks the count closed. A refusal (Uncounted, Outdated) keeps the stored
// quantities and changes nothing else. Throws DatabaseError after rolling everything back.
CountClosing close_count(Database& db, qint64 count_id, const std::vector<CountedLine>& counted,
                         const CountClosingOptions& options = {});

}  // namespace tarvo
