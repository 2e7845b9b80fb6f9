// The stock view driven as a user would: cards, table, filters, details, actions and failures.

#include "core/base/console.h"
#include "core/base/localization.h"
#include "core/db/database.h"
#include "qt_printers.h"
#include "query_plan.h"
#include "scripted_prompts.h"
#include "temp_database.h"
#include "ui/history/stock_day_filter.h"
#include "ui/shell/main_window.h"
#include "ui/stock/stock_table_model.h"
#include "ui/stock/stock_view.h"
#include "ui/reports/reorder_dialog.h"
#include "ui/widgets/search_pacer.h"

#include <QApplication>
#include <QDate>
#include <QFile>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Drives the stock view with keys, clicks and filter changes, and compares its cards, table and
// details with rows written to a temporary database. A test writes rows through the fixture and
// then calls open(), which builds the view alone, or open_in_window() when the shell around it
// matters. Both set the one view pointer that the fixture's helpers read, so these work only after
// one of the two has run. Boxes go to the fixture's prompts, console lines to a capture object.
// The helpers turn widgets into strings, so that whole tables compare at once.
QStringList combo_texts(QComboBox* combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i) {
        texts << combo->itemText(i);
    }
    return texts;
}

// Finds the label by its object name inside this card, so the same name serves each card. The name
// has to exist, as the result is dereferenced at once.
QString card_text(QWidget* card, const char* label)
{
    return card->findChild<QLabel*>(QLatin1String(label))->text();
}

// "value unit" of a card.
QString card(QWidget* card)
{
    return card_text(card, "kpiValue") + QLatin1Char(' ') + card_text(card, "kpiUnit");
}

// Collects console lines for as long as it lives. The sink keeps a pointer to this object, so it
// has to stay where it was created and must not be copied.
struct ConsoleCapture {
    QStringList lines;
    ConsoleCapture()
    {
        tarvo::set_console_sink([this](const QString& line) { lines << line; });
    }
    // Takes the sink away before the list it writes to is gone.
    ~ConsoleCapture() { tarvo::set_console_sink({}); }
};

// Holds the database, the prompts and the view under test. Tests use `view` without caring whether
// it stands alone or belongs to a window.
class StockViewTest : public ::testing::Test {
protected:
    // Builds the view alone on the fixture's database, after the fixture has written its rows.
    StockView& open()
    {
        own_view = std::make_unique<StockView>(t.db(), l10n);
        view = own_view.get();
        view->load_stock_data();
        return *view;
    }

    // The view inside a whole window on the fixture's file, for what reaches across the shell.
    StockView& open_in_window()
    {
        window = std::make_unique<MainWindow>(t.path());
        view = window->stock_view();
        view->load_stock_data();
        return *view;
    }

    // Joins the display texts of the first `columns` columns of each row with " | ". It reads only
    // rows the model has loaded, which for a large stock is not the whole of it.
    QStringList rows(int columns = StockTableModel::ColumnCount) const
    {
        QStringList result;
        StockTableModel* model = view->stock_model();
        for (int r = 0; r < model->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < columns; ++c) {
                cells << model->index(r, c).data().toString();
            }
            result << cells.join(QStringLiteral(" | "));
        }
        return result;
    }

    // Lets a typed search run (after a slow read it waits for a pause in the typing).
    void wait_for_search() const
    {
        // Waits in steps of 10 ms, at most 5 seconds, and turns the event loop so that the timer
        // can fire. When the search has already run, the timer is idle and this returns at once.
        for (int waited = 0; view->search_timer()->isActive() && waited < 5000; waited += 10) {
            QTest::qWait(10);
        }
        ASSERT_FALSE(view->search_timer()->isActive());
    }

    // Keeps the code from the first column: "A-1 - Bolt" gives "A-1". The order is that of the
    // table, so the tests can check sorting with it, and an item in several places appears once
    // for each row.
    QStringList items_shown() const
    {
        QStringList result;
        for (const QString& row : rows(1)) {
            result << row.section(QStringLiteral(" - "), 0, 0);
        }
        return result;
    }

    // Lists place, quantity and value of the details table, sorted as text; the order of the rows
    // in the widget is therefore not checked.
    QStringList location_rows() const
    {
        QStringList result;
        QTableWidget* table = view->locations_table();
        for (int r = 0; r < table->rowCount(); ++r) {
            result << table->item(r, 0)->text() + QStringLiteral(" | ") + table->item(r, 1)->text()
                          + QStringLiteral(" | ") + table->item(r, 2)->text();
        }
        result.sort();
        return result;
    }

    // Members are destroyed in reverse order, so the views go before the localization, the prompts
    // and the database they work with.
    TempDatabase t;
    ScriptedPrompts prompts;
    tarvo::Localization l10n{QStringLiteral("sr")};
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<StockView> own_view;
    // Not owned: it points into own_view or into the window, whichever the test opened.
    StockView* view = nullptr;
};

}  // namespace

