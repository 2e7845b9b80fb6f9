// The master data view: its three tabs, their lists and row buttons, and the item, warehouse
// and location forms, driven offscreen.

#include "core/base/localization.h"
#include "core/db/database.h"
#include "core/ledger/master_data.h"
#include "qt_printers.h"
#include "scripted_prompts.h"
#include "status_notes.h"
#include "typing.h"
#include "temp_database.h"
#include "ui/master_data/item_dialog.h"
#include "ui/master_data/items_tab.h"
#include "ui/master_data/location_dialog.h"
#include "ui/master_data/locations_tab.h"
#include "ui/shell/main_window.h"
#include "ui/master_data/master_data_view.h"
#include "ui/widgets/record_list_model.h"
#include "ui/stock/stock_table_model.h"
#include "ui/stock/stock_view.h"
#include "ui/master_data/warehouse_dialog.h"
#include "ui/master_data/warehouses_tab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using tarvo::Row;

namespace {

// Turns the first columns of a model into one line of text per row, reading the same display text
// a view would draw. Callers leave out the last column, which holds the row buttons. An empty cell
// keeps its separators, so an item without a barcode ends in " | ". With columns = 1 the result is
// the plain list of first cells, which is handy for checking order.
QStringList model_rows(QAbstractItemModel* model, int columns)
{
    QStringList rows;
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < columns; ++c) {
            cells << model->index(r, c).data().toString();
        }
        rows << cells.join(QStringLiteral(" | "));
    }
    return rows;
}

// Unlike the calls of model_rows(), this takes in the button column too, so an expected list ends
// with "Akcije".
QStringList headers_of(QAbstractItemModel* model)
{
    QStringList headers;
    for (int c = 0; c < model->columnCount(); ++c) {
        headers << model->headerData(c, Qt::Horizontal).toString();
    }
    return headers;
}

// Keeps the order of the entries, so a comparison with a list checks the sorting as well as the
// content.
QStringList combo_texts(QComboBox* combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i) {
        texts << combo->itemText(i);
    }
    return texts;
}

// The label text of a form row holding this field.
QString label_of(QWidget* field)
{
    // Looks for the form layout below the field's parent widget. If there is none, or the field is
    // not in a row of its own, the result is an empty string and the comparison fails without a
    // crash.
    auto* form = field->parentWidget()->findChild<QFormLayout*>();
    QWidget* label = form != nullptr ? form->labelForField(field) : nullptr;
    // The cast relies on rows added with a text label, for which Qt creates a QLabel itself.
    return label != nullptr ? static_cast<QLabel*>(label)->text() : QString();
}

// Sets up a temporary database, recorded boxes and notes, and one of two surroundings for the
// view. A test usually stores its rows through t.db() first and then calls open() or
// open_in_window(); rows added later by SQL need a reload before a list shows them. Whichever way
// is used, view points at the view under test.
class MasterDataTest : public ::testing::Test {
protected:
    // The view alone on the fixture's database, large enough for every row button.
    void open()
    {
        // own_view keeps the object alive and view is just a plain pointer to it. In
        // open_in_window() the same pointer refers to a view that belongs to the window.
        own_view = std::make_unique<MasterDataView>(t.db(), l10n);
        view = own_view.get();
        view->resize(1600, 900);
        view->show();
    }

    // The view inside a whole window, for changes that other views must follow.
    void open_in_window()
    {
        // The window opens the same file by its path and has its own database object, so the test
        // can go on writing and checking through t.db().
        window = std::make_unique<MainWindow>(t.path());
        view = window->master_data_view();
        window->resize(1600, 900);
        window->show();
        window->show_view("master_data");
    }

    // Clicks button i of a row's button cell as the mouse would.
    void click_row_button(MasterDataTab* tab, int row, int button)
    {
        // The tab has to be in front before the position is worked out, because the click goes to
        // a visible, laid out table.
        view->tabs()->setCurrentWidget(tab);
        QTableView* table = tab->table();
        // The buttons sit in the last column. Button 0 is the menu on the items tab and the edit
        // button on the other two, where button 1 deletes.
        const QModelIndex cell = tab->model()->index(row, tab->model()->columnCount() - 1);
        const QRect rect = tab->row_buttons()->button_rect(table->visualRect(cell), button);
        // An ASSERT leaves just this helper, not the test that called it, so after such a failure
        // the test goes on without the click. An empty rectangle would mean there is no spot to
        // press.
        ASSERT_FALSE(rect.isEmpty());
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, rect.center());
    }

    // For a query with one placeholder, the id. front() needs a row to be there, so the id must be
    // one that exists.
    Row row_of(const char* sql, qint64 id) { return t.db().execute_query(QString::fromLatin1(sql), {id}).front(); }

    // Declared before the window and the view so that it is destroyed after them; both work on
    // this database. The same goes for l10n, with which own_view is built.
    TempDatabase t;
    ScriptedPrompts prompts;
    // Successful saves are reported here as short notes, while refusals, questions and the results
    // of deletions arrive in prompts as boxes. A test therefore has to look in the right one of
    // the two.
    StatusNotes notes;
    tarvo::Localization l10n{QStringLiteral("sr")};
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<MasterDataView> own_view;
    MasterDataView* view = nullptr;
};

}  // namespace

