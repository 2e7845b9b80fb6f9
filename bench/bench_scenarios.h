#pragma once
// Scenarios kept apart from the main runner: each takes the database it works on (what it
// posts or adds it deletes again) and returns its results.

#include "bench_support.h"

#include <QString>
#include <vector>

namespace tarvo {
class Database;
}

namespace bench {

// Labels of a thousand stock lines.
std::vector<Result> labels(tarvo::Database& db, int runs);

// Counts of the largest warehouse: created with loading, closed at 5,000 lines and whole,
// counted quantities set for 5,000 places as the command line does; with the statements each
// ran, and the closing again on the doubled history when it is given.
std::vector<Result> counts(tarvo::Database& db, tarvo::Database* doubled, int runs, bool show_sql);

}  // namespace bench
