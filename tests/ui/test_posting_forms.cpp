// The entry, exit and transfer forms driven through their widgets: layout, every validation
// message, the taken-number question, success in the status bar and failure boxes, nothing left
// behind on failure, and what the item cells offer.

#include "core/base/localization.h"
#include "core/db/database.h"
#include "core/printing/label_pdf.h"
#include "qt_printers.h"
#include "scripted_prompts.h"
#include "status_notes.h"
#include "posting_fixture.h"
#include "temp_database.h"
#include "typing.h"
#include "ui/documents/entry_dialog.h"
#include "ui/documents/exit_dialog.h"
#include "ui/documents/item_cell.h"
#include "ui/documents/posting_form.h"
#include "ui/documents/transfer_dialog.h"
#include "ui/widgets/date_field.h"
#include "ui/widgets/decimal_spin_box.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QToolButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace tarvo;
using posting_form::ISSUE_ITEM;
using posting_form::ISSUE_LOT;
using posting_form::ISSUE_QUANTITY;
using namespace posting_fixture;

// A line's currencies, the empty expiry's hint and the column titles follow the form's language;
// no title is cut.
TEST(EntryForm, LineTextsFollowTheLanguage)
{
    // The language code is plain ASCII and goes through fromLatin1. The two expected texts hold
    // Cyrillic-free Latin or Chinese in UTF-8 bytes and need fromUtf8, or the zh row would never
    // match.
    const struct {
        const char* language;
        const char* system_currency;
        const char* hint;
    } cases[] = {
        {"en", "RSD - Serbian Dinar", "dd.mm.yyyy"},
        {"es", "RSD - Dinar Serbio", "dd.mm.aaaa"},
        {"de", "RSD - Serbischer Dinar", "tt.mm.jjjj"},
        {"zh", "RSD - 塞尔维亚第纳尔", "日.月.年"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        Fixture f;
        // Declared before the dialog, which gets its address: locals are destroyed in reverse
        // order, so the translations outlive the form that uses them.
        tarvo::Localization l10n(QString::fromLatin1(c.language));
        EntryDialog dialog(f.db, &l10n);
        QTableWidget* table = dialog.items_table();
        // An ASSERT, because the cell lookups below need row 0 to be there.
        ASSERT_EQ(table->rowCount(), 1);
        EXPECT_EQ(cell<QComboBox>(table, 0, EntryDialog::CURRENCY)->currentText(),
                  QString::fromUtf8(c.system_currency));
        EXPECT_EQ(cell<DateField>(table, 0, EntryDialog::EXPIRY)->line_edit()->placeholderText(),
                  QString::fromUtf8(c.hint));
        // A section narrower than its size hint would cut its title. The check starts at QUANTITY
        // and runs to the last column; columns before it are left out.
        for (int column = EntryDialog::QUANTITY; column < EntryDialog::COLUMN_COUNT; ++column) {
            EXPECT_GE(table->columnWidth(column), table->horizontalHeader()->sectionSizeHint(column)) << column;
        }
    }
}

// The dialog gets no Localization here, and the Serbian texts below are what it shows in that
// case. The test walks from the header fields to the first line, then changes a setting and adds a
// second line.
TEST(EntryForm, LayoutAndDefaults)
{
    Fixture f;
    EntryDialog dialog(f.db);
    EXPECT_EQ(dialog.windowTitle(), "Novi ulaz");
    EXPECT_GE(dialog.minimumWidth(), 700);
    EXPECT_GE(dialog.minimumHeight(), 500);
    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowMaximizeButtonHint);
    // Only the shape of the proposed number is checked, since its digits differ from run to run:
    // UL-20240601-100000 would match, a number with a seven-digit middle part would not.
    EXPECT_TRUE(QRegularExpression("^UL-\\d{8}-\\d{6}$").match(dialog.doc_no_input()->text()).hasMatch());
    EXPECT_EQ(dialog.date_input()->date(), QDate::currentDate());
    EXPECT_EQ(combo_texts(dialog.warehouse_combo()), QStringList({"W1 - Glavno", "W2 - Drugo"}));
    // Zone with row and bin; row, level and bin only behind a zone.
    EXPECT_EQ(combo_texts(dialog.location_combo()), QStringList({"-- Bez lokacije --", "A0", "L1 (Z-R1-B3)"}));
    // L1 stands at index 2 here. Choosing it first gives the index check below its meaning: after
    // the warehouse changes, the list must be refilled and fall back to index 0, not keep an old
    // choice.
    select_data(dialog.location_combo(), f.l1);
    dialog.warehouse_combo()->setCurrentIndex(1);
    EXPECT_EQ(combo_texts(dialog.location_combo()), QStringList({"-- Bez lokacije --", "L2"}));
    EXPECT_EQ(dialog.location_combo()->currentIndex(), 0);

    // The form opens with one empty line: no item chosen, no quantity.
    QTableWidget* table = dialog.items_table();
    ASSERT_EQ(table->rowCount(), 1);
    ItemCell* item = item_cell(table, 0);
    EXPECT_EQ(combo_texts(item), QStringList({"A-1 - Vijak", "B-2 - Matica"}));
    // The list has two entries, yet none may be chosen. A combo box that settled on its first
    // entry would silently post A-1, so both the id and the shown text are checked.
    EXPECT_FALSE(item->item_id().has_value());
    EXPECT_EQ(item->currentText(), "");
    auto* qty = cell<QDoubleSpinBox>(table, 0, EntryDialog::QUANTITY);
    // The value is 0 but the cell shows nothing, so value and text are checked apart.
    EXPECT_DOUBLE_EQ(qty->value(), 0);
    EXPECT_EQ(qty->text().trimmed(), "");
    EXPECT_DOUBLE_EQ(qty->maximum(), 999999);
    EXPECT_DOUBLE_EQ(cell<QDoubleSpinBox>(table, 0, EntryDialog::PRICE)->minimum(), 0);
    auto* currency = cell<QComboBox>(table, 0, EntryDialog::CURRENCY);
    EXPECT_EQ(currency->count(), 11);
    EXPECT_EQ(currency->currentText(), "RSD - Srpski dinar");  // the system currency, in the form's language
    EXPECT_EQ(currency->itemText(0), "USD - Američki dolar");
    auto* expiry = cell<DateField>(table, 0, EntryDialog::EXPIRY);
    EXPECT_EQ(expiry->line_edit()->text(), "");  // no expiry until one is set
    EXPECT_FALSE(expiry->date().isValid());

    // Another system currency is taken by the next line.
    f.db.execute_query("INSERT INTO settings (key, value) VALUES ('system_currency', 'EUR')");
    // The dialog was opened before the setting was written, so this line proves that the system
    // currency is read when a line is added. Row 0 was made with RSD and row 1 must come up with
    // EUR. currentData holds the bare code, while the shown text also carries the translated name.
    dialog.add_item_line();
    EXPECT_EQ(cell<QComboBox>(table, 1, EntryDialog::CURRENCY)->currentData(), QVariant("EUR"));
    EXPECT_EQ(cell<QPushButton>(table, 0, EntryDialog::ACTIONS)->text(), QString::fromUtf8("Obriši"));
}

