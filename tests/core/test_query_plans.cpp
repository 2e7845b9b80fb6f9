// The stock reads find layers that still hold stock through the partial index, so their cost
// follows the stock on hand rather than the whole history; reversal finds layers by source.

#include "core/db/database.h"
#include "query_plan.h"
#include "temp_database.h"

#include <QStringList>
#include <gtest/gtest.h>

TEST(QueryPlans, StockReadsAndReversalUseTheirIndexes)
{
    TempDatabase t;
    const struct {
        const char* sql;
        const char* index;
    } cases[] = {
        {"SELECT sl.item_id, SUM(sl.qty_in - sl.qty_out) FROM stock_layers sl JOIN items i ON i.id = sl.item_id "
         "WHERE sl.qty_out < sl.qty_in GROUP BY sl.item_id, sl.wh_id, sl.loc_id, sl.lot",
         "idx_stock_layers_open"},
        {"SELECT sl.id FROM stock_layers sl WHERE sl.item_id = 1 AND sl.wh_id = 1 AND sl.qty_out < sl.qty_in "
         "AND sl.loc_id IS NULL ORDER BY sl.date_in, sl.id",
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
