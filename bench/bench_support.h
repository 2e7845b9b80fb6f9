#pragma once
// Timing, statement capture and bare replay, and the report of the benchmarks.

#include <QString>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace tarvo {
class Database;
}

namespace bench {

using Clock = std::chrono::steady_clock;

double elapsed_ms(Clock::time_point start);
double median(std::vector<double> values);
// Milliseconds of one call.
double time_ms(const std::function<void()>& work);

// Processor time this thread used so far, in milliseconds.
double thread_cpu_ms();

// Wall and processor time of repeated runs: on a busy machine the wall time waits for the
// processor and the disk, the processor time shows the work itself.
struct Timings {
    std::vector<double> wall;
    std::vector<double> cpu;

    void time(const std::function<void()>& work);
    // "CPU 12.3 ms" (the median).
    QString cpu_note() const;
};

// VmHWM of this process in kB (the highest resident set so far).
long peak_rss_kb();

// The statements (with their bound values) the program runs on the connection during work.
std::vector<std::string> capture(tarvo::Database& db, const std::function<void()>& work);

// The statements the program runs during work, each with how often and how long it ran (its
// text without the bound values), the slowest first.
struct StatementCost {
    std::string sql;
    int runs = 0;
    double total_ms = 0;
};
std::vector<StatementCost> profile(tarvo::Database& db, const std::function<void()>& work);

// Prepares, steps through every row and finalizes each statement on a plain handle.
void run_bare(sqlite3* raw, const std::vector<std::string>& statements);

struct Result {
    QString name;
    double median_ms = 0;
    std::optional<double> baseline_ms;
    long peak_rss_kb = 0;
    QString note;  // shown after the figures, e.g. a goal or a change in %
};

// The table on standard output and the JSON file. Returns false when the file cannot be written.
bool write_report(const std::vector<Result>& results, const QString& database, int runs, const QString& json_path);

}  // namespace bench
