// The reports view driven as a user would: filters, the three tables, reloads and failures.

#include "core/console.h"
#include "core/database.h"
#include "qt_printers.h"
#include "scripted_prompts.h"
#include "temp_database.h"
#include "ui/aging_analysis_models.h"
#include "ui/aging_analysis_widget.h"

#include <QComboBox>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

QStringList summary_rows(const AgingAnalysisWidget& w)
{
    QStringList rows;
    QTableWidget* t = w.summary_table();
    for (int r = 0; r < t->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < t->columnCount(); ++c) {
            cells << t->item(r, c)->text();
        }
        rows << cells.join(" | ");
    }
    return rows;
}

QStringList model_rows(QAbstractItemModel* model, int columns = -1)
{
    QStringList rows;
    const int n = columns < 0 ? model->columnCount() : columns;
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < n; ++c) {
            cells << model->index(r, c).data().toString();
        }
        rows << cells.join(" | ");
    }
    return rows;
}

QStringList combo_texts(QComboBox* combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i) {
        texts << combo->itemText(i);
    }
    return texts;
}

struct ConsoleCapture {
    QStringList lines;
    ConsoleCapture()
    {
        tarvo::set_console_sink([this](const QString& line) { lines << line; });
    }
    ~ConsoleCapture() { tarvo::set_console_sink({}); }
};

}  // namespace

TEST(AgingAnalysisWidget, BucketsSummaryDetailAndDeadStock)
{
    TempDatabase t;
    ScriptedPrompts prompts;
    {
        tarvo::TransactionGuard tx(t.db());
        const qint64 wh = t.add_warehouse("W1", "Glavno");
        const qint64 loc = t.add_location(wh, "A-01");
        const double ages[] = {30.5, 90.5, 180.5, 364.5, 365.5};
        for (double age : ages) {
            t.add_layer(t.add_item(QString("I%1").arg(int(age)), "Roba"), wh, loc, "LOT", 10, 100, 0, age);
        }
        // 179.9 days: in the detail list, not dead stock.
        t.add_layer(t.add_item("FRESH", "Sveže"), wh, QVariant(), QVariant(), 1234.5, 1000, 0, 179.9, "EUR");
        tx.commit();
    }

    AgingAnalysisWidget w(&t.db());
    EXPECT_EQ(combo_texts(w.group_filter()),
              QStringList({"Sve grupe", "0-30 dana", "31-90 dana", "91-180 dana", "181-365 dana", "365+ dana"}));
    w.load_data();
    EXPECT_FALSE(w.is_loading());

    // Text order of the keys; values of two currencies add as plain numbers (5,000 + 1,234,500).
    EXPECT_EQ(summary_rows(w), QStringList({
                                   "0-30 dana | 10.00 | 1,000.00 | 0.1%",
                                   "181-365 dana | 10.00 | 1,000.00 | 0.1%",
                                   "31-90 dana | 10.00 | 1,000.00 | 0.1%",
                                   "365+ dana | 10.00 | 1,000.00 | 0.1%",
                                   "91-180 dana | 1244.50 | 1,235,500.00 | 99.7%",
                               }));

    QStringList detail = model_rows(w.detail_model());
    ASSERT_EQ(detail.size(), 6);
    EXPECT_EQ(w.detail_model()->headerData(9, Qt::Horizontal).toString(), "Dana staro");
    const QString oldest_date = detail[0].split(" | ")[8];
    EXPECT_EQ(oldest_date.size(), 10);
    EXPECT_EQ(detail[0], "I365 - Roba | Glavno | A-01 | LOT | 10.00 | 100.00 | USD | 1,000.00 | " + oldest_date + " | 365");
    EXPECT_TRUE(detail[3].startsWith("FRESH - Sveže | Glavno |  |  | 1234.50 | 1000.00 | EUR | 1,234,500.00 | "));
    EXPECT_TRUE(detail[3].endsWith(" | 179"));
    EXPECT_TRUE(detail[5].endsWith(" | 30"));

    // "Sve grupe": more than 180 real days, longest idle first; 179.9 is not listed.
    QStringList dead = model_rows(w.dead_stock_model());
    ASSERT_EQ(dead.size(), 3);
    EXPECT_TRUE(dead[0].startsWith("I365 - Roba | Glavno | A-01 | 10.00 | 1,000.00 USD | "));
    EXPECT_TRUE(dead[0].endsWith(" | 365 | Akcija"));
    EXPECT_TRUE(dead[2].startsWith("I180 - Roba"));
    EXPECT_TRUE(dead[2].endsWith(" | 180 | Akcija"));

    // A group chosen: every stock group of that age, fresh stock included; the summary reloads too.
    w.group_filter()->setCurrentIndex(3);  // 91-180 dana
    dead = model_rows(w.dead_stock_model(), 1);
    EXPECT_EQ(dead, QStringList({"I180 - Roba", "FRESH - Sveže"}));
    w.group_filter()->setCurrentIndex(1);  // 0-30 dana
    EXPECT_EQ(model_rows(w.dead_stock_model(), 1), QStringList({"I30 - Roba"}));
    w.group_filter()->setCurrentIndex(0);
    EXPECT_EQ(w.dead_stock_model()->rowCount(), 3);
}