TEST_F(MasterDataTest, ViewTabsListsAndButtons)
{
    // W2 is stored before W1, and below B-2 before A-1, so the expected lists show that rows are
    // sorted by code and not by the order in which they were added.
    const qint64 wh = t.add_warehouse("W2", "Drugo");
    t.add_warehouse("W1", "Prvo");
    t.db().execute_query(QStringLiteral("UPDATE warehouses SET address = ? WHERE id = ?"), {"Ulica 1\nGrad", wh});
    t.add_location(wh, "B-2");
    t.db().execute_query(QStringLiteral("INSERT INTO locations (wh_id, code, zone, bin) VALUES (?, 'A-1', 'Z1', '7')"),
                         {wh});
    const qint64 item = t.add_item("B-2", "Matica", "TOOL");
    // "XX" is not a type the list has a name for, so it has to appear as it is stored, whereas
    // TOOL is shown with its Serbian name.
    t.add_item("A-1", "Vijak", "XX");
    t.db().execute_query(QStringLiteral("UPDATE items SET pallet_flag = 1, barcode = 'TOOLB2' WHERE id = ?"), {item});
    open();

    EXPECT_EQ(view->title_label()->text(), "📚 Šifrarnici");
    ASSERT_EQ(view->tabs()->count(), 3);
    EXPECT_EQ(view->tabs()->tabText(0), "Artikli");
    EXPECT_EQ(view->tabs()->tabText(1), "Skladišta");
    EXPECT_EQ(view->tabs()->tabText(2), "Lokacije");

    ItemsTab* items = view->items_tab();
    EXPECT_EQ(headers_of(items->model()),
              QStringList({"Šifra", "Naziv", "Tip", "JM", "Paletna", "Rasuta", "Barcode", "Akcije"}));
    // Seven of the eight columns; the eighth is for the buttons. The flags come out as words: the
    // pallet flag 1 set above reads "Da", an unset flag "Ne".
    EXPECT_EQ(model_rows(items->model(), 7),
              QStringList({"A-1 | Vijak | XX | kom | Ne | Ne | ",
                           "B-2 | Matica | Alat i sitan inventar | kom | Da | Ne | TOOLB2"}));
    for (const char* text :
         {"Novi artikal", "Izvezi u Excel", "Uvezi iz Excel-a", "Obriši sve artikle", "🔄 Osveži podatke"}) {
        EXPECT_NE(items->header_button(QString::fromUtf8(text)), nullptr) << text;
    }
    EXPECT_EQ(items->header_button("Obriši sve artikle")->styleSheet(), "background-color: #e74c3c; color: white;");

    WarehousesTab* warehouses = view->warehouses_tab();
    EXPECT_EQ(headers_of(warehouses->model()), QStringList({"Šifra", "Naziv", "Adresa", "Akcije"}));
    EXPECT_EQ(model_rows(warehouses->model(), 3), QStringList({"W1 | Prvo | ", "W2 | Drugo | Ulica 1\nGrad"}));
    for (const char* text :
         {"Novo skladište", "Izvezi u Excel", "Uvezi iz Excel-a", "Obriši sva skladišta", "🔄 Osveži podatke"}) {
        EXPECT_NE(warehouses->header_button(QString::fromUtf8(text)), nullptr) << text;
    }

    LocationsTab* locations = view->locations_tab();
    EXPECT_EQ(headers_of(locations->model()),
              QStringList({"Skladište", "Šifra", "Zona", "Red", "Nivo", "Bin", "Akcije"}));
    // Fields that were not stored stay as empty cells, so A-1 has Z1 in the zone, two blanks for
    // "Red" and "Nivo", and 7 in the last place.
    EXPECT_EQ(model_rows(locations->model(), 6),
              QStringList({"W2 - Drugo | A-1 | Z1 |  |  | 7", "W2 - Drugo | B-2 |  |  |  | "}));
    for (const char* text :
         {"Nova lokacija", "Izvezi u Excel", "Uvezi iz Excel-a", "Obriši sve lokacije", "🔄 Osveži podatke"}) {
        EXPECT_NE(locations->header_button(QString::fromUtf8(text)), nullptr) << text;
    }

    // Refresh reads the database again.
    t.add_item("C-3");
    items->header_button("🔄 Osveži podatke")->click();
    // The third item was inserted by SQL, which the list cannot notice by itself; the count goes
    // from 2 to 3 because of the button.
    EXPECT_EQ(items->model()->rowCount(), 3);
}