TEST_F(StockViewTest, EmptyDatabaseShowsAnEmptyTableAndZeroCards)
{
    // Added with the higher code first, so the filter list shows that it is ordered by code and
    // not by insertion.
    t.add_warehouse("W2", "Drugo");
    t.add_warehouse("W1", "Prvo");
    open();
    EXPECT_EQ(view->stock_model()->rowCount(), 0);
    // With no stock at all the card still needs a unit, and takes the name of the default
    // currency.
    EXPECT_EQ(card(view->total_value_card()), "0 Srpski dinar");
    EXPECT_EQ(card(view->dead_stock_card()), "0 Srpski dinar");
    EXPECT_EQ(card(view->below_min_card()), "0 artikala");
    EXPECT_EQ(card_text(view->total_value_card(), "kpiTitle"), "Ukupna vrednost");
    EXPECT_EQ(card_text(view->dead_stock_card(), "kpiTitle"), "Mrtve zalihe");
    EXPECT_EQ(card_text(view->below_min_card(), "kpiTitle"), "Ispod minimuma");
    EXPECT_EQ(view->total_value_card()->objectName(), "kpiCard");
    EXPECT_TRUE(prompts.seen.empty()) << prompts.texts().join("\n").toStdString();

    // Filters and their entries.
    EXPECT_EQ(combo_texts(view->warehouse_filter()), QStringList({"Sva skladišta", "W1 - Prvo", "W2 - Drugo"}));
    // The entry for all warehouses carries no data; that is what tells it from an entry with a
    // warehouse id.
    EXPECT_FALSE(view->warehouse_filter()->itemData(0).isValid());
    EXPECT_EQ(combo_texts(view->type_filter()),
              QStringList({"Svi tipovi", "Materijal", "Osnovno sredstvo", "Gotov proizvod", "Alat i sitan inventar",
                           "Poluproizvod", "Trgovačka roba"}));
    // The entries carry the type's code beside the translated name, so tests can pick them with
    // findData in any language.
    EXPECT_EQ(view->type_filter()->itemData(4).toString(), "TOOL");
    EXPECT_EQ(combo_texts(view->age_filter()),
              QStringList({"Sve starosti", "0-30 dana", "31-90 dana", "91-180 dana", "181-365 dana", "365+ dana"}));
    EXPECT_EQ(view->age_filter()->itemData(5).toString(), "365+");
    EXPECT_EQ(view->pallet_check()->text(), "Paletna");
    EXPECT_EQ(view->bulk_check()->text(), "Rasuta");
    EXPECT_EQ(view->search_field()->placeholderText(), "Pretraga...");
    EXPECT_EQ(view->refresh_button()->text(), "🔄 Osveži podatke");

    // Table, details box and action panel.
    QStringList headers;
    for (int c = 0; c < StockTableModel::ColumnCount; ++c) {
        headers << view->stock_model()->headerData(c, Qt::Horizontal).toString();
    }
    EXPECT_EQ(headers, QStringList({"Artikal", "Tip", "Skladište", "Lokacija", "Lot", "Količina", "Vrednost", "Starost",
                                    "Poslednji ulaz", "Rok trajanja"}));
    EXPECT_EQ(view->details_box()->title(), "📊 Pregled u realnom vremenu");
    EXPECT_EQ(view->details_age_label()->text(), "Starost: -");
    EXPECT_EQ(view->locations_table()->horizontalHeaderItem(0)->text(), "Lokacija");
    EXPECT_EQ(view->locations_table()->horizontalHeaderItem(2)->text(), "Vrednost");
    EXPECT_EQ(view->entry_button()->text(), "📥 Ulaz");
    EXPECT_EQ(view->exit_button()->text(), "📤 Izlaz");
    EXPECT_EQ(view->transfer_button()->text(), "🔄 Transfer");
    EXPECT_EQ(view->label_button()->text(), "🏷️ Etikete");
    EXPECT_EQ(view->export_button()->text(), "📊 Izvezi u Excel");
}

// Each currency keeps its own total: the system currency (or the first held) as the figure,
// the others on the line below.
TEST_F(StockViewTest, CardsKeepEachCurrencyApart)
{
    const qint64 wh = t.add_warehouse("W");
    const qint64 a = t.add_item("A");
    const qint64 dead = t.add_item("OLD");
    const qint64 low = t.add_item("LOW");
    t.db().execute_query(QStringLiteral("UPDATE items SET min_qty = 10 WHERE id = ?"), {low});
    // After the lot come the quantity in, the unit cost, the quantity out, the age in days and the
    // currency. Here 100 at 2 make 200 EUR.
    t.add_layer(a, wh, {}, {}, 100, 2, 0, 1, "EUR");
    open();
    EXPECT_EQ(card(view->total_value_card()), "200 Evro");
    // Only one currency is held, so the line for the others is hidden.
    EXPECT_TRUE(view->total_value_card()->findChild<QLabel*>("kpiOther")->isHidden());
    EXPECT_EQ(card(view->dead_stock_card()), "0 Srpski dinar");

    // The layers of LOW cost nothing, so they leave the totals alone. This one, with 5, would be
    // below the minimum of 10 if layers were judged one by one.
    t.add_layer(low, wh, {}, {}, 5, 0, 0, 1, "RSD");
    t.add_layer(low, wh, {}, {}, 100, 0, 0, 1, "RSD");
    // At 181 days the layer counts as dead stock, 50 at 1, while the layers that are one day old
    // do not.
    t.add_layer(dead, wh, {}, {}, 50, 1, 0, 181, "RSD");
    view->load_stock_data();
    EXPECT_EQ(card(view->total_value_card()), "50 Srpski dinar");
    EXPECT_EQ(card_text(view->total_value_card(), "kpiOther"), "+ 200 EUR");
    EXPECT_FALSE(view->total_value_card()->findChild<QLabel*>("kpiOther")->isHidden());
    EXPECT_EQ(card(view->dead_stock_card()), "50 Srpski dinar");
    EXPECT_TRUE(view->dead_stock_card()->findChild<QLabel*>("kpiOther")->isHidden());
    // LOW holds 105 over all its layers: above its minimum of 10, whatever the layers hold each.
    EXPECT_EQ(card(view->below_min_card()), "0 artikala");

    // Yesterday's receipt of the old item into the same warehouse ends its dead stock.
    t.add_layer(dead, wh, {}, {}, 1, 1, 0, 1, "RSD");
    t.db().execute_query(QStringLiteral("INSERT INTO settings (key, value) VALUES ('system_currency', 'USD')"));
    view->load_stock_data();
    // No stock is dead any more, so the zero is shown in the system currency, which has just
    // become USD.
    EXPECT_EQ(card(view->dead_stock_card()), "0 Američki dolar");

    // Big figures: whole units with commas; the system currency leads when it is held.
    t.add_layer(a, wh, {}, {}, 1234567, 1, 0, 1, "EUR");
    t.add_layer(a, wh, {}, {}, 3, 150, 0, 1, "USD");
    view->refresh_button()->click();
    // 3 at 150 make 450 USD. The smallest of the three currencies by count of units leads, because
    // it is the system currency.
    EXPECT_EQ(card(view->total_value_card()), "450 Američki dolar");
    // EUR: 200 from before plus 1,234,567. RSD: 50 plus the 1 that was received yesterday.
    EXPECT_EQ(card_text(view->total_value_card(), "kpiOther"), "+ 1,234,767 EUR · 51 RSD");
}

