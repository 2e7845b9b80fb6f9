// The new count dialog and the count line dialog, filled and saved as a user would.

#include "core/db/database.h"
#include "core/base/rights.h"
#include "core/counts/inventory_count.h"
#include "qt_printers.h"
#include "scripted_prompts.h"
#include "status_notes.h"
#include "temp_database.h"
#include "ui/counts/count_failure_text.h"
#include "ui/counts/count_line_dialog.h"
#include "ui/counts/inventory_count_dialog.h"
#include "ui/widgets/date_field.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace tarvo;
using prompts::Kind;

namespace {

// Fills and saves the new count dialog and the count line dialog over a temporary database, then
// compares the stored rows and the words shown to the user. The fixture gives each test two
// warehouses, one item and four locations. Success is read from the status notes, while warnings
// and errors are read from the scripted prompts, so an empty prompt list means that no box
// appeared. Tests add stock layers before opening a dialog, because the system quantity and the
// value of a variance are worked out from them. The last test skips the dialogs and checks how
// database errors are turned into messages.
struct Dialogs : ::testing::Test {
    TempDatabase t;
    ScriptedPrompts prompts;
    StatusNotes notes;
    Localization l10n{QStringLiteral("sr")};
    qint64 wh = 0;
    qint64 other_wh = 0;
    qint64 item = 0;
    qint64 loc = 0;

    Dialogs()
    {
        TransactionGuard transaction(t.db());  // one commit keeps the fixture quick
        // W9 is stored before W1, so the order of ids is the reverse of the order of codes. A list
        // that shows W1 first is therefore sorted by code.
        other_wh = t.add_warehouse("W9", "Daleko");
        wh = t.add_warehouse("W1", "Glavno");
        item = t.add_item("A100", "Vijak");
        loc = t.add_location(wh, "A1");
        // Only zone and level are set, and the dialog lists the place as "A1 (Z2-N3)": parts that
        // are missing are left out.
        t.db().execute_query("UPDATE locations SET zone = '2', level = '3' WHERE id = ?", {loc});
        const qint64 b7 = t.add_location(wh, "B7");
        // All four parts are set, which gives "B7 (Z1-R4-N2-15)"; the bin has no letter in front.
        t.db().execute_query("UPDATE locations SET zone = '1', row = '4', level = '2', bin = '15' WHERE id = ?", {b7});
        // Has no parts at all, so its code must stand without brackets.
        t.add_location(wh, "0-PLAIN");
        // Belongs to the other warehouse and must not be offered for a count of W1.
        t.add_location(other_wh, "X1");
        transaction.commit();
    }

    // Creates POP-1 for W1 without any lines, even when the warehouse has stock. The number is
    // fixed and may be used once, so a test can call this again only after the first count has
    // been deleted.
    qint64 count(bool blind = false) { return create_count(t.db(), {"POP-1", wh, QDate(2024, 3, 5), blind, false}); }
    // Returns the first column of the first row. The query must give at least one row, as COUNT(*)
    // does, because front() on an empty result is undefined.
    int scalar(const QString& sql, const Params& params = {})
    {
        return t.db().execute_query(sql, params).front().value(0).toInt();
    }
};

QStringList combo_texts(QComboBox* combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i) {
        texts << combo->itemText(i);
    }
    return texts;
}

QStringList form_labels(QDialog& dialog)
{
    QStringList labels;
    // The dialog must contain a form layout; the result is used without a check.
    auto* form = dialog.findChild<QFormLayout*>();
    for (int r = 0; r < form->rowCount(); ++r) {
        // Rows that span the form have no item in the label column and are skipped. That is why
        // the check boxes of the new count dialog are missing from its expected labels.
        if (auto* item = form->itemAt(r, QFormLayout::LabelRole)) {
            labels << qobject_cast<QLabel*>(item->widget())->text();
        }
    }
    return labels;
}

}  // namespace

