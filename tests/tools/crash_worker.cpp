// A child process for the reliability tests; it only ever ends by being killed or by its bound.
//
//   crash_worker post <db> <prefix> <seed>
//       Posts entries, exits and transfers and deletes documents in a loop through the core
//       functions. After each commit it writes one line to stdout and flushes it:
//         POSTED <doc_no> <requested lines> <quantity of the layers created>
//         (a later deletion may take a transfer's stock again from other layers, so the number
//         of its layers may change; what it moved may not)
//         DELETING <doc_no>        (before the deletion starts)
//         DELETED <doc_no>         (after it committed)
//         KEPT <doc_no> / REFUSED  (a deletion or posting refused and rolled back)
//   crash_worker workstation <db> <prefix> <seed> <seconds>
//       As `post`, with inventory counts among the operations (COUNTED <count number> after a
//       count closed), for the given time; then writes "DONE". A writer that waited out the
//       write lock writes "BUSY", any other failure "FAILED <message>", and goes on.
//   crash_worker number <db> <count>
//       Posts <count> one-line entries numbered as the command line numbers them (the form's
//       proposal, moved on to a free number when taken), writing "POSTED <doc_no>" after each
//       and "DONE" at the end.
//   crash_worker restore <db> <backup-a> <backup-b>
//       Restores the two backups in turn, writing "RESTORED a" or "RESTORED b" after each.
//   crash_worker hold <db>
//       Takes the write lock (BEGIN IMMEDIATE), writes "LOCKED", and keeps it until stdin
//       closes or a line arrives, then rolls back and writes "RELEASED".

#include "core/counts/count_closing.h"
#include "core/db/backup_restore.h"
#include "core/db/database.h"
#include "core/ledger/document_numbers.h"
#include "core/ledger/posting.h"
#include "core/ledger/reversal.h"
#include "core/db/row.h"
#include "core/ledger/stock_queries.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <cstdio>
#include <iostream>
#include <random>
#include <string>

using namespace tarvo;

namespace {

// Without a parent the loop still ends; the tests always kill it long before.
constexpr int MAX_OPERATIONS = 5000;

void report(const QString& line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

class Worker {
public:
    Worker(Database& db, QString prefix, unsigned seed) : db_(db), prefix_(std::move(prefix)), random_(seed) {}

    void run()
    {
        for (int i = 0; i < MAX_OPERATIONS; ++i) {
            one_operation(false);
        }
    }

    // Operations for `seconds`, counts among them; a failure is reported and the next one tried.
    void run_for(int seconds)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < seconds * 1000LL) {
            try {
                one_operation(true);
            } catch (const DatabaseError& error) {
                report(error.kind() == ErrorKind::Busy ? QStringLiteral("BUSY")
                                                       : QStringLiteral("FAILED ") + error.message().simplified());
            }
        }
        report(QStringLiteral("DONE"));
    }

private:
    void one_operation(bool counting)
    {
        const int pick = uniform(0, 99);
        if (pick < 35) {
            post_one_entry();
        } else if (pick < 60) {
            post_one_issue(false);
        } else if (pick < 85) {
            post_one_issue(true);
        } else if (!counting || pick < 95) {
            delete_one();
        } else {
            count_one();
        }
    }

    // A count of a warehouse, each place found as the system says or a little off, closed.
    void count_one()
    {
        NewCountRequest request;
        request.doc_no = QStringLiteral("PL-%1-%2").arg(prefix_).arg(++count_);
        request.wh_id = random_id("warehouses");
        request.date = QDate(2026, 4, 1);
        const CreatedCount created = create_numbered_count(db_, request);
        std::vector<CountedLine> counted;
        for (const CountLineRow& line : load_count_lines(db_, created.id)) {
            const int off = uniform(0, 4) == 0 ? uniform(-2, 2) : 0;
            counted.push_back({line.id, std::max(0.0, line.system_qty + off)});
        }
        CountClosingOptions options;
        options.refresh_outdated = true;
        const CountClosing closing = close_count(db_, created.id, counted, options);
        report((closing.outcome == CountClosing::Outcome::Closed ? QStringLiteral("COUNTED ")
                                                                 : QStringLiteral("NOT COUNTED "))
               + created.doc_no);
    }

    int uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

    QString next_number(const char* type)
    {
        return QStringLiteral("%1-%2-%3").arg(QLatin1String(type), prefix_).arg(++count_);
    }

    qint64 random_id(const char* table)
    {
        const Rows rows =
            db_.execute_query(QStringLiteral("SELECT id FROM %1 ORDER BY random() LIMIT 1").arg(QLatin1String(table)));
        return rows.empty() ? 0 : rows.front().value(0).toLongLong();
    }

