// Switching the language while running, and the stored language at start.

#include "core/base/localization.h"
#include "core/db/settings.h"
#include "qt_printers.h"
#include "scripted_prompts.h"
#include "temp_database.h"
#include "ui/documents/documents_view.h"
#include "ui/master_data/items_tab.h"
#include "ui/shell/main_window.h"
#include "ui/master_data/master_data_view.h"
#include "ui/stock/stock_table_model.h"
#include "ui/stock/stock_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

// Looks up each button by the first member of a view_indices() entry, so the result follows that
// order. The two expected lists below must keep the same order.
QStringList navigation_texts(const MainWindow& window)
{
    QStringList texts;
    for (const auto& entry : MainWindow::view_indices()) {
        texts << window.navigation_button(entry.first)->text();
    }
    return texts;
}

const QStringList SERBIAN_NAVIGATION = {"📦 Zalihe",    "📄 Dokumenti",  "📋 Popis",
                                        "📊 Izveštaji", "📚 Šifrarnici", "⚙️ Podešavanja"};
const QStringList ENGLISH_NAVIGATION = {"📦 Stock",   "📄 Documents",   "📋 Inventory Count",
                                        "📊 Reports", "📚 Master Data", "⚙️ Settings"};

// Every text the switch relabels, in one list, so that two languages compare as wholes.
QStringList relabelled_texts(const MainWindow& window)
{
    QStringList t;
    // The order in which texts are added here is a contract with expected_texts: the lists are
    // compared position by position, so a new text has to go into both functions at the same
    // place.
    StockView* stock = window.stock_view();
    // Just entry 0 of the warehouse filter is taken, as the later ones are warehouse names and do
    // not change with the language.
    t << stock->search_field()->placeholderText() << stock->warehouse_filter()->itemText(0);
    for (int i = 0; i < stock->type_filter()->count(); ++i) {
        t << stock->type_filter()->itemText(i);
    }
    t << stock->pallet_check()->text() << stock->bulk_check()->text();
    for (int i = 0; i < stock->age_filter()->count(); ++i) {
        t << stock->age_filter()->itemText(i);
    }
    t << stock->refresh_button()->text();
    for (QWidget* card : {stock->total_value_card(), stock->dead_stock_card(), stock->below_min_card()}) {
        // Each card must have a QLabel with the object name kpiTitle, because the result of the
        // lookup is used directly.
        t << card->findChild<QLabel*>("kpiTitle")->text();
    }
    t << stock->details_box()->title() << stock->details_age_label()->text();
    for (int c = 0; c < 3; ++c) {
        t << stock->locations_table()->horizontalHeaderItem(c)->text();
    }
    t << stock->exit_button()->text() << stock->transfer_button()->text() << stock->label_button()->text();
    for (int c = 0; c < 9; ++c) {
        t << stock->stock_model()->headerData(c, Qt::Horizontal).toString();
    }
    // Needs at least one row in the stock model, so a caller has to load stock before asking for
    // the texts.
    t << stock->stock_model()->index(0, 1).data().toString();  // the item type of the first row
    MasterDataView* master = window.master_data_view();
    t << master->title_label()->text();
    for (int i = 0; i < 3; ++i) {
        t << master->tabs()->tabText(i);
    }
    for (int c = 0; c < 8; ++c) {
        t << master->items_tab()->model()->headerData(c, Qt::Horizontal).toString();
    }
    t << navigation_texts(window);
    return t;
}

// The same list as the key lookups of one language give it.
QStringList expected_texts(const QString& language)
{
    // A separate Localization, independent of the window's own, so the window cannot influence
    // what is expected of it.
    const tarvo::Localization l(language);
    QStringList t;
    t << l.get("search") + "..." << l.get("all_warehouses") << l.get("all_types");
    // The order fixes the filter indices: all types is 0, then MAT 1, OS 2, FG 3, TOOL 4. The test
    // below selects TOOL by that number.
    for (const char* type : {"MAT", "OS", "FG", "TOOL", "PP", "TR"}) {
        t << l.get_item_type(type);
    }
    t << l.get("pallet") << l.get("bulk");
    for (const char* key : {"all_ages", "age_0_30", "age_31_90", "age_91_180", "age_181_365", "age_365_plus"}) {
        t << l.get(key);
    }
    t << "🔄 " + l.get("refresh") << l.get("total_value") << l.get("dead_stock") << l.get("below_min");
    // The test below selects no stock row, so the age label has no value to show and ends in a
    // dash.
    t << "📊 " + l.get("realtime_overview") << l.get("aging") + ": -";
    t << l.get("location") << l.get("quantity") << l.get("value");
    t << "📤 " + l.get("exit") << "🔄 " + l.get("transfer") << "🏷️ " + l.get("labels");
    for (const char* key :
         {"item", "type", "warehouse", "location", "stock_lot", "quantity", "value", "aging", "last_movement"}) {
        t << l.get(key);
    }
    // Matches the type cell of the first stock row, so the caller's first row must be a TOOL item.
    t << l.get_item_type("TOOL");
    t << "📚 " + l.get("master_data") << l.get("items") << l.get("warehouses") << l.get("locations");
    for (const char* key : {"code", "name", "type", "md_uom_short", "pallet", "bulk", "md_barcode", "actions"}) {
        t << l.get(key);
    }
    t << QStringList{"📦 " + l.get("stock"),   "📄 " + l.get("documents"),   "📋 " + l.get("inventory_count"),
                     "📊 " + l.get("reports"), "📚 " + l.get("master_data"), "⚙️ " + l.get("settings")};
    return t;
}

}  // namespace

