// The stock reads find layers that still hold stock through the partial index, so their cost
// follows the stock on hand rather than the whole history; reversal finds layers by source;
// the documents list reads a page at a time; deletions find referring rows by index.

#include "core/db/database.h"
#include "core/db/record_usage.h"
#include "core/counts/inventory_count.h"
#include "core/ledger/document_queries.h"
#include "core/reports/aging_analysis.h"
#include "core/ledger/stock_queries.h"
#include "core/reports/stock_details.h"
#include "core/reports/stock_kpis.h"
#include "core/reports/stock_table.h"
#include "query_plan.h"
#include "temp_database.h"

#include <QDate>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

TEST(QueryPlans, StockReadsAndReversalUseTheirIndexes)
{
    TARVO_SQLITE_ONLY();
    TempDatabase t;
    const struct {
        const char* sql;
        const char* index;
    } cases[] = {
        {"SELECT sl.item_id, SUM(sl.qty_in - sl.qty_out) FROM stock_layers sl JOIN items i ON i.id = sl.item_id "
         "WHERE sl.qty_out < sl.qty_in GROUP BY sl.item_id, sl.wh_id, sl.loc_id, sl.lot",
         "idx_stock_layers_open"},
        {"SELECT sl.id FROM stock_layers sl WHERE sl.item_id = 1 AND sl.wh_id = 1 AND sl.qty_out < sl.qty_in "
         "AND sl.loc_id IS NULL ORDER BY +sl.date_in, sl.id",
         "idx_stock_layers_open"},
        {"SELECT id FROM stock_layers WHERE source_line_id = 1", "idx_stock_layers_source_line"},
        {"SELECT id FROM stock_layers WHERE source_doc_id = 1", "idx_stock_layers_source_doc"},
        {"SELECT id FROM documents WHERE source_count_id = 1", "idx_documents_source_count"},
        {"SELECT id FROM documents ORDER BY date DESC, id DESC", "idx_documents_date"},
    };
    for (const auto& c : cases) {
        const QString plan = plan_of(t.db(), QString::fromLatin1(c.sql));
        EXPECT_TRUE(plan.contains(QLatin1String(c.index))) << c.sql << "\n" << plan.toStdString();
    }
}

namespace {

// Every statement the work ran, with its plan.
std::vector<std::pair<QString, QString>> plans_of_work(tarvo::Database& db, const std::function<void()>& work)
{
    std::vector<std::pair<QString, QString>> plans;
    for (const QString& sql : statements_run(db, work)) {
        if (sql.startsWith(QLatin1String("SELECT")) || sql.startsWith(QLatin1String("WITH"))) {
            plans.emplace_back(sql, plan_of(db, sql));
        }
    }
    return plans;
}

}  // namespace

// True when a plan reads stock layers only through the partial index of the open ones: never
// the table itself, nor an index that holds every layer of an item, warehouse or location.
bool reads_open_layers_only(const QString& plan)
{
    for (const char* history : {"idx_stock_layers_item", "idx_stock_layers_date", "idx_stock_layers_wh",
                                "idx_stock_layers_loc", "SCAN sl\n", "SEARCH sl USING INTEGER"}) {
        if ((plan + QLatin1Char('\n')).contains(QLatin1String(history))) {
            return false;
        }
    }
    return plan.contains(QLatin1String("INDEX idx_stock_layers_open"));
}

// Runs the work and hands each statement of it that names `marker` to check(plan, shown), where
// shown is the read's name, the statement and its plan; returns how many there were.
static int check_plans(tarvo::Database& db, const char* name, const std::function<void()>& work, const char* marker,
                       const std::function<void(const QString& plan, const std::string& shown)>& check)
{
    int seen = 0;
    for (const QString& sql : statements_run(db, work)) {
        if (!sql.contains(QLatin1String(marker))) {
            continue;
        }
        ++seen;
        const QString plan = plan_of(db, sql);
        check(plan, std::string(name) + "\n" + sql.toStdString() + "\n" + plan.toStdString());
    }
    return seen;
}