    // A location of the warehouse, or none.
    std::optional<qint64> random_location(qint64 wh)
    {
        const Rows rows = db_.execute_query(
            QStringLiteral("SELECT id FROM locations WHERE wh_id = ? ORDER BY random() LIMIT 1"), {wh});
        if (rows.empty() || uniform(0, 2) == 0) {
            return std::nullopt;
        }
        return rows.front().value(0).toLongLong();
    }

    void post_one_entry()
    {
        EntryRequest request;
        request.head.doc_no = next_number("UL");
        request.head.date = QStringLiteral("2026-01-01T00:00:00");
        request.wh_to = random_id("warehouses");
        request.loc_to = random_location(request.wh_to);
        const int lines = uniform(1, 3);
        for (int i = 0; i < lines; ++i) {
            EntryLine line;
            line.item_id = random_id("items");
            line.qty = uniform(1, 200) * 0.1;
            line.unit_price = uniform(0, 1000) * 0.01;
            line.lot = uniform(0, 3) == 0 ? QVariant(QStringLiteral("L%1").arg(uniform(1, 2))) : QVariant();
            request.lines.push_back(line);
        }
        const PostedDocument posted = post_entry(db_, request);
        report(QStringLiteral("POSTED %1 %2 %3")
                   .arg(request.head.doc_no)
                   .arg(posted.line_ids.size())
                   .arg(created_quantity(posted.doc_id), 0, 'g', 17));
    }

    double created_quantity(qint64 doc_id)
    {
        return db_
            .execute_query(QStringLiteral("SELECT TOTAL(qty_in) FROM stock_layers WHERE source_doc_id = ?"), {doc_id})
            .front()
            .value(0)
            .toDouble();
    }

    // An exit or transfer of part or all of what some open layers hold.
    void post_one_issue(bool transfer)
    {
        const int wanted = uniform(1, 3);
        std::vector<IssueLine> lines;
        qint64 wh = 0;
        std::optional<qint64> loc;
        for (int i = 0; i < wanted; ++i) {
            // Every line of one document takes from the same warehouse and location.
            const Rows rows =
                wh == 0 ? db_.execute_query(
                    QStringLiteral("SELECT item_id, wh_id, loc_id, lot, qty_in - qty_out AS left FROM "
                                   "stock_layers sl WHERE ")
                    + QStringLiteral(TARVO_OPEN_LAYER("sl")) + QStringLiteral(" ORDER BY random() LIMIT 1"))
                        : db_.execute_query(
                            QStringLiteral("SELECT item_id, wh_id, loc_id, lot, qty_in - qty_out AS left FROM "
                                           "stock_layers sl WHERE ")
                                + QStringLiteral(TARVO_OPEN_LAYER("sl"))
                                + QStringLiteral(" AND wh_id = ? AND loc_id IS ? ORDER BY random() LIMIT 1"),
                            {wh, loc ? QVariant(*loc) : QVariant()});
            if (rows.empty()) {
                break;
            }
            const Row& layer = rows.front();
            wh = layer.integer(QStringLiteral("wh_id"));
            loc = layer.is_null(QStringLiteral("loc_id"))
                      ? std::nullopt
                      : std::optional<qint64>(layer.integer(QStringLiteral("loc_id")));
            IssueLine line;
            line.item_id = layer.integer(QStringLiteral("item_id"));
            line.lot = layer.value(QStringLiteral("lot"));
            const double left = layer.real(QStringLiteral("left"));
            // Sometimes the whole remainder (the layer empties), sometimes a part, sometimes
            // more than one layer's worth.
            const int how = uniform(0, 2);
            line.qty = how == 0 ? left : how == 1 ? left * uniform(1, 9) * 0.1 : left + uniform(1, 30) * 0.1;
            lines.push_back(line);
        }
        if (lines.empty()) {
            return;
        }
        try {
            if (transfer) {
                TransferRequest request;
                request.head.doc_no = next_number("TR");
                request.head.date = QStringLiteral("2026-02-01T00:00:00");
                request.wh_from = wh;
                request.loc_from = loc;
                request.wh_to = random_id("warehouses");
                request.loc_to = random_location(request.wh_to);
                request.lines = lines;
                const PostedDocument posted = post_transfer(db_, request);
                report(QStringLiteral("POSTED %1 %2 %3")
                           .arg(request.head.doc_no)
                           .arg(posted.line_ids.size())
                           .arg(created_quantity(posted.doc_id), 0, 'g', 17));
            } else {
                ExitRequest request;
                request.head.doc_no = next_number("IZ");
                request.head.date = QStringLiteral("2026-03-01T00:00:00");
                request.wh_from = wh;
                request.loc_from = loc;
                request.cost_method = uniform(0, 1) == 0 ? CostMethod::Fifo : CostMethod::Average;
                request.lines = lines;
                const PostedDocument posted = post_exit(db_, request);
                report(QStringLiteral("POSTED %1 %2 0").arg(request.head.doc_no).arg(posted.line_ids.size()));
            }
        } catch (const StockShortageError&) {
            report(QStringLiteral("REFUSED"));
        }
    }

