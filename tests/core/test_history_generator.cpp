// The benchmarks' generated history, judged as the program judges a user's file: the start-up
// checks pass, the layers read as first in, first out with their consumption records, and
// documents picked at random reverse exactly through the program's own deletion.

#include "core/db/integrity.h"
#include "core/ledger/reversal.h"
#include "core/db/settings.h"
#include "core/reports/dead_stock.h"
#include "core/reports/stock_kpis.h"
#include "core/reports/stock_movement.h"
#include "history_generator.h"
#include "temp_database.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <map>
#include <set>

using namespace tarvo;

namespace {

// One generated file for every test here: generating takes seconds.
class HistoryGeneratorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        file = new TempDatabase();
        // Many deletions follow, each committed: no wait for the disk (the journal stays). The
        // test server writes without waiting for the disk anyway.
        if (!testing_on_server()) {
            file->db().execute_script(QStringLiteral("PRAGMA synchronous = OFF"));
        }
        bench::HistorySize size{};
        ASSERT_TRUE(bench::history_size(QStringLiteral("small"), size));
        bench::generate_history(file->db(), size, false);
    }
    static void TearDownTestSuite()
    {
        delete file;
        file = nullptr;
    }

    static qint64 number(const char* sql, const Params& params = {})
    {
        return file->db().execute_query(QString::fromUtf8(sql), params).front().value(0).toLongLong();
    }

    static TempDatabase* file;
};

TempDatabase* HistoryGeneratorTest::file = nullptr;

struct Layer {
    double qty_in = 0;
    double qty_out = 0;
    qint64 source_line_id = 0;  // 0 for none
};

std::map<qint64, Layer> layers(Database& db)
{
    std::map<qint64, Layer> out;
    db.for_each_row(QStringLiteral("SELECT id, qty_in, qty_out, COALESCE(source_line_id, 0) AS link FROM stock_layers"),
                    {}, [&](const Row& row) {
                        out[row.integer(QStringLiteral("id"))] = {row.real(QStringLiteral("qty_in")),
                                                                  row.real(QStringLiteral("qty_out")),
                                                                  row.integer(QStringLiteral("link"))};
                    });
    return out;
}

}  // namespace