// 1,000 RSD and 100 EUR: two totals, never 1,100 of anything.
TEST_F(StockViewTest, TwoCurrenciesShowTwoTotals)
{
    const qint64 wh = t.add_warehouse("W");
    t.add_layer(t.add_item("A"), wh, {}, {}, 10, 100, 0, 1, "RSD");
    t.add_layer(t.add_item("B"), wh, {}, {}, 1, 100, 0, 200, "EUR");
    open();
    EXPECT_EQ(card(view->total_value_card()), "1,000 Srpski dinar");
    EXPECT_EQ(card_text(view->total_value_card(), "kpiOther"), "+ 100 EUR");
    // Only B is old enough here, so this card leads with EUR although the total leads with RSD:
    // each card picks its figure from the currencies it holds itself.
    EXPECT_EQ(card(view->dead_stock_card()), "100 Evro");
}

// 10 at 320 and a crumb of 0.01 at 0: 3,200.00 in the table and in the details, not half of it.
TEST_F(StockViewTest, CrumbAtZeroCostDoesNotHalveTheValue)
{
    const qint64 wh = t.add_warehouse("W1", "Glavno");
    const qint64 item = t.add_item("A", "Ploča");
    t.add_layer(item, wh, {}, {}, 10, 320, 0, 2, "RSD");
    t.add_layer(item, wh, {}, {}, 0.01, 0, 0, 1, "RSD");
    open();
    ASSERT_EQ(rows().size(), 1);
    // Both layers share item, warehouse, missing place and missing lot, so they make one row. An
    // average of the two unit costs, 160, times 10.01 would give about 1,601.60 instead of
    // 3,200.00.
    EXPECT_TRUE(rows()[0].contains(" | 10.01 | 3,200.00 RSD | ")) << rows()[0].toStdString();
    EXPECT_EQ(card(view->total_value_card()), "3,200 Srpski dinar");
    // Called directly, without a selected row, to check that the details reach the same value as
    // the table.
    view->load_stock_details(item, wh);
    EXPECT_EQ(view->locations_table()->item(0, 2)->text(), "3,200.00 RSD");
}

TEST_F(StockViewTest, RowsShowFormattedGroups)
{
    const qint64 wh = t.add_warehouse("W1", "Glavno");
    const qint64 loc = t.add_location(wh, "A1");
    const qint64 bolt = t.add_item("A-1", "Bolt", "TOOL");
    // Same place and lot as the next layer, so both end up in one row. Its age comes from the
    // older layer, 12.5 days shown as 12, and its last receipt from the newer one, two days ago.
    t.add_layer(bolt, wh, loc, "L1", 1, 1000, 0, 12.5, "EUR");
    t.add_layer(bolt, wh, loc, "L1", 1233.5, 3000, 0, 2, "EUR");
    // "None" is an ordinary lot text here and has to be shown as such, unlike a missing lot, which
    // gives an empty cell.
    t.add_layer(bolt, wh, {}, "None", 2, 1.25, 0, 0);
    // Inserted by hand to get a layer without a currency; it is expected to be shown in USD, 3 at
    // 1 as 3.00 USD.
    t.db().execute_query(
        QStringLiteral("INSERT INTO stock_layers (item_id, wh_id, qty_in, unit_cost, currency, date_in) "
                       "VALUES (?, ?, 3, 1, NULL, '2024-02-03T00:00:00')"),
        {bolt, wh});
    open();
    // SQLite's date('now') is in UTC, so the expected dates do not depend on the time zone of the
    // machine.
    const QString today = t.db().execute_query("SELECT date('now') AS d").front().text("d");
    const QString two_days_ago = t.db().execute_query("SELECT date('now', '-2 days') AS d").front().text("d");
    const QStringList shown = rows();
    ASSERT_EQ(shown.size(), 3);
    // No location first; its two lots in either order.
    QStringList unlocated = shown.mid(0, 2);
    // After sorting, the row with the empty lot comes before the one with "None", since a space
    // sorts before a letter.
    unlocated.sort();
    EXPECT_TRUE(unlocated[0].startsWith("A-1 - Bolt | Alat i sitan inventar | Glavno |  |  | 3.00 | 3.00 USD | "))
        << unlocated[0].toStdString();
    // The receipt has a fixed date, so its age grows from day to day; the texts before and after
    // the number are checked, the number is not.
    EXPECT_TRUE(unlocated[0].endsWith(" dana | 2024-02-03 | ")) << unlocated[0].toStdString();
    EXPECT_EQ(unlocated[1],
              "A-1 - Bolt | Alat i sitan inventar | Glavno |  | None | 2.00 | 2.50 USD | 0 dana | " + today + " | ");
    // 1 at 1000 and 1233.50 at 3000: each layer's remainder times its own cost.
    EXPECT_EQ(shown[2],
              "A-1 - Bolt | Alat i sitan inventar | Glavno | A1 | L1 | 1234.50 | 3,701,500.00 EUR | 12 dana | "
                  + two_days_ago + " | ");
    // The record role carries the ids behind the displayed texts, in the order item, warehouse,
    // place.
    const QVariantList record = view->stock_model()->index(2, 0).data(StockTableModel::RecordRole).toList();
    EXPECT_EQ(record, QVariantList({bolt, wh, loc}));
    // A missing place is an invalid value and not the id 0.
    EXPECT_FALSE(view->stock_model()->index(0, 0).data(StockTableModel::RecordRole).toList().at(2).isValid());
}