// One item at one place of one warehouse: a consumed layer and an open one.
struct OneItemInStock {
    TempDatabase t;
    qint64 wh = t.add_warehouse(QStringLiteral("W"));
    qint64 loc = t.add_location(wh, QStringLiteral("R1"));
    qint64 item = t.add_item(QStringLiteral("A"), QStringLiteral("Boja"));
    OneItemInStock()
    {
        t.add_layer(item, wh, loc, QStringLiteral("L1"), 5, 2, 5, 30);
        t.add_layer(item, wh, loc, QStringLiteral("L1"), 5, 2, 1, 10);
    }
};

// The stock table walks the items in code order and sums each one's open layers in the partial
// index's order: nothing is sorted, so a page stops as soon as it is full, whatever the filter.
TEST(QueryPlans, StockTablePagesWalkItemsInCodeOrder)
{
    TARVO_SQLITE_ONLY();
    OneItemInStock f;
    tarvo::Database& db = f.t.db();
    const qint64 wh = f.wh;

    tarvo::StockFilter search;
    search.search = QStringLiteral("bo");
    tarvo::StockFilter narrowed;
    narrowed.wh_id = wh;
    narrowed.item_type = QStringLiteral("MAT");
    narrowed.pallet_only = true;
    narrowed.age_class = QStringLiteral("31-90");
    const QString after = QStringLiteral("0");
    const struct {
        const char* name;
        std::function<void()> work;
    } reads[] = {
        {"whole table", [&] { tarvo::load_stock_rows(db, tarvo::StockFilter{}); }},
        {"first page", [&] { tarvo::load_stock_page(db, tarvo::StockFilter{}, std::nullopt, 1); }},
        {"next page, search", [&] { tarvo::load_stock_page(db, search, after, 100); }},
        {"next page, filters", [&] { tarvo::load_stock_page(db, narrowed, after, 100); }},
    };
    for (const auto& read : reads) {
        const int seen = check_plans(
            db, read.name, read.work, "JOIN stock_layers sl", [](const QString& plan, const std::string& shown) {
                EXPECT_TRUE(reads_open_layers_only(plan)) << shown;
                EXPECT_FALSE(plan.contains(QLatin1String("TEMP B-TREE"))) << shown;
                EXPECT_TRUE(plan.contains(QLatin1String("INDEX sqlite_autoindex_items_1"))) << shown;
            });
        EXPECT_GT(seen, 0) << read.name;
    }
}

// The stock details sum the open layers in the partial index's order before they
// join the names; the other stock reads of the views and of a new count also read the open
// layers alone, whatever the filter.
TEST(QueryPlans, StockReadsSumOpenLayersBeforeJoiningNames)
{
    TARVO_SQLITE_ONLY();
    OneItemInStock f;
    tarvo::Database& db = f.t.db();
    const qint64 wh = f.wh;
    const qint64 loc = f.loc;
    const qint64 item = f.item;

    const struct {
        const char* name;
        bool grouped;  // sums the open layers per place before joining the names
        std::function<void()> work;
    } reads[] = {
        {"stock details", true, [&] { tarvo::load_stock_by_location(db, item, wh); }},
        {"current stock", true, [&] { tarvo::get_current_stock(db); }},
        {"current stock of a warehouse", true, [&] { tarvo::get_current_stock(db, 0, wh); }},
        {"current stock of a location", true, [&] { tarvo::get_current_stock(db, 0, 0, loc); }},
        {"aging layers of a warehouse", false, [&] { tarvo::get_aging_analysis(db, wh); }},
        {"aging summary of a warehouse", false, [&] { tarvo::compute_aging_summary(db, wh); }},
        {"aging details, a later page", false,
         [&] {
             tarvo::load_aging_detail_page(db, 0, tarvo::AgingDetailStart{QStringLiteral("2020-01-01"), 5}, 100);
         }},
        {"new count loaded with stock", false,
         [&] {
             tarvo::NewCountRequest request;
             request.doc_no = QStringLiteral("POP-1");
             request.wh_id = wh;
             request.date = QDate(2025, 1, 1);
             tarvo::create_count(db, request);
         }},
    };
    // The dead-stock list ranks the pairs from the record of their last movement, probing the open
    // layers for stock, then sums the page's places pair by pair.
    // Stock idle for a long time, and stock that moved two months ago, so that each list has rows.
    f.t.add_layer(f.t.add_item("IDLE"), wh, loc, QVariant(), 1, 1, 0, 400);
    f.t.add_layer(f.t.add_item("QUIET"), wh, loc, QVariant(), 1, 1, 0, 60);
    const auto dead_stock = [&](std::optional<int> bucket, int offset, int limit) {
        return [&db, bucket, offset, limit] { tarvo::get_dead_stock_page(db, 0, bucket, offset, limit); };
    };
    for (const auto& [name, work] : {std::pair<const char*, std::function<void()>>{"dead stock", dead_stock({}, 0, 0)},
                                     {"dead stock, a later page", dead_stock({}, 1, 100)},
                                     {"aging bucket", dead_stock(1, 0, 100)}}) {
        const int seen =
            check_plans(db, name, work, "FROM stock_layers", [](const QString& plan, const std::string& shown) {
                EXPECT_TRUE(reads_open_layers_only(plan)) << shown;
                EXPECT_FALSE(plan.contains(QLatin1String("SCAN i"))) << shown;
            });
        EXPECT_GT(seen, 0) << name;
    }
    for (const auto& read : reads) {
        const bool grouped = read.grouped;
        const int seen = check_plans(
            db, read.name, read.work, "FROM stock_layers", [grouped](const QString& plan, const std::string& shown) {
                EXPECT_TRUE(reads_open_layers_only(plan)) << shown;
                if (grouped) {
                    EXPECT_FALSE(plan.contains(QLatin1String("TEMP B-TREE FOR GROUP BY"))) << shown;
                    EXPECT_TRUE(plan.contains(QLatin1String("MATERIALIZE g"))
                                || plan.contains(QLatin1String("CO-ROUTINE g")))
                        << shown;
                    // The names are looked up per group, not scanned.
                    EXPECT_FALSE(plan.contains(QLatin1String("SCAN i"))) << shown;
                }
            });
        EXPECT_GT(seen, 0) << read.name;
    }
}

