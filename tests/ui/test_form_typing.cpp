// The posting forms typed and scanned key by key, as a clerk does: the lines walked with Tab
// and Enter, items found by name, code and barcode, numbers and dates typed over what the
// fields show, labels scanned into issue lines.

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

// Sends key presses, scans and clicks to the entry, exit and transfer dialogs and checks where the
// focus goes, what the fields then show and, in two of the tests, which rows reach the database. A
// dialog is opened over a fresh Fixture and made the active window, since typed keys go to
// whatever holds the focus. The focus in the lines table is read back as "row:column", or "-" once
// it has left the table. ScriptedPrompts records the message boxes and StatusNotes the status
// messages, and where they are used they are created before the dialog.
TEST(EntryForm, TypedKeyByKey)
{
    Fixture f;
    ScriptedPrompts prompts;
    StatusNotes notes;
    EntryDialog dialog(f.db);
    typing::show_active(&dialog);
    QTableWidget* table = dialog.items_table();
    EXPECT_EQ(focus_at(table), "0:0");  // the focus waits in the first item

    // Three letters of the name are enough to offer the item; Down goes to the offer and Return
    // takes it. That same Return also moves the focus on to the quantity, so no Tab follows.
    typing::keys("vij");
    typing::key(Qt::Key_Down);
    typing::key(Qt::Key_Return);
    EXPECT_EQ(item_cell(table, 0)->item_id(), f.item);
    EXPECT_EQ(focus_at(table), "0:1");
    // The hint follows the item just chosen. Nothing has been received in this database yet, so it
    // reads 0.00.
    EXPECT_EQ(dialog.stock_hint()->text(), "Na stanju ovde: 0.00");
    // The quantity is typed with a comma and the price below with a point. The layers read at the
    // end hold 12.5 and 45.9, so both must count as the decimal separator.
    typing::keys("12,5");
    typing::key(Qt::Key_Tab);
    EXPECT_EQ(focus_at(table), "0:2");
    typing::keys("45.9");
    typing::key(Qt::Key_Tab);  // the currency stays the system's
    typing::key(Qt::Key_Tab);
    EXPECT_EQ(focus_at(table), "0:4");
    typing::keys("K1");
    typing::key(Qt::Key_Tab);
    EXPECT_EQ(focus_at(table), "0:5");
    typing::keys("31.12.2027");
    typing::key(Qt::Key_Return);  // the last cell: a new line, the focus in its item
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_EQ(focus_at(table), "1:0");
    EXPECT_EQ(cell<DateField>(table, 0, EntryDialog::EXPIRY)->line_edit()->text(), "31.12.2027");

    // One scan picks the item by its barcode and moves the focus to the quantity, so the 3 can be
    // typed straight after it.
    typing::scan("8600123456789");
    EXPECT_EQ(item_cell(table, 1)->item_id(), f.item2);
    EXPECT_EQ(focus_at(table), "1:1");
    typing::keys("3");
    typing::key(Qt::Key_Return);  // Enter inside the lines moves on, it never saves
    EXPECT_EQ(focus_at(table), "1:2");
    typing::keys("2");
    // Guards the Return pressed just before: had it saved the form, a document would already be
    // here.
    EXPECT_EQ(f.count("documents"), 0);
    // The price 2 is still being edited when the shortcut arrives, so saving has to take over the
    // unfinished field. The unit cost of the second layer checks this.
    typing::key(Qt::Key_S, Qt::ControlModifier);

    EXPECT_EQ(prompts.seen.size(), 0u) << prompts.texts().join('\n').toStdString();
    // Only the start is compared, because the number after UL- is not set by this test.
    EXPECT_TRUE(notes.last().startsWith(QString::fromUtf8("Ulaz je uspešno sačuvan! (UL-")));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const Rows layers =
        f.db.execute_query("SELECT item_id, qty_in, unit_cost, lot, expiry_date FROM stock_layers ORDER BY id");
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_EQ(layers[0].integer("item_id"), f.item);
    EXPECT_DOUBLE_EQ(layers[0].real("qty_in"), 12.5);
    EXPECT_DOUBLE_EQ(layers[0].real("unit_cost"), 45.9);
    EXPECT_EQ(layers[0].text("lot"), "K1");
    // The typed 31.12.2027 is stored as an ISO date at midnight. The second line's expiry was
    // never filled in and has to be NULL in the database.
    EXPECT_EQ(layers[0].text("expiry_date"), "2027-12-31T00:00:00");
    EXPECT_EQ(layers[1].integer("item_id"), f.item2);
    EXPECT_DOUBLE_EQ(layers[1].real("qty_in"), 3);
    EXPECT_DOUBLE_EQ(layers[1].real("unit_cost"), 2);
    EXPECT_TRUE(layers[1].is_null("expiry_date"));
}