TEST_F(StockViewTest, EveryFilterReloadsAtOnce)
{
    const qint64 w1 = t.add_warehouse("W1", "Prvo");
    const qint64 w2 = t.add_warehouse("W2", "Drugo");
    const qint64 rack = t.add_location(w1, "R-50");
    const qint64 bolt = t.add_item("BOLT", "Bolt", "MAT");
    const qint64 nut = t.add_item("NUT", "Nut 50", "FG");
    const qint64 pipe = t.add_item("PIPE", "Pipe", "FG");
    t.db().execute_query(QStringLiteral("UPDATE items SET pallet_flag = 1 WHERE id = ?"), {pipe});
    t.db().execute_query(QStringLiteral("UPDATE items SET bulk_flag = 1 WHERE id IN (?, ?)"), {pipe, nut});
    t.add_layer(bolt, w1, rack, {}, 1, 1, 0, 30.0 - 1.0 / 1440);  // a minute short of 30 days
    t.add_layer(nut, w2, {}, {}, 1, 1, 0, 30.0 + 3.0 / 24);       // three hours past 30 days
    t.add_layer(pipe, w2, {}, "x50", 1, 1, 0, 400);
    open();
    EXPECT_EQ(items_shown(), QStringList({"BOLT", "NUT", "PIPE"}));

    // None of the rows contains a percent sign, so the sign is not looked for literally. The "50"
    // sits in a different column for each item.
    QTest::keyClicks(view->search_field(), "50%");
    wait_for_search();
    EXPECT_EQ(items_shown(), QStringList({"BOLT", "NUT", "PIPE"}));  // location code, name, lot
    view->search_field()->clear();
    QTest::keyClicks(view->search_field(), "pi");
    wait_for_search();
    EXPECT_EQ(items_shown(), QStringList({"PIPE"}));
    view->search_field()->clear();
    wait_for_search();

    // No wait is needed after a combo box or check box: the reload has happened when the call
    // returns.
    view->warehouse_filter()->setCurrentIndex(view->warehouse_filter()->findData(w2));
    EXPECT_EQ(items_shown(), QStringList({"NUT", "PIPE"}));
    // Back to the entry for all, so that the next filter is seen alone.
    view->warehouse_filter()->setCurrentIndex(0);

    view->type_filter()->setCurrentIndex(view->type_filter()->findData(QStringLiteral("FG")));
    EXPECT_EQ(items_shown(), QStringList({"NUT", "PIPE"}));
    view->bulk_check()->setChecked(true);
    EXPECT_EQ(items_shown(), QStringList({"NUT", "PIPE"}));
    // Filters combine: NUT is only bulk, PIPE is both, so with both boxes checked PIPE alone
    // remains.
    view->pallet_check()->setChecked(true);
    EXPECT_EQ(items_shown(), QStringList({"PIPE"}));
    view->pallet_check()->setChecked(false);
    view->bulk_check()->setChecked(false);
    view->type_filter()->setCurrentIndex(0);

    // The limit lies at exactly 30 days and not at the rounded number: BOLT, a minute short of it,
    // is in the first group, while NUT at 30.125 days, shown in whole days as 30, is already in
    // the second.
    const struct {
        const char* age;
        QStringList items;
    } ages[] = {{"0-30", {"BOLT"}}, {"31-90", {"NUT"}}, {"91-180", {}}, {"181-365", {}}, {"365+", {"PIPE"}}};
    for (const auto& age : ages) {
        view->age_filter()->setCurrentIndex(view->age_filter()->findData(QString::fromLatin1(age.age)));
        EXPECT_EQ(items_shown(), age.items) << age.age;
    }
    // The cards never follow the filters.
    EXPECT_EQ(card_text(view->total_value_card(), "kpiValue"), "3");
}

TEST_F(StockViewTest, GlobalSearchFeedsTheStockSearch)
{
    const qint64 wh = t.add_warehouse("W");
    t.add_layer(t.add_item("ABC-1"), wh, {}, {}, 1, 1);
    t.add_layer(t.add_item("XYZ-2"), wh, {}, {}, 1, 1);
    open_in_window();
    // Leaves the stock view first, so that typing in the global search has to bring it back.
    window->show_view("settings");
    QTest::keyClicks(window->global_search_field(), "abc");
    EXPECT_EQ(window->view_stack()->currentWidget(), view);
    EXPECT_EQ(view->search_field()->text(), "abc");
    wait_for_search();
    EXPECT_EQ(items_shown(), QStringList({"ABC-1"}));
    window->global_search_field()->clear();
    // Clearing the global field is passed on like any other text; otherwise the old search would
    // go on hiding rows.
    EXPECT_EQ(view->search_field()->text(), "");
    wait_for_search();
    EXPECT_EQ(items_shown(), QStringList({"ABC-1", "XYZ-2"}));
}

// A barcode or a label's code, typed as a scanner types it, finds its stock in the stock
// search and in the global search alike.
TEST_F(StockViewTest, ScannedCodesFindTheirStock)
{
    const qint64 wh = t.add_warehouse("W", "Glavno");
    const qint64 shelf = t.add_location(wh, "R1");
    const qint64 bolt = t.add_item("ABC-1", "Vijak");
    t.add_layer(bolt, wh, {}, {}, 1, 1);
    t.add_layer(bolt, wh, shelf, "K7", 2, 1);
    t.add_layer(t.add_item("XYZ-2", "Matica"), wh, {}, {}, 1, 1);
    t.db().execute_query("UPDATE items SET barcode = '8600123456789' WHERE code = 'XYZ-2'");
    open_in_window();
    // Both fields go through the same steps, and each starts and ends empty, so that the second
    // does not inherit a search from the first.
    for (QLineEdit* field : {view->search_field(), window->global_search_field()}) {
        field->clear();
        QTest::keyClicks(field, "8600123456789");
        QTest::keyClick(field, Qt::Key_Return);
        wait_for_search();
        EXPECT_EQ(items_shown(), QStringList({"XYZ-2"}));
        field->clear();
        // ABC-1 lies in two places. The label names place R1 and lot K7, so only that row may
        // remain; the quantity of 2.00 is part of the text.
        QTest::keyClicks(field, "ITEM|ABC-1 - Vijak|WH|Glavno|LOC|R1|LOT|K7|QTY|2.00");
        QTest::keyClick(field, Qt::Key_Return);
        wait_for_search();
        EXPECT_EQ(items_shown(), QStringList({"ABC-1"}));
        EXPECT_EQ(view->stock_table()->model()->rowCount(), 1);  // only the labelled place
        field->clear();
    }
}