// Follows the proposed barcode through the form: built from type and code while the code is typed,
// left alone when just the type changes, and rebuilt on "Auto".
TEST_F(MasterDataTest, ItemFormBarcodeRule)
{
    open();
    // No id means a new item, so the form starts with its defaults: type MAT and unit "kom".
    ItemDialog dialog(t.db(), std::nullopt, &l10n, view);
    EXPECT_EQ(dialog.windowTitle(), "Novi artikal");
    EXPECT_EQ(dialog.uom_input()->text(), "kom");
    EXPECT_EQ(dialog.type_combo()->currentData().toString(), "MAT");
    EXPECT_EQ(combo_texts(dialog.type_combo()).size(), 6);
    EXPECT_EQ(dialog.auto_button()->toolTip(), "Automatski generiši barcode");
    EXPECT_EQ(label_of(dialog.code_input()), "Šifra:");
    EXPECT_EQ(label_of(dialog.uom_input()), "Jedinica mere:");
    EXPECT_EQ(dialog.minimumSize(), QSize(500, 400));

    dialog.type_combo()->setCurrentIndex(dialog.type_combo()->findData(QStringLiteral("PP")));
    QTest::keyClicks(dialog.code_input(), "a b");
    // The barcode is the type followed by the code in capitals without its blank: PP and "a b"
    // give PPAB.
    EXPECT_EQ(dialog.barcode_input()->text(), "PPAB");
    // Changing the type alone leaves the barcode; "Auto" applies it.
    dialog.type_combo()->setCurrentIndex(dialog.type_combo()->findData(QStringLiteral("TOOL")));
    EXPECT_EQ(dialog.barcode_input()->text(), "PPAB");
    dialog.auto_button()->click();
    EXPECT_EQ(dialog.barcode_input()->text(), "TOOLAB");
    // Deleting the code keeps the last barcode; typing again overwrites a hand-typed one.
    dialog.code_input()->clear();
    // An empty code gives no new proposal, so the old barcode is not cut down to the bare type
    // "TOOL".
    EXPECT_EQ(dialog.barcode_input()->text(), "TOOLAB");
    dialog.barcode_input()->setText("MINE");
    QTest::keyClicks(dialog.code_input(), "ab-12/3456789012345");
    // Hyphen and slash are dropped and the letters become capitals, which would give
    // TOOLAB123456789012345, 21 characters. The result stops after 13 of them.
    EXPECT_EQ(dialog.barcode_input()->text(), "TOOLAB1234567");
}

// Enter after a scanned barcode saves what was typed; "Auto" never takes Enter.
TEST_F(MasterDataTest, ItemFormTypedAndScannedKeyByKey)
{
    ItemDialog dialog(t.db(), std::nullopt);
    // The helpers in typing send keys to whatever has the focus, as a keyboard does, so the dialog
    // must be shown and active first.
    typing::show_active(&dialog);
    dialog.code_input()->setFocus(Qt::TabFocusReason);
    typing::keys("VIJ-M8");
    // One Tab has to lead from the code to the name; otherwise "Vijak M8" would land in another
    // field and the stored name below would differ.
    typing::key(Qt::Key_Tab);
    typing::keys("Vijak M8");
    EXPECT_EQ(dialog.barcode_input()->text(), "MATVIJM8");  // proposed from the code
    dialog.barcode_input()->setFocus(Qt::TabFocusReason);
    // The scan has to replace the proposed barcode, and typed keys replace a selection. Without
    // this the digits would be added to MATVIJM8.
    dialog.barcode_input()->selectAll();
    typing::scan("8600123456789");
    // The Enter at the end of the scan has already saved and closed the form; no button is pressed
    // in this test.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(prompts.seen.empty()) << prompts.texts().join(" | ").toStdString();
    EXPECT_EQ(notes.last(), "Artikal je uspešno sačuvan! (VIJ-M8)");
    const Row row = t.db().execute_query("SELECT name, barcode FROM items WHERE code = 'VIJ-M8'").front();
    EXPECT_EQ(row.text("name"), "Vijak M8");
    // Had Enter reached the "Auto" button, the scanned digits would have been replaced by MATVIJM8
    // again.
    EXPECT_EQ(row.text("barcode"), "8600123456789");
}