// A page of the documents list reads the date index from where the page starts, with and
// without a type, so the first page costs the same for ten documents or for a million.
TEST(QueryPlans, DocumentPagesWalkTheDateIndex)
{
    TARVO_SQLITE_ONLY();
    TempDatabase t;
    tarvo::Database& db = t.db();
    const tarvo::DocumentPageStart after{QStringLiteral("2024-01-01"), 10};
    const struct {
        QString type;
        std::optional<tarvo::DocumentPageStart> after;
        const char* index;
    } cases[] = {
        {QString(), std::nullopt, "idx_documents_date"},
        {QString(), after, "idx_documents_date"},
        {QStringLiteral("EXIT"), std::nullopt, "idx_documents_type_date"},
        {QStringLiteral("EXIT"), after, "idx_documents_type_date"},
    };
    for (const auto& c : cases) {
        const auto plans = plans_of_work(db, [&] { tarvo::list_documents_page(db, c.type, c.after, 50); });
        const auto page = std::find_if(plans.begin(), plans.end(),
                                       [](const auto& p) { return p.first.contains(QLatin1String("FROM documents")); });
        ASSERT_NE(page, plans.end());
        const std::string shown = page->first.toStdString() + "\n" + page->second.toStdString();
        EXPECT_TRUE(page->second.contains(QLatin1String(c.index))) << shown;
        EXPECT_FALSE(page->second.contains(QLatin1String("TEMP B-TREE"))) << shown;
        if (c.after) {
            EXPECT_TRUE(page->second.contains(QLatin1String("SEARCH d"))) << shown;
        }
    }
}

