// Times the program's own loads and postings on a generated database, each beside the same
// SQL run straight through SQLite (prepare, step every row, finalize), and reports the median,
// the ratio and the peak memory as a table and as JSON.

#include "core/aging_analysis.h"
#include "core/database.h"
#include "core/document_queries.h"
#include "core/posting.h"
#include "core/reversal.h"
#include "core/stock_kpis.h"
#include "core/stock_queries.h"
#include "core/stock_table.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QTextStream>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double elapsed_ms(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

long peak_rss_kb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            return line.mid(6).trimmed().split(' ').front().toLong();
        }
    }
    return 0;
}

// Records the statements (with their bound values) the program runs on a connection.
struct StatementLog {
    std::vector<std::string> statements;

    static int on_trace(unsigned, void* self, void* stmt, void*)
    {
        char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(stmt));
        if (sql) {
            static_cast<StatementLog*>(self)->statements.emplace_back(sql);
            sqlite3_free(sql);
        }
        return 0;
    }
};

std::vector<std::string> capture(tarvo::Database& db, const std::function<void()>& work)
{
    StatementLog log;
    sqlite3_trace_v2(db.connection(), SQLITE_TRACE_STMT, &StatementLog::on_trace, &log);
    work();
    sqlite3_trace_v2(db.connection(), 0, nullptr, nullptr);
    return log.statements;
}

void run_bare(sqlite3* raw, const std::vector<std::string>& statements)
{
    for (const std::string& sql : statements) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(raw, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "bare SQL failed: %s\n", sqlite3_errmsg(raw));
            std::exit(1);
        }
        while (sqlite3_step(stmt) == SQLITE_ROW) {
        }
        sqlite3_finalize(stmt);
    }
}

