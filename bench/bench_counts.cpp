// Inventory counts on the largest warehouse: loading, setting counted quantities, closing.

#include "bench_scenarios.h"

#include "core/counts/count_closing.h"
#include "core/counts/count_correction.h"
#include "core/counts/inventory_count.h"
#include "core/db/database.h"

#include <QDate>

#include <algorithm>
#include <cstdio>

namespace bench {

namespace {

// close_counts and set_counts each fill the part they measure. The timings gain one entry per
// measured run, while the statement counts and `lines` are overwritten, so they describe the last
// run. `lines` stays 0 when no warehouse holds stock, and counts() takes that as its sign to stop.
struct CountFigures {
    std::vector<double> create_ms;
    Timings close;
    Timings set;
    quint64 close_statements = 0;
    quint64 set_statements = 0;
    int lines = 0;
};

// Statements and time of one piece of work.
quint64 counted(tarvo::Database& db, Timings& timings, const std::function<void()>& work)
{
    // The counter is read on both sides of the work, so the difference leaves out statements run
    // earlier on this connection, such as creating and trimming the count.
    const quint64 before = db.statements_run();
    timings.time(work);
    return db.statements_run() - before;
}

// Largest means the most stock layers with something left in them, not the greatest quantity.
// Returns 0 when every layer is used up or there are none, so callers must test for 0 before
// creating a count.
qint64 largest_warehouse(tarvo::Database& db)
{
    const tarvo::Rows largest =
        db.execute_query(QStringLiteral("SELECT wh_id, COUNT(*) AS n FROM stock_layers WHERE qty_out < qty_in "
                                        "GROUP BY wh_id ORDER BY n DESC LIMIT 1"));
    return largest.empty() ? 0 : largest.front().integer(QStringLiteral("wh_id"));
}

// Just create_count lies inside the timed part; filling in the request does not. With a null
// create_ms the count is created all the same and its time is dropped.
qint64 new_count(tarvo::Database& db, qint64 wh, const QString& doc_no, std::vector<double>* create_ms)
{
    tarvo::NewCountRequest request;
    request.doc_no = doc_no;
    request.wh_id = wh;
    request.date = QDate::currentDate();
    qint64 count_id = 0;
    const double ms = time_ms([&] { count_id = tarvo::create_count(db, request); });
    if (create_ms != nullptr) {
        create_ms->push_back(ms);
    }
    return count_id;
}

// The count's lines counted one below, at, or one above the system quantity, in table order.
std::vector<tarvo::CountedLine> counted_lines(tarvo::Database& db, qint64 count_id)
{
    std::vector<tarvo::CountedLine> lines;
    int i = 0;
    for (const tarvo::CountLineRow& line : tarvo::load_count_lines(db, count_id)) {
        // The remainder minus one runs -1, 0, +1 and starts over. Three lines with 10 in the
        // system are counted as 9, 10 and 11. The lower bound keeps a counted quantity from going
        // negative: a first line with 0 in the system gives 0, not -1.
        lines.push_back({line.id, std::max(0.0, line.system_qty + (i++ % 3) - 1)});
    }
    return lines;
}

void keep_first_lines(tarvo::Database& db, qint64 count_id, int n)
{
    // Keeps the n lowest line ids of this count; a count with n lines or fewer loses nothing. The
    // outer count_id condition is needed too, as without it the lines of all other counts would be
    // outside the kept set and be deleted.
    db.execute_query(QStringLiteral("DELETE FROM inventory_lines WHERE count_id = ? AND id NOT IN "
                                    "(SELECT id FROM inventory_lines WHERE count_id = ? ORDER BY id LIMIT ?)"),
                     {count_id, count_id, n});
}

// Closing counts of `lines` lines (all the warehouse holds when 0), `runs` times.
CountFigures close_counts(tarvo::Database& db, int runs, int lines, bool show_sql)
{
    CountFigures figures;
    const qint64 wh = largest_warehouse(db);
    if (wh == 0) {
        return figures;
    }
    for (int r = 0; r < runs; ++r) {
        // Rounds are numbered from 1, so three runs use BENCH-POPIS-1 to BENCH-POPIS-3. The next
        // call uses the same numbers again, which is one reason each round ends by deleting its
        // count.
        const qint64 count_id = new_count(db, wh, QStringLiteral("BENCH-POPIS-%1").arg(r + 1), &figures.create_ms);
        if (lines > 0) {
            keep_first_lines(db, count_id, lines);
        }
        // Read after the trimming, so it tells how many lines are really closed: a warehouse with
        // 1,200 lines reports 1,200 even when 5,000 were asked for.
        figures.lines = tarvo::count_line_total(db, count_id);
        const std::vector<tarvo::CountedLine> counted_now = counted_lines(db, count_id);
        // The first round goes through profile() instead of counted(), so it adds nothing to
        // figures.close or the statement count. Each statement's text is cut to 300 characters for
        // printing.
        if (show_sql && r == 0) {
            for (const StatementCost& cost : profile(db, [&] { tarvo::close_count(db, count_id, counted_now); })) {
                std::printf("%8.1f ms %6d x %s\n", cost.total_ms, cost.runs, cost.sql.substr(0, 300).c_str());
            }
        } else {
            figures.close_statements =
                counted(db, figures.close, [&] { tarvo::close_count(db, count_id, counted_now); });
        }
        tarvo::delete_count(db, count_id);
    }
    return figures;
}

// `count set` of the first 5,000 places of a loaded count: each place's counted quantity set
// (and its value computed) in one transaction, as the command line does.
CountFigures set_counts(tarvo::Database& db, int runs)
{
    CountFigures figures;
    const qint64 wh = largest_warehouse(db);
    if (wh == 0) {
        return figures;
    }
    for (int r = 0; r < runs; ++r) {
        const qint64 count_id = new_count(db, wh, QStringLiteral("BENCH-POPIS-SET-%1").arg(r + 1), nullptr);
        keep_first_lines(db, count_id, 5000);
        // Lines are loaded and the places built before the timing starts, so the figure covers
        // set_counted_at_places alone.
        const std::vector<tarvo::CountLineRow> lines = tarvo::load_count_lines(db, count_id);
        figures.lines = static_cast<int>(lines.size());
        std::vector<tarvo::CountAtPlace> places;
        int i = 0;
        for (const tarvo::CountLineRow& line : lines) {
            // A lot that is SQL null is passed on as a null QString, with no conversion of the
            // null value itself.
            const QString lot = tarvo::is_sql_null(line.lot) ? QString() : line.lot.toString();
            // The same -1, 0, +1 pattern as in counted_lines, but the place is named by item,
            // location and lot instead of by line id.
            places.push_back({line.item_id, line.loc_id, lot, std::max(0.0, line.system_qty + (i++ % 3) - 1)});
        }
        figures.set_statements = counted(db, figures.set, [&] { tarvo::set_counted_at_places(db, count_id, places); });
        tarvo::delete_count(db, count_id);
    }
    return figures;
}

// From 200 ms to 210 ms gives "+5.0 %", from 200 to 190 "-5.0 %": the plus is added here, the
// minus comes with the number. A `before` of 0 would divide by zero, so it is shown as no change.
QString change_text(double before, double after)
{
    return QStringLiteral("%1%2 % against the generated history")
        .arg(after >= before ? QStringLiteral("+") : QString())
        .arg(before > 0 ? (after - before) / before * 100.0 : 0.0, 0, 'f', 1);
}

}  // namespace

std::vector<Result> counts(tarvo::Database& db, tarvo::Database* doubled, int runs, bool show_sql)
{
    // Brings the number of runs into 1 to 3: 0 becomes 1 and 10 becomes 3.
    runs = std::max(1, std::min(runs, 3));
    std::vector<Result> results;
    if (show_sql) {
        // A separate pass for the printed statement costs. Its figures are discarded, so the
        // slowdown of tracing does not enter the results.
        close_counts(db, 1, 5000, true);
    }
    const CountFigures five = close_counts(db, runs, 5000, false);
    // No lines means that no warehouse holds stock or the count came out empty; the scenario then
    // reports nothing.
    if (five.lines == 0) {
        return results;
    }
    // Passing 0 lines leaves the count untrimmed. These are the longest closings, so they run at
    // most twice.
    const CountFigures whole = close_counts(db, std::min(runs, 2), 0, false);
    const CountFigures set = set_counts(db, runs);
    // Creation is timed before any trimming, and the times reported are those of the
    // whole-warehouse rounds.
    results.push_back({QStringLiteral("create count with loading, largest warehouse"), median(whole.create_ms),
                       std::nullopt, peak_rss_kb(), QStringLiteral("%1 lines").arg(whole.lines)});
    results.push_back(
        {QStringLiteral("close count of %1 lines").arg(five.lines), median(five.close.wall), std::nullopt,
         peak_rss_kb(),
         QStringLiteral("%1 statements; goal <= 500 ms; %2").arg(five.close_statements).arg(five.close.cpu_note())});
    results.push_back({QStringLiteral("close count of the largest warehouse (%1 lines)").arg(whole.lines),
                       median(whole.close.wall), std::nullopt, peak_rss_kb(),
                       QStringLiteral("%1 statements; goal <= 2000 ms for 34,000 lines; %2")
                           .arg(whole.close_statements)
                           .arg(whole.close.cpu_note())});
    results.push_back(
        {QStringLiteral("count set of %1 lines").arg(set.lines), median(set.set.wall), std::nullopt, peak_rss_kb(),
         QStringLiteral("%1 statements; goal <= 300 ms; %2").arg(set.set_statements).arg(set.set.cpu_note())});
    if (doubled != nullptr) {
        // The largest warehouse is looked up afresh in the doubled database, and the medians from
        // the first database serve as the reference for the change.
        const CountFigures again = close_counts(*doubled, runs, 5000, false);
        // The arg() calls belong to the second literal alone. The text from change_text is already
        // finished when it is joined on, so its percent sign is not searched for placeholders.
        results.push_back({QStringLiteral("close count of %1 lines, history doubled").arg(again.lines),
                           median(again.close.wall), std::nullopt, peak_rss_kb(),
                           change_text(median(five.close.wall), median(again.close.wall))
                               + QStringLiteral("; goal < 10 %; %1 statements; %2")
                                     .arg(again.close_statements)
                                     .arg(again.close.cpu_note())});
        const CountFigures set_again = set_counts(*doubled, runs);
        results.push_back({QStringLiteral("count set of %1 lines, history doubled").arg(set_again.lines),
                           median(set_again.set.wall), std::nullopt, peak_rss_kb(),
                           change_text(median(set.set.wall), median(set_again.set.wall))
                               + QStringLiteral("; goal < 10 %; %1 statements; %2")
                                     .arg(set_again.set_statements)
                                     .arg(set_again.set.cpu_note())});
    }
    return results;
}

}  // namespace bench
