// A process that posts and deletes documents is killed (SIGKILL) at random moments, again and
// again on the same file. After every kill the file must be sound and must hold every document
// the process reported as committed, each one whole, and no document in part.
//
// TARVO_CRASH_ROUNDS sets the number of kills (default 100); TARVO_CRASH_SEED the random seed.

#include "core/db/database.h"
#include "core/db/integrity.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <set>
#include <thread>

using tarvo::Database;
using tarvo::Rows;

namespace {

constexpr double TOLERANCE = 1e-6;

struct Reported {
    qint64 lines = 0;   // requested lines (an issue line may be stored once per currency)
    double layers = 0;  // quantity of the layers it created
};

// What the worker said so far, across all rounds.
struct Ledger {
    std::map<QString, Reported> committed;
    std::set<QString> deleting;  // deletion started, outcome unknown until it says so

    void take(const QString& line)
    {
        const QStringList parts = line.split(QLatin1Char(' '));
        if (parts.size() == 4 && parts[0] == QLatin1String("POSTED")) {
            committed[parts[1]] = {parts[2].toLongLong(), parts[3].toDouble()};
        } else if (parts.size() == 2 && parts[0] == QLatin1String("DELETING")) {
            deleting.insert(parts[1]);
        } else if (parts.size() == 2 && parts[0] == QLatin1String("DELETED")) {
            committed.erase(parts[1]);
            deleting.erase(parts[1]);
        } else if (parts.size() == 2 && parts[0] == QLatin1String("KEPT")) {
            deleting.erase(parts[1]);
        }
    }
};

qint64 count(Database& db, const QString& sql, const tarvo::Params& params = {})
{
    return db.execute_query(sql, params).front().value(0).toLongLong();
}

double number(Database& db, const QString& sql, const tarvo::Params& params = {})
{
    return db.execute_query(sql, params).front().value(0).toDouble();
}

// Problems of the file as a whole: SQLite's check, foreign keys, layer bounds, consumption
// records against qty_out, and the stock on hand against what entries brought and exits took.
QStringList file_problems(Database& db)
{
    QStringList problems;
    const auto integrity = tarvo::check_database_integrity(db);
    if (!integrity.first) {
        problems << integrity.second;
    }
    const Rows foreign = db.execute_query(QStringLiteral("PRAGMA foreign_key_check"));
    if (!foreign.empty()) {
        problems << QStringLiteral("%1 foreign key violations").arg(foreign.size());
    }
    const qint64 out_of_bounds =
        count(db, QStringLiteral("SELECT COUNT(*) FROM stock_layers WHERE qty_out < 0 OR qty_out > qty_in"));
    if (out_of_bounds > 0) {
        problems << QStringLiteral("%1 layers outside 0 <= qty_out <= qty_in").arg(out_of_bounds);
    }
    const qint64 unrecorded =
        count(db,
              QStringLiteral("SELECT COUNT(*) FROM stock_layers sl JOIN (SELECT layer_id, SUM(qty) AS taken FROM "
                             "stock_consumptions WHERE layer_id IS NOT NULL GROUP BY layer_id) c ON c.layer_id = sl.id "
                             "WHERE abs(c.taken - sl.qty_out) > ?"),
              {TOLERANCE});
    if (unrecorded > 0) {
        problems << QStringLiteral("%1 layers whose consumption records miss qty_out").arg(unrecorded);
    }
    const double on_hand = number(db, QStringLiteral("SELECT TOTAL(qty_in - qty_out) FROM stock_layers"));
    const double moved = number(
        db, QStringLiteral("SELECT TOTAL(CASE d.doc_type WHEN 'ENTRY' THEN dl.qty WHEN 'EXIT' THEN -dl.qty ELSE 0 END) "
                           "FROM doc_lines dl JOIN documents d ON d.id = dl.doc_id"));
    if (std::fabs(on_hand - moved) > 1e-4) {
        problems << QStringLiteral("stock on hand %1 differs from the documents' %2").arg(on_hand).arg(moved);
    }
    return problems;
}

// Documents present only in part: no lines, an entry without a layer per line, an issue line
// whose consumption records do not add up to it, a transfer whose new layers miss its quantity.
QStringList partial_documents(Database& db)
{
    QStringList partial;
    const Rows documents = db.execute_query(
        QStringLiteral(
            "SELECT d.id, d.doc_no, d.doc_type, "
            "  (SELECT COUNT(*) FROM doc_lines dl WHERE dl.doc_id = d.id) AS lines, "
            "  (SELECT TOTAL(qty) FROM doc_lines dl WHERE dl.doc_id = d.id) AS qty, "
            "  (SELECT COUNT(*) FROM stock_layers sl WHERE sl.source_doc_id = d.id) AS layers, "
            "  (SELECT TOTAL(qty_in) FROM stock_layers sl WHERE sl.source_doc_id = d.id) AS layer_qty, "
            "  (SELECT COUNT(*) FROM doc_lines dl WHERE dl.doc_id = d.id AND abs(dl.qty - "
            "     (SELECT TOTAL(c.qty) FROM stock_consumptions c WHERE c.line_id = dl.id)) > ?) AS unrecorded_lines "
            "FROM documents d"),
        {TOLERANCE});
    for (const tarvo::Row& doc : documents) {
        const QString type = doc.text(QStringLiteral("doc_type"));
        const qint64 lines = doc.integer(QStringLiteral("lines"));
        const qint64 layers = doc.integer(QStringLiteral("layers"));
        const double qty = doc.real(QStringLiteral("qty"));
        const double layer_qty = doc.real(QStringLiteral("layer_qty"));
        const qint64 unrecorded = doc.integer(QStringLiteral("unrecorded_lines"));
        bool whole = lines > 0;
        if (type == QLatin1String("ENTRY")) {
            whole = whole && layers == lines && std::fabs(layer_qty - qty) <= TOLERANCE;
        } else if (type == QLatin1String("EXIT")) {
            whole = whole && layers == 0 && unrecorded == 0;
        } else if (type == QLatin1String("TRANSFER")) {
            whole = whole && layers >= lines && std::fabs(layer_qty - qty) <= TOLERANCE && unrecorded == 0;
        }
        if (!whole) {
            partial << doc.text(QStringLiteral("doc_no"));
        }
    }
    return partial;
}

// Reported documents missing, or present with other lines or layers than reported. A document
// whose deletion was under way may be there whole or not at all.
int lost_documents(Database& db, Ledger& ledger, QStringList& details)
{
    int lost = 0;
    for (auto it = ledger.committed.begin(); it != ledger.committed.end();) {
        const Rows rows =
            db.execute_query(QStringLiteral("SELECT (SELECT COUNT(DISTINCT COALESCE(dl.request_row, -dl.id)) "
                                            "FROM doc_lines dl WHERE dl.doc_id = d.id), "
                                            "(SELECT TOTAL(qty_in) FROM stock_layers sl WHERE sl.source_doc_id = d.id) "
                                            "FROM documents d WHERE d.doc_no = ?"),
                             {it->first});
        const bool was_deleting = ledger.deleting.count(it->first) > 0;
        if (rows.empty()) {
            if (!was_deleting) {
                ++lost;
                details << it->first + QStringLiteral(" missing");
            }
            it = ledger.committed.erase(it);
            continue;
        }
        const qint64 lines = rows.front().value(0).toLongLong();
        const double layers = rows.front().value(1).toDouble();
        // The same quantity, whatever layers a later deletion split it into and in what order
        // they are added up.
        if (lines != it->second.lines || std::fabs(layers - it->second.layers) > 1e-6) {
            ++lost;
            details << QStringLiteral("%1 has %2 lines and %3 layers, reported %4 and %5")
                           .arg(it->first)
                           .arg(lines)
                           .arg(layers)
                           .arg(it->second.lines)
                           .arg(it->second.layers);
        }
        ++it;
    }
    ledger.deleting.clear();
    return lost;
}

int env_int(const char* name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

}  // namespace

TEST(CrashConsistency, KilledPostingsLeaveWholeDocumentsOnly)
{
    const int rounds = env_int("TARVO_CRASH_ROUNDS", 100);
    const unsigned seed =
        static_cast<unsigned>(env_int("TARVO_CRASH_SEED", static_cast<int>(std::random_device()() >> 1)));
    std::printf("crash seed: %u\n", seed);
    std::mt19937 random(seed);
    const auto uniform = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };

