/*
 * Measures pieces of work for the benchmarks and reports the results. Work is passed in as a
 * function and timed by wall clock and by the processor time of the calling thread. SQLite's trace
 * hook records the statements run meanwhile, either with their values, in a form run_bare can
 * replay, or grouped by text with their total time. A connection holds one trace callback at a
 * time, so capture and profile must not be nested on the same database. The finished results go to
 * a table on standard output and to a JSON file.
 */
#include "bench_support.h"

#include "core/db/database.h"

#include <QFile>
#include <QTextStream>
#include "core/storage/sqlite/sqlite_connection.h"

#include <sqlite3.h>

namespace {

// The cast is to a reference, so a database whose storage is not SQLite throws std::bad_cast here.
// capture and profile therefore need an SQLite database.
sqlite3* sqlite_handle(tarvo::Database& db)
{
    return dynamic_cast<tarvo::SqliteConnection&>(db.storage()).handle();
}

}  // namespace

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>

namespace bench {

double elapsed_ms(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Takes a copy, so sorting leaves the caller's order alone. The values 3, 1, 2 give 2; 1, 2, 3, 10
// give 2.5, the mean of the middle two; an empty list gives 0.
double median(std::vector<double> values)
{
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double time_ms(const std::function<void()>& work)
{
    const auto start = Clock::now();
    work();
    return elapsed_ms(start);
}

// Counts the calling thread alone; work handed to other threads does not show up. A single reading
// means little, the difference between two is what counts.
double thread_cpu_ms()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

void Timings::time(const std::function<void()>& work)
{
    const double cpu_start = thread_cpu_ms();
    // The wall time is stored once the work has returned, so work that throws leaves no entry in
    // either list and the two stay the same length.
    wall.push_back(time_ms(work));
    cpu.push_back(thread_cpu_ms() - cpu_start);
}

QString Timings::cpu_note() const
{
    return QStringLiteral("CPU %1 ms").arg(median(cpu), 0, 'f', 1);
}

// Depends on Linux's /proc and returns 0 where the file or the line is not found. The value is a
// high-water mark that does not fall when memory is freed, so later scenarios also carry the peak
// of earlier ones.
long peak_rss_kb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            // Six characters skip the label; from "VmHWM:   51200 kB" the trimmed rest splits into
            // "51200" and "kB", and the first part is the number.
            return line.mid(6).trimmed().split(' ').front().toLong();
        }
    }
    return 0;
}

namespace {

struct StatementLog {
    std::vector<std::string> statements;

    static int on_trace(unsigned, void* self, void* stmt, void*)
    {
        // SQLite allocates the expanded text, so it must be released with sqlite3_free after the
        // copy. It can be null, for instance when memory runs out, and the statement is then left
        // out.
        char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(stmt));
        if (sql) {
            static_cast<StatementLog*>(self)->statements.emplace_back(sql);
            sqlite3_free(sql);
        }
        return 0;
    }
};

struct StatementTimes {
    std::map<std::string, StatementCost> by_sql;

    // Called as a statement finishes. The key is the text with its placeholders, so a statement
    // run 500 times with different values makes one entry with 500 runs. The time arrives in
    // nanoseconds: 2,500,000 adds 2.5 ms.
    static int on_profile(unsigned, void* self, void* stmt, void* ns)
    {
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(stmt));
        StatementCost& cost = static_cast<StatementTimes*>(self)->by_sql[sql ? sql : ""];
        cost.runs += 1;
        cost.total_ms += static_cast<double>(*static_cast<sqlite3_int64*>(ns)) / 1e6;
        return 0;
    }
};

QString json_text(QString text)
{
    // Backslashes have to be doubled first. In the other order, the backslash just put before a
    // quote would be doubled as well and the quote would end the string.
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    text.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

}  // namespace

std::vector<std::string> capture(tarvo::Database& db, const std::function<void()>& work)
{
    StatementLog log;
    sqlite3_trace_v2(sqlite_handle(db), SQLITE_TRACE_STMT, &StatementLog::on_trace, &log);
    work();
    // The callback holds a pointer to the local log, so it has to be removed before this function
    // returns.
    sqlite3_trace_v2(sqlite_handle(db), 0, nullptr, nullptr);
    return log.statements;
}