// One form carries through the whole test, and each part starts from the focus the previous one
// left: an unknown scan, the walk out of the table, a line added by the button, then lines removed
// until none is left.
TEST(EntryForm, LeavingTheLinesRemovingAndUnknownCodes)
{
    Fixture f;
    ScriptedPrompts prompts;
    StatusNotes notes;
    EntryDialog dialog(f.db);
    typing::show_active(&dialog);
    QTableWidget* table = dialog.items_table();

    // An unknown code must leave no trace in the line: no item, no leftover text, the focus still
    // in the item cell and no extra line, so that the next scan can follow at once.
    typing::scan("ZZZ-404");
    EXPECT_EQ(notes.last(), "Nepoznat kod: ZZZ-404");
    EXPECT_FALSE(item_cell(table, 0)->item_id().has_value());
    EXPECT_EQ(item_cell(table, 0)->currentText(), "");
    EXPECT_EQ(focus_at(table), "0:0");
    EXPECT_EQ(table->rowCount(), 1);

    typing::keys("A-1");
    // Five Tabs lead from column 0 to column 5, and the first of them also completes the typed
    // code. The sixth, below, leaves the table, whereas Return in the last cell would have added a
    // line.
    for (int i = 0; i < 5; ++i) {
        typing::key(Qt::Key_Tab);
    }
    EXPECT_EQ(item_cell(table, 0)->item_id(), f.item);  // a whole code taken by Tab as well
    EXPECT_EQ(focus_at(table), "0:5");
    typing::key(Qt::Key_Tab);
    EXPECT_EQ(focus_at(table), "-");
    EXPECT_EQ(typing::focus()->objectName(), "");
    EXPECT_NE(qobject_cast<QPushButton*>(typing::focus()), nullptr);  // "Dodaj stavku"
    typing::key(Qt::Key_Return);  // on "Dodaj stavku": a line, the focus in its item
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_EQ(focus_at(table), "1:0");
    typing::key(Qt::Key_Delete);  // an empty item: the line goes
    EXPECT_EQ(table->rowCount(), 1);
    EXPECT_EQ(focus_at(table), "0:0");
    // One step forward and one back must end in the same cell, which shows that the backward walk
    // mirrors the forward one.
    typing::key(Qt::Key_Tab);
    typing::key(Qt::Key_Backtab);
    EXPECT_EQ(focus_at(table), "0:0");
    // Unlike the empty line removed with plain Delete, this one holds item A-1. With Ctrl a filled
    // line goes as well, without a question, even when it is the last one.
    typing::key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(table->rowCount(), 0);
    EXPECT_EQ(prompts.seen.size(), 0u);
}