TEST_F(StockViewTest, SelectingARowShowsTheItemsWholeWarehouse)
{
    const qint64 w1 = t.add_warehouse("W1");
    const qint64 w2 = t.add_warehouse("W2");
    const qint64 a1 = t.add_location(w1, "A1");
    const qint64 a2 = t.add_location(w1, "A2");
    const qint64 item = t.add_item("A");
    t.add_layer(item, w1, a1, {}, 10, 2, 0, 40, "EUR");
    t.add_layer(item, w1, a2, "L", 4, 1.5, 0, 3, "RSD");
    t.add_layer(item, w1, {}, {}, 1500, 1000, 0, 3, "RSD");
    // Half a day off whole days, so that a local time zone within 12 hours of UTC reads 3.
    t.add_layer(item, w2, {}, {}, 7, 1, 0, 3.5);
    open();
    // The row without a place comes first, which makes A1 the second row.
    view->stock_table()->selectRow(1);  // the row at A1; the details show the whole of W1
    // Each place keeps its own currency: 10 at 2 are 20 EUR, 4 at 1.5 are 6 RSD. The 7 pieces in
    // W2 are not among them.
    EXPECT_EQ(location_rows(), QStringList({"A1 | 10.00 | 20.00 EUR", "A2 | 4.00 | 6.00 RSD",
                                            "Bez lokacije | 1500.00 | 1,500,000.00 RSD"}));
    EXPECT_TRUE(view->details_age_label()->text().startsWith("Starost: "))
        << view->details_age_label()->text().toStdString();
    EXPECT_TRUE(view->details_age_label()->text().endsWith(" dana"));

    // The fourth row is the one in W2, so the details have to drop the three places of W1.
    view->stock_table()->selectRow(3);
    EXPECT_EQ(location_rows(), QStringList({"Bez lokacije | 7.00 | 7.00 USD"}));
    EXPECT_EQ(view->details_age_label()->text(), "Starost: 3 dana");

    // Without a selection the details go back to their empty state, instead of keeping the last
    // item on screen.
    view->stock_table()->clearSelection();
    EXPECT_EQ(view->details_age_label()->text(), "Starost: -");
    EXPECT_EQ(view->locations_table()->rowCount(), 0);

    // Collapsing the box hides its content (the table below gets the height); opening it again
    // shows it.
    view->details_box()->setChecked(false);
    // isHidden() tells whether the widget itself was hidden. The view is not on screen in this
    // test, so isVisible() would be false in both states.
    EXPECT_TRUE(view->details_content()->isHidden());
    view->details_box()->setChecked(true);
    EXPECT_FALSE(view->details_content()->isHidden());
}

TEST_F(StockViewTest, LabelButtonTakesTheSelectedRow)
{
    const qint64 wh = t.add_warehouse("W1", "Glavno");
    const qint64 loc = t.add_location(wh, "A1");
    t.add_layer(t.add_item("A-1", "Bolt"), wh, loc, "L7", 12.5, 1);
    t.add_layer(t.add_item("B", "Nut - big"), wh, {}, {}, 3, 1);
    open();
    // Nothing is selected yet: the click ends in a warning, and the choice below is empty as well.
    view->label_button()->click();
    ASSERT_EQ(prompts.seen.size(), 1u);
    EXPECT_EQ(prompts.last().kind, prompts::Kind::Warning);
    EXPECT_EQ(prompts.last().title, "Upozorenje");
    EXPECT_EQ(prompts.last().text, "Izaberite artikal za etiketu!");
    EXPECT_FALSE(view->label_choice_for_selection().has_value());

    view->stock_table()->selectRow(0);
    std::optional<StockLabelChoice> choice = view->label_choice_for_selection();
    // Guards the lines below, which dereference the choice.
    ASSERT_TRUE(choice.has_value());
    EXPECT_EQ(choice->code, "A-1");
    EXPECT_EQ(choice->name, "Bolt");
    EXPECT_EQ(choice->warehouse, "Glavno");
    EXPECT_EQ(choice->location, "A1");
    EXPECT_EQ(choice->lot, "L7");
    EXPECT_DOUBLE_EQ(choice->quantity, 12.5);

    view->stock_table()->selectRow(1);
    choice = view->label_choice_for_selection();
    EXPECT_EQ(choice->code, "B");  // split at the first " - "
    EXPECT_EQ(choice->name, "Nut - big");
    // A row without a place gives an empty text, so the caller does not have to treat it as a
    // special case.
    EXPECT_EQ(choice->location, "");
}

TEST_F(StockViewTest, FailuresAreReportedAsThePartsSay)
{
    const qint64 wh = t.add_warehouse("W");
    t.add_layer(t.add_item("A"), wh, {}, {}, 2, 3, 0, 1, "RSD");
    open();
    ASSERT_EQ(card_text(view->total_value_card(), "kpiValue"), "6");
    ASSERT_EQ(view->stock_model()->rowCount(), 1);

    // Created after the first load, so it holds only the lines of the failures that follow.
    ConsoleCapture console;
    // With the table gone, the cards, the rows and the details all fail on the same error, and the
    // test can tell how each one reports it.
    t.db().execute_script(QStringLiteral("DROP TABLE stock_layers"));
    view->load_stock_data();
    // The cards report to the console only. The table, read in the same load, shows a box, so one
    // failed load does not bring up two.
    EXPECT_EQ(console.lines, QStringList({"Error loading stock KPIs: no such table: stock_layers"}));
    ASSERT_EQ(prompts.seen.size(), 1u);
    EXPECT_EQ(prompts.last().kind, prompts::Kind::Warning);
    EXPECT_EQ(prompts.last().title, "Greška");
    EXPECT_EQ(prompts.last().text, "Greška pri učitavanju zaliha: no such table: stock_layers");
    // Both keep what they showed.
    EXPECT_EQ(card_text(view->total_value_card(), "kpiValue"), "6");
    EXPECT_EQ(view->stock_model()->rowCount(), 1);

    view->load_stock_details(1, wh);
    EXPECT_EQ(console.lines.last(), "Error loading stock details: no such table: stock_layers");
    // Still the one box from before: a failure in the details goes to the console and does not
    // interrupt the user.
    EXPECT_EQ(prompts.seen.size(), 1u);
}