struct Result {
    QString name;
    double median_ms = 0;
    std::optional<double> baseline_ms;
    long peak_rss_kb = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QString path;
    QString json_path = QStringLiteral("bench-results.json");
    int runs = 7;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--db") == 0) {
            path = QString::fromLocal8Bit(argv[i + 1]);
        } else if (std::strcmp(argv[i], "--json") == 0) {
            json_path = QString::fromLocal8Bit(argv[i + 1]);
        } else if (std::strcmp(argv[i], "--runs") == 0) {
            runs = std::max(1, std::atoi(argv[i + 1]));
        }
    }
    if (path.isEmpty()) {
        std::fprintf(stderr, "usage: tarvo-bench --db FILE [--json FILE] [--runs N]\n");
        return 2;
    }

    try {
        tarvo::Database db(path);
        db.connect();
        sqlite3* raw = nullptr;
        if (sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "cannot open %s\n", path.toLocal8Bit().constData());
            return 1;
        }
        std::vector<Result> results;

        // A read scenario: the program's function and the statements it ran, replayed bare.
        auto read_scenario = [&](const QString& name, const std::function<void()>& work) {
            work();  // warm the page cache and the statement cache alike
            const std::vector<std::string> statements = capture(db, work);
            std::vector<double> ours;
            std::vector<double> bare;
            for (int r = 0; r < runs; ++r) {
                auto start = Clock::now();
                work();
                ours.push_back(elapsed_ms(start));
                start = Clock::now();
                run_bare(raw, statements);
                bare.push_back(elapsed_ms(start));
            }
            results.push_back({name, median(ours), median(bare), peak_rss_kb()});
        };

        read_scenario(QStringLiteral("current stock, all"), [&] { tarvo::get_current_stock(db); });
        read_scenario(QStringLiteral("stock view KPIs + table, no filter"), [&] {
            tarvo::load_stock_kpis(db);
            tarvo::load_stock_rows(db, tarvo::StockFilter{});
        });
        read_scenario(QStringLiteral("stock view KPIs + table, search \"bo\""), [&] {
            tarvo::StockFilter filter;
            filter.search = QStringLiteral("bo");
            tarvo::load_stock_kpis(db);
            tarvo::load_stock_rows(db, filter);
        });
        read_scenario(QStringLiteral("documents list"), [&] { tarvo::get_documents(db); });
        read_scenario(QStringLiteral("aging view"), [&] { tarvo::compute_aging_report(db); });

        // Posting and deleting an exit of 50 lines: one unit of 50 items that hold stock
        // without location or lot in the first warehouse.
        tarvo::ExitRequest exit;
        exit.wh_from = 1;
        exit.head.date = QDate::currentDate().toString(Qt::ISODate) + QStringLiteral("T00:00:00");
        for (const tarvo::Row& row : db.execute_query(QStringLiteral(
                 "SELECT sl.item_id FROM stock_layers sl WHERE sl.wh_id = 1 AND sl.loc_id IS NULL "
                 "AND sl.lot IS NULL AND sl.qty_out < sl.qty_in GROUP BY sl.item_id "
                 "HAVING SUM(sl.qty_in - sl.qty_out) >= 1 ORDER BY sl.item_id LIMIT 50"))) {
            tarvo::IssueLine line;
            line.item_id = row.integer(QStringLiteral("item_id"));
            line.qty = 1;
            exit.lines.push_back(line);
        }
        std::vector<double> post_ms;
        std::vector<double> delete_ms;
        for (int r = 0; r < runs; ++r) {
            exit.head.doc_no = QStringLiteral("BENCH-%1").arg(r + 1);
            auto start = Clock::now();
            const tarvo::PostedDocument posted = tarvo::post_exit(db, exit);
            post_ms.push_back(elapsed_ms(start));
            start = Clock::now();
            const tarvo::DocumentDeletion deletion = tarvo::delete_document(db, posted.doc_id, QStringLiteral("EXIT"));
            delete_ms.push_back(elapsed_ms(start));
            if (deletion.status != tarvo::DocumentDeletion::Status::Deleted) {
                std::fprintf(stderr, "deleting the exit failed: %s\n", deletion.message.toLocal8Bit().constData());
                return 1;
            }
        }
        const QString lines = QString::number(exit.lines.size());
        results.push_back({QStringLiteral("post exit, %1 lines").arg(lines), median(post_ms), std::nullopt, peak_rss_kb()});
        results.push_back({QStringLiteral("delete exit, %1 lines").arg(lines), median(delete_ms), std::nullopt, peak_rss_kb()});
        sqlite3_close(raw);

        std::printf("%-42s %10s %10s %7s %10s\n", "scenario", "median ms", "bare ms", "ratio", "peak MB");
        QFile json(json_path);
        if (!json.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            std::fprintf(stderr, "cannot write %s\n", json_path.toLocal8Bit().constData());
            return 1;
        }
        QTextStream out(&json);
        out << "{\n  \"database\": \"" << path << "\",\n  \"runs\": " << runs << ",\n  \"scenarios\": [\n";
        for (size_t i = 0; i < results.size(); ++i) {
            const Result& r = results[i];
            const QString baseline = r.baseline_ms ? QString::number(*r.baseline_ms, 'f', 3) : QStringLiteral("-");
            const QString ratio = r.baseline_ms && *r.baseline_ms > 0
                                      ? QString::number(r.median_ms / *r.baseline_ms, 'f', 2)
                                      : QStringLiteral("-");
            std::printf("%-42s %10.3f %10s %7s %10.1f\n", r.name.toUtf8().constData(), r.median_ms,
                        baseline.toUtf8().constData(), ratio.toUtf8().constData(), r.peak_rss_kb / 1024.0);
            QString name = r.name;
            name.replace(QLatin1Char('"'), QLatin1String("\\\""));
            out << "    {\"name\": \"" << name << "\", \"median_ms\": " << QString::number(r.median_ms, 'f', 3)
                << ", \"baseline_ms\": " << (r.baseline_ms ? baseline : QStringLiteral("null"))
                << ", \"ratio\": " << (ratio == QLatin1String("-") ? QStringLiteral("null") : ratio)
                << ", \"peak_rss_kb\": " << r.peak_rss_kb << "}" << (i + 1 < results.size() ? "," : "") << "\n";
        }
        out << "  ]\n}\n";
        std::printf("JSON written to %s\n", json_path.toLocal8Bit().constData());
    } catch (const tarvo::DatabaseError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
