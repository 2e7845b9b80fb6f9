// Writes a database with ten years of history for the benchmarks (see history_generator.h).

#include "history_generator.h"

#include "core/db/database.h"
#include "core/storage/storage_connection.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>
#include <cstring>

namespace {

void usage()
{
    std::fprintf(stderr, "usage: tarvo-bench-generate --size tiny|small|large --out FILE [--double-history]\n");
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QString size_name;
    QString out;
    bool double_history = false;
    for (int i = 1; i < argc; ++i) {
        // Has to come before the check for a following argument: this option takes no value, and
        // as the last argument it would otherwise be lost.
        if (std::strcmp(argv[i], "--double-history") == 0) {
            double_history = true;
            continue;
        }
        // The options below need a value. A final --out without one ends the parsing here, leaves
        // `out` empty and so leads to the usage text.
        if (i + 1 >= argc) {
            break;
        }
        if (std::strcmp(argv[i], "--size") == 0) {
            size_name = QString::fromLocal8Bit(argv[i + 1]);
        } else if (std::strcmp(argv[i], "--out") == 0) {
            out = QString::fromLocal8Bit(argv[i + 1]);
        }
        // Steps over the value. An unknown option also takes the next argument with it, and both
        // are ignored without a message.
        ++i;
    }
    bench::HistorySize size{};
    if (!bench::history_size(size_name, size)) {
        usage();
        return 2;
    }
    if (out.isEmpty()) {
        usage();
        return 2;
    }
    const bool server = tarvo::is_server_location(out);
    // A file left from an earlier run is deleted before the database is opened, so the history
    // starts from nothing. A server location is not a file and is left alone.
    if (!server) {
        QFile::remove(out);
    }

    try {
        // A server database is filled where it stands (an empty one: see `tarvo-ims-cli server init`).
        tarvo::Database db(out);
        if (!server) {
            // SQLite settings, so a server does not get them. Without a journal or waits for the
            // disk the filling is faster, but a crash midway can leave the file unusable; running
            // the program again replaces it.
            db.execute_script(QStringLiteral("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF"));
        }
        bench::generate_history(db, size, double_history);
        // Four subqueries without an outer table always give one row, so front() is valid even
        // when the tables are empty.
        const tarvo::Rows counts = db.execute_query(
            QStringLiteral("SELECT (SELECT COUNT(*) FROM stock_layers) AS layers, "
                           "(SELECT COUNT(*) FROM stock_layers WHERE qty_out < qty_in) AS open_layers, "
                           "(SELECT COUNT(DISTINCT item_id) FROM stock_layers WHERE qty_out < qty_in) AS stocked, "
                           "(SELECT COUNT(*) FROM documents) AS documents"));
        std::printf(
            "%s: %lld layers, %lld holding stock, %lld stocked items, %lld documents\n", out.toLocal8Bit().constData(),
            counts.front().integer(QStringLiteral("layers")), counts.front().integer(QStringLiteral("open_layers")),
            counts.front().integer(QStringLiteral("stocked")), counts.front().integer(QStringLiteral("documents")));
    } catch (const tarvo::DatabaseError& e) {
        // A database error returns 1, while wrong arguments return 2 above, so a calling script
        // can tell them apart.
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