// Each case spoils one thing in an otherwise complete form and presses save. It wants exactly one
// warning with the matching text, a form that is not accepted and no document row.
TEST(EntryForm, ValidationMessagesWriteNothing)
{
    // A number of blanks counts as missing. Rows three and four differ only in whether the line
    // was touched: without an item and with quantity 0 it is skipped and the form asks for a line,
    // but with quantity 2 it counts as a line and its item is demanded by row number, counted from
    // 1.
    const struct {
        bool warehouses;
        const char* number;
        bool item;
        double qty;
        const char* text;
    } cases[] = {
        {true, "   ", true, 1, "Broj dokumenta je obavezan!"},
        {false, "UL-1", true, 1, "Izaberite skladište!"},
        // The empty line the form opens with is no line.
        {true, "UL-1", false, 0, "Dodajte bar jednu stavku!"},
        {true, "UL-1", false, 2, "Izaberite artikal u redu 1!"},
        {true, "UL-1", true, 0, "Unesite količinu u redu 1!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TempDatabase t;
        const qint64 item = t.add_item("A-1");
        // Without this call the database holds no warehouse, so the form has none to choose. That
        // is why this test builds on a bare TempDatabase and not on the Fixture, which brings its
        // own warehouses.
        if (c.warehouses) {
            t.add_warehouse("W1");
        }
        ScriptedPrompts prompts;
        EntryDialog dialog(t.db());
        dialog.doc_no_input()->setText(c.number);
        if (c.item) {
            item_cell(dialog.items_table(), 0)->choose(item);
        }
        cell<QDoubleSpinBox>(dialog.items_table(), 0, EntryDialog::QUANTITY)->setValue(c.qty);
        // The untouched line must keep price 0 to stay empty. The other cases get price 1, so the
        // question about zero prices cannot be the box that is counted below.
        cell<QDoubleSpinBox>(dialog.items_table(), 0, EntryDialog::PRICE)->setValue(c.item || c.qty > 0 ? 1 : 0);
        dialog.save_button()->click();
        ASSERT_EQ(prompts.seen.size(), 1u) << prompts.texts().join('\n').toStdString();
        EXPECT_EQ(prompts.last().kind, prompts::Kind::Warning);
        EXPECT_EQ(prompts.last().title, QString::fromUtf8("Greška"));
        EXPECT_EQ(prompts.last().text, QString::fromUtf8(c.text));
        // A QDialog's result is Rejected until it is accepted, so this shows that the failed save
        // did not accept the form.
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(t.db().execute_query("SELECT COUNT(*) AS n FROM documents").front().integer("n"), 0);
    }
}

// Lines keep their editors' values until saving; the warehouse and location chosen at that
// moment are the ones posted. Success is told in the status bar, not in a box.
TEST(EntryForm, SavesTheLinesIntoThePlaceChosenWhenSaving)
{
    Fixture f;
    ScriptedPrompts prompts;
    StatusNotes notes;
    EntryDialog dialog(f.db);
    // The blanks around the number are there to be trimmed; the stored doc_no is compared without
    // them.
    dialog.doc_no_input()->setText("  UL-20240601-100000 ");
    dialog.date_input()->setDate(QDate(2024, 6, 1));
    dialog.note_input()->setPlainText(QString::fromUtf8("dobavljač X"));
    QTableWidget* table = dialog.items_table();
    // Three ways to fill the lot: text with blanks around it is stored as L-7, blanks alone as
    // null, and the word None as null too.
    const char* lots[] = {"  L-7 ", "   ", "None"};
    for (int row = 0; row < 3; ++row) {
        // The form already opened with row 0, so only rows 1 and 2 are added; an extra line here
        // would shift the row numbers in the question below.
        if (row > 0) {
            dialog.add_item_line();
        }
        // Row 1 takes the other item, so a mix-up in the order of the lines would show in the
        // stored layers. The price starts at 0 in all three rows, and only row 0 gets one
        // afterwards.
        fill_entry_line(table, row, row == 1 ? f.item2 : f.item, row + 1, 0);
        QTest::keyClicks(cell<QLineEdit>(table, row, EntryDialog::LOT), QString::fromLatin1(lots[row]));
    }
    cell<QDoubleSpinBox>(table, 0, EntryDialog::QUANTITY)->setValue(5);
    cell<QDoubleSpinBox>(table, 0, EntryDialog::PRICE)->setValue(12.5);
    // Index 10 is the last of the eleven currencies. The layer must store the code RSD, not the
    // label with the name.
    cell<QComboBox>(table, 0, EntryDialog::CURRENCY)->setCurrentIndex(10);
    cell<DateField>(table, 0, EntryDialog::EXPIRY)->setDate(QDate(2026, 3, 31));
    // The place is changed only after the lines are filled, so the values typed into them must
    // survive the change. The location has to be picked after the warehouse, because a new
    // warehouse refills the location list and resets it.
    dialog.warehouse_combo()->setCurrentIndex(1);
    select_data(dialog.location_combo(), f.l2);

    // Rows 2 and 3 have no price: asked once, naming them.
    prompts.answers = {true};
    dialog.save_button()->click();
    ASSERT_EQ(prompts.seen.size(), 1u) << prompts.texts().join('\n').toStdString();
    EXPECT_EQ(prompts.seen[0].kind, prompts::Kind::Question);
    EXPECT_EQ(prompts.seen[0].title, "Potvrda");
    // The rows are counted from 1 as the user sees them: indexes 1 and 2 have price 0 and are
    // named as 2 and 3, while row 0 costs 12.5 and is left out. One question covers both rows.
    EXPECT_EQ(prompts.seen[0].text, QString::fromUtf8("Cena je 0 u redu 2, 3. Sačuvati?"));
    EXPECT_EQ(notes.last(), QString::fromUtf8("Ulaz je uspešno sačuvan! (UL-20240601-100000)"));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    const Row doc = f.db.execute_query("SELECT * FROM documents").front();
    EXPECT_EQ(doc.text("doc_no"), "UL-20240601-100000");
    // The date is stored as ISO text with the time set to midnight.
    EXPECT_EQ(doc.text("date"), "2024-06-01T00:00:00");
    EXPECT_EQ(doc.integer("wh_to"), f.w2);
    EXPECT_EQ(doc.text("note"), QString::fromUtf8("dobavljač X"));
    // Joining through source_line_id ties each stock layer to the document line that made it, so
    // place and lot can be compared on both sides. Ordering by id gives the layers in the order of
    // the form's lines.
    const Rows layers = f.db.execute_query("SELECT sl.*, dl.loc_to, dl.lot AS line_lot FROM stock_layers sl JOIN "
                                           "doc_lines dl ON dl.id = sl.source_line_id ORDER BY sl.id");
    ASSERT_EQ(layers.size(), 3u);
    EXPECT_EQ(layers[0].integer("item_id"), f.item);
    EXPECT_EQ(layers[1].integer("item_id"), f.item2);
    EXPECT_DOUBLE_EQ(layers[0].real("qty_in"), 5);
    EXPECT_DOUBLE_EQ(layers[0].real("unit_cost"), 12.5);
    EXPECT_EQ(layers[0].text("currency"), "RSD");
    EXPECT_EQ(layers[0].text("expiry_date"), "2026-03-31T00:00:00");
    EXPECT_TRUE(layers[1].is_null("expiry_date"));  // never set
    EXPECT_EQ(layers[1].text("currency"), "RSD");   // the system currency
    EXPECT_EQ(layers[0].value("lot"), QVariant("L-7"));
    EXPECT_EQ(layers[1].value("lot"), QVariant());
    EXPECT_EQ(layers[2].value("lot"), QVariant());  // "None" typed means no lot
    // The warehouse and location are chosen once for the form and must reach all the lines. The
    // lot comparison also covers the null case: a layer without a lot needs a line without one.
    for (const Row& l : layers) {
        EXPECT_EQ(l.integer("wh_id"), f.w2);
        EXPECT_EQ(l.integer("loc_id"), f.l2);
        EXPECT_EQ(l.integer("loc_to"), f.l2);
        EXPECT_EQ(l.value("lot"), l.value("line_lot"));
    }
}

// Runs the same clash twice, once for each answer. Yes must take the proposed number and finish
// the save in the same click; No must leave the typed number and the database as they were.
TEST(EntryForm, TakenNumberIsOfferedAgain)
{
    for (const bool yes : {false, true}) {
        Fixture f;
        // The number is taken by an exit while the form posts an entry, so numbers must be unique
        // over all document types and not just within one.
        f.db.execute_insert(
            "INSERT INTO documents (doc_type, doc_no, date) VALUES ('EXIT', 'UL-20240601-100000', '2024-06-01')");
        ScriptedPrompts prompts;
        prompts.answers = {yes};
        EntryDialog dialog(f.db);
        dialog.doc_no_input()->setText("UL-20240601-100000");
        // Quantity and price are both 1, so neither a validation warning nor the zero-price
        // question gets between the save and the question about the number.
        fill_entry_line(dialog.items_table(), 0, f.item, 1, 1);
        dialog.save_button()->click();

        ASSERT_GE(prompts.seen.size(), 1u);
        const prompts::Request& question = prompts.seen.front();
        EXPECT_EQ(question.kind, prompts::Kind::Question);
        EXPECT_EQ(question.title, QString::fromUtf8("Broj dokumenta već postoji"));
        // The proposal is the typed number followed by five digits and 0001. The digits vary, so
        // the pattern captures the whole proposal, and the captured text is then compared with the
        // field and with the stored row.
        const QRegularExpressionMatch m =
            QRegularExpression(
                QString::fromUtf8("^Broj dokumenta \"UL-20240601-100000\" već postoji u sistemu\\.\n\n"
                                  "Da li želite da koristite novi broj: \"(UL-20240601-100000-\\d{5}-0001)\"\\?$"))
                .match(question.text);
        ASSERT_TRUE(m.hasMatch()) << question.text.toStdString();
        EXPECT_EQ(prompts.seen.size(), 1u);  // no box after the save
        if (yes) {
            EXPECT_EQ(dialog.doc_no_input()->text(), m.captured(1));
            // The filter on ENTRY skips the exit inserted above, which would otherwise come back
            // as a second document.
            EXPECT_EQ(
                f.db.execute_query("SELECT doc_no FROM documents WHERE doc_type = 'ENTRY'").front().text("doc_no"),
                m.captured(1));
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
        } else {
            EXPECT_EQ(dialog.doc_no_input()->text(), "UL-20240601-100000");
            // The one document left is the exit inserted at the start.
            EXPECT_EQ(f.count("documents"), 1);
            EXPECT_EQ(f.count("stock_layers"), 0);
            EXPECT_NE(dialog.result(), QDialog::Accepted);
        }
    }
}

// The form's own checks pass here and the refusal comes from saving itself. The user must get a
// readable reason in a failure box, and nothing of the attempt may stay behind.
TEST(EntryForm, DatabaseRefusalIsReportedAndRolledBack)
{
    Fixture f;
    ScriptedPrompts prompts;
    EntryDialog dialog(f.db);
    fill_entry_line(dialog.items_table(), 0, f.item, 1, 1);
    // The item goes away while the form is open.
    f.db.execute_query("DELETE FROM items WHERE id = ?", {f.item});
    dialog.save_button()->click();
    EXPECT_EQ(prompts.last().kind, prompts::Kind::Critical);
    EXPECT_EQ(prompts.last().title, QString::fromUtf8("Greška"));
    EXPECT_EQ(
        prompts.last().text,
        QString::fromUtf8("Greška pri čuvanju: Artikal, skladište ili lokacija iz forme u međuvremenu su obrisani. "
                          "Zatvorite formu i otvorite je ponovo."));
    // A depth of 0 means that the failed save closed its transaction. If it stayed open, later
    // work on the same connection would run inside it and could be lost with it.
    EXPECT_EQ(f.db.transaction_depth(), 0);
    EXPECT_EQ(f.count("documents"), 0);
    EXPECT_NE(dialog.result(), QDialog::Accepted);
}

// A price of 0 is asked about once; No saves nothing and keeps the form open.
TEST(EntryForm, ZeroPriceAsksBeforeSaving)
{
    Fixture f;
    // No answer is scripted for this test, and the question then counts as No: the box is recorded
    // and the save stops.
    ScriptedPrompts prompts;
    StatusNotes notes;
    EntryDialog dialog(f.db);
    dialog.add_item_line();
    fill_entry_line(dialog.items_table(), 0, f.item, 1, 4);
    fill_entry_line(dialog.items_table(), 1, f.item2, 1, 0);
    dialog.save_button()->click();
    ASSERT_EQ(prompts.seen.size(), 1u) << prompts.texts().join('\n').toStdString();
    EXPECT_EQ(prompts.last().kind, prompts::Kind::Question);
    EXPECT_EQ(prompts.last().text, QString::fromUtf8("Cena je 0 u redu 2. Sačuvati?"));
    EXPECT_EQ(f.count("documents"), 0);
    EXPECT_NE(dialog.result(), QDialog::Accepted);

    // With a price above 0 in both rows the second save has nothing to ask. The count of boxes
    // therefore stays at the one from the first try, and the same open form can still be saved.
    cell<QDoubleSpinBox>(dialog.items_table(), 1, EntryDialog::PRICE)->setValue(0.5);
    dialog.save_button()->click();
    EXPECT_EQ(prompts.seen.size(), 1u);
    EXPECT_TRUE(notes.last().startsWith(QString::fromUtf8("Ulaz je uspešno sačuvan!")));
    EXPECT_EQ(f.count("documents"), 1);
}

// Removing a row shifts the ones below it up by one, so a button that remembered its first row
// number would delete the wrong line. The test removes from the middle, then the top, then through
// a button fetched before any of the shifts.
TEST(EntryForm, RemoveTakesExactlyItsOwnRow)
{
    Fixture f;
    EntryDialog dialog(f.db);
    QTableWidget* table = dialog.items_table();
    for (const char* lot : {"a", "b", "c", "d"}) {
        // The opening line has an empty lot, so the first pass types "a" into it without adding a
        // line. From then on the last lot is filled and each pass adds its own line, which gives
        // four rows and not five.
        if (table->item(0, 0) != nullptr || lots_of(table).last() != "") {
            dialog.add_item_line();
        }
        QTest::keyClicks(cell<QLineEdit>(table, table->rowCount() - 1, EntryDialog::LOT), lot);
    }
    ASSERT_EQ(lots_of(table), QStringList({"a", "b", "c", "d"}));
    // Fetched while d is in row 3. After b is removed it sits in row 2, and after a is removed in
    // row 1; its click must still take d and leave only c.
    QPushButton* remove_d = cell<QPushButton>(table, 3, EntryDialog::ACTIONS);
    cell<QPushButton>(table, 1, EntryDialog::ACTIONS)->click();
    EXPECT_EQ(lots_of(table), QStringList({"a", "c", "d"}));
    cell<QPushButton>(table, 0, EntryDialog::ACTIONS)->click();
    remove_d->click();
    EXPECT_EQ(lots_of(table), QStringList({"c"}));
}

// A whole entry by keys alone: the item found by part of its name and by its barcode, numbers
// typed over what the fields show, Tab through the cells, Enter on the last cell for the next
// line, the expiry typed as written, Ctrl+S.
// Tab leaves the lines; Shift+Tab comes back; Ctrl+Delete and Delete on an empty item remove
// a line; an unknown code says so and changes nothing.
// Every number field selects its content when it gets the focus, so typing replaces it.
TEST(ExitForm, OffersOnlyThePlacesAndLotsThatHoldStock)
{
    Fixture f;
    // The arguments are item, warehouse, location, lot, quantity, unit cost and date of receipt;
    // an empty QVariant stands for no location or no lot. This one puts 5 pieces at 10 into W1
    // without a location.
    f.layer_on(f.item, f.w1, QVariant(), QVariant(), 5, 10, "2024-01-01T00:00:00");
    f.layer_on(f.item, f.w1, f.l1, "K1", 10, 20, "2024-01-01T00:00:00");
    // A layer whose lot is the text None is offered like stock without a lot: it appears below as
    // plain "A-1 - Vijak" with 2.00 and no lot label.
    f.layer_on(f.item, f.w1, f.l1, "None", 2, 20, "2024-01-01T00:00:00");
    // This stock lies in W2 only, so the item must not be offered while the form stands on W1.
    f.layer_on(f.item2, f.w2, QVariant(), QVariant(), 1, 1, "2024-01-01T00:00:00");
    ScriptedPrompts prompts;
    StatusNotes notes;
    ExitDialog dialog(f.db);
    EXPECT_EQ(dialog.windowTitle(), "Novi izlaz");
    EXPECT_TRUE(QRegularExpression("^IZ-\\d{8}-\\d{6}$").match(dialog.doc_no_input()->text()).hasMatch());
    EXPECT_EQ(combo_texts(dialog.cost_method_combo()),
              QStringList({"FIFO (prvi ulaz, prvi izlaz)", QString::fromUtf8("AVG (Prosečna cena)")}));
    EXPECT_EQ(dialog.cost_method_combo()->currentData(), QVariant("FIFO"));
    // A0 holds nothing.
    EXPECT_EQ(combo_texts(dialog.location_combo()), QStringList({"-- Bez lokacije --", "L1 (Z-R1-B3)"}));
    QTableWidget* table = dialog.items_table();
    ASSERT_EQ(table->rowCount(), 1);
    // Without a location: what lies without one, as posting takes it.
    EXPECT_EQ(combo_texts(item_cell(table, 0)), QStringList({"A-1 - Vijak (Dostupno: 5.00)"}));
    EXPECT_EQ(cell<QDoubleSpinBox>(table, 0, ISSUE_QUANTITY)->value(), 0);

    // Changing the location refills the open line's item list. The 5 pieces without a location
    // disappear, and L1's own stock appears, with one entry per lot.
    select_data(dialog.location_combo(), f.l1);
    EXPECT_EQ(
        combo_texts(item_cell(table, 0)),
        QStringList({"A-1 - Vijak (Dostupno: 2.00)", QString::fromUtf8("A-1 - Vijak · Lot K1 (Dostupno: 10.00)")}));
    fill_issue_line(table, 0, QString::fromUtf8("A-1 - Vijak · Lot K1 (Dostupno: 10.00)"), 8);
    // The lot cell is filled by choosing the entry; the test never types K1 itself.
    EXPECT_EQ(cell<QComboBox>(table, 0, ISSUE_LOT)->currentText(), "K1");
    dialog.save_exit();
    EXPECT_EQ(prompts.seen.size(), 0u) << prompts.texts().join('\n').toStdString();
    EXPECT_TRUE(notes.last().startsWith(QString::fromUtf8("Izlaz je uspešno sačuvan! (IZ-")));
    const Row line = f.db.execute_query("SELECT * FROM doc_lines").front();
    EXPECT_EQ(line.text("lot"), "K1");
    // The line carries the place chosen in the form's header, so the 8 pieces leave L1 and not the
    // stock without a location.
    EXPECT_EQ(line.integer("loc_from"), f.l1);
    EXPECT_DOUBLE_EQ(line.real("qty"), 8);

    // A warehouse with nothing at all offers no item; no warehouse refuses a line.
    ExitDialog empty(f.db);
    // W2 holds one B-2 without a location, so the location list shrinks to its first entry and the
    // item list to that one item.
    empty.warehouse_combo()->setCurrentIndex(1);
    EXPECT_EQ(combo_texts(empty.location_combo()), QStringList({"-- Bez lokacije --"}));
    EXPECT_EQ(combo_texts(item_cell(empty.items_table(), 0)), QStringList({"B-2 - Matica (Dostupno: 1.00)"}));
    // An item that is not held there is named so, not as an unknown code.
    item_cell(empty.items_table(), 0)->setEditText("vijak");
    // settle tries to turn the typed text into an item. The lower-case name is recognised as
    // Vijak, but W2 has none, so it returns false, leaves no item chosen and says why in the
    // status bar, not in a box.
    EXPECT_FALSE(item_cell(empty.items_table(), 0)->settle());
    EXPECT_EQ(notes.last(), "Nije na stanju na ovom mestu: vijak");
    EXPECT_FALSE(item_cell(empty.items_table(), 0)->item_id().has_value());
    // An emptied combo box has no current warehouse. Since the offers of an issue line depend on
    // the place, adding a line is answered with a warning.
    empty.warehouse_combo()->clear();
    empty.add_item_line();
    EXPECT_EQ(prompts.last().title, QString::fromUtf8("Greška"));
    EXPECT_EQ(prompts.last().text, QString::fromUtf8("Izaberite skladište!"));
}

// 5 at 10 and 10 at 20: an exit of 8 costs 13.75; the lot shown when saving is posted.
TEST(ExitForm, WorkedExampleThroughTheForm)
{
    Fixture f;
    // First in, first out takes all 5 of this layer at 10 and then 3 of the newer one at 20: (50 +
    // 60) / 8 = 13.75. The ids are kept to check how much each layer gave.
    const qint64 older = f.layer_on(f.item, f.w1, QVariant(), QVariant(), 5, 10, "2024-01-01T00:00:00");
    const qint64 newer = f.layer_on(f.item, f.w1, QVariant(), QVariant(), 10, 20, "2024-02-01T00:00:00");
    // The oldest and dearest layer, but of lot K1. If the save ignored the lot, it would take all
    // 8 from here and the cost would come out as 99.
    f.layer_on(f.item, f.w1, QVariant(), "K1", 10, 99, "2023-01-01T00:00:00");
    ScriptedPrompts prompts;
    StatusNotes notes;
    ExitDialog dialog(f.db);
    QTableWidget* table = dialog.items_table();
    fill_issue_line(table, 0, QString::fromUtf8("A-1 - Vijak · Lot K1 (Dostupno: 10.00)"), 8);
    // The line was chosen as lot K1 and the lot is then overwritten with blanks. The save must
    // follow the cell as it stands now, so it draws on the stock without a lot and stores a null
    // lot.
    cell<QComboBox>(table, 0, ISSUE_LOT)->setEditText("  ");
    dialog.save_exit();

    EXPECT_EQ(prompts.seen.size(), 0u) << prompts.texts().join('\n').toStdString();
    EXPECT_TRUE(notes.last().startsWith(QString::fromUtf8("Izlaz je uspešno sačuvan!")));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const Row line = f.db.execute_query("SELECT * FROM doc_lines").front();
    EXPECT_EQ(line.integer("item_id"), f.item);
    EXPECT_DOUBLE_EQ(line.real("qty"), 8);
    EXPECT_DOUBLE_EQ(line.real("unit_price"), 13.75);
    EXPECT_TRUE(line.is_null("lot"));
    EXPECT_DOUBLE_EQ(
        f.db.execute_query("SELECT qty_out FROM stock_layers WHERE id = ?", {older}).front().real("qty_out"), 5);
    EXPECT_DOUBLE_EQ(
        f.db.execute_query("SELECT qty_out FROM stock_layers WHERE id = ?", {newer}).front().real("qty_out"), 3);
}

// The first two lines can be served and the third cannot, so the failure comes after stock has
// been worked out for the others. All of it must be undone, not just the line that fell short.
TEST(ExitForm, ShortThirdLineIsReportedAndLeavesNothing)
{
    Fixture f;
    f.layer_on(f.item, f.w1, QVariant(), QVariant(), 6, 10, "2024-01-01T00:00:00");
    f.layer_on(f.item2, f.w1, QVariant(), QVariant(), 2, 10, "2024-01-01T00:00:00");
    ScriptedPrompts prompts;
    ExitDialog dialog(f.db);
    // Lines one and three draw on the same 6 pieces. Each label still says 6.00, because lines not
    // yet saved do not reduce the offer; only the save finds that 6 - 4 = 2 is less than 2.5.
    const std::pair<const char*, double> lines[] = {{"A-1 - Vijak (Dostupno: 6.00)", 4.0},
                                                    {"B-2 - Matica (Dostupno: 2.00)", 1.0},
                                                    {"A-1 - Vijak (Dostupno: 6.00)", 2.5}};
    for (std::size_t i = 0; i < 3; ++i) {
        if (i > 0) {
            dialog.add_item_line();
        }
        fill_issue_line(dialog.items_table(), int(i), QString::fromLatin1(lines[i].first), lines[i].second);
    }
    dialog.save_exit();
    EXPECT_EQ(prompts.last().kind, prompts::Kind::Critical);
    EXPECT_EQ(prompts.last().title, QString::fromUtf8("Greška"));
    // The available quantity already counts what the first line of the same document took, hence
    // 2.00 and not 6.00.
    EXPECT_EQ(
        prompts.last().text,
        QString::fromUtf8("Greška pri čuvanju: Nedovoljno zaliha za artikal u redu 3. Dostupno: 2.00, Traženo: 2.50"));
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(f.db.transaction_depth(), 0);
    EXPECT_EQ(f.count("documents"), 0);
    EXPECT_EQ(f.count("doc_lines"), 0);
    EXPECT_EQ(f.count("stock_consumptions"), 0);
    // The quantities taken by the earlier lines must be back on their layers. A sum of 0 over all
    // layers also rules out that one item was restored and the other was not.
    EXPECT_DOUBLE_EQ(f.db.execute_query("SELECT SUM(qty_out) AS s FROM stock_layers").front().real("s"), 0);
}

// The same five messages as in the entry form, this time with stock on hand, since an exit can
// only offer items that are held. An untouched line is again skipped, while a quantity without an
// item is reported by row.
TEST(ExitForm, ValidationMessages)
{
    const struct {
        bool warehouses;
        const char* number;
        bool item;
        double qty;
        const char* text;
    } cases[] = {
        {true, "", true, 1, "Broj dokumenta je obavezan!"},    {false, "IZ-1", true, 1, "Izaberite skladište!"},
        {true, "IZ-1", false, 0, "Dodajte bar jednu stavku!"}, {true, "IZ-1", false, 1, "Izaberite artikal u redu 1!"},
        {true, "IZ-1", true, 0, "Unesite količinu u redu 1!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Fixture f;
        f.layer_on(f.item, f.w1, QVariant(), QVariant(), 5, 10, "2024-01-01T00:00:00");
        ScriptedPrompts prompts;
        ExitDialog dialog(f.db);
        if (c.item) {
            item_cell(dialog.items_table(), 0)->choose(f.item);
        }
        cell<QDoubleSpinBox>(dialog.items_table(), 0, ISSUE_QUANTITY)->setValue(c.qty);
        // Cleared only after the line is filled, because the item is offered from the stock of the
        // chosen warehouse. The missing warehouse must be the one thing reported.
        if (!c.warehouses) {
            dialog.warehouse_combo()->clear();
        }
        dialog.doc_no_input()->setText(c.number);
        dialog.save_exit();
        ASSERT_EQ(prompts.seen.size(), 1u) << prompts.texts().join('\n').toStdString();
        EXPECT_EQ(prompts.last().kind, prompts::Kind::Warning);
        EXPECT_EQ(prompts.last().title, QString::fromUtf8("Greška"));
        EXPECT_EQ(prompts.last().text, QString::fromUtf8(c.text));
        EXPECT_EQ(f.count("documents"), 0);
    }
}

// A label scanned into an item cell brings its place and lot; a label of another place than
// the lines already typed is refused, and so are unknown codes and items the place lacks.
TEST(TransferForm, ValidationMessages)
{
    // The source stays on W1 without a location in all the cases. Target index 1 is W2 and makes a
    // valid pair, index 0 is W1 again and so the very same place, and -1 empties the target list.
    const struct {
        const char* number;
        int to_warehouse;  // index; -1 = none
        bool line;
        const char* text;
    } cases[] = {
        {" ", 1, true, "Broj dokumenta je obavezan!"},
        {"TR-1", -1, true, "Izaberite oba skladišta!"},
        {"TR-1", 0, true, "Lokacije moraju biti različite za transfer u istom skladištu!"},
        {"TR-1", 1, false, "Dodajte bar jednu stavku!"},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.layer_on(f.item, f.w1, QVariant(), QVariant(), 5, 10, "2024-01-01T00:00:00");
        ScriptedPrompts prompts;
        TransferDialog dialog(f.db);
        EXPECT_EQ(dialog.windowTitle(), "Novi transfer");
        // Right after opening both sides stand on the first warehouse without location.
        EXPECT_EQ(dialog.from_warehouse_combo()->currentText(), "W1 - Glavno");
        EXPECT_EQ(dialog.to_warehouse_combo()->currentText(), "W1 - Glavno");
        EXPECT_EQ(dialog.to_location_combo()->currentText(), "-- Bez lokacije --");
        // The case without a line leaves the opening row untouched, which counts as no line at
        // all.
        if (c.line) {
            fill_issue_line(dialog.items_table(), 0, "A-1 - Vijak (Dostupno: 5.00)", 1);
        }
        if (c.to_warehouse < 0) {
            dialog.to_warehouse_combo()->clear();
        } else {
            dialog.to_warehouse_combo()->setCurrentIndex(c.to_warehouse);
        }
        dialog.doc_no_input()->setText(c.number);
        dialog.save_transfer();
        ASSERT_EQ(prompts.seen.size(), 1u) << prompts.texts().join('\n').toStdString();
        EXPECT_EQ(prompts.last().kind, prompts::Kind::Warning);
        EXPECT_EQ(prompts.last().title, QString::fromUtf8("Greška"));
        EXPECT_EQ(prompts.last().text, QString::fromUtf8(c.text));
        EXPECT_EQ(f.count("documents"), 0);
    }
}

// Two locations of one warehouse may exchange stock; the worked example moves 8 from 5 at 10
// and 10 at 20 into two destination layers.
TEST(TransferForm, WorkedExampleBetweenLocationsOfOneWarehouse)
{
    Fixture f;
    f.layer_on(f.item, f.w1, f.l0, QVariant(), 5, 10, "2024-01-01T00:00:00");
    f.layer_on(f.item, f.w1, f.l0, QVariant(), 10, 20, "2024-02-01T00:00:00");
    ScriptedPrompts prompts;
    StatusNotes notes;
    TransferDialog dialog(f.db);
    // The source location comes before the line, because the offer depends on it: the 15.00 in the
    // label is the 5 and the 10 lying in L0.
    select_data(dialog.from_location_combo(), f.l0);
    select_data(dialog.to_location_combo(), f.l1);
    fill_issue_line(dialog.items_table(), 0, "A-1 - Vijak (Dostupno: 15.00)", 8);
    EXPECT_EQ(cell<QComboBox>(dialog.items_table(), 0, ISSUE_LOT)->currentText(), "");
    // A date later than both layers, so that the check of date_in below can tell the age of the
    // stock from the date of the transfer.
    dialog.date_input()->setDate(QDate(2024, 6, 15));
    dialog.save_transfer();

    EXPECT_EQ(prompts.seen.size(), 0u) << prompts.texts().join('\n').toStdString();
    EXPECT_TRUE(notes.last().startsWith(QString::fromUtf8("Transfer je uspešno sačuvan! (TR-")));
    const Row line = f.db.execute_query("SELECT * FROM doc_lines").front();
    EXPECT_DOUBLE_EQ(line.real("unit_price"), (5 * 10.0 + 3 * 20.0) / 8);  // the cost of what it moved
    EXPECT_EQ(line.integer("loc_from"), f.l0);
    EXPECT_EQ(line.integer("loc_to"), f.l1);
    // Each source layer that was drawn on becomes a layer of its own at the target: 5 at 10 and 3
    // at 20. Merging them into 8 at 13.75 would lose the separate costs and dates that a later
    // first in, first out exit needs.
    const Rows dest =
        f.db.execute_query("SELECT qty_in, unit_cost, date_in FROM stock_layers WHERE loc_id = ? ORDER BY id", {f.l1});
    ASSERT_EQ(dest.size(), 2u);
    EXPECT_DOUBLE_EQ(dest[0].real("qty_in"), 5);
    EXPECT_DOUBLE_EQ(dest[0].real("unit_cost"), 10);
    EXPECT_DOUBLE_EQ(dest[1].real("qty_in"), 3);
    EXPECT_DOUBLE_EQ(dest[1].real("unit_cost"), 20);
    EXPECT_EQ(dest[0].text("date_in"), "2024-01-01T00:00:00");  // moved stock keeps its age
    EXPECT_EQ(dest[1].text("date_in"), "2024-02-01T00:00:00");
}

// Lot stock moves as offered: the lot comes with the chosen entry.
TEST(TransferForm, LotStockMovesAsOffered)
{
    Fixture f;
    f.layer_on(f.item, f.w1, QVariant(), "K9", 12.5, 10, "2024-01-01T00:00:00");
    ScriptedPrompts prompts;
    TransferDialog dialog(f.db);
    // The target must differ from the source, or the save would be refused before it reaches the
    // lot.
    dialog.to_warehouse_combo()->setCurrentIndex(1);
    EXPECT_EQ(combo_texts(item_cell(dialog.items_table(), 0)),
              QStringList({QString::fromUtf8("A-1 - Vijak · Lot K9 (Dostupno: 12.50)")}));
    // Moves the whole 12.5, which also shows that a fraction passes through the offer, the cell
    // and the stored layer without rounding.
    fill_issue_line(dialog.items_table(), 0, QString::fromUtf8("A-1 - Vijak · Lot K9 (Dostupno: 12.50)"), 12.5);
    dialog.save_transfer();
    EXPECT_EQ(prompts.seen.size(), 0u) << prompts.texts().join('\n').toStdString();
    const Row moved = f.db.execute_query("SELECT qty_in, lot FROM stock_layers WHERE wh_id = ?", {f.w2}).front();
    EXPECT_DOUBLE_EQ(moved.real("qty_in"), 12.5);
    EXPECT_EQ(moved.text("lot"), "K9");
}

// Typing 3 over the quantity posts 3; more than the line's stock is refused with the
// available quantity named.
TEST(IssueForms, TheQuantityShownIsTheQuantityPosted)
{
    // Both issue forms run through the same steps, with the save hidden behind one function, so
    // they cannot drift apart in how they read the quantity cell.
    for (const bool transfer : {false, true}) {
        SCOPED_TRACE(transfer ? "transfer" : "exit");
        Fixture f;
        f.layer_on(f.item, f.w1, QVariant(), QVariant(), 6, 10, "2024-01-01T00:00:00");
        ScriptedPrompts prompts;
        StatusNotes notes;
        // One of the two pointers is filled in each pass. They are declared after the fixture, so
        // the form is destroyed before the database it works on; save captures them by reference
        // and is only valid within the pass.
        std::unique_ptr<ExitDialog> exit;
        std::unique_ptr<TransferDialog> move;
        QTableWidget* table = nullptr;
        std::function<void()> save;
        if (transfer) {
            move = std::make_unique<TransferDialog>(f.db);
            move->to_warehouse_combo()->setCurrentIndex(1);
            table = move->items_table();
            save = [&] { move->save_transfer(); };
        } else {
            exit = std::make_unique<ExitDialog>(f.db);
            table = exit->items_table();
            save = [&] { exit->save_exit(); };
        }
        fill_issue_line(table, 0, "A-1 - Vijak (Dostupno: 6.00)", 5);
        auto* quantity = cell<QDoubleSpinBox>(table, 0, ISSUE_QUANTITY);
        EXPECT_EQ(quantity->text(), "5.00");

        // Selecting the content first makes the typed digit replace "5.00" instead of being
        // inserted into it. The save follows with no Enter and no change of focus, so the typed
        // text must already count as the value.
        quantity->findChild<QLineEdit*>()->selectAll();
        QTest::keyClicks(quantity, "8");
        save();
        EXPECT_EQ(prompts.last().kind, prompts::Kind::Critical);
        EXPECT_EQ(prompts.last().text, QString::fromUtf8("Greška pri čuvanju: Nedovoljno zaliha za artikal u redu 1. "
                                                         "Dostupno: 6.00, Traženo: 8.00"));
        EXPECT_EQ(f.count("documents"), 0);

        // The refused save left the form open and its line intact, so a corrected quantity can be
        // saved from the same cell.
        quantity->findChild<QLineEdit*>()->selectAll();
        QTest::keyClicks(quantity, "3");
        save();
        EXPECT_EQ(prompts.seen.size(), 1u);
        EXPECT_FALSE(notes.last().isEmpty());
        EXPECT_DOUBLE_EQ(f.db.execute_query("SELECT qty FROM doc_lines").front().real("qty"), 3);
        // Only the second try may have taken stock: a leftover from the refused 8 would make this
        // sum larger than 3.
        EXPECT_DOUBLE_EQ(f.db.execute_query("SELECT SUM(qty_out) AS s FROM stock_layers").front().real("s"), 3);
    }
}

// Leaving an item cell by a click keeps what it shows and what is chosen the same.
