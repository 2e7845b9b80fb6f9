#pragma once
// The variance and value a count's line shows: counted - system, rounded, valued by the rules of
// count_costs. Many lines are recomputed together in a few statements whatever their number.

#include <QtGlobal>
#include <optional>
#include <vector>

namespace tarvo {

class Database;

struct LineVariance {
    double variance = 0;
    double value = 0;
    bool counted = false;  // false: the line has no counted quantity yet
};

// Recomputes and stores one line's variance (counted - system, rounded) and its value.
// counted_qty with no value uses the stored counted quantity; a line not counted yet has no
// variance. A missing line is written to the console and gives (0, 0); a failure is written to
// the console and thrown on as DatabaseError.
LineVariance recalc_count_line(Database& db, qint64 line_id, std::optional<double> counted_qty);

struct CountedLine {
    qint64 line_id = 0;
    std::optional<double> counted_qty;  // no value: keep the stored one
};
// Stores the counted quantities of the lines that carry one (rounded as recalc_count_line
// stores them; a line given twice keeps the later), without computing their variances. Throws
// DatabaseError.
void store_counted_quantities(Database& db, const std::vector<CountedLine>& lines);

// recalc_count_line for many lines, in one transaction: as if each were recomputed in turn (a
// line given twice ends with the later quantity). Results in the order given.
std::vector<LineVariance> recalc_count_lines(Database& db, const std::vector<CountedLine>& lines);

}  // namespace tarvo