    void delete_one()
    {
        const Rows rows =
            db_.execute_query(QStringLiteral("SELECT id, doc_no, doc_type FROM documents ORDER BY random() LIMIT 1"));
        if (rows.empty()) {
            return;
        }
        const Row& doc = rows.front();
        const QString doc_no = doc.text(QStringLiteral("doc_no"));
        report(QStringLiteral("DELETING ") + doc_no);
        const DocumentDeletion deletion =
            delete_document(db_, doc.integer(QStringLiteral("id")), doc.text(QStringLiteral("doc_type")));
        report((deletion.status == DocumentDeletion::Status::Deleted ? QStringLiteral("DELETED ")
                                                                     : QStringLiteral("KEPT "))
               + doc_no);
    }

    Database& db_;
    QString prefix_;
    std::mt19937 random_;
    int count_ = 0;
};

int post_numbered(Database& db, int count)
{
    const qint64 item = db.execute_query(QStringLiteral("SELECT id FROM items LIMIT 1")).front().value(0).toLongLong();
    const qint64 wh =
        db.execute_query(QStringLiteral("SELECT id FROM warehouses LIMIT 1")).front().value(0).toLongLong();
    for (int i = 0; i < count; ++i) {
        EntryRequest request;
        request.head.doc_no = form_document_number(QStringLiteral("UL-"));
        request.head.new_number_if_taken = true;
        request.head.date = QStringLiteral("2026-01-01T00:00:00");
        request.wh_to = wh;
        EntryLine line;
        line.item_id = item;
        line.qty = 1;
        line.unit_price = 1;
        request.lines.push_back(line);
        report(QStringLiteral("POSTED ") + post_entry(db, request).doc_no);
    }
    report(QStringLiteral("DONE"));
    return 0;
}

int restore_in_turn(Database& db, const QString& a, const QString& b)
{
    BackupRestoreManager manager(db.path(), &db);
    for (int i = 0; i < MAX_OPERATIONS; ++i) {
        const bool first = i % 2 == 0;
        manager.restore_backup(first ? a : b);
        // Pre-restore copies would fill the folder; they are not what this mode is about.
        QFile::remove(manager.last_pre_restore_path());
        report(first ? QStringLiteral("RESTORED a") : QStringLiteral("RESTORED b"));
    }
    return 0;
}

int hold_lock(Database& db)
{
    db.begin_transaction();
    db.execute_query(QStringLiteral("INSERT INTO settings (key, value) VALUES ('lock_holder', 'x')"));
    report(QStringLiteral("LOCKED"));
    std::string line;
    std::getline(std::cin, line);
    db.rollback_transaction();
    report(QStringLiteral("RELEASED"));
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    try {
        if (args.size() == 5 && args[1] == QLatin1String("post")) {
            Database db(args[2]);
            Worker(db, args[3], args[4].toUInt()).run();
            return 0;
        }
        if (args.size() == 6 && args[1] == QLatin1String("workstation")) {
            Database db(args[2]);
            Worker(db, args[3], args[4].toUInt()).run_for(args[5].toInt());
            return 0;
        }
        if (args.size() == 4 && args[1] == QLatin1String("number")) {
            Database db(args[2]);
            return post_numbered(db, args[3].toInt());
        }
        if (args.size() == 5 && args[1] == QLatin1String("restore")) {
            Database db(args[2]);
            return restore_in_turn(db, args[3], args[4]);
        }
        if (args.size() == 3 && args[1] == QLatin1String("hold")) {
            Database db(args[2]);
            return hold_lock(db);
        }
    } catch (const DatabaseError& error) {
        std::fprintf(stderr, "crash_worker: %s\n", qPrintable(error.message()));
        return 2;
    }
    std::fprintf(
        stderr,
        "usage: crash_worker post <db> <prefix> <seed> | number <db> <count> | restore <db> <a> <b> | hold <db>\n");
    return 64;
}