    const QString worker = QCoreApplication::applicationDirPath() + QStringLiteral("/crash_worker");
    ASSERT_TRUE(QFile::exists(worker)) << worker.toStdString();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tarvo_ims.db"));
    {
        Database db(path);
        db.execute_script(QStringLiteral(
            "INSERT INTO items (code, name, type, uom) VALUES ('A', 'A', 'MAT', 'kom'), ('B', 'B', 'MAT', 'kom'), "
            "('C', 'C', 'MAT', 'kom');"
            "INSERT INTO warehouses (code, name) VALUES ('W1', 'W1'), ('W2', 'W2');"
            "INSERT INTO locations (wh_id, code) VALUES (1, 'A-1'), (1, 'A-2'), (2, 'B-1');"));
    }

    Ledger ledger;
    int lost = 0;
    int partial = 0;
    int corrupt = 0;
    int interrupted = 0;  // kills that left a transaction to roll back
    int deletions = 0;
    QStringList details;
    for (int round = 1; round <= rounds; ++round) {
        QProcess process;
        process.setProgram(worker);
        process.setArguments({QStringLiteral("post"), path, QString::number(round), QString::number(random())});
        process.start();
        ASSERT_TRUE(process.waitForStarted(10000)) << process.errorString().toStdString();

        // Let it commit a random number of documents, then kill it a random moment later.
        const int wanted = uniform(0, 12);
        QByteArray output;
        while (output.count('\n') < wanted && process.state() == QProcess::Running) {
            if (!process.waitForReadyRead(20000)) {
                break;
            }
            output += process.readAllStandardOutput();
        }
        std::this_thread::sleep_for(std::chrono::microseconds(uniform(0, 20000)));
        process.kill();
        ASSERT_TRUE(process.waitForFinished(20000));
        ASSERT_EQ(process.exitStatus(), QProcess::CrashExit)
            << "the worker ended by itself: " << process.readAllStandardError().toStdString();
        output += process.readAllStandardOutput();

        // Only whole lines were reported; a line cut by the kill is not a report.
        const int complete = output.lastIndexOf('\n') + 1;
        for (const QByteArray& line : output.left(complete).split('\n')) {
            if (!line.isEmpty()) {
                ledger.take(QString::fromUtf8(line));
                deletions += line.startsWith("DELETED ") ? 1 : 0;
            }
        }

        interrupted += QFile::exists(path + QStringLiteral("-journal")) ? 1 : 0;
        // The next start of the program: the open rolls back what the kill interrupted.
        Database db(path);
        const QStringList problems = file_problems(db);
        if (!problems.isEmpty()) {
            ++corrupt;
            details << QStringLiteral("round %1: %2").arg(round).arg(problems.join(QStringLiteral("; ")));
        }
        const QStringList parts = partial_documents(db);
        if (!parts.isEmpty()) {
            ++partial;
            details << QStringLiteral("round %1: partial %2").arg(round).arg(parts.join(QStringLiteral(", ")));
        }
        lost += lost_documents(db, ledger, details);
    }

    Database db(path);
    std::printf("crash rounds: %d, lost: %d, partial: %d, corrupt: %d\n", rounds, lost, partial, corrupt);
    std::printf("documents on file: %lld (kept as reported: %zu), deletions committed: %d, kills inside a "
                "transaction: %d\n",
                count(db, QStringLiteral("SELECT COUNT(*) FROM documents")), ledger.committed.size(), deletions,
                interrupted);
    std::fflush(stdout);
    EXPECT_EQ(lost, 0) << details.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(partial, 0) << details.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(corrupt, 0) << details.join(QLatin1Char('\n')).toStdString();
    // The run did real work: documents were committed and survived.
    EXPECT_GT(ledger.committed.size(), 0u);
}