// Deleting an item, warehouse or location: the rows that refer to it are found by index, in
// new files and in files of older versions alike.
TEST(QueryPlans, RowsReferringToMasterDataAreFoundByIndex)
{
    TARVO_SQLITE_ONLY();
    TempDatabase t;
    const struct {
        const char* sql;
        const char* index;
    } lookups[] = {
        {"SELECT 1 FROM doc_lines WHERE item_id = 1", "idx_doc_lines_item"},
        {"SELECT 1 FROM doc_lines WHERE loc_from = 1", "idx_doc_lines_loc_from"},
        {"SELECT 1 FROM doc_lines WHERE loc_to = 1", "idx_doc_lines_loc_to"},
        {"SELECT 1 FROM inventory_lines WHERE item_id = 1", "idx_inventory_lines_item"},
        {"SELECT 1 FROM inventory_lines WHERE loc_id = 1", "idx_inventory_lines_loc"},
        {"SELECT 1 FROM inventory_counts WHERE wh_id = 1", "idx_inventory_counts_wh"},
        {"SELECT 1 FROM stock_layers WHERE wh_id = 1", "idx_stock_layers_wh"},
        {"SELECT 1 FROM stock_layers WHERE loc_id = 1", "idx_stock_layers_loc"},
        {"SELECT 1 FROM documents WHERE wh_from = 1", "idx_documents_wh_from"},
        {"SELECT 1 FROM documents WHERE wh_to = 1", "idx_documents_wh_to"},
    };
    for (const bool upgraded : {false, true}) {
        if (upgraded) {
            // A file of an older version, without these indexes, gets them when opened.
            for (const auto& lookup : lookups) {
                t.db().execute_script(QStringLiteral("DROP INDEX %1").arg(QLatin1String(lookup.index)));
            }
            t.reopen();
        }
        for (const auto& lookup : lookups) {
            const QString plan = plan_of(t.db(), QString::fromLatin1(lookup.sql));
            EXPECT_TRUE(plan.contains(QLatin1String(lookup.index))) << lookup.sql << "\n" << plan.toStdString();
        }
    }
}

// A page of the aging details walks the open layers' receipt-date index from where the last
// page ended: it neither sorts the open layers nor reads consumed ones.
TEST(QueryPlans, AgingDetailPagesWalkTheOpenDateIndex)
{
    TARVO_SQLITE_ONLY();
    TempDatabase t;
    tarvo::Database& db = t.db();
    for (const auto& after : {std::optional<tarvo::AgingDetailStart>(),
                              std::optional<tarvo::AgingDetailStart>({QStringLiteral("2020-01-01"), 5})}) {
        const QStringList run = statements_run(db, [&] { tarvo::load_aging_detail_page(db, 0, after, 100); });
        ASSERT_EQ(run.size(), 1);
        const QString plan = plan_of(db, run.front());
        // The page's own rows are put in order once more after their names are joined: the
        // only sort, over one page.
        EXPECT_TRUE(plan.contains(QLatin1String("USING INDEX idx_stock_layers_open_date"))) << plan.toStdString();
        EXPECT_EQ(plan.count(QLatin1String("TEMP B-TREE")), 1) << plan.toStdString();
        EXPECT_TRUE(reads_open_layers_only(plan)) << plan.toStdString();
    }
}

// Whether an item, warehouse or location is still in use is answered by index probes: no
// statement of the check reads a whole table, so deleting an unused one stays quick.
TEST(QueryPlans, UsageChecksProbeIndexesOnly)
{
    TARVO_SQLITE_ONLY();
    TempDatabase t;
    tarvo::Database& db = t.db();
    for (const tarvo::RecordKind kind :
         {tarvo::RecordKind::Item, tarvo::RecordKind::Warehouse, tarvo::RecordKind::Location}) {
        const QStringList run = statements_run(db, [&] { tarvo::usage_of(db, kind, 1); });
        ASSERT_FALSE(run.isEmpty());
        for (const QString& sql : run) {
            const QString plan = plan_of(db, sql);
            // The documents found (a union named used_by) are counted by walking them.
            EXPECT_FALSE(QRegularExpression(QStringLiteral("SCAN (?!\\(subquery|used_by\\b)")).match(plan).hasMatch())
                << sql.toStdString() << "\n"
                << plan.toStdString();
        }
    }
}