TEST_F(StockViewTest, QuickActionsAskForTheirPostingForm)
{
    t.add_layer(t.add_item("A"), t.add_warehouse("W"), {}, {}, 1, 1);
    open();
    QSignalSpy asked(view, &StockView::posting_form_requested);
    const struct {
        QPushButton* button;
        const char* doc_type;
    } cases[] = {{view->entry_button(), "ENTRY"}, {view->exit_button(), "EXIT"}, {view->transfer_button(), "TRANSFER"}};
    for (const auto& c : cases) {
        // Cleared for each button, so a count of one belongs to this click alone.
        asked.clear();
        c.button->click();
        ASSERT_EQ(asked.size(), 1) << c.doc_type;
        // The first argument of the first recorded signal is the document type that the form
        // should open with.
        EXPECT_EQ(asked.front().front().toString(), c.doc_type);
    }
    // Asking posts nothing by itself: no message, the table as it was.
    EXPECT_TRUE(prompts.seen.empty());
    EXPECT_EQ(items_shown(), QStringList({"A"}));
}

TEST_F(StockViewTest, LabelButtonAsksForLabelsOnlyWithASelection)
{
    const qint64 wh = t.add_warehouse("W1", "Glavno");
    t.add_layer(t.add_item("A-1", "Bolt"), wh, t.add_location(wh, "A1"), "L7", 12.5, 1);
    open();
    std::vector<StockLabelChoice> asked;
    QObject::connect(view, &StockView::labels_requested, [&asked](const StockLabelChoice& c) { asked.push_back(c); });

    view->label_button()->click();
    // Without a selection the button warns and the signal is not sent, so a listener is not handed
    // an empty choice.
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(prompts.last().text, "Izaberite artikal za etiketu!");

    view->stock_table()->selectRow(0);
    view->label_button()->click();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].code, "A-1");
    EXPECT_EQ(asked[0].name, "Bolt");
    EXPECT_EQ(asked[0].warehouse, "Glavno");
    EXPECT_EQ(asked[0].location, "A1");
    EXPECT_EQ(asked[0].lot, "L7");
    EXPECT_DOUBLE_EQ(asked[0].quantity, 12.5);
}

// While the table reads quickly every keystroke reloads at once, so what was typed is on screen
// without a wait.
TEST_F(StockViewTest, QuickSearchReloadsAtEveryKeystroke)
{
    const qint64 wh = t.add_warehouse("W");
    for (const char* code : {"BOLT", "PIN", "PIPE"}) {
        t.add_layer(t.add_item(code), wh, {}, {}, 1, 1);
    }
    open();
    // A reload resets the model once, so counting resets counts reloads. The spy is created after
    // open(), which leaves the first load out of the count.
    QSignalSpy reloads(view->stock_model(), &QAbstractItemModel::modelReset);

    QTest::keyClick(view->search_field(), Qt::Key_P);
    EXPECT_FALSE(view->search_timer()->isActive());
    EXPECT_EQ(reloads.count(), 1);
    EXPECT_EQ(items_shown(), QStringList({"PIN", "PIPE"}));
    QTest::keyClicks(view->search_field(), "ip");
    // Two more keys, two more reloads: 1 + 2 = 3.
    EXPECT_EQ(reloads.count(), 3);
    EXPECT_EQ(items_shown(), QStringList({"PIPE"}));
}

// Once a read took longer than the pause is worth, a search waits for the typing to pause and
// then reads the text as it is, so the last keystroke counts and a quick typist waits once.
TEST_F(StockViewTest, SlowSearchWaitsForAPauseInTheTypingAndKeepsTheLastKeystroke)
{
    const qint64 wh = t.add_warehouse("W");
    for (const char* code : {"BOLT", "PIN", "PIPE"}) {
        t.add_layer(t.add_item(code), wh, {}, {}, 1, 1);
    }
    open();
    view->search_pacer()->set_quick_read_ms(0);  // every read counts as slow
    QSignalSpy reloads(view->stock_model(), &QAbstractItemModel::modelReset);

    QTest::keyClicks(view->search_field(), "pi");
    EXPECT_TRUE(view->search_timer()->isActive());
    EXPECT_EQ(reloads.count(), 0);
    // While the search waits, the table keeps its old rows rather than going blank.
    EXPECT_EQ(items_shown(), QStringList({"BOLT", "PIN", "PIPE"}));
    wait_for_search();
    EXPECT_EQ(reloads.count(), 1);  // two keystrokes, one reload
    EXPECT_EQ(items_shown(), QStringList({"PIN", "PIPE"}));

    // A keystroke within the pause starts the wait again; the reload reads the whole text.
    QTest::qWait(50);
    QTest::keyClick(view->search_field(), Qt::Key_P);
    EXPECT_EQ(items_shown(), QStringList({"PIN", "PIPE"}));
    wait_for_search();
    EXPECT_EQ(reloads.count(), 2);
    EXPECT_EQ(items_shown(), QStringList({"PIPE"}));

    // Another filter reloads at once and takes a waiting search along.
    QTest::keyClick(view->search_field(), Qt::Key_Backspace);
    // Backspace has turned "pip" into "pi" and started a new wait. The button reads with the text
    // as it is now and stops the timer, so the same search does not run a second time.
    view->refresh_button()->click();
    EXPECT_FALSE(view->search_timer()->isActive());
    EXPECT_EQ(items_shown(), QStringList({"PIN", "PIPE"}));
}