TEST(EntryForm, NumbersTypedOverWhatTheyShow)
{
    Fixture f;
    EntryDialog dialog(f.db);
    typing::show_active(&dialog);
    QTableWidget* table = dialog.items_table();
    auto* qty = cell<DecimalSpinBox>(table, 0, EntryDialog::QUANTITY);
    auto* price = cell<DecimalSpinBox>(table, 0, EntryDialog::PRICE);
    // Starting from 0.01 instead of zero makes leftovers visible: if the old digits stayed in the
    // field, typing 12,5 could not end as 12.50.
    price->setValue(0.01);
    qty->setValue(0.01);
    typing::keys("A-1");
    typing::key(Qt::Key_Tab);
    typing::keys("12,5");
    typing::key(Qt::Key_Tab);
    typing::keys("45.9");
    typing::key(Qt::Key_Tab);
    EXPECT_DOUBLE_EQ(qty->value(), 12.5);
    EXPECT_EQ(qty->text(), "12.50");
    EXPECT_DOUBLE_EQ(price->value(), 45.9);
    // A click selects as well; a second separator is refused, never read as grouping.
    QTest::mouseClick(price->findChild<QLineEdit*>(), Qt::LeftButton);
    typing::settle();
    // The first comma gives 7.5, the second is dropped and the 3 follows, so the result is 7.53.
    // Taken as grouping marks, the commas would have made it 753.
    typing::keys("7,5,3");
    typing::key(Qt::Key_Tab);
    EXPECT_DOUBLE_EQ(price->value(), 7.53);
    EXPECT_EQ(price->text(), "7.53");
}

TEST(EntryForm, DatesTypedAsWrittenAndAnOptionalExpiry)
{
    Fixture f;
    EntryDialog dialog(f.db);
    typing::show_active(&dialog);
    DateField* date = dialog.date_input();
    auto* expiry = cell<DateField>(dialog.items_table(), 0, EntryDialog::EXPIRY);
    // The dotted and the unseparated forms are read day first, so 05.03.26 is 5 March 2026 and
    // 31122027 the last day of 2027. A form without a year, 7.8., takes the current one.
    const struct {
        const char* typed;
        QDate date;
    } cases[] = {
        {"31.12.2027", QDate(2027, 12, 31)}, {"1.2.2025", QDate(2025, 2, 1)},
        {"05.03.26", QDate(2026, 3, 5)},     {"31122027", QDate(2027, 12, 31)},
        {"2027-06-30", QDate(2027, 6, 30)},  {"7.8.", QDate(QDate::currentDate().year(), 8, 7)},
    };
    // The order of the cases matters after the loop: the last one leaves 7 August of this year in
    // the expiry, and that is the date expected back when 31 February is refused.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        for (DateField* field : {date, expiry}) {
            field->line_edit()->setFocus(Qt::TabFocusReason);
            typing::settle();
            typing::keys(QString::fromLatin1(c.typed));  // typed over the selected date
            // Taking the focus away ends the editing. The field then shows the date as dd.MM.yyyy,
            // whichever form was typed.
            field->line_edit()->clearFocus();
            typing::settle();
            EXPECT_EQ(field->date(), c.date);
            EXPECT_EQ(field->line_edit()->text(), c.date.toString("dd.MM.yyyy"));
        }
    }
    typing::settle();
    // What is no date is refused and the last one shown again.
    expiry->line_edit()->setFocus(Qt::TabFocusReason);
    typing::settle();
    typing::keys("31.02.2027");
    expiry->line_edit()->clearFocus();
    typing::settle();
    EXPECT_EQ(expiry->line_edit()->text(), "07.08." + QString::number(QDate::currentDate().year()));
    // Delete empties the expiry; the document date cannot be emptied.
    for (DateField* field : {expiry, date}) {
        field->line_edit()->setFocus(Qt::TabFocusReason);
        typing::settle();
        typing::key(Qt::Key_Delete);
        field->line_edit()->clearFocus();
        typing::settle();
    }
    EXPECT_FALSE(expiry->date().isValid());
    EXPECT_EQ(expiry->line_edit()->text(), "");
    EXPECT_TRUE(date->date().isValid());
    // The arrows change nothing; the calendar opens at today in the window's language.
    date->setDate(QDate(2026, 1, 15));
    date->line_edit()->setFocus(Qt::TabFocusReason);
    typing::settle();
    typing::key(Qt::Key_Down);
    typing::key(Qt::Key_Up);
    EXPECT_EQ(date->date(), QDate(2026, 1, 15));
    // The expiry was emptied above and has no date of its own for the calendar to open at, so
    // today is selected instead.
    expiry->calendar_button()->click();
    ASSERT_NE(expiry->open_calendar(), nullptr);
    EXPECT_EQ(expiry->open_calendar()->selectedDate(), QDate::currentDate());
    EXPECT_EQ(expiry->open_calendar()->locale().language(), QLocale::Serbian);
    expiry->open_calendar()->close();
    // A date still being typed counts as typed: a form saved before the field is left keeps it.
    expiry->line_edit()->clear();
    QTest::keyClicks(expiry->line_edit(), "31.12.2028");  // key by key, the field never left
    EXPECT_EQ(expiry->date(), QDate(2028, 12, 31));
}