// The key figures read the open layers through their partial index, the items with a minimum
// through theirs, the kept record of when each pair last moved (probing the open layers of the
// idle ones for stock) and the open layers that expire in the coming days through theirs; none
// of the history.
TEST(QueryPlans, KeyFiguresReadTheOpenLayersAndTheRecentReceipts)
{
    TARVO_SQLITE_ONLY();
    OneItemInStock f;
    tarvo::Database& db = f.t.db();
    // Old open stock of a pair that received lately.
    f.t.add_layer(f.item, f.wh, {}, {}, 5, 1, 0, 300);
    f.t.add_layer(f.item, f.wh, {}, {}, 5, 1, 5, 2);
    db.execute_query(
        QStringLiteral("DELETE FROM stock_layers WHERE qty_out < qty_in AND date_in > datetime('now', '-100 days')"));
    // The last receipt goes too: only then may the pair's record be out of date.
    db.execute_query(QStringLiteral("DELETE FROM stock_layers WHERE date_in > datetime('now', '-5 days')"));
    const QStringList run = statements_run(db, [&] { tarvo::load_stock_kpis(db); });
    QStringList reads;
    for (const QString& sql : run) {
        const QString plan = plan_of(db, sql) + QLatin1Char('\n');
        const std::string shown = sql.toStdString() + "\n" + plan.toStdString();
        if (sql.contains(QLatin1String("FROM items"))) {
            EXPECT_TRUE(plan.contains(QLatin1String("INDEX idx_items_minimum"))) << shown;
        }
        if (!sql.contains(QLatin1String("FROM stock_layers"))) {
            continue;
        }
        EXPECT_FALSE(plan.contains(QLatin1String("TEMP B-TREE"))) << shown;
        if (plan.contains(QLatin1String("SCAN sl USING COVERING INDEX idx_stock_layers_open\n"))) {
            reads << QStringLiteral("open layers");
        } else if (plan.contains(QLatin1String("SCAN m "))
                   && plan.contains(
                       QLatin1String("SEARCH sl USING COVERING INDEX idx_stock_layers_open (item_id=? AND wh_id=?)"))) {
            reads << QStringLiteral("pairs not moved lately");
        } else if (sql.contains(QLatin1String("stock_consumptions"))
                   && plan.contains(QLatin1String("INDEX idx_stock_layers_item (item_id=? AND wh_id=?)"))) {
            reads << QStringLiteral("a stale pair reckoned");
        } else if (plan.contains(
                       QLatin1String("INDEX idx_stock_layers_open_expiry (expiry_date>? AND expiry_date<?)"))) {
            reads << QStringLiteral("expiring soon");
        } else {
            ADD_FAILURE() << shown;
        }
    }
    // The deleted last receipt left its pair stale: reckoned from its own layers until the next posting.
    EXPECT_EQ(reads, QStringList({"a stale pair reckoned", "open layers", "expiring soon"}));
    // The idle pairs come from the kept record alone, in its own order.
    const auto recorded = std::find_if(run.cbegin(), run.cend(), [](const QString& sql) {
        return sql.contains(QLatin1String("FROM stock_pair_moves"));
    });
    ASSERT_NE(recorded, run.cend());
    EXPECT_FALSE(recorded->contains(QLatin1String("stock_layers")));
    EXPECT_FALSE(plan_of(db, *recorded).contains(QLatin1String("TEMP B-TREE")));
}

// A count's system quantities (of the whole warehouse when its lines are shown or checked, of one
// item when a line is added) read the open layers through their partial index and the count's
// own correction documents from the count: never every layer the warehouse or item ever had, so
// closing a count does not grow with the consumed history.
TEST(QueryPlans, CountQuantitiesStartFromOpenLayersAndTheCountsDocuments)
{
    TARVO_SQLITE_ONLY();
    OneItemInStock f;
    tarvo::Database& db = f.t.db();
    tarvo::NewCountRequest request;
    request.doc_no = QStringLiteral("POP-1");
    request.wh_id = f.wh;
    request.date = QDate(2025, 1, 1);
    const qint64 count = tarvo::create_count(db, request);
    const struct {
        const char* name;
        std::function<void()> work;
    } reads[] = {
        {"lines with their current quantities", [&] { tarvo::load_count_lines(db, count); }},
        {"one place", [&] { tarvo::count_system_quantity(db, count, f.item, f.loc, QStringLiteral("L1")); }},
        {"what the corrections did", [&] { tarvo::count_correction_effect(db, count, f.item, f.loc, QString()); }},
        {"what the corrections did everywhere", [&] { tarvo::count_correction_effects(db, count); }},
    };
    for (const auto& read : reads) {
        const int seen =
            check_plans(db, read.name, read.work, "lot_key", [](const QString& plan, const std::string& shown) {
                for (const char* history :
                     {"idx_stock_layers_wh", "idx_stock_layers_date", "idx_stock_layers_loc", "SCAN sl\n"}) {
                    EXPECT_FALSE((plan + QLatin1Char('\n')).contains(QLatin1String(history))) << shown;
                }
                // The stock part, when there is one, reads the open layers; each correction part
                // begins with the count's documents.
                const QStringList parts = plan.split(QStringLiteral("UNION ALL"));
                ASSERT_GE(parts.size(), 2) << shown;
                for (int part = 0; part < parts.size(); ++part) {
                    const QStringList steps = parts[part].split(QLatin1Char('\n'), Qt::SkipEmptyParts);
                    const auto first = std::find_if(steps.begin(), steps.end(), [](const QString& step) {
                        return step.startsWith(QLatin1String("SEARCH")) || step.startsWith(QLatin1String("SCAN"));
                    });
                    ASSERT_NE(first, steps.end()) << shown;
                    const bool stock = part == 0 && parts.size() == 3;
                    EXPECT_TRUE(
                        first->contains(QLatin1String(stock ? "sl USING COVERING INDEX idx_stock_layers_open"
                                                            : "SEARCH d USING INDEX idx_documents_source_count")))
                        << shown;
                }
            });
        EXPECT_GT(seen, 0) << read.name;
    }
}