// The address passes Tab on and Enter saves; Shift+Enter keeps a line break.
TEST_F(MasterDataTest, WarehouseFormTypedKeyByKey)
{
    WarehouseDialog dialog(t.db(), std::nullopt);
    typing::show_active(&dialog);
    dialog.code_input()->setFocus(Qt::TabFocusReason);
    typing::keys("W7");
    typing::key(Qt::Key_Tab);
    typing::keys("Sedmo");
    typing::key(Qt::Key_Tab);
    // Two Tabs lead from the code through the name to the address, a field of several lines where
    // Tab and Enter would normally be taken as text.
    EXPECT_EQ(typing::focus(), dialog.address_input());
    typing::keys("Ulica 1");
    typing::key(Qt::Key_Return, Qt::ShiftModifier);
    typing::keys("Grad");
    typing::key(Qt::Key_Tab);
    // The focus has moved on, so this Tab was not typed into the address. The stored text below
    // confirms it, as it has no tab character after "Grad".
    EXPECT_NE(typing::focus(), dialog.address_input());
    dialog.address_input()->setFocus(Qt::TabFocusReason);
    // Without Shift the same key saves the form instead of adding a third line.
    typing::key(Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(prompts.seen.empty()) << prompts.texts().join(" | ").toStdString();
    const Row row = t.db().execute_query("SELECT name, address FROM warehouses WHERE code = 'W7'").front();
    EXPECT_EQ(row.text("name"), "Sedmo");
    EXPECT_EQ(row.text("address"), "Ulica 1\nGrad");
}

// Takes one form through two refusals and then a save, and afterwards opens the saved item for
// editing. The form must stay usable after each refusal, since the next step goes on with what is
// already filled in.
TEST_F(MasterDataTest, ItemFormSavesAndReports)
{
    t.add_item("TAKEN");
    open();
    ItemDialog dialog(t.db(), std::nullopt, &l10n, view);
    // Blanks alone count as an empty code, so the form refuses before the database is asked.
    dialog.code_input()->setText("   ");
    dialog.name_input()->setText("Name");
    dialog.save_button()->click();
    EXPECT_EQ(prompts.last().kind, prompts::Kind::Warning);
    EXPECT_EQ(prompts.last().title, "Greška");
    EXPECT_EQ(prompts.last().text, "Šifra i naziv su obavezni!");
    // 0 is both the initial result and QDialog::Rejected, so this says that the form was not
    // accepted.
    EXPECT_EQ(dialog.result(), 0);

    // A code equal to a stored one after trimming: the database refuses, the form stays filled.
    dialog.code_input()->setText(" TAKEN ");
    dialog.save_button()->click();
    EXPECT_EQ(prompts.last().kind, prompts::Kind::Critical);
    EXPECT_EQ(prompts.last().title, "Greška");
    EXPECT_EQ(prompts.last().text, "Greška pri čuvanju: Artikal sa šifrom TAKEN već postoji.");
    // The message names the trimmed code TAKEN, but the field keeps the blanks as typed: trimming
    // applies to what is stored, not to what is shown.
    EXPECT_EQ(dialog.code_input()->text(), " TAKEN ");
    EXPECT_EQ(dialog.result(), 0);

    dialog.code_input()->setText(" NEW-1 ");
    dialog.uom_input()->clear();
    dialog.bulk_check()->setChecked(true);
    // Comes after the code is set, because a change of the code can fill in a barcode again. The
    // field has to be empty at the moment of saving for the NULL check below.
    dialog.barcode_input()->clear();
    dialog.min_qty_input()->setValue(2.5);
    dialog.max_qty_input()->setValue(1);  // no check of min against max
    dialog.save_button()->click();
    EXPECT_EQ(prompts.last().kind, prompts::Kind::Critical);  // the last box was the refusal above
    EXPECT_EQ(notes.last(), "Artikal je uspešno sačuvan! (NEW-1)");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const Row row = t.db().execute_query("SELECT * FROM items WHERE code = 'NEW-1'").front();
    EXPECT_EQ(row.value("name"), QVariant("Name"));
    // Empty fields are not all stored alike: a cleared unit is kept as an empty text, while an
    // empty barcode or packaging becomes NULL, as the next two checks show.
    EXPECT_EQ(row.value("uom"), QVariant(""));
    EXPECT_TRUE(row.is_null("barcode"));
    EXPECT_TRUE(row.is_null("standard_packaging"));
    EXPECT_EQ(row.integer("bulk_flag"), 1);
    EXPECT_DOUBLE_EQ(row.real("min_qty"), 2.5);
    EXPECT_DOUBLE_EQ(row.real("max_qty"), 1);

    // Editing shows the stored barcode, not the one its code would give.
    t.db().execute_query(
        "UPDATE items SET barcode = 'OWN', type = 'FG', standard_packaging = 'box' WHERE code = 'NEW-1'");
    // The row was read before the UPDATE, but its id has not changed. The dialog is built after
    // the UPDATE and so loads the new values.
    ItemDialog edit(t.db(), row.integer("id"), &l10n, view);
    EXPECT_EQ(edit.windowTitle(), "Izmena artikla");
    EXPECT_EQ(edit.code_input()->text(), "NEW-1");
    EXPECT_EQ(edit.barcode_input()->text(), "OWN");
    EXPECT_EQ(edit.type_combo()->currentData().toString(), "FG");
    EXPECT_EQ(edit.packaging_input()->text(), "box");
    EXPECT_TRUE(edit.bulk_check()->isChecked());
    EXPECT_DOUBLE_EQ(edit.min_qty_input()->value(), 2.5);
    QTest::keyClicks(edit.code_input(), "X");
    // Typing X at the end makes the code NEW-1X. The proposal uses the item's type FG, not the
    // default MAT, and replaces the stored "OWN".
    EXPECT_EQ(edit.barcode_input()->text(), "FGNEW1X");  // the rule runs with the chosen type
    edit.name_input()->setText("Renamed");
    edit.save_button()->click();
    // Searched by the new code, because saving stored the changed code together with the new name.
    EXPECT_EQ(t.db().execute_query("SELECT name FROM items WHERE code = 'NEW-1X'").front().text("name"), "Renamed");

    // A form without a given localization speaks Serbian.
    ItemDialog own(t.db());
    EXPECT_EQ(own.windowTitle(), "Novi artikal");
}

// Works inside a whole window, because a deleted item must also disappear from the stock view.
// SPARE has just stock and can be deleted; USED is also on a document line and cannot.
TEST_F(MasterDataTest, ItemsTabAddsEditsAndDeletes)
{
    const qint64 wh = t.add_warehouse("W");
    const qint64 used = t.add_item("USED", "Used");
    const qint64 spare = t.add_item("SPARE", "Spare");
    t.add_layer(spare, wh, {}, {}, 5, 1);
    t.add_layer(used, wh, {}, {}, 5, 1);
    // Written by SQL without posting, since the test needs nothing more than a document line that
    // names the item.
    const qint64 doc = t.db().execute_insert(
        "INSERT INTO documents (doc_type, doc_no, date, wh_to) VALUES ('ENTRY', 'UL-1', '2024-01-01T00:00:00', ?)",
        {wh});
    t.db().execute_query("INSERT INTO doc_lines (doc_id, item_id, qty) VALUES (?, ?, 1)", {doc, used});
    open_in_window();
    ItemsTab* items = view->items_tab();
    StockView* stock = window->stock_view();
    stock->load_stock_data();
    // One stock row per item with a layer. The item AAA added later has no stock and so does not
    // change this count.
    ASSERT_EQ(stock->stock_model()->rowCount(), 2);

    // "Novi artikal": the form opens modally; here it is filled and saved in place of the user.
    QStringList titles;
    items->set_dialog_runner([&](QDialog& dialog) {
        titles << dialog.windowTitle();
        // The cast to a reference throws if another kind of form is opened, which fails the test
        // at this point.
        auto& form = dynamic_cast<ItemDialog&>(dialog);
        form.code_input()->setText("AAA");
        form.name_input()->setText("First");
        form.save_item();
        return dialog.result();
    });
    items->header_button("Novi artikal")->click();
    EXPECT_EQ(titles, QStringList({"Novi artikal"}));
    // The new item sorts first, so from here SPARE is row 1 and USED row 2. The clicks below
    // depend on these positions.
    EXPECT_EQ(model_rows(items->model(), 1), QStringList({"AAA", "SPARE", "USED"}));

    // "Akcije" opens the menu; "Uredi" opens the form of that row's item.
    QStringList menu_entries;
    QString pick = QStringLiteral("Uredi");
    // Stands in for the open menu: it notes the entries and returns the one whose text equals
    // pick, or null as if the menu had been closed. pick is captured by reference, so changing it
    // later changes the choice without a new runner.
    items->set_menu_runner([&](QMenu& menu) -> QAction* {
        menu_entries.clear();
        QAction* chosen = nullptr;
        for (QAction* action : menu.actions()) {
            menu_entries << action->text();
            if (action->text() == pick) {
                chosen = action;
            }
        }
        return chosen;
    });
    items->set_dialog_runner([&](QDialog& dialog) {
        // The title together with the code shows that the form was opened for the clicked row and
        // not for some other item.
        titles << dialog.windowTitle() + " " + dynamic_cast<ItemDialog&>(dialog).code_input()->text();
        return int(QDialog::Rejected);
    });
    click_row_button(items, 1, 0);
    EXPECT_EQ(menu_entries, QStringList({"Uredi", "Obriši", "Kartica artikla"}));
    EXPECT_EQ(titles.last(), "Izmena artikla SPARE");
    // A double click edits too.
    const QRect cell = items->table()->visualRect(items->model()->index(2, 1));
    // A double click of the mouse begins with a single one, so the table first gets a normal click
    // on the same cell.
    QTest::mouseClick(items->table()->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(items->table()->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(titles.last(), "Izmena artikla USED");

    // "Obriši": a No keeps everything.
    pick = QStringLiteral("Obriši");
    // No answer was prepared, so the question counts as answered with No.
    click_row_button(items, 1, 0);
    EXPECT_EQ(prompts.last().kind, prompts::Kind::Question);
    EXPECT_EQ(prompts.last().title, "Potvrda brisanja");
    EXPECT_EQ(prompts.last().text, "Da li ste sigurni da želite da obrišete ovaj artikal?");
    EXPECT_EQ(items->model()->rowCount(), 3);

    // Yes deletes the item with its stock layers; the list and the stock table follow.
    prompts.answers = {true};
    // The No before left the rows as they were, so row 1 is still SPARE.
    click_row_button(items, 1, 0);
    EXPECT_EQ(prompts.last().kind, prompts::Kind::Information);
    EXPECT_EQ(prompts.last().title, "Uspeh");
    EXPECT_EQ(prompts.last().text, "Artikal je uspešno obrisan!");
    EXPECT_EQ(model_rows(items->model(), 1), QStringList({"AAA", "USED"}));
    EXPECT_EQ(stock->stock_model()->rowCount(), 1);

    // An item on a document line: refused with what keeps it, and nothing changes.
    prompts.answers = {true};
    // The same row number now means USED, because SPARE is gone from the list.
    click_row_button(items, 1, 0);
    EXPECT_EQ(prompts.last().kind, prompts::Kind::Warning);
    EXPECT_EQ(prompts.last().title, "Brisanje nije moguće");
    EXPECT_EQ(prompts.last().text, "Artikal se pojavljuje u 1 dokumentu.");
    EXPECT_EQ(items->model()->rowCount(), 2);
    // The stock layer is still there, so the refusal did not leave half a deletion behind.
    EXPECT_EQ(
        t.db().execute_query("SELECT COUNT(*) AS n FROM stock_layers WHERE item_id = ?", {used}).front().integer("n"),
        1);
}

TEST_F(MasterDataTest, WarehouseFormAndTab)
{
    const qint64 item = t.add_item("A");
    const qint64 busy = t.add_warehouse("BUSY", "Busy");
    const qint64 busy_loc = t.add_location(busy, "L1");
    t.add_layer(item, busy, busy_loc, {}, 3, 1, 3);  // issued in full, still there
    open_in_window();
    WarehousesTab* tab = view->warehouses_tab();
    StockView* stock = window->stock_view();

    // The form gets the window's own database and localization here, not those of the fixture, so
    // it works as it would when opened from the window.
    WarehouseDialog dialog(window->database(), std::nullopt, &window->localization(), window.get());
    EXPECT_EQ(dialog.windowTitle(), "Novo skladište");
    EXPECT_EQ(dialog.save_button()->text(), "Sačuvaj");
    EXPECT_EQ(dialog.cancel_button()->text(), "Otkaži");
    EXPECT_EQ(label_of(dialog.address_input()), "Adresa:");
    dialog.code_input()->setText("W1");
    // Just the code has been filled in; the missing name is enough for the refusal.
    dialog.save_button()->click();
    EXPECT_EQ(prompts.last().kind, prompts::Kind::Warning);
    EXPECT_EQ(prompts.last().title, "Greška");
    EXPECT_EQ(prompts.last().text, "Šifra i Naziv su obavezni!");

    // Added through the tab: list, stock filter (back at its first entry) and stock table follow.
    stock->warehouse_filter()->setCurrentIndex(1);
    tab->set_dialog_runner([&](QDialog& d) {
        auto& form = dynamic_cast<WarehouseDialog&>(d);
        form.code_input()->setText(" W1 ");
        form.name_input()->setText(" Main ");
        // Blanks around the address and its line break stay as typed, while code and name are
        // trimmed. The list checked below shows both behaviours in one row.
        form.address_input()->setPlainText("  Street 1\nCity  ");
        form.save_warehouse();
        return d.result();
    });
    tab->header_button("Novo skladište")->click();
    EXPECT_EQ(notes.last(), "Skladište je uspešno sačuvano! (W1)");
    EXPECT_EQ(model_rows(tab->model(), 3), QStringList({"BUSY | Busy | ", "W1 | Main |   Street 1\nCity  "}));
    EXPECT_EQ(combo_texts(stock->warehouse_filter()), QStringList({"Sva skladišta", "BUSY - Busy", "W1 - Main"}));
    // The filter stood on BUSY, entry 1, before the save. Reloading its entries puts it back on
    // "Sva skladišta".
    EXPECT_EQ(stock->warehouse_filter()->currentIndex(), 0);
    // The form did the insert, so the id of the new warehouse is taken from row 1 of the list.
    const qint64 w1 = tab->model()->id_at(1);

    // The edit button of a row opens its form.
    QStringList titles;
    tab->set_dialog_runner([&](QDialog& d) {
        titles << d.windowTitle() + " " + dynamic_cast<WarehouseDialog&>(d).address_input()->toPlainText();
        return int(QDialog::Rejected);
    });
    click_row_button(tab, 1, 0);
    EXPECT_EQ(titles, QStringList({"Izmena skladišta   Street 1\nCity  "}));
    EXPECT_EQ(tab->row_buttons()->button_rect(QRect(0, 0, 200, 30), 1).width(), 30);

    // Delete: the question, then the refusal for the warehouse whose location once held stock.
    const QString question = "Da li ste sigurni da želite da obrišete? skladište?\n\n"
                             "Napomena: Sve povezane lokacije i zalihe će takođe biti obrisane!";
    prompts.answers = {true};
    click_row_button(tab, 0, 1);
    // A confirmed deletion shows two boxes, the question and then the outcome. The question is
    // therefore the last but one, and there must be two entries before it is read.
    ASSERT_GE(prompts.seen.size(), 2u);
    EXPECT_EQ(prompts.seen[prompts.seen.size() - 2].title, "Potvrda");
    EXPECT_EQ(prompts.seen[prompts.seen.size() - 2].text, question);
    EXPECT_EQ(prompts.last().kind, prompts::Kind::Warning);
    EXPECT_EQ(prompts.last().text, "Lokacije skladišta drže zalihe (i već izdate). Obrišite prvo te lokacije.");
    // Both warehouses are still listed: the layer of BUSY has nothing left, 3 in and 3 issued, but
    // it still keeps the location and so the warehouse.
    EXPECT_EQ(tab->model()->rowCount(), 2);

    // A warehouse with a location and nothing else goes with its location.
    t.add_location(w1, "L9");
    // L9 was added behind the window's back, so the locations list must be read again to show two
    // rows, L1 and L9. Otherwise the drop to one row further down would prove nothing.
    window->load_locations();
    ASSERT_EQ(view->locations_tab()->model()->rowCount(), 2);
    prompts.answers = {true};
    click_row_button(tab, 1, 1);
    EXPECT_EQ(prompts.last().text, "Skladište je uspešno obrisano!");
    EXPECT_EQ(model_rows(tab->model(), 1), QStringList({"BUSY"}));
    EXPECT_EQ(combo_texts(stock->warehouse_filter()), QStringList({"Sva skladišta", "BUSY - Busy"}));
    // L9 went together with W1, and this list was refreshed by the deletion itself; the test does
    // not reload it.
    EXPECT_EQ(view->locations_tab()->model()->rowCount(), 1);
}

// Goes through the life of one location: refused without a warehouse, added, refused as a
// duplicate, moved to another warehouse and deleted. A second location then shows when deletion is
// refused.
TEST_F(MasterDataTest, LocationFormAndTab)
{
    open();
    {
        // No warehouse at all: the drop-down is empty and saving is refused.
        LocationDialog dialog(t.db(), std::nullopt, &l10n, view);
        EXPECT_EQ(dialog.windowTitle(), "Nova lokacija");
        EXPECT_EQ(dialog.warehouse_combo()->count(), 0);
        EXPECT_EQ(label_of(dialog.code_input()), "Šifra lokacija:");
        EXPECT_EQ(label_of(dialog.zone_input()), "Zona:");
        // With the code filled in, the missing warehouse is the one reason left for the warning.
        dialog.code_input()->setText("A-01");
        dialog.save_button()->click();
        EXPECT_EQ(prompts.last().kind, prompts::Kind::Warning);
        EXPECT_EQ(prompts.last().title, "Greška");
        EXPECT_EQ(prompts.last().text, "Skladište i Šifra su obavezni!");
    }
    const qint64 w2 = t.add_warehouse("W2", "Drugo");
    const qint64 w1 = t.add_warehouse("W1", "Prvo");
    LocationsTab* tab = view->locations_tab();
    tab->set_dialog_runner([&](QDialog& d) {
        auto& form = dynamic_cast<LocationDialog&>(d);
        // The warehouses were added after the view was opened and the view was not reloaded, so
        // the form has to read them itself. W1 comes first although W2 was stored first.
        EXPECT_EQ(combo_texts(form.warehouse_combo()), QStringList({"W1 - Prvo", "W2 - Drugo"}));
        form.code_input()->setText(" A-01 ");
        form.zone_input()->setText(" Z1 ");
        form.row_input()->setText("   ");
        // No warehouse is chosen here, so the first entry, W1, is the one saved.
        form.save_location();
        return d.result();
    });
    tab->header_button("Nova lokacija")->click();
    EXPECT_EQ(notes.last(), "Lokacija je sačuvana!");
    EXPECT_EQ(model_rows(tab->model(), 6), QStringList({"W1 - Prvo | A-01 | Z1 |  |  | "}));
    const qint64 loc = tab->model()->id_at(0);
    // A field with nothing but blanks is stored as NULL and not as an empty text.
    EXPECT_TRUE(row_of("SELECT row FROM locations WHERE id = ?", loc).is_null("row"));

    // The same code again in W1 is refused; the form stays open.
    tab->header_button("Nova lokacija")->click();
    EXPECT_EQ(prompts.last().kind, prompts::Kind::Critical);
    EXPECT_EQ(prompts.last().title, "Greška");
    EXPECT_EQ(prompts.last().text, "Greška pri čuvanju: Lokacija sa šifrom A-01 već postoji u ovom skladištu.");
    // The runner from the first save ran again with the same input. The row count of 1 shows that
    // the refused form stored nothing.
    EXPECT_EQ(tab->model()->rowCount(), 1);

    // Editing chooses the stored warehouse; moving it to W2 is allowed.
    tab->set_dialog_runner([&](QDialog& d) {
        auto& form = dynamic_cast<LocationDialog&>(d);
        EXPECT_EQ(form.windowTitle(), "Izmena lokacije");
        EXPECT_EQ(form.warehouse_combo()->currentData().toLongLong(), w1);
        EXPECT_EQ(form.zone_input()->text(), "Z1");
        // The warehouse is found by its id, which is stored as the entry's data, so the choice
        // does not depend on the order of the entries.
        form.warehouse_combo()->setCurrentIndex(form.warehouse_combo()->findData(w2));
        form.save_location();
        return d.result();
    });
    click_row_button(tab, 0, 0);
    // The same location is now listed under W2, with its code unchanged, and there is still one
    // row.
    EXPECT_EQ(model_rows(tab->model(), 2), QStringList({"W2 - Drugo | A-01"}));

    // Delete: question text, then the location goes with its stock layers.
    const qint64 item = t.add_item("A");
    // Stored with W2, the warehouse the location was moved to, so that layer and location agree.
    t.add_layer(item, w2, loc, {}, 4, 1);
    prompts.answers = {true};
    click_row_button(tab, 0, 1);
    ASSERT_GE(prompts.seen.size(), 2u);
    EXPECT_EQ(prompts.seen[prompts.seen.size() - 2].title, "Potvrda");
    EXPECT_EQ(
        prompts.seen[prompts.seen.size() - 2].text,
        "Da li ste sigurni da želite da obrišete? lokacija?\n\nNapomena: Sve povezane zalihe će takođe biti obrisane!");
    EXPECT_EQ(prompts.last().text, "Lokacija je uspešno obrisana!");
    EXPECT_EQ(tab->model()->rowCount(), 0);
    // The layer above was the only one in this database, so a count of 0 means it went with the
    // location.
    EXPECT_EQ(t.db().execute_query("SELECT COUNT(*) AS n FROM stock_layers").front().integer("n"), 0);

    // A location named by a document line cannot go.
    const qint64 named = t.add_location(w1, "DOC");
    const qint64 doc = t.db().execute_insert(
        "INSERT INTO documents (doc_type, doc_no, date, wh_to) VALUES ('ENTRY', 'UL-1', '2024-01-01T00:00:00', ?)",
        {w1});
    // loc_to is what names the location. There is no stock layer left at this point, so the
    // document line alone causes the refusal.
    t.db().execute_query("INSERT INTO doc_lines (doc_id, item_id, loc_to, qty) VALUES (?, ?, ?, 1)",
                         {doc, item, named});
    // DOC was inserted by SQL, so the list is still empty until it is loaded again, and there
    // would be no row 0 to click.
    tab->load_locations();
    prompts.answers = {true};
    click_row_button(tab, 0, 1);
    EXPECT_EQ(prompts.last().kind, prompts::Kind::Warning);
    EXPECT_EQ(prompts.last().text, "Lokacija se pojavljuje u 1 dokumentu.");
    EXPECT_EQ(tab->model()->rowCount(), 1);
}

// Checks what the view reports to whoever owns it. Requests for spreadsheets and for deleting
// everything are passed on with the name of the table, and saved records are announced by one of
// two change signals depending on their kind.
TEST_F(MasterDataTest, TabsPassTheirRequestsAndChangesUpward)
{
    const qint64 wh = t.add_warehouse("W");
    t.add_location(wh, "L1");
    t.add_item("A");
    open();
    // The spies are attached after open(), so signals sent while the view was being built and
    // loaded are not counted.
    QSignalSpy excel(view, &MasterDataView::excel_dialog_requested);
    QSignalSpy delete_all(view, &MasterDataView::delete_all_requested);
    QSignalSpy stock_changed(view, &MasterDataView::stock_changed);
    QSignalSpy warehouses_changed(view, &MasterDataView::warehouses_changed);

    // The spreadsheet and delete-all buttons ask for their own table; the tab itself changes nothing.
    const struct {
        MasterDataTab* tab;
        const char* table;
        const char* delete_all_text;
    } cases[] = {
        {view->items_tab(), "items", "Obriši sve artikle"},
        {view->warehouses_tab(), "warehouses", "Obriši sva skladišta"},
        {view->locations_tab(), "locations", "Obriši sve lokacije"},
    };
    for (const auto& c : cases) {
        // Cleared for each tab, so the expected sizes 2 and 1 below belong to this tab alone.
        excel.clear();
        delete_all.clear();
        c.tab->header_button("Izvezi u Excel")->click();
        c.tab->header_button("Uvezi iz Excel-a")->click();
        // Export and import send the same signal with the same table name, so two clicks give two
        // equal entries.
        ASSERT_EQ(excel.size(), 2) << c.table;
        EXPECT_EQ(excel.at(0).front().toString(), c.table);
        EXPECT_EQ(excel.at(1).front().toString(), c.table);
        QPushButton* remove = c.tab->header_button(QString::fromUtf8(c.delete_all_text));
        ASSERT_NE(remove, nullptr) << c.delete_all_text;
        remove->click();
        ASSERT_EQ(delete_all.size(), 1) << c.table;
        // The first front() is the first emission, the second one its first argument.
        EXPECT_EQ(delete_all.front().front().toString(), c.table);
    }
    EXPECT_TRUE(prompts.seen.empty()) << prompts.texts().join(" | ").toStdString();
    // The delete-all button has been pressed on the items tab, yet the item is still stored: the
    // tab asks, and the deleting is left to the receiver.
    EXPECT_EQ(t.db().execute_query("SELECT COUNT(*) AS n FROM items").front().integer("n"), 1);

    // A saved item or location changes what the stock shows; a cancelled form does not.
    const auto save_or_cancel = [](bool save) {
        // save is captured by copy, because the parameter of the outer function is gone by the
        // time the returned runner is called.
        return [save](QDialog& dialog) {
            // One runner serves the three kinds of form. The cast gives null for another kind, and
            // the next branch is tried. With save false no branch matches, and the untouched
            // result is 0, as after a cancel.
            if (auto* item = qobject_cast<ItemDialog*>(&dialog); item != nullptr && save) {
                item->code_input()->setText("B");
                item->name_input()->setText("Bolt");
                item->save_item();
            } else if (auto* location = qobject_cast<LocationDialog*>(&dialog); location != nullptr && save) {
                // The warehouse is left at the first entry, which is W, the one warehouse stored
                // at this point.
                location->code_input()->setText("L2");
                location->save_location();
            } else if (auto* warehouse = qobject_cast<WarehouseDialog*>(&dialog); warehouse != nullptr && save) {
                warehouse->code_input()->setText("W2");
                warehouse->name_input()->setText("Drugo");
                warehouse->save_warehouse();
            }
            return dialog.result();
        };
    };
    view->items_tab()->set_dialog_runner(save_or_cancel(false));
    view->items_tab()->header_button("Novi artikal")->click();
    EXPECT_EQ(stock_changed.size(), 0);
    view->items_tab()->set_dialog_runner(save_or_cancel(true));
    view->items_tab()->header_button("Novi artikal")->click();
    EXPECT_EQ(stock_changed.size(), 1);
    view->locations_tab()->set_dialog_runner(save_or_cancel(true));
    view->locations_tab()->header_button("Nova lokacija")->click();
    // The second signal comes from the locations tab: both tabs share this one signal of the view,
    // so the count goes on from 1 to 2.
    EXPECT_EQ(stock_changed.size(), 2);

    // A saved warehouse reaches the warehouse filters and the locations list instead.
    EXPECT_EQ(warehouses_changed.size(), 0);
    view->warehouses_tab()->set_dialog_runner(save_or_cancel(true));
    view->warehouses_tab()->header_button("Novo skladište")->click();
    EXPECT_EQ(warehouses_changed.size(), 1);
    // Still 2, so saving a warehouse does not send the stock signal as well; a receiver has to
    // listen to both signals to stay up to date.
    EXPECT_EQ(stock_changed.size(), 2);
    // W from the start and W2 from the form, which confirms that the signal followed a real save.
    EXPECT_EQ(t.db().execute_query("SELECT COUNT(*) AS n FROM warehouses").front().integer("n"), 2);
}