TEST(AgingAnalysisWidget, WarehouseFilterSurvivesRefills)
{
    TempDatabase t;
    ScriptedPrompts prompts;
    const qint64 w2 = t.add_warehouse("W2", "Drugo");
    const qint64 w1 = t.add_warehouse("W1", "Prvo");
    const qint64 item = t.add_item("A");
    t.add_layer(item, w1, QVariant(), QVariant(), 1, 1, 0, 200);
    t.add_layer(item, w2, QVariant(), QVariant(), 2, 1, 0, 10);

    AgingAnalysisWidget w(&t.db());
    EXPECT_EQ(combo_texts(w.warehouse_filter()), QStringList({"Sva skladišta", "W1 - Prvo", "W2 - Drugo"}));
    w.load_data();
    EXPECT_EQ(w.detail_model()->rowCount(), 2);

    // Choosing a warehouse reloads all three tables for it.
    w.warehouse_filter()->setCurrentIndex(2);
    EXPECT_EQ(model_rows(w.detail_model(), 2), QStringList({"A - A | Drugo"}));
    EXPECT_EQ(w.dead_stock_model()->rowCount(), 0);
    EXPECT_EQ(w.summary_table()->item(0, 1)->text(), "2.00");

    // A refill keeps the choice and starts no load by itself.
    t.add_warehouse("W0", "Nulto");
    t.add_layer(item, w2, QVariant(), QVariant(), 5, 1, 0, 1);
    w.load_warehouses();
    EXPECT_EQ(w.warehouse_filter()->currentText(), "W2 - Drugo");
    EXPECT_EQ(w.warehouse_filter()->count(), 4);
    EXPECT_EQ(w.detail_model()->rowCount(), 1);
    w.refresh_button()->click();
    EXPECT_EQ(w.detail_model()->rowCount(), 2);

    // A warehouse that is gone falls back to all warehouses when the view is shown again.
    t.db().execute_query("DELETE FROM stock_layers WHERE wh_id = ?", {w2});
    t.db().execute_query("DELETE FROM warehouses WHERE id = ?", {w2});
    w.show();
    EXPECT_EQ(w.warehouse_filter()->currentText(), "Sva skladišta");
    EXPECT_EQ(model_rows(w.detail_model(), 2), QStringList({"A - A | Prvo"}));
}

TEST(AgingAnalysisWidget, EmptyDatabaseAndFailedLoads)
{
    TempDatabase t;
    ScriptedPrompts prompts;
    ConsoleCapture console;
    AgingAnalysisWidget w(&t.db());
    w.load_data();
    EXPECT_EQ(summary_rows(w), QStringList({"0-30 dana | 0.00 | 0.00 | 0.0%", "181-365 dana | 0.00 | 0.00 | 0.0%",
                                            "31-90 dana | 0.00 | 0.00 | 0.0%", "365+ dana | 0.00 | 0.00 | 0.0%",
                                            "91-180 dana | 0.00 | 0.00 | 0.0%"}));
    EXPECT_EQ(w.detail_model()->rowCount(), 0);
    EXPECT_EQ(w.dead_stock_model()->rowCount(), 0);
    EXPECT_TRUE(console.lines.isEmpty());

    // The ledger cannot be read: the tables empty, the flag clears, the user sees nothing.
    t.db().execute_query("ALTER TABLE stock_layers RENAME TO stock_layers_gone");
    w.load_data();
    EXPECT_FALSE(w.is_loading());
    EXPECT_EQ(w.summary_table()->rowCount(), 0);
    EXPECT_EQ(console.lines, QStringList({"Error in load_data (getting aging data): no such table: stock_layers"}));
    w.load_warehouses();
    t.db().execute_query("ALTER TABLE warehouses RENAME TO warehouses_gone");
    w.load_warehouses();
    EXPECT_EQ(console.lines.last(), "Error loading warehouses: no such table: warehouses");
    EXPECT_EQ(w.warehouse_filter()->count(), 1);
    EXPECT_TRUE(prompts.seen.empty());
}