TEST_F(StockViewTest, CardsAreKeptUntilTheDataChange)
{
    const qint64 wh = t.add_warehouse("W");
    const qint64 item = t.add_item("A");
    t.add_layer(item, wh, {}, {}, 2, 3, 0, 1, "RSD");
    open();
    ASSERT_EQ(card_text(view->total_value_card(), "kpiValue"), "6");
    // Runs a load and tells from its SQL whether the cards were computed: "min_qty" serves as the
    // mark of their query. The result is 1 or 0, not a count of statements.
    const auto card_queries = [this] {
        int n = 0;
        for (const QString& sql : statements_run(t.db(), [this] { view->load_stock_data(); })) {
            n = sql.contains(QLatin1String("min_qty")) ? 1 : n;  // computed or not
        }
        return n;
    };
    EXPECT_EQ(card_queries(), 0);  // nothing changed: the cards stay as computed

    // Another program (here: another connection) posts stock.
    {
        // A second connection in its own scope, closed again before the check. The view's
        // connection has written nothing, so the change has to be noticed from outside.
        tarvo::Database other(t.path());
        other.execute_query(QStringLiteral("INSERT INTO stock_layers (item_id, wh_id, qty_in, unit_cost, currency, "
                                           "date_in) VALUES (?, ?, 1, 4, 'RSD', datetime('now'))"),
                            {item, wh});
    }
    // Computed once after the change: the old 6 plus 1 at 4 make 10. The load after that finds the
    // new state and leaves the cards alone.
    EXPECT_EQ(card_queries(), 1);
    EXPECT_EQ(card_text(view->total_value_card(), "kpiValue"), "10");
    EXPECT_EQ(card_queries(), 0);

    // The program's own write.
    t.db().execute_query(QStringLiteral("UPDATE stock_layers SET unit_cost = 5 WHERE unit_cost = 4"));
    EXPECT_EQ(card_queries(), 1);
    // The unit cost went from 4 to 5, so 6 + 5 = 11.
    EXPECT_EQ(card_text(view->total_value_card(), "kpiValue"), "11");

    // The refresh button always computes them again.
    int before = 0;
    // The data have not changed since the last load, so a card query in this list can come only
    // from the button itself.
    const QStringList run = statements_run(t.db(), [this] { view->refresh_button()->click(); });
    for (const QString& sql : run) {
        before = sql.contains(QLatin1String("min_qty")) ? 1 : before;
    }
    EXPECT_EQ(before, 1);
}

// A large stock is read a page at a time: the table shows the first places at once and reads
// on as it is scrolled to the bottom, also when it is sorted by a column.
TEST_F(StockViewTest, LargeStockComesPageByPageAlsoWhenSorted)
{
    const qint64 wh = t.add_warehouse("W");
    t.db().execute_script(
        QStringLiteral(
            "WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < 1200) "
            "INSERT INTO items (code, name, type, uom) SELECT 'ART' || substr('0000' || n, -4), 'Vijak ' || n, 'MAT', "
            "'kom' FROM s;"
            "INSERT INTO stock_layers (item_id, wh_id, qty_in, unit_cost, currency, date_in) "
            "SELECT id, %1, id % 97 + 1, 2, 'RSD', datetime('now') FROM items;")
            .arg(wh));
    open();
    // The view gets a real size and is shown, so that the table has a viewport to fill and reads
    // further rows when it is scrolled.
    view->resize(1200, 800);
    view->show();
    QCoreApplication::processEvents();
    StockTableModel* model = view->stock_model();
    const int first = model->rowCount();
    // The limits are wide on purpose: the test needs a partly read table and does not fix the size
    // of a page.
    EXPECT_GE(first, 100);
    EXPECT_LT(first, 1200);
    EXPECT_FALSE(model->complete());
    EXPECT_EQ(model->index(0, StockTableModel::Item).data().toString(), "ART0001 - Vijak 1");

    view->stock_table()->scrollToBottom();
    QCoreApplication::processEvents();
    EXPECT_GT(model->rowCount(), first);
    // The first row of the next page follows the last one of the page before without a gap or a
    // repeat: if 200 rows were read, row 200 has to be ART0201.
    EXPECT_EQ(model->index(first, StockTableModel::Item).data().toString(),
              QStringLiteral("ART%1 - Vijak %2").arg(first + 1, 4, 10, QLatin1Char('0')).arg(first + 1));

    // Sorted, the database orders the rows and the table still reads a page at a time; the pages
    // read on in the same order, ties in the usual order.
    view->stock_table()->sortByColumn(StockTableModel::Quantity, Qt::DescendingOrder);
    // Sorting starts again with a first page; it must not pull in the whole stock just to order
    // it.
    EXPECT_LT(model->rowCount(), 1200);
    EXPECT_FALSE(model->complete());
    EXPECT_DOUBLE_EQ(model->row_at(0).qty, 97);
    // Quantities are id % 97 + 1, so 97 belongs to the ids 96, 193, 290 and so on. Among these
    // equals the lowest code comes first.
    EXPECT_EQ(model->row_at(0).item_code, "ART0096");
    // Reads the remaining pages the way the table does when it is scrolled.
    while (model->canFetchMore(QModelIndex())) {
        model->fetchMore(QModelIndex());
    }
    ASSERT_EQ(model->rowCount(), 1200);
    for (int row = 1; row < 1200; ++row) {
        const tarvo::StockRow& a = model->row_at(row - 1);
        const tarvo::StockRow& b = model->row_at(row);
        // Strict on both parts, quantity falling and code rising among equals, so a row read twice
        // at the edge of a page would fail too.
        ASSERT_TRUE(a.qty > b.qty || (a.qty == b.qty && a.item_code < b.item_code)) << row;
    }
    EXPECT_DOUBLE_EQ(model->row_at(1199).qty, 1);

    // A reload while sorted reads the first page again, in the same order.
    view->load_stock_data();
    EXPECT_LT(model->rowCount(), 1200);
    EXPECT_DOUBLE_EQ(model->row_at(0).qty, 97);
}