TEST_F(HistoryGeneratorTest, PassesTheChecksAndLooksLikeTenYearsOfUse)
{
    const auto [file_ok, file_message] = check_database_integrity(file->db());
    EXPECT_TRUE(file_ok) << file_message.toStdString();
    const auto [keys_ok, key_messages] = check_foreign_keys(file->db());
    EXPECT_TRUE(keys_ok) << key_messages.join('\n').toStdString();

    // Every kind of document, lots with expiry dates, counts behind their corrections.
    for (const char* type : {"ENTRY", "EXIT", "TRANSFER", "CORRECTION"}) {
        EXPECT_GT(number("SELECT COUNT(*) FROM documents WHERE doc_type = ?", {QString::fromLatin1(type)}), 0) << type;
    }
    EXPECT_GT(number("SELECT COUNT(*) FROM stock_layers WHERE lot IS NOT NULL AND expiry_date IS NOT NULL"), 0);
    EXPECT_EQ(number("SELECT COUNT(*) FROM documents d WHERE doc_type = 'CORRECTION' AND NOT EXISTS "
                     "(SELECT 1 FROM inventory_counts c WHERE c.id = d.source_count_id AND c.wh_id = d.wh_from)"),
              0);
    EXPECT_GT(number("SELECT COUNT(*) FROM inventory_lines"), 0);

    // Places belong to the warehouse that holds or moves the stock.
    EXPECT_EQ(number("SELECT COUNT(*) FROM stock_layers sl JOIN locations l ON l.id = sl.loc_id WHERE l.wh_id != "
                     "sl.wh_id"),
              0);
    EXPECT_EQ(number("SELECT COUNT(*) FROM doc_lines dl JOIN documents d ON d.id = dl.doc_id "
                     "JOIN locations l ON l.id = dl.loc_from WHERE l.wh_id != d.wh_from"),
              0);
    EXPECT_EQ(number("SELECT COUNT(*) FROM doc_lines dl JOIN documents d ON d.id = dl.doc_id "
                     "JOIN locations l ON l.id = dl.loc_to WHERE l.wh_id != d.wh_to"),
              0);

    // Each layer's consumed quantity is the sum of its consumption records; the records point
    // at lines of exits, transfers or corrections from the layer's warehouse.
    EXPECT_EQ(number("SELECT COUNT(*) FROM stock_layers sl WHERE ABS(sl.qty_out - (SELECT COALESCE(SUM(qty), 0) "
                     "FROM stock_consumptions WHERE layer_id = sl.id)) > 1e-9"),
              0);
    EXPECT_EQ(number("SELECT COUNT(*) FROM stock_consumptions sc JOIN stock_layers sl ON sl.id = sc.layer_id "
                     "JOIN doc_lines dl ON dl.id = sc.line_id JOIN documents d ON d.id = dl.doc_id "
                     "WHERE d.doc_type NOT IN ('EXIT', 'TRANSFER', 'CORRECTION') OR d.wh_from != sl.wh_id "
                     "OR d.date < sl.date_in"),
              0);

    // First in, first out in every place: no layer was taken from while an older one there
    // still held stock.
    EXPECT_EQ(
        number("SELECT COUNT(*) FROM (SELECT qty_out, MAX(CASE WHEN qty_out < qty_in THEN 1 ELSE 0 END) OVER "
               "(PARTITION BY item_id, wh_id, loc_id, lot ORDER BY date_in, id ROWS BETWEEN UNBOUNDED PRECEDING AND 1 "
               "PRECEDING) AS open_before FROM stock_layers) layers WHERE open_before = 1 AND qty_out > 0"),
        0);

    // Most items hold stock, each behind a long consumed history; a common search finds many.
    const qint64 stocked = number("SELECT COUNT(DISTINCT item_id) FROM stock_layers WHERE qty_out < qty_in");
    EXPECT_GT(stocked, number("SELECT COUNT(*) FROM items") / 2);
    EXPECT_GE(number("SELECT COUNT(*) FROM stock_layers WHERE qty_out = qty_in AND item_id IN "
                     "(SELECT item_id FROM stock_layers WHERE qty_out < qty_in)")
                  / stocked,
              10);
    EXPECT_GT(number("SELECT COUNT(DISTINCT sl.item_id) FROM stock_layers sl JOIN items i ON i.id = sl.item_id "
                     "WHERE sl.qty_out < sl.qty_in AND lower(i.name) LIKE '%bo%'"),
              stocked / 20);
}