// Puts the exit and the transfer form through the same scans, since both work on the same kind of
// issue lines. The Fixture is created inside the loop, so neither form sees what the other posted.
TEST(IssueForms, LabelScansFillItemPlaceAndLot)
{
    for (const bool transfer : {false, true}) {
        SCOPED_TRACE(transfer ? "transfer" : "exit");
        Fixture f;
        // Stock for the labels below: 4 of A-1 in the first warehouse without location or lot,
        // then 9 of B-2 as lot K7 and 3 of A-1 without lot, both at the second warehouse's
        // location.
        f.layer_on(f.item, f.w1, QVariant(), QVariant(), 4, 10, "2024-01-01T00:00:00");
        f.layer_on(f.item2, f.w2, f.l2, "K7", 9, 10, "2024-01-01T00:00:00");
        f.layer_on(f.item, f.w2, f.l2, QVariant(), 3, 10, "2024-01-01T00:00:00");
        ScriptedPrompts prompts;
        StatusNotes notes;
        // Owns the dialog through its base class, while the combo and table pointers only borrow
        // from it. It is declared after the fixture and so destroyed before the database that the
        // dialog uses.
        std::unique_ptr<QDialog> form;
        QComboBox* warehouses = nullptr;
        QComboBox* locations = nullptr;
        QTableWidget* table = nullptr;
        if (transfer) {
            auto* move = new TransferDialog(f.db);
            warehouses = move->from_warehouse_combo();
            locations = move->from_location_combo();
            table = move->items_table();
            form.reset(move);
        } else {
            auto* exit = new ExitDialog(f.db);
            warehouses = exit->warehouse_combo();
            locations = exit->location_combo();
            table = exit->items_table();
            form.reset(exit);
        }
        typing::show_active(form.get());
        EXPECT_EQ(focus_at(table), "0:0");
        // The first label sets the place of the whole document as well as its line: warehouse,
        // location, item and lot are filled from it, and the focus waits in the quantity. The
        // typed 2 is what gets stored, not the label's 9.00.
        typing::scan(tarvo::generate_label_data({"B-2 - Matica", "Drugo", "L2", "K7", "9.00"}));
        EXPECT_EQ(warehouses->currentData().toLongLong(), f.w2);
        EXPECT_EQ(locations->currentData().toLongLong(), f.l2);
        EXPECT_EQ(item_cell(table, 0)->item_id(), f.item2);
        EXPECT_EQ(cell<QComboBox>(table, 0, ISSUE_LOT)->currentText(), "K7");
        EXPECT_EQ(focus_at(table), "0:1");
        typing::keys("2");
        typing::key(Qt::Key_Tab);
        typing::key(Qt::Key_Return);  // the lot is the last cell: a new line
        ASSERT_EQ(table->rowCount(), 2);
        EXPECT_EQ(focus_at(table), "1:0");

        // Another place than the first line's: refused, nothing changes.
        typing::scan(tarvo::generate_label_data({"A-1 - Vijak", "Glavno", "", "", "4.00"}));
        EXPECT_EQ(notes.last(), QString::fromUtf8("Etiketa je sa drugog mesta nego stavke dokumenta: ")
                                    + tarvo::generate_label_data({"A-1 - Vijak", "Glavno", "", "", "4.00"}));
        EXPECT_EQ(warehouses->currentData().toLongLong(), f.w2);
        EXPECT_FALSE(item_cell(table, 1)->item_id().has_value());
        // The same place: the item without lot is taken there.
        typing::scan(tarvo::generate_label_data({"A-1 - Vijak", "Drugo", "L2", "", "3.00"}));
        EXPECT_EQ(item_cell(table, 1)->item_id(), f.item);
        EXPECT_EQ(cell<QComboBox>(table, 1, ISSUE_LOT)->currentText(), "");
        typing::keys("1");
        // Goes back to a line that is already filled and selects its text, so that the unknown
        // code is scanned over it. The line must keep A-1 and the quantity 1, both of which are
        // checked again after saving.
        table->cellWidget(1, ISSUE_ITEM)->setFocus();
        item_cell(table, 1)->lineEdit()->selectAll();
        typing::scan("NEMA-1");
        EXPECT_EQ(notes.last(), "Nepoznat kod: NEMA-1");
        EXPECT_EQ(item_cell(table, 1)->item_id(), f.item);
        if (transfer) {
            // A transfer needs a destination too, which no label has given. The cast holds because
            // the same flag decided which dialog was created.
            select_data(static_cast<TransferDialog*>(form.get())->to_warehouse_combo(), f.w1);
            static_cast<TransferDialog*>(form.get())->save_transfer();
        } else {
            static_cast<ExitDialog*>(form.get())->save_exit();
        }
        EXPECT_EQ(prompts.seen.size(), 0u) << prompts.texts().join('\n').toStdString();
        const Rows lines = f.db.execute_query("SELECT item_id, qty, lot, loc_from FROM doc_lines ORDER BY id");
        // Exactly two lines: neither the label from the other place nor the unknown code may have
        // left one behind.
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0].integer("item_id"), f.item2);
        EXPECT_DOUBLE_EQ(lines[0].real("qty"), 2);
        EXPECT_EQ(lines[0].text("lot"), "K7");
        EXPECT_EQ(lines[0].integer("loc_from"), f.l2);
        EXPECT_EQ(lines[1].integer("item_id"), f.item);
        EXPECT_DOUBLE_EQ(lines[1].real("qty"), 1);
        EXPECT_TRUE(lines[1].is_null("lot"));
    }
}