TEST_F(Dialogs, NewCountDialogStartsWithTheProposedValues)
{
    InventoryCountDialog dialog(t.db(), l10n);
    EXPECT_EQ(dialog.windowTitle(), "Novi popis");
    EXPECT_EQ(dialog.minimumWidth(), 400);
    EXPECT_EQ(form_labels(dialog), QStringList({"Broj dokumenta:", "Skladište:", "Datum:"}));
    // The proposed number differs from one run to the next, so only its shape is checked: eight
    // digits, a dash and six digits.
    EXPECT_TRUE(QRegularExpression("^POP-\\d{8}-\\d{6}$").match(dialog.number_field()->text()).hasMatch());
    EXPECT_EQ(combo_texts(dialog.warehouse_combo()), QStringList({"W1 - Glavno", "W9 - Daleko"}));
    // The preselected entry carries the warehouse's id as its data, not its place in the list.
    EXPECT_EQ(dialog.warehouse_combo()->currentData().toLongLong(), wh);
    EXPECT_EQ(dialog.date_field()->date(), QDate::currentDate());
    EXPECT_NE(dialog.date_field()->calendar_button(), nullptr);
    EXPECT_EQ(dialog.blind_check()->text(), "Slepi popis");
    EXPECT_FALSE(dialog.blind_check()->isChecked());
    EXPECT_EQ(dialog.load_stock_check()->text(), "Automatski učitaj zalihe za izabrano skladište");
    EXPECT_EQ(dialog.load_stock_check()->toolTip(), "Kreira stavke popisa iz trenutnih zaliha (Artikal+Lokacija+Lot).");
    EXPECT_TRUE(dialog.load_stock_check()->isChecked());
    EXPECT_EQ(dialog.save_button()->text(), "Sačuvaj");
}

