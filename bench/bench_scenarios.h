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

// Keeps the event loop running for this long.
void process_events_for(int ms);
// In a fresh process: the main window opened and shown, then the loads it starts by itself;
// prints the milliseconds to the first shown window, to the loaded stock view, and the peak
// memory in kB after every view was shown once and the background checks ended.
int probe_startup(const QString& path, Clock::time_point process_start);
// In a fresh process: the main window, then the documents list and the stock table each
// scrolled to their end, page by page as the views fetch them; prints the median and the
// slowest page in ms of each, the number of rows of each, and the peak memory in kB.
int probe_lists(const QString& path);

// Labels of a thousand stock lines.
std::vector<Result> labels(tarvo::Database& db, int runs);

// Counts of the largest warehouse: created with loading, closed at 5,000 lines and whole,
// counted quantities set for 5,000 places as the command line does; with the statements each
// ran, and the closing and the setting again on the doubled history when it is given.
std::vector<Result> counts(tarvo::Database& db, tarvo::Database* doubled, int runs, bool show_sql);

}  // namespace bench