// A click takes the focus away without Return or Tab, so the cell has to settle its text by
// itself: "matica" becomes the item it names, and "nema" gives way to the item chosen before.
TEST(EntryForm, AnItemCellLeftByAClickShowsWhatIsChosen)
{
    Fixture f;
    StatusNotes notes;
    EntryDialog dialog(f.db);
    typing::show_active(&dialog);
    QTableWidget* table = dialog.items_table();
    typing::keys("matica");       // one item holds it: taken
    typing::key(Qt::Key_Escape);  // the offered list closes (as a first click outside does)
    QTest::mouseClick(cell<QLineEdit>(table, 0, EntryDialog::LOT), Qt::LeftButton);
    typing::settle();
    EXPECT_EQ(item_cell(table, 0)->item_id(), f.item2);
    EXPECT_EQ(item_cell(table, 0)->currentText(), "B-2 - Matica");

    item_cell(table, 0)->setFocus();
    // With everything selected, the typed text replaces "B-2 - Matica" instead of being added to
    // it.
    item_cell(table, 0)->lineEdit()->selectAll();
    typing::keys("nema");  // nothing holds it: the cell shows its item again
    // Escape is sent only while a list is open. Without one it could reach the dialog itself, and
    // a QDialog is rejected by Escape.
    if (QApplication::activePopupWidget() != nullptr) {
        typing::key(Qt::Key_Escape);
    }
    QTest::mouseClick(cell<QLineEdit>(table, 0, EntryDialog::LOT), Qt::LeftButton);
    typing::settle();
    EXPECT_EQ(item_cell(table, 0)->item_id(), f.item2);
    EXPECT_EQ(item_cell(table, 0)->currentText(), "B-2 - Matica");
    EXPECT_EQ(notes.last(), "Nepoznat kod: nema");
}