// Valuing a count's lines, surpluses and shortages, each place and the warehouse's fallback,
// seeks each place in the partial index of the open layers: never a layer that holds nothing.
TEST(QueryPlans, CountLineValuesReadOpenLayersOnly)
{
    TARVO_SQLITE_ONLY();
    OneItemInStock f;
    tarvo::Database& db = f.t.db();
    tarvo::NewCountRequest request;
    request.doc_no = QStringLiteral("POP-1");
    request.wh_id = f.wh;
    request.date = QDate(2025, 1, 1);
    const qint64 count = tarvo::create_count(db, request);
    const qint64 loaded = tarvo::load_count_lines(db, count).front().id;
    // A place without stock: its surplus is priced by the item's layers elsewhere.
    const qint64 elsewhere = db.execute_insert(
        QStringLiteral("INSERT INTO inventory_lines (count_id, item_id, system_qty, counted_qty) VALUES (?, ?, 0, 0)"),
        {count, f.item});
    const int seen = check_plans(
        db, "count line values",
        [&] {
            tarvo::recalc_count_lines(db, {{loaded, 1.0}, {elsewhere, 3.0}});
        },
        "stock_layers sl",
        [](const QString& plan, const std::string& shown) { EXPECT_TRUE(reads_open_layers_only(plan)) << shown; });
    EXPECT_EQ(seen, 3);  // the shortage's layers, the costs at the places, in the warehouse
}

// A sorted page of the stock table sums the open layers through their partial index alone, with
// every filter, and reads the page's places back from it: nothing of the history.
TEST(QueryPlans, SortedStockPagesReadOpenLayersOnly)
{
    TARVO_SQLITE_ONLY();
    OneItemInStock f;
    tarvo::Database& db = f.t.db();
    tarvo::StockFilter narrowed;
    narrowed.wh_id = f.wh;
    narrowed.search = QStringLiteral("bo");
    narrowed.item_type = QStringLiteral("MAT");
    narrowed.pallet_only = true;
    narrowed.age_class = QStringLiteral("31-90");
    for (const tarvo::StockOrder column :
         {tarvo::StockOrder::Quantity, tarvo::StockOrder::Warehouse, tarvo::StockOrder::Age, tarvo::StockOrder::Type}) {
        tarvo::StockSort sort;
        sort.column = column;
        for (const tarvo::StockFilter& filter : {tarvo::StockFilter{}, narrowed}) {
            const int seen = check_plans(
                db, "sorted page", [&] { tarvo::load_sorted_stock_page(db, filter, sort, 10, 100); }, " AS k,",
                [](const QString& plan, const std::string& shown) {
                    EXPECT_TRUE(reads_open_layers_only(plan)) << shown;
                    EXPECT_EQ(plan.count(QLatin1String("INDEX idx_stock_layers_open")), 2) << shown;
                });
            EXPECT_GT(seen, 0);
        }
    }
}