// A click on the below-minimum card opens the reorder list: the items sold out below their
// minimum, with the quantity to order; it exports to a workbook and prints to a PDF.
TEST_F(StockViewTest, BelowMinimumCardOpensTheReorderList)
{
    const qint64 wh = t.add_warehouse("W");
    const qint64 gone = t.add_item("GONE", "Rasprodato");
    const qint64 plenty = t.add_item("PLENTY", "Dovoljno");
    // The package size is stored as text, and PLENTY below gets a minimum but neither a maximum
    // nor a package size.
    t.db().execute_query("UPDATE items SET min_qty = 10, max_qty = 25, standard_packaging = '4' WHERE id = ?", {gone});
    t.db().execute_query("UPDATE items SET min_qty = 10 WHERE id = ?", {plenty});
    // 8 received and 8 issued: nothing is left, so the item is below its minimum although it still
    // has a layer. PLENTY with 50 stays off the list.
    t.add_layer(gone, wh, {}, {}, 8, 1, 8, 5);
    t.add_layer(plenty, wh, {}, {}, 50, 1, 0, 5);
    open();
    view->show();
    EXPECT_EQ(card(view->below_min_card()), "1 artikal");  // the number's plural form

    // Hides the fixture's member of the same name: the files queued here and the boxes counted at
    // the end belong to this object.
    ScriptedPrompts prompts;
    const QString xlsx = t.file("lista.xlsx");
    const QString pdf = t.file("lista.pdf");
    // Taken in the order of the clicks below, the workbook first and the PDF second.
    prompts.files = {xlsx, pdf};
    QStringList shown;
    // The click on the card does not return while the modal dialog is open. The work on the dialog
    // is therefore queued beforehand and runs inside the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<ReorderDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Lista za naručivanje");
        EXPECT_EQ(dialog->count_label()->text(), "Artikala ispod minimuma: 1");
        for (int r = 0; r < dialog->table()->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < dialog->table()->columnCount(); ++c) {
                cells << dialog->table()->item(r, c)->text();
            }
            shown << cells.join(" | ");
        }
        dialog->export_button()->click();
        dialog->print_button()->click();
        // Closes the dialog; until then the click on the card would not return and the test would
        // hang.
        dialog->accept();
    });
    QTest::mouseClick(view->below_min_card(), Qt::LeftButton);
    // Up to the maximum of 25 in packages of 4: seven packages.
    EXPECT_EQ(shown, QStringList({"GONE | Rasprodato | kom | 0.00 |  | 10.00 | 25.00 | 4.00 | 28.00"}));
    // One message for the export and one for the print, so neither of them failed or was
    // cancelled.
    ASSERT_EQ(prompts.count(prompts::Kind::Information), 2u) << prompts.texts().join('\n').toStdString();
    EXPECT_TRUE(QFile::exists(xlsx));
    EXPECT_GT(QFile(pdf).size(), 0);
}

// The fourth card: what expires within 30 days; the expiry column and filter of the table.
TEST_F(StockViewTest, ExpiryCardColumnAndFilter)
{
    const qint64 wh = t.add_warehouse("W");
    const qint64 milk = t.add_item("MLEKO", "Mleko");
    const QString soon = QDate::currentDate().addDays(10).toString(Qt::ISODate);
    const QString gone = QDate::currentDate().addDays(-1).toString(Qt::ISODate);
    // Three lots for three cases: S expires in ten days, G expired yesterday, N has no expiry
    // date.
    const qint64 a = t.add_layer(milk, wh, {}, "S", 3, 2, 0, 5, "RSD");
    const qint64 b = t.add_layer(milk, wh, {}, "G", 1, 7, 0, 5, "RSD");
    t.add_layer(milk, wh, {}, "N", 1, 7, 0, 5, "RSD");
    t.db().execute_query("UPDATE stock_layers SET expiry_date = ? WHERE id = ?", {soon, a});
    t.db().execute_query("UPDATE stock_layers SET expiry_date = ? WHERE id = ?", {gone, b});
    open();
    EXPECT_EQ(card_text(view->expiring_card(), "kpiTitle"), "Ističe u narednih 30 dana");
    // Only S counts, 3 at 2. G has already expired and N has no date; either of them would add 7.
    EXPECT_EQ(card(view->expiring_card()), "6 Srpski dinar");
    EXPECT_EQ(view->stock_model()->headerData(StockTableModel::Expiry, Qt::Horizontal).toString(), "Rok trajanja");
    EXPECT_EQ(view->stock_model()->rowCount(), 3);

    QComboBox* filter = view->expiry_filter();
    ASSERT_EQ(filter->count(), 4);
    EXPECT_EQ(filter->itemText(0), "Svi rokovi");
    filter->setCurrentIndex(1);  // expired
    // Expired means before today, so S, which is still good, and N without a date are both left
    // out.
    EXPECT_EQ(rows(), QStringList({"MLEKO - Mleko | Materijal | W |  | G | 1.00 | 7.00 RSD | 5 dana | "
                                   + QDate::currentDate().addDays(-5).toString(Qt::ISODate) + " | " + gone}));
    filter->setCurrentIndex(2);  // within 30 days
    // The same lot that the card counts: what has already expired is not shown again among what is
    // about to.
    ASSERT_EQ(view->stock_model()->rowCount(), 1);
    EXPECT_EQ(view->stock_model()->index(0, StockTableModel::Expiry).data().toString(), soon);
    filter->setCurrentIndex(0);
    EXPECT_EQ(view->stock_model()->rowCount(), 3);
}

// The stock of a past day sorts too: its rows are read whole and put in the chosen order.
TEST_F(StockViewTest, TheStockOfAPastDaySortsByAColumn)
{
    const qint64 wh = t.add_warehouse("W");
    t.add_layer(t.add_item("A"), wh, {}, {}, 5, 1, 0, 10);
    t.add_layer(t.add_item("B"), wh, {}, {}, 40, 1, 0, 10);
    t.add_layer(t.add_item("C"), wh, {}, {}, 7, 1, 0, 10);
    open();
    // The layers are ten days old, so they were all there two days ago. Setting the day reloads
    // the table at once.
    view->day_filter()->set_day(QDate::currentDate().addDays(-2).toString(Qt::ISODate));
    EXPECT_EQ(items_shown(), QStringList({"A", "B", "C"}));
    view->stock_table()->sortByColumn(StockTableModel::Quantity, Qt::DescendingOrder);
    // By quantity 40, 7, 5. An order by text would put "7.00" before "40.00".
    EXPECT_EQ(items_shown(), QStringList({"B", "C", "A"}));
    view->stock_table()->sortByColumn(StockTableModel::Quantity, Qt::AscendingOrder);
    EXPECT_EQ(items_shown(), QStringList({"A", "C", "B"}));
    // Back to today, the database sorts.
    view->day_filter()->set_day(QString());
    // Going back to today keeps the chosen column and direction: 5, 7, 40.
    EXPECT_EQ(items_shown(), QStringList({"A", "C", "B"}));
}