std::vector<StatementCost> profile(tarvo::Database& db, const std::function<void()>& work)
{
    StatementTimes times;
    sqlite3_trace_v2(sqlite_handle(db), SQLITE_TRACE_PROFILE, &StatementTimes::on_profile, &times);
    work();
    sqlite3_trace_v2(sqlite_handle(db), 0, nullptr, nullptr);
    std::vector<StatementCost> costs;
    // The callback fills in just the runs and the time; the text is the map's key and is copied
    // into each cost here.
    for (auto& entry : times.by_sql) {
        entry.second.sql = entry.first;
        costs.push_back(entry.second);
    }
    std::sort(costs.begin(), costs.end(),
              [](const StatementCost& a, const StatementCost& b) { return a.total_ms > b.total_ms; });
    return costs;
}

void run_bare(sqlite3* raw, const std::vector<std::string>& statements)
{
    if (raw == nullptr) {
        return;  // a server database: nothing to compare with
    }
    for (const std::string& sql : statements) {
        sqlite3_stmt* stmt = nullptr;
        // Compiles the first statement in each string, as no tail pointer is passed to reach a
        // second one. A failure ends the whole program, since a partial replay would give a
        // baseline that cannot be compared.
        if (sqlite3_prepare_v2(raw, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "bare SQL failed: %s\n", sqlite3_errmsg(raw));
            std::exit(1);
        }
        // The rows are thrown away, but stepping through them is what makes SQLite do the work
        // being measured.
        while (sqlite3_step(stmt) == SQLITE_ROW) {
        }
        sqlite3_finalize(stmt);
    }
}

bool write_report(const std::vector<Result>& results, const QString& database, int runs, const QString& json_path)
{
    std::printf("%-52s %10s %10s %7s %9s  %s\n", "scenario", "median ms", "bare ms", "ratio", "peak MB", "note");
    QFile json(json_path);
    // Opened before any result is printed, so when it fails, standard output holds just the
    // table's heading.
    if (!json.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "cannot write %s\n", json_path.toLocal8Bit().constData());
        return false;
    }
    QTextStream out(&json);
    out << "{\n  \"database\": " << json_text(database) << ",\n  \"runs\": " << runs << ",\n  \"scenarios\": [\n";
    for (size_t i = 0; i < results.size(); ++i) {
        const Result& r = results[i];
        // A ratio needs a baseline above zero: 12 ms against 4 ms gives 3.00. A baseline of
        // exactly 0 is still shown, with the ratio left out.
        const bool has_ratio = r.baseline_ms && *r.baseline_ms > 0;
        const QString baseline = r.baseline_ms ? QString::number(*r.baseline_ms, 'f', 3) : QStringLiteral("-");
        const QString ratio = has_ratio ? QString::number(r.median_ms / *r.baseline_ms, 'f', 2) : QStringLiteral("-");
        std::printf("%-52s %10.3f %10s %7s %9.1f  %s\n", r.name.toUtf8().constData(), r.median_ms,
                    baseline.toUtf8().constData(), ratio.toUtf8().constData(), r.peak_rss_kb / 1024.0,
                    r.note.toUtf8().constData());
        // The table's "-" is not a JSON value, so missing figures are written as null. The comma
        // is left off after the last entry, because JSON does not allow one there.
        out << "    {\"name\": " << json_text(r.name) << ", \"median_ms\": " << QString::number(r.median_ms, 'f', 3)
            << ", \"baseline_ms\": " << (r.baseline_ms ? baseline : QStringLiteral("null"))
            << ", \"ratio\": " << (has_ratio ? ratio : QStringLiteral("null")) << ", \"peak_rss_kb\": " << r.peak_rss_kb
            << ", \"note\": " << json_text(r.note) << "}" << (i + 1 < results.size() ? "," : "") << "\n";
    }
    out << "  ]\n}\n";
    std::printf("JSON written to %s\n", json_path.toLocal8Bit().constData());
    return true;
}

}  // namespace bench
