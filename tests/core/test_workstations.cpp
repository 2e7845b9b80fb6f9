// Several workstations on one database at once, each posting, deleting and counting: nothing
// is lost. Every layer's taken quantity equals its consumption records, every number posted and
// not deleted is there once, and the stock is what the documents present bring in and take out.
// TARVO_WORKSTATIONS and TARVO_WORKSTATION_SECONDS make the run larger (20 for a minute).

#include "temp_database.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSet>
#include <cmath>
#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <memory>

using namespace tarvo;

namespace {

int setting(const char* name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

}  // namespace

TEST(Workstations, PostingDeletingAndCountingAtOnceLoseNothing)
{
    TempDatabase t;
    for (const char* code : {"A", "B", "C", "D"}) {
        t.add_item(QString::fromLatin1(code));
    }
    for (const char* code : {"W1", "W2"}) {
        const qint64 wh = t.add_warehouse(QString::fromLatin1(code));
        t.add_location(wh, QStringLiteral("L1"));
        t.add_location(wh, QStringLiteral("L2"));
    }
    const int processes = setting("TARVO_WORKSTATIONS", 6);
    const int seconds = setting("TARVO_WORKSTATION_SECONDS", 4);

    std::vector<std::unique_ptr<QProcess>> workers;
    for (int i = 0; i < processes; ++i) {
        workers.push_back(std::make_unique<QProcess>());
        workers.back()->start(QCoreApplication::applicationDirPath() + QStringLiteral("/crash_worker"),
                              {QStringLiteral("workstation"), t.path(), QStringLiteral("W%1").arg(i),
                               QString::number(1000 + i), QString::number(seconds)});
    }
    QStringList posted;
    QSet<QString> deleted;
    int busy = 0;
    int counted = 0;
    for (auto& worker : workers) {
        ASSERT_TRUE(worker->waitForFinished((seconds + 120) * 1000));
        EXPECT_EQ(worker->exitCode(), 0) << worker->readAllStandardError().toStdString();
        const QStringList lines = QString::fromUtf8(worker->readAllStandardOutput()).split(QLatin1Char('\n'));
        EXPECT_TRUE(lines.contains(QStringLiteral("DONE")));
        for (const QString& line : lines) {
            EXPECT_FALSE(line.startsWith(QLatin1String("FAILED"))) << line.toStdString();
            if (line.startsWith(QLatin1String("POSTED "))) {
                posted << line.section(QLatin1Char(' '), 1, 1);
            } else if (line.startsWith(QLatin1String("DELETED "))) {
                deleted.insert(line.mid(8));
            } else if (line == QLatin1String("BUSY")) {
                ++busy;
            } else if (line.startsWith(QLatin1String("COUNTED "))) {
                ++counted;
            }
        }
    }
    std::cout << processes << " workstations, " << seconds << " s: " << posted.size() << " posted, " << deleted.size()
              << " deleted, " << counted << " counts closed, " << busy << " waits given up\n";
    EXPECT_GT(posted.size(), processes);

    // Every number once; what was posted and not deleted is there, and nothing else.
    const QSet<QString> posted_once(posted.begin(), posted.end());
    EXPECT_EQ(posted_once.size(), posted.size());
    QSet<QString> present;
    for (const Row& row :
         t.db().execute_query(QStringLiteral("SELECT doc_no FROM documents WHERE source_count_id IS NULL"))) {
        present.insert(row.text(QStringLiteral("doc_no")));
    }
    EXPECT_EQ(present, posted_once - deleted);

    // Each layer gave what its consumption records took.
    const Rows mismatched = t.db().execute_query(QStringLiteral(
        "SELECT sl.id, sl.qty_out, COALESCE((SELECT SUM(c.qty) FROM stock_consumptions c WHERE c.layer_id = sl.id), 0) "
        "AS taken FROM stock_layers sl "
        "WHERE ABS(sl.qty_out - COALESCE((SELECT SUM(c.qty) FROM stock_consumptions c WHERE c.layer_id = sl.id), 0)) "
        "> 0.000001"));
    EXPECT_TRUE(mismatched.empty()) << mismatched.size() << " layers differ from their consumption records";

    // The stock of each item in each warehouse is what the lines of the documents present
    // bring in and take out (less the shortages that counts found beyond the stock).
    const QString moved = QStringLiteral(
        "SELECT item_id, wh_id, SUM(qty) AS qty FROM ("
        "SELECT dl.item_id, d.wh_to AS wh_id, dl.qty FROM doc_lines dl JOIN documents d ON d.id = dl.doc_id "
        "WHERE d.doc_type IN ('ENTRY', 'TRANSFER') "
        "UNION ALL SELECT dl.item_id, d.wh_from AS wh_id, -dl.qty FROM doc_lines dl JOIN documents d ON d.id = "
        "dl.doc_id "
        "WHERE d.doc_type IN ('EXIT', 'TRANSFER') "
        // what a count found missing beyond the stock held there is recorded, not taken
        "UNION ALL SELECT dl.item_id, d.wh_from AS wh_id, c.qty FROM stock_consumptions c "
        "JOIN doc_lines dl ON dl.id = c.line_id JOIN documents d ON d.id = dl.doc_id WHERE c.layer_id IS NULL"
        ") moves GROUP BY item_id, wh_id");
    const QString held =
        QStringLiteral("SELECT item_id, wh_id, SUM(qty_in - qty_out) AS qty FROM stock_layers GROUP BY item_id, wh_id");
    const auto by_place = [&](const QString& sql) {
        std::map<std::pair<qint64, qint64>, double> quantities;
        for (const Row& row : t.db().execute_query(sql)) {
            const double qty = row.real(QStringLiteral("qty"));
            if (std::abs(qty) > 0.000001) {
                quantities[{row.integer(QStringLiteral("item_id")), row.integer(QStringLiteral("wh_id"))}] = qty;
            }
        }
        return quantities;
    };
    const auto expected = by_place(moved);
    const auto actual = by_place(held);
    ASSERT_EQ(expected.size(), actual.size());
    for (const auto& [place, qty] : expected) {
        ASSERT_TRUE(actual.count(place) > 0);
        EXPECT_NEAR(actual.at(place), qty, 0.000001) << "item " << place.first << " in warehouse " << place.second;
    }
}