// Random exits, transfers and entries deleted one after another on years of history: each
// deletion either goes whole, leaving every layer's consumption equal to its records and every
// issue line's records equal to its quantity, or is refused naming the later documents and
// changes nothing.
TEST_F(HistoryGeneratorTest, RandomDeletionsKeepTheLedgerWhole)
{
    Database& db = file->db();
    QRandomGenerator random(7);
    const qint64 last = number("SELECT MAX(id) FROM documents");
    int deleted = 0;
    for (int pick = 0; pick < 40; ++pick) {
        const qint64 doc = 1 + random.bounded(static_cast<int>(last));
        const Rows heads = db.execute_query(
            QStringLiteral("SELECT doc_type FROM documents WHERE id = ? AND doc_type IN ('ENTRY', 'EXIT', 'TRANSFER')"),
            {doc});
        if (heads.empty()) {
            continue;
        }
        const QString type = heads.front().text(QStringLiteral("doc_type"));
        SCOPED_TRACE(type.toStdString() + " " + std::to_string(doc));
        const std::map<qint64, Layer> before = layers(db);

        const DocumentDeletion result = delete_document(db, doc, type);
        if (result.status == DocumentDeletion::Status::Failed) {
            EXPECT_TRUE(result.refused) << result.message.toStdString();
            // The generated history is written by hand, not posted in the order of its ids, so
            // some of it cannot be taken back exactly either.
            EXPECT_TRUE(result.message.contains(QStringLiteral("was used by"))
                        || result.message.contains(QStringLiteral("exactly")))
                << result.message.toStdString();
            EXPECT_EQ(number("SELECT COUNT(*) FROM documents WHERE id = ?", {doc}), 1);
            const std::map<qint64, Layer> after = layers(db);
            ASSERT_EQ(after.size(), before.size());
            for (const auto& [id, layer] : before) {
                EXPECT_EQ(after.at(id).qty_out, layer.qty_out) << id;
                EXPECT_EQ(after.at(id).source_line_id, layer.source_line_id) << id;
            }
            continue;
        }
        ASSERT_EQ(result.status, DocumentDeletion::Status::Deleted) << result.message.toStdString();
        ++deleted;
        EXPECT_EQ(number("SELECT COUNT(*) FROM documents WHERE id = ?", {doc}), 0);
        EXPECT_EQ(number("SELECT COUNT(*) FROM doc_lines WHERE doc_id = ?", {doc}), 0);
        EXPECT_EQ(number("SELECT COUNT(*) FROM stock_layers WHERE source_doc_id = ?", {doc}), 0);
        EXPECT_EQ(number("SELECT COUNT(*) FROM stock_layers sl WHERE ABS(sl.qty_out - (SELECT TOTAL(sc.qty) FROM "
                         "stock_consumptions sc WHERE sc.layer_id = sl.id)) > 1e-6 AND EXISTS (SELECT 1 FROM "
                         "stock_consumptions sc WHERE sc.layer_id = sl.id)"),
                  0);
    }
    EXPECT_GE(deleted, 5);

    const auto [file_ok, file_message] = check_database_integrity(db);
    EXPECT_TRUE(file_ok) << file_message.toStdString();
    const auto [keys_ok, key_messages] = check_foreign_keys(db);
    EXPECT_TRUE(keys_ok) << key_messages.join('\n').toStdString();
}

// The record of each pair's last receipt and issue that the database keeps agrees with the one
// reckoned from the layers and consumption records, also after the deletions above.
TEST_F(HistoryGeneratorTest, KeptMovementAgreesWithTheLedger)
{
    Database& db = file->db();
    std::vector<ItemWarehouse> pairs;
    db.for_each_row(QStringLiteral("SELECT DISTINCT item_id, wh_id FROM stock_layers"), {}, [&](const Row& row) {
        pairs.emplace_back(row.integer(QStringLiteral("item_id")), row.integer(QStringLiteral("wh_id")));
    });
    ASSERT_GT(pairs.size(), 1000u);
    EXPECT_EQ(number("SELECT COUNT(*) FROM stock_pair_moves"), static_cast<qint64>(pairs.size()));
    const QHash<ItemWarehouse, PairMovement> kept = load_pair_movements(db, pairs);
    int issued = 0;
    for (const ItemWarehouse& pair : pairs) {
        const PairMovement reckoned = reckon_pair_movement(db, pair);
        const PairMovement& recorded = kept[pair];
        EXPECT_EQ(recorded.last_receipt, reckoned.last_receipt) << pair.first << "/" << pair.second;
        EXPECT_EQ(recorded.last_issue, reckoned.last_issue) << pair.first << "/" << pair.second;
        EXPECT_NEAR(recorded.days_idle, reckoned.days_idle, 1e-3) << pair.first << "/" << pair.second;
        issued += reckoned.last_issue.isEmpty() ? 0 : 1;
    }
    EXPECT_GT(issued, 1000);

    // The key figure holds exactly the stock the dead-stock list shows.
    MoneyByCurrency listed(get_system_currency(db));
    const std::vector<DeadStockRow> dead = get_dead_stock(db);
    ASSERT_FALSE(dead.empty());
    for (const DeadStockRow& row : dead) {
        EXPECT_GT(row.days_idle, 180);
        listed.add(row.currency, row.value);
    }
    const auto figure = load_stock_kpis(db).dead_stock_value.entries();
    const auto sums = listed.entries();
    ASSERT_EQ(figure.size(), sums.size());
    for (std::size_t i = 0; i < figure.size(); ++i) {
        EXPECT_EQ(figure[i].first, sums[i].first);
        EXPECT_NEAR(figure[i].second, sums[i].second, 1e-6 * std::max(1.0, sums[i].second));
    }
}