TEST(LanguageSwitching, RelabelsTheWidgetsOfTheMainWindow)
{
    TempDatabase t;
    // A single TOOL item with stock gives the model a type cell to translate. It is stored before
    // the window is created and loaded.
    t.add_layer(t.add_item("T-1", "Čekić", "TOOL"), t.add_warehouse("W1"), QVariant(), QVariant(), 2, 5);
    ScriptedPrompts prompts;
    MainWindow window(t.path());
    window.load_stock_data();
    StockView* stock = window.stock_view();
    stock->type_filter()->setCurrentIndex(4);  // TOOL
    // Checks that the filter keeps the tool row, since relabelled_texts reads row 0. Stopping here
    // is clearer than a long list difference later.
    ASSERT_EQ(stock->stock_model()->rowCount(), 1);

    window.language_combo()->setCurrentIndex(1);
    EXPECT_EQ(relabelled_texts(window), expected_texts("en"));
    // Literal texts back up the list comparison. Both lists draw on the same translations, so a
    // wrong translation would match itself and pass unnoticed above.
    EXPECT_EQ(stock->search_field()->placeholderText(), "Search...");
    EXPECT_EQ(stock->stock_model()->index(0, 1).data().toString(), "Tool and Small Inventory");
    // Relabelling must keep the chosen filter. Refilling the combo box without restoring its index
    // would lose TOOL and change which rows are shown.
    EXPECT_EQ(stock->type_filter()->currentIndex(), 4);
    EXPECT_EQ(stock->entry_button()->text(), "📥 Entry");
    EXPECT_EQ(window.findChild<QLabel*>("language_label")->text(), "Language:");

    // Switches from English straight to Chinese and then back to Serbian, so leftovers of an
    // earlier language would show up as differences.
    window.language_combo()->setCurrentIndex(4);
    EXPECT_EQ(relabelled_texts(window), expected_texts("zh"));
    window.language_combo()->setCurrentIndex(0);
    EXPECT_EQ(relabelled_texts(window), expected_texts("sr"));
    EXPECT_EQ(stock->stock_model()->index(0, 1).data().toString(), "Alat i sitan inventar");
    EXPECT_TRUE(prompts.seen.empty());
}

TEST(LanguageSwitching, StoredLanguageAtStart)
{
    struct Case {
        const char* stored;  // nullptr: no row
        const char* language;
        const char* stock_button;
    };
    // Covers no stored value, a supported language, an unknown code and the default stored
    // explicitly. The unknown "xx" must fall back to Serbian, just as a missing row does.
    const Case cases[] = {
        {nullptr, "sr", "📦 Zalihe"},
        {"de", "de", "📦 Bestand"},
        {"xx", "sr", "📦 Zalihe"},
        {"sr", "sr", "📦 Zalihe"},
    };
    for (const Case& c : cases) {
        TempDatabase t;
        if (c.stored != nullptr) {
            // Written before the window is created, because the window picks its language while it
            // is being built.
            tarvo::set_setting(t.db(), tarvo::SETTING_LANGUAGE, c.stored);
        }
        ScriptedPrompts prompts;
        MainWindow window(t.path());
        EXPECT_EQ(window.current_language(), c.language);
        // The combo box must agree with the language in use, otherwise it would show one language
        // while the buttons show another.
        EXPECT_EQ(window.language_combo()->currentData().toString(), c.language);
        EXPECT_EQ(window.navigation_button("stock")->text(), c.stock_button);
    }
}

TEST(LanguageSwitching, EnglishRelabelsAndSurvivesARestart)
{
    TempDatabase t;
    ScriptedPrompts prompts;
    {
        // The block closes this window before the next one is created, so the second can learn the
        // language just from the database, as after a restart.
        MainWindow window(t.path());
        EXPECT_EQ(navigation_texts(window), SERBIAN_NAVIGATION);
        window.language_combo()->setCurrentIndex(1);
        EXPECT_EQ(window.current_language(), "en");
        // The window's own answer and its Localization object are checked separately, because the
        // two must not drift apart.
        EXPECT_EQ(window.localization().language(), "en");
        EXPECT_EQ(navigation_texts(window), ENGLISH_NAVIGATION);
        EXPECT_EQ(window.documents_view()->title_label()->text(), "📄 Documents");
        // Read while the window is still open: the choice is saved at the switch and does not wait
        // for closing.
        EXPECT_EQ(tarvo::get_setting(t.db(), tarvo::SETTING_LANGUAGE).value_or(""), "en");
    }
    {
        MainWindow window(t.path());
        EXPECT_EQ(window.current_language(), "en");
        EXPECT_EQ(window.language_combo()->currentText(), "English");
        // The texts are English from the start, with no change of the combo box in this second
        // window.
        EXPECT_EQ(navigation_texts(window), ENGLISH_NAVIGATION);
        // Back to Serbian restores the texts, and is kept as well.
        EXPECT_EQ(window.documents_view()->title_label()->text(), "📄 Documents");
        window.language_combo()->setCurrentIndex(0);
        EXPECT_EQ(navigation_texts(window), SERBIAN_NAVIGATION);
        EXPECT_EQ(window.documents_view()->title_label()->text(), "📄 Dokumenti");
    }
    // Returning to the default must store "sr" and not just drop the row, since a missing row
    // would read as an empty string here and fail.
    EXPECT_EQ(tarvo::get_setting(t.db(), tarvo::SETTING_LANGUAGE).value_or(""), "sr");
    EXPECT_TRUE(prompts.seen.empty());
}