TEST_F(Dialogs, NewCountIsStoredAsChosen)
{
    // Stock that would become a count line if the box for loading it stayed ticked. Without it,
    // the check for no lines at the end would prove nothing.
    t.add_layer(item, wh, loc, QVariant(), 5, 1);
    InventoryCountDialog dialog(t.db(), l10n);
    // Spaces on both sides, to show that the number is trimmed before it is stored.
    dialog.number_field()->setText("  POP-7 ");
    dialog.date_field()->setDate(QDate(2024, 2, 29));
    dialog.blind_check()->setChecked(true);
    dialog.load_stock_check()->setChecked(false);
    dialog.save_button()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(prompts.seen.empty());  // told in the status bar
    EXPECT_EQ(notes.last(), "Popis je kreiran! (POP-7)");
    const Row stored = t.db().execute_query("SELECT * FROM inventory_counts").front();
    EXPECT_EQ(stored.text("doc_no"), "POP-7");
    EXPECT_EQ(stored.integer("wh_id"), wh);
    // The date is stored as text with a time of midnight.
    EXPECT_EQ(stored.text("date_start"), "2024-02-29T00:00:00");
    EXPECT_EQ(stored.integer("mode_blind"), 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM inventory_lines"), 0);
}

TEST_F(Dialogs, NewCountRefusals)
{
    // The box for loading stock is left ticked in these dialogs, so a save that got halfway could
    // leave lines behind; there must be none.
    t.add_layer(item, wh, loc, QVariant(), 5, 1);
    count();  // takes POP-1
    struct Case {
        const char* name;
        QString number;
        bool no_warehouse;
        Kind kind;
        QString title;
        QString text;
    };
    // The first two cases are caught as incomplete input and only warn. The third is filled in
    // correctly and fails on the number already taken, so it is shown as an error. A number made
    // of spaces counts as blank.
    const std::vector<Case> cases{
        {"blank number", "   ", false, Kind::Warning, "Greška", "Popunite sva polja!"},
        {"no warehouse", "POP-2", true, Kind::Warning, "Greška", "Popunite sva polja!"},
        // Said in the user's words, not the engine's.
        {"number in use", "POP-1", false, Kind::Critical, "Greška", "Greška: Popis sa brojem POP-1 već postoji!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new dialog for each case, so an emptied warehouse list or an earlier result does not
        // carry over.
        InventoryCountDialog dialog(t.db(), l10n);
        dialog.number_field()->setText(c.number);
        if (c.no_warehouse) {
            // An emptied list has no current entry, which stands for no warehouse being chosen.
            dialog.warehouse_combo()->clear();
        }
        dialog.save_button()->click();
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(prompts.last().kind, c.kind);
        EXPECT_EQ(prompts.last().title, c.title);
        EXPECT_EQ(prompts.last().text, c.text);
        // Still 1: the count made before the loop and nothing from the dialog.
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM inventory_counts"), 1);
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM inventory_lines"), 0);
    }
}

TEST_F(Dialogs, LineDialogListsTheCountsLocationsWithTheirParts)
{
    // No line id means that a new line is being added; with an id the same dialog edits that line,
    // with another title and button.
    CountLineDialog dialog(t.db(), l10n, count(), std::nullopt);
    EXPECT_EQ(dialog.windowTitle(), "Dodaj stavku");
    EXPECT_EQ(dialog.minimumWidth(), 400);
    EXPECT_EQ(form_labels(dialog),
              QStringList({"Artikal:", "Lokacija:", "Lot:", "Sistemska količina:", "Zatečena količina:"}));
    EXPECT_EQ(dialog.save_button()->text(), "Dodaj");
    EXPECT_EQ(dialog.lot_field()->placeholderText(), "Opcionalno (ako se koristi LOT)");
    EXPECT_EQ(combo_texts(dialog.location_combo()),
              QStringList({"-- Bez lokacije --", "0-PLAIN", "A1 (Z2-N3)", "B7 (Z1-R4-N2-15)"}));
    // The first entry carries an invalid QVariant, which is how "no location" is told apart from a
    // real id.
    EXPECT_FALSE(dialog.location_combo()->itemData(0).isValid());
    EXPECT_EQ(combo_texts(dialog.item_combo()), QStringList{"A100 - Vijak"});
    EXPECT_EQ(dialog.counted_box()->maximum(), 999999);
}

// The label shows the strict stock of the chosen item, place and lot at this moment.
TEST_F(Dialogs, SystemQuantityFollowsItemLocationAndLot)
{
    TransactionGuard transaction(t.db());
    // The amounts are chosen so that every wrong mix gives another total: the lot at A1 has 12, A1
    // without a lot 3 and 0.5, W1 without a location 7, and the other warehouse 100.
    t.add_layer(item, wh, loc, "L1", 12, 1);
    t.add_layer(item, wh, loc, QVariant(), 3, 1);
    t.add_layer(item, wh, loc, "None", 0.5, 1);
    t.add_layer(item, wh, QVariant(), QVariant(), 7, 1);
    t.add_layer(item, other_wh, QVariant(), QVariant(), 100, 1);
    const qint64 count_id = count();
    transaction.commit();
    CountLineDialog dialog(t.db(), l10n, count_id, std::nullopt);
    // No location means stock that has none, not stock at any place: 7, without the 15.5 at A1 or
    // the 100 in W9.
    EXPECT_EQ(dialog.system_qty_label()->text(), "7.00");
    dialog.location_combo()->setCurrentIndex(dialog.location_combo()->findData(loc));
    // 3 + 0.5: a layer whose lot is the text "None" counts as having no lot.
    EXPECT_EQ(dialog.system_qty_label()->text(), "3.50");
    // Typed key by key with a space in front, so the label must follow the typing and ignore the
    // space.
    QTest::keyClicks(dialog.lot_field(), " L1");
    EXPECT_EQ(dialog.system_qty_label()->text(), "12.00");
    dialog.lot_field()->setText("L2");
    // A lot that does not exist is simply zero stock, not an error.
    EXPECT_EQ(dialog.system_qty_label()->text(), "0.00");
}

TEST_F(Dialogs, NewLineTakesTheSnapshotAndItsVariance)
{
    t.add_layer(item, wh, loc, "L1", 12, 2);
    const qint64 count_id = count();
    CountLineDialog dialog(t.db(), l10n, count_id, std::nullopt);
    dialog.location_combo()->setCurrentIndex(dialog.location_combo()->findData(loc));
    dialog.lot_field()->setText(" L1 ");
    dialog.counted_box()->setValue(10);
    dialog.save_button()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(notes.last(), "Stavka je dodata!");
    const Row line = t.db().execute_query("SELECT * FROM inventory_lines").front();
    EXPECT_EQ(line.integer("loc_id"), loc);
    EXPECT_EQ(line.text("lot"), "L1");
    // The system quantity is stored with the line. The variance is 10 - 12 = -2, and at a cost of
    // 2 each its value is -4.
    EXPECT_DOUBLE_EQ(line.real("system_qty"), 12);
    EXPECT_DOUBLE_EQ(line.real("counted_qty"), 10);
    EXPECT_DOUBLE_EQ(line.real("variance_qty"), -2);
    EXPECT_DOUBLE_EQ(line.real("variance_value"), -4);
}

TEST_F(Dialogs, EditedLineTakesTheSystemQuantityOfItsNewPlace)
{
    const qint64 second = t.add_item("B200", "Matica");
    t.add_layer(second, wh, QVariant(), QVariant(), 50, 3);
    const qint64 count_id = count();
    // Written straight into the table with a system quantity of 12 that no stock supports, so the
    // stored number and today's stock differ.
    const qint64 line_id = t.db().execute_insert("INSERT INTO inventory_lines (count_id, item_id, loc_id, lot, "
                                                 "system_qty, counted_qty) VALUES (?, ?, ?, 'L1', 12, 11)",
                                                 {count_id, item, loc});
    CountLineDialog dialog(t.db(), l10n, count_id, line_id);
    EXPECT_EQ(dialog.windowTitle(), "Uredi stavku");
    EXPECT_EQ(dialog.save_button()->text(), "Sačuvaj");
    EXPECT_EQ(dialog.item_combo()->currentData().toLongLong(), item);
    EXPECT_EQ(dialog.location_combo()->currentData().toLongLong(), loc);
    EXPECT_EQ(dialog.lot_field()->text(), "L1");
    EXPECT_DOUBLE_EQ(dialog.counted_box()->value(), 11);
    EXPECT_EQ(dialog.system_qty_label()->text(), "0.00");  // today's stock there, not the snapshot

    // Item, place and lot all change, so the line ends up on stock that has nothing to do with its
    // old 12.
    dialog.item_combo()->setCurrentIndex(dialog.item_combo()->findData(second));
    dialog.location_combo()->setCurrentIndex(0);
    dialog.lot_field()->clear();
    EXPECT_EQ(dialog.system_qty_label()->text(), "50.00");
    dialog.counted_box()->setValue(20);
    dialog.save_button()->click();
    EXPECT_EQ(notes.last(), "Stavka je ažurirana!");
    const Row line = t.db().execute_query("SELECT * FROM inventory_lines").front();
    EXPECT_EQ(line.integer("item_id"), second);
    // The chosen "no location" and the emptied lot field are stored as NULL, not as 0 or an empty
    // text.
    EXPECT_TRUE(line.is_null("loc_id"));
    EXPECT_TRUE(line.is_null("lot"));
    // The old 12 is replaced by the stock of the new place. The variance is 20 - 50 = -30, worth
    // -90 at a cost of 3.
    EXPECT_DOUBLE_EQ(line.real("system_qty"), 50);
    EXPECT_DOUBLE_EQ(line.real("variance_qty"), -30);
    EXPECT_DOUBLE_EQ(line.real("variance_value"), -90);
}

// Counting one place in two passes: the second pass adds to the first line, and the dialog says
// so before and after.
TEST_F(Dialogs, APlaceAlreadyCountedIsAddedTo)
{
    const qint64 count_id = count();
    const qint64 line_id = t.db().execute_insert("INSERT INTO inventory_lines (count_id, item_id, loc_id, lot, "
                                                 "system_qty, counted_qty) VALUES (?, ?, ?, 'L1', 12, 30)",
                                                 {count_id, item, loc});
    CountLineDialog dialog(t.db(), l10n, count_id, std::nullopt);
    // The dialog opens without a location or lot, and the existing line has both, so there is
    // nothing to add to yet.
    EXPECT_TRUE(dialog.merge_note()->isHidden());
    dialog.location_combo()->setCurrentIndex(dialog.location_combo()->findData(loc));
    dialog.lot_field()->setText("L1");
    EXPECT_FALSE(dialog.merge_note()->isHidden());
    EXPECT_EQ(dialog.merge_note()->text(), "Ovo mesto je već u popisu: količina se dodaje već zatečenoj.");
    dialog.counted_box()->setValue(35);
    dialog.save_button()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(notes.last(), "Mesto je već u popisu: količina je dodata postojećoj stavci!");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM inventory_lines"), 1);
    const Row line = t.db().execute_query("SELECT * FROM inventory_lines WHERE id = ?", {line_id}).front();
    // 30 + 35 = 65. The variance is 65 - 12 = 53, so the first pass's system quantity is kept;
    // there is no stock at that place today, and reading it again would have given 65.
    EXPECT_DOUBLE_EQ(line.real("counted_qty"), 65);
    EXPECT_DOUBLE_EQ(line.real("variance_qty"), 53);

    // An edit cannot move another line onto that place.
    const qint64 other = t.db().execute_insert(
        "INSERT INTO inventory_lines (count_id, item_id, system_qty, counted_qty) VALUES (?, ?, 0, 1)",
        {count_id, item});
    // Opened on a line without a location or lot and then pointed at the place of the first line.
    // Adding is meant for new lines only; an edit is refused.
    CountLineDialog edit(t.db(), l10n, count_id, other);
    edit.location_combo()->setCurrentIndex(edit.location_combo()->findData(loc));
    edit.lot_field()->setText("L1");
    edit.save_button()->click();
    EXPECT_NE(edit.result(), QDialog::Accepted);
    EXPECT_EQ(prompts.last().kind, Kind::Warning);
    EXPECT_EQ(prompts.last().text, "Artikal A100 na ovom mestu već ima stavku u popisu!");
    EXPECT_TRUE(
        t.db().execute_query("SELECT loc_id FROM inventory_lines WHERE id = ?", {other}).front().is_null("loc_id"));
}

TEST_F(Dialogs, LineDialogRefusals)
{
    const qint64 count_id = count();
    {
        // The count vanished while the dialog was open: nothing is stored, nothing is said.
        CountLineDialog dialog(t.db(), l10n, count_id, std::nullopt);
        // Nothing refers to the count yet, so the row can be deleted while the dialog still holds
        // its id.
        t.db().execute_query("DELETE FROM inventory_counts");
        dialog.save_button()->click();
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        EXPECT_TRUE(prompts.seen.empty());
    }
    // POP-1 can be used again because the first count has just been deleted.
    const qint64 live = count();
    {
        // Refuses every new line from here on. Its words, "no lines", must not reach the user.
        t.db().execute_query(
            "CREATE TRIGGER refuse BEFORE INSERT ON inventory_lines BEGIN SELECT RAISE(ABORT, 'no lines'); END");
        CountLineDialog dialog(t.db(), l10n, live, std::nullopt);
        dialog.save_button()->click();
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(prompts.last().kind, Kind::Critical);
        EXPECT_EQ(prompts.last().title, "Greška");
        EXPECT_EQ(prompts.last().text, "Greška: Podaci nisu ispravni.");  // a refusal of the schema, by its kind
    }
    {
        // With no items left the dialog has none to choose. The trigger still stands, yet the
        // message asks for an item, so the choice is checked before anything is written.
        t.db().execute_query("DELETE FROM items");
        CountLineDialog dialog(t.db(), l10n, live, std::nullopt);
        dialog.save_button()->click();
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(prompts.last().kind, Kind::Warning);
        EXPECT_EQ(prompts.last().title, "Greška");
        EXPECT_EQ(prompts.last().text, "Izaberite artikal!");
    }
}

TEST_F(Dialogs, RefusalsAreWordedByTheirKind)
{
    // The frozen update below needs this row: the trigger runs once for each row changed, and an
    // empty table would raise nothing.
    const qint64 count_id = count();
    const QString number = QStringLiteral("POP-1");
    t.db().execute_query("CREATE TRIGGER refuse BEFORE UPDATE ON inventory_counts BEGIN "
                         "SELECT RAISE(ABORT, 'counts are frozen'); END");
    struct Case {
        const char* what;
        std::function<void()> fail;
        QString expected;
    };
    // The calls capture local values by reference, so they must run inside this test, as the loop
    // below does.
    const Case cases[] = {
        {"a number taken",
         [&] {
             // Goes around the program's own check, so the unique rule of the table refuses it.
             // The message cannot name the number, unlike the one for CountNumberTakenError.
             t.db().execute_query(
                 "INSERT INTO inventory_counts (doc_no, wh_id, date_start) VALUES (?, ?, '2024-03-05')", {number, wh});
         },
         "Broj je već zauzet."},
        {"a reference to nothing",
         [&] {
             // No count has this id, so the reference to it fails.
             t.db().execute_query("INSERT INTO inventory_lines (count_id, item_id) VALUES (?, ?)",
                                  {count_id + 100, item});
         },
         "Podaci na koje se zapis odnosi su u međuvremenu obrisani ili korišćeni."},
        {"the program's own refusal", [&] { throw CountNumberTakenError(number); },
         QString("Popis sa brojem %1 već postoji!").arg(number)},
        // The program raises nothing in triggers of its own: a trigger's refusal came from elsewhere.
        {"a trigger's refusal", [&] { t.db().execute_query("UPDATE inventory_counts SET status = 'OPEN'"); },
         "Podaci nisu ispravni."},
        // As a server refuses a user's role, without its words.
        {"a right refused",
         [&] {
             // Thrown by hand. The message is chosen by the error's kind and by the right passed
             // to count_failure_text, and the text given here must not show.
             throw DatabaseError("permission denied for table inventory_counts", tarvo::ErrorKind::Permission, "42501");
         },
         "Nemate pravo da upravljate popisima"},
    };
    for (const Case& c : cases) {
        try {
            c.fail();
            // Without this, a step that raised no error would pass unnoticed.
            ADD_FAILURE() << c.what << ": nothing failed";
        } catch (const DatabaseError& error) {
            // CountNumberTakenError is caught here too, which works only while it derives from
            // DatabaseError.
            EXPECT_EQ(count_failure_text(error, tarvo::Right::ManageCounts, l10n), c.expected) << c.what;
        }
    }
}
