// The entry, exit and transfer forms driven through their widgets: layout, every validation
// message, the taken-number question, success in the status bar and failure boxes, nothing left
// behind on failure; and the lines typed and scanned key by key as a clerk does.

#include "core/db/database.h"
#include "core/printing/label_pdf.h"
#include "qt_printers.h"
#include "scripted_prompts.h"
#include "status_notes.h"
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

namespace {

struct Fixture {
    TempDatabase t;
    Database& db = t.db();
    // The fixture rows go in with one commit (a commit per row costs a disk sync each).
    bool begun = (t.db().begin_transaction(), true);
    qint64 w1 = t.add_warehouse("W1", "Glavno");
    qint64 w2 = t.add_warehouse("W2", "Drugo");
    qint64 l1 = db.execute_insert(
        "INSERT INTO locations (wh_id, code, zone, row, level, bin) VALUES (?, 'L1', 'Z', 'R1', NULL, 'B3')", {w1});
    qint64 l0 = t.add_location(w1, "A0");
    qint64 l2 = t.add_location(w2, "L2");
    qint64 item = t.add_item("A-1", "Vijak");
    qint64 item2 = t.add_item("B-2", "Matica");
    bool barcode = (db.execute_query("UPDATE items SET barcode = '8600123456789' WHERE code = 'B-2'"), true);
    bool committed = (t.db().commit_transaction(), true);

    qint64 count(const char* table)
    {
        return db.execute_query(QStringLiteral("SELECT COUNT(*) AS n FROM %1").arg(QLatin1String(table)))
            .front()
            .integer("n");
    }
    qint64 layer_on(qint64 it, qint64 wh, QVariant loc, QVariant lot, double qty, double cost, const QString& date_in)
    {
        return db.execute_insert("INSERT INTO stock_layers (item_id, wh_id, loc_id, lot, qty_in, unit_cost, date_in) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?)",
                                 {it, wh, loc, lot, qty, cost, date_in});
    }
};

QStringList combo_texts(const QComboBox* combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i) {
        texts << combo->itemText(i);
    }
    return texts;
}

void select_data(QComboBox* combo, const QVariant& value)
{
    const int index = combo->findData(value);
    ASSERT_GE(index, 0) << value.toString().toStdString();
    combo->setCurrentIndex(index);
}

template <typename T>
T* cell(QTableWidget* table, int row, int column)
{
    return qobject_cast<T*>(table->cellWidget(row, column));
}

ItemCell* item_cell(QTableWidget* table, int row, int column = 0)
{
    return cell<ItemCell>(table, row, column);
}

QStringList lots_of(QTableWidget* table)
{
    QStringList lots;
    for (int row = 0; row < table->rowCount(); ++row) {
        lots << cell<QLineEdit>(table, row, EntryDialog::LOT)->text();
    }
    return lots;
}

// Fills an issue line without keys: the entry with this text, then a quantity.
void fill_issue_line(QTableWidget* table, int row, const QString& entry, double qty)
{
    ItemCell* item = item_cell(table, row);
    const int index = item->findText(entry);
    ASSERT_GE(index, 0) << entry.toStdString() << " among " << combo_texts(item).join(" | ").toStdString();
    item->setCurrentIndex(index);
    cell<QDoubleSpinBox>(table, row, ISSUE_QUANTITY)->setValue(qty);
}

// An entry line without keys: an item, a quantity and a price.
void fill_entry_line(QTableWidget* table, int row, qint64 item, double qty, double price)
{
    ASSERT_TRUE(item_cell(table, row)->choose(item));
    cell<QDoubleSpinBox>(table, row, EntryDialog::QUANTITY)->setValue(qty);
    cell<QDoubleSpinBox>(table, row, EntryDialog::PRICE)->setValue(price);
}

QWidget* focus_cell_widget(QTableWidget* table, int* row, int* column)
{
    for (int r = 0; r < table->rowCount(); ++r) {
        for (int c = 0; c < table->columnCount(); ++c) {
            QWidget* w = table->cellWidget(r, c);
            if (w != nullptr && (w == typing::focus() || w->isAncestorOf(typing::focus()))) {
                *row = r;
                *column = c;
                return w;
            }
        }
    }
    return nullptr;
}

// "row:column" of the cell holding the focus, "-" outside the lines.
QString focus_at(QTableWidget* table)
{
    int row = -1;
    int column = -1;
    return focus_cell_widget(table, &row, &column) == nullptr ? QStringLiteral("-")
                                                              : QStringLiteral("%1:%2").arg(row).arg(column);
}

}  // namespace

TEST(EntryForm, LayoutAndDefaults)
{
    Fixture f;
    EntryDialog dialog(nullptr, f.db);
    EXPECT_EQ(dialog.windowTitle(), "Novi ulaz");
    EXPECT_GE(dialog.minimumWidth(), 700);
    EXPECT_GE(dialog.minimumHeight(), 500);
    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(QRegularExpression("^UL-\\d{8}-\\d{6}$").match(dialog.doc_no_input()->text()).hasMatch());
    EXPECT_EQ(dialog.date_input()->date(), QDate::currentDate());
    EXPECT_EQ(combo_texts(dialog.warehouse_combo()), QStringList({"W1 - Glavno", "W2 - Drugo"}));
    // Zone with row and bin; row, level and bin only behind a zone.
    EXPECT_EQ(combo_texts(dialog.location_combo()), QStringList({"-- Bez lokacije --", "A0", "L1 (Z-R1-B3)"}));
    select_data(dialog.location_combo(), f.l1);
    dialog.warehouse_combo()->setCurrentIndex(1);
    EXPECT_EQ(combo_texts(dialog.location_combo()), QStringList({"-- Bez lokacije --", "L2"}));
    EXPECT_EQ(dialog.location_combo()->currentIndex(), 0);

    // The form opens with one empty line: no item chosen, no quantity.
    QTableWidget* table = dialog.items_table();
    ASSERT_EQ(table->rowCount(), 1);
    ItemCell* item = item_cell(table, 0);
    EXPECT_EQ(combo_texts(item), QStringList({"A-1 - Vijak", "B-2 - Matica"}));
    EXPECT_FALSE(item->item_id().has_value());
    EXPECT_EQ(item->currentText(), "");
    auto* qty = cell<QDoubleSpinBox>(table, 0, EntryDialog::QUANTITY);
    EXPECT_DOUBLE_EQ(qty->value(), 0);
    EXPECT_EQ(qty->text().trimmed(), "");
    EXPECT_DOUBLE_EQ(qty->maximum(), 999999);
    EXPECT_DOUBLE_EQ(cell<QDoubleSpinBox>(table, 0, EntryDialog::PRICE)->minimum(), 0);
    auto* currency = cell<QComboBox>(table, 0, EntryDialog::CURRENCY);
    EXPECT_EQ(currency->count(), 11);
    EXPECT_EQ(currency->currentText(), "RSD - Serbian Dinar");  // the system currency
    EXPECT_EQ(currency->itemText(0), "USD - US Dollar");
    auto* expiry = cell<DateField>(table, 0, EntryDialog::EXPIRY);
    EXPECT_EQ(expiry->line_edit()->text(), "");  // no expiry until one is set
    EXPECT_FALSE(expiry->date().isValid());

    // Another system currency is taken by the next line.
    f.db.execute_query("INSERT INTO settings (key, value) VALUES ('system_currency', 'EUR')");
    dialog.add_item_line();
    EXPECT_EQ(cell<QComboBox>(table, 1, EntryDialog::CURRENCY)->currentData(), QVariant("EUR"));
    EXPECT_EQ(cell<QPushButton>(table, 0, EntryDialog::ACTIONS)->text(), QString::fromUtf8("Obriši"));
}

TEST(EntryForm, ValidationMessagesWriteNothing)
{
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
        if (c.warehouses) {
            t.add_warehouse("W1");
        }
        ScriptedPrompts prompts;
        EntryDialog dialog(nullptr, t.db());
        dialog.doc_no_input()->setText(c.number);
        if (c.item) {
            item_cell(dialog.items_table(), 0)->choose(item);
        }
        cell<QDoubleSpinBox>(dialog.items_table(), 0, EntryDialog::QUANTITY)->setValue(c.qty);
        cell<QDoubleSpinBox>(dialog.items_table(), 0, EntryDialog::PRICE)->setValue(c.item || c.qty > 0 ? 1 : 0);
        dialog.save_button()->click();
        ASSERT_EQ(prompts.seen.size(), 1u) << prompts.texts().join('\n').toStdString();
        EXPECT_EQ(prompts.last().kind, prompts::Kind::Warning);
        EXPECT_EQ(prompts.last().title, QString::fromUtf8("Greška"));
        EXPECT_EQ(prompts.last().text, QString::fromUtf8(c.text));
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
    EntryDialog dialog(nullptr, f.db);
    dialog.doc_no_input()->setText("  UL-20240601-100000 ");
    dialog.date_input()->setDate(QDate(2024, 6, 1));
    dialog.note_input()->setPlainText(QString::fromUtf8("dobavljač X"));
    QTableWidget* table = dialog.items_table();
    const char* lots[] = {"  L-7 ", "   ", "None"};
    for (int row = 0; row < 3; ++row) {
        if (row > 0) {
            dialog.add_item_line();
        }
        fill_entry_line(table, row, row == 1 ? f.item2 : f.item, row + 1, 0);
        QTest::keyClicks(cell<QLineEdit>(table, row, EntryDialog::LOT), QString::fromLatin1(lots[row]));
    }
    cell<QDoubleSpinBox>(table, 0, EntryDialog::QUANTITY)->setValue(5);
    cell<QDoubleSpinBox>(table, 0, EntryDialog::PRICE)->setValue(12.5);
    cell<QComboBox>(table, 0, EntryDialog::CURRENCY)->setCurrentIndex(10);
    cell<DateField>(table, 0, EntryDialog::EXPIRY)->setDate(QDate(2026, 3, 31));
    dialog.warehouse_combo()->setCurrentIndex(1);
    select_data(dialog.location_combo(), f.l2);

    // Rows 2 and 3 have no price: asked once, naming them.
    prompts.answers = {true};
    dialog.save_button()->click();
    ASSERT_EQ(prompts.seen.size(), 1u) << prompts.texts().join('\n').toStdString();
    EXPECT_EQ(prompts.seen[0].kind, prompts::Kind::Question);
    EXPECT_EQ(prompts.seen[0].title, "Potvrda");
    EXPECT_EQ(prompts.seen[0].text, QString::fromUtf8("Cena je 0 u redu 2, 3. Sačuvati?"));
    EXPECT_EQ(notes.last(), QString::fromUtf8("Ulaz je Uspešno sačuvano! (UL-20240601-100000)"));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    const Row doc = f.db.execute_query("SELECT * FROM documents").front();
    EXPECT_EQ(doc.text("doc_no"), "UL-20240601-100000");
    EXPECT_EQ(doc.text("date"), "2024-06-01T00:00:00");
    EXPECT_EQ(doc.integer("wh_to"), f.w2);
    EXPECT_EQ(doc.text("note"), QString::fromUtf8("dobavljač X"));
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
    for (const Row& l : layers) {
        EXPECT_EQ(l.integer("wh_id"), f.w2);
        EXPECT_EQ(l.integer("loc_id"), f.l2);
        EXPECT_EQ(l.integer("loc_to"), f.l2);
        EXPECT_EQ(l.value("lot"), l.value("line_lot"));
    }
}

TEST(EntryForm, TakenNumberIsOfferedAgain)
{
    for (const bool yes : {false, true}) {
        Fixture f;
        f.db.execute_insert(
            "INSERT INTO documents (doc_type, doc_no, date) VALUES ('EXIT', 'UL-20240601-100000', '2024-06-01')");
        ScriptedPrompts prompts;
        prompts.answers = {yes};
        EntryDialog dialog(nullptr, f.db);
        dialog.doc_no_input()->setText("UL-20240601-100000");
        fill_entry_line(dialog.items_table(), 0, f.item, 1, 1);
        dialog.save_button()->click();

        ASSERT_GE(prompts.seen.size(), 1u);
        const prompts::Request& question = prompts.seen.front();
        EXPECT_EQ(question.kind, prompts::Kind::Question);
        EXPECT_EQ(question.title, QString::fromUtf8("Broj dokumenta već postoji"));
        const QRegularExpressionMatch m =
            QRegularExpression(
                QString::fromUtf8("^Broj dokumenta \"UL-20240601-100000\" već postoji u sistemu\\.\n\n"
                                  "Da li želite da koristite novi broj: \"(UL-20240601-100000-\\d{5}-0001)\"\\?$"))
                .match(question.text);
        ASSERT_TRUE(m.hasMatch()) << question.text.toStdString();
        EXPECT_EQ(prompts.seen.size(), 1u);  // no box after the save
        if (yes) {
            EXPECT_EQ(dialog.doc_no_input()->text(), m.captured(1));
            EXPECT_EQ(
                f.db.execute_query("SELECT doc_no FROM documents WHERE doc_type = 'ENTRY'").front().text("doc_no"),
                m.captured(1));
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
        } else {
            EXPECT_EQ(dialog.doc_no_input()->text(), "UL-20240601-100000");
            EXPECT_EQ(f.count("documents"), 1);
            EXPECT_EQ(f.count("stock_layers"), 0);
            EXPECT_NE(dialog.result(), QDialog::Accepted);
        }
    }
}

TEST(EntryForm, DatabaseRefusalIsReportedAndRolledBack)
{
    Fixture f;
    ScriptedPrompts prompts;
    EntryDialog dialog(nullptr, f.db);
    fill_entry_line(dialog.items_table(), 0, f.item, 1, 1);
    // The item goes away while the form is open.
    f.db.execute_query("DELETE FROM items WHERE id = ?", {f.item});
    dialog.save_button()->click();
    EXPECT_EQ(prompts.last().kind, prompts::Kind::Critical);
    EXPECT_EQ(prompts.last().title, QString::fromUtf8("Greška"));
    EXPECT_EQ(prompts.last().text, QString::fromUtf8("Greška pri čuvanju: FOREIGN KEY constraint failed"));
    EXPECT_EQ(f.db.transaction_depth(), 0);
    EXPECT_EQ(f.count("documents"), 0);
    EXPECT_NE(dialog.result(), QDialog::Accepted);
}

// A price of 0 is asked about once; No saves nothing and keeps the form open.
TEST(EntryForm, ZeroPriceAsksBeforeSaving)
{
    Fixture f;
    ScriptedPrompts prompts;
    StatusNotes notes;
    EntryDialog dialog(nullptr, f.db);
    dialog.add_item_line();
    fill_entry_line(dialog.items_table(), 0, f.item, 1, 4);
    fill_entry_line(dialog.items_table(), 1, f.item2, 1, 0);
    dialog.save_button()->click();
    ASSERT_EQ(prompts.seen.size(), 1u) << prompts.texts().join('\n').toStdString();
    EXPECT_EQ(prompts.last().kind, prompts::Kind::Question);
    EXPECT_EQ(prompts.last().text, QString::fromUtf8("Cena je 0 u redu 2. Sačuvati?"));
    EXPECT_EQ(f.count("documents"), 0);
    EXPECT_NE(dialog.result(), QDialog::Accepted);

    cell<QDoubleSpinBox>(dialog.items_table(), 1, EntryDialog::PRICE)->setValue(0.5);
    dialog.save_button()->click();
    EXPECT_EQ(prompts.seen.size(), 1u);
    EXPECT_TRUE(notes.last().startsWith(QString::fromUtf8("Ulaz je Uspešno sačuvano!")));
    EXPECT_EQ(f.count("documents"), 1);
}

TEST(EntryForm, RemoveTakesExactlyItsOwnRow)
{
    Fixture f;
    EntryDialog dialog(nullptr, f.db);
    QTableWidget* table = dialog.items_table();
    for (const char* lot : {"a", "b", "c", "d"}) {
        if (table->item(0, 0) != nullptr || lots_of(table).last() != "") {
            dialog.add_item_line();
        }
        QTest::keyClicks(cell<QLineEdit>(table, table->rowCount() - 1, EntryDialog::LOT), lot);
    }
    ASSERT_EQ(lots_of(table), QStringList({"a", "b", "c", "d"}));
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
TEST(EntryForm, TypedKeyByKey)
{
    Fixture f;
    ScriptedPrompts prompts;
    StatusNotes notes;
    EntryDialog dialog(nullptr, f.db);
    typing::show_active(&dialog);
    QTableWidget* table = dialog.items_table();
    EXPECT_EQ(focus_at(table), "0:0");  // the focus waits in the first item

    typing::keys("vij");
    typing::key(Qt::Key_Down);
    typing::key(Qt::Key_Return);
    EXPECT_EQ(item_cell(table, 0)->item_id(), f.item);
    EXPECT_EQ(focus_at(table), "0:1");
    EXPECT_EQ(dialog.stock_hint()->text(), "Na stanju ovde: 0.00");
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

    typing::scan("8600123456789");
    EXPECT_EQ(item_cell(table, 1)->item_id(), f.item2);
    EXPECT_EQ(focus_at(table), "1:1");
    typing::keys("3");
    typing::key(Qt::Key_Return);  // Enter inside the lines moves on, it never saves
    EXPECT_EQ(focus_at(table), "1:2");
    typing::keys("2");
    EXPECT_EQ(f.count("documents"), 0);
    typing::key(Qt::Key_S, Qt::ControlModifier);

    EXPECT_EQ(prompts.seen.size(), 0u) << prompts.texts().join('\n').toStdString();
    EXPECT_TRUE(notes.last().startsWith(QString::fromUtf8("Ulaz je Uspešno sačuvano! (UL-")));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const Rows layers =
        f.db.execute_query("SELECT item_id, qty_in, unit_cost, lot, expiry_date FROM stock_layers ORDER BY id");
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_EQ(layers[0].integer("item_id"), f.item);
    EXPECT_DOUBLE_EQ(layers[0].real("qty_in"), 12.5);
    EXPECT_DOUBLE_EQ(layers[0].real("unit_cost"), 45.9);
    EXPECT_EQ(layers[0].text("lot"), "K1");
    EXPECT_EQ(layers[0].text("expiry_date"), "2027-12-31T00:00:00");
    EXPECT_EQ(layers[1].integer("item_id"), f.item2);
    EXPECT_DOUBLE_EQ(layers[1].real("qty_in"), 3);
    EXPECT_DOUBLE_EQ(layers[1].real("unit_cost"), 2);
    EXPECT_TRUE(layers[1].is_null("expiry_date"));
}

// Tab leaves the lines; Shift+Tab comes back; Ctrl+Delete and Delete on an empty item remove
// a line; an unknown code says so and changes nothing.
TEST(EntryForm, LeavingTheLinesRemovingAndUnknownCodes)
{
    Fixture f;
    ScriptedPrompts prompts;
    StatusNotes notes;
    EntryDialog dialog(nullptr, f.db);
    typing::show_active(&dialog);
    QTableWidget* table = dialog.items_table();

    typing::scan("ZZZ-404");
    EXPECT_EQ(notes.last(), "Nepoznat kod: ZZZ-404");
    EXPECT_FALSE(item_cell(table, 0)->item_id().has_value());
    EXPECT_EQ(item_cell(table, 0)->currentText(), "");
    EXPECT_EQ(focus_at(table), "0:0");
    EXPECT_EQ(table->rowCount(), 1);

    typing::keys("A-1");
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
    typing::key(Qt::Key_Tab);
    typing::key(Qt::Key_Backtab);
    EXPECT_EQ(focus_at(table), "0:0");
    typing::key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(table->rowCount(), 0);
    EXPECT_EQ(prompts.seen.size(), 0u);
}

// Every number field selects its content when it gets the focus, so typing replaces it.
TEST(EntryForm, NumbersTypedOverWhatTheyShow)
{
    Fixture f;
    EntryDialog dialog(nullptr, f.db);
    typing::show_active(&dialog);
    QTableWidget* table = dialog.items_table();
    auto* qty = cell<DecimalSpinBox>(table, 0, EntryDialog::QUANTITY);
    auto* price = cell<DecimalSpinBox>(table, 0, EntryDialog::PRICE);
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
    typing::keys("7,5,3");
    typing::key(Qt::Key_Tab);
    EXPECT_DOUBLE_EQ(price->value(), 7.53);
    EXPECT_EQ(price->text(), "7.53");
}

TEST(EntryForm, DatesTypedAsWrittenAndAnOptionalExpiry)
{
    Fixture f;
    EntryDialog dialog(nullptr, f.db);
    typing::show_active(&dialog);
    DateField* date = dialog.date_input();
    auto* expiry = cell<DateField>(dialog.items_table(), 0, EntryDialog::EXPIRY);
    const struct {
        const char* typed;
        QDate date;
    } cases[] = {
        {"31.12.2027", QDate(2027, 12, 31)}, {"1.2.2025", QDate(2025, 2, 1)},  {"05.03.26", QDate(2026, 3, 5)},
        {"31122027", QDate(2027, 12, 31)},   {"2027-06-30", QDate(2027, 6, 30)}, {"7.8.", QDate(QDate::currentDate().year(), 8, 7)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        for (DateField* field : {date, expiry}) {
            field->line_edit()->setFocus(Qt::TabFocusReason);
            typing::settle();
            typing::keys(QString::fromLatin1(c.typed));  // typed over the selected date
            field->line_edit()->clearFocus();
            typing::settle();
            EXPECT_EQ(field->date(), c.date);
            EXPECT_EQ(field->line_edit()->text(), c.date.toString("dd.MM.yyyy"));
        }
    }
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
    expiry->calendar_button()->click();
    ASSERT_NE(expiry->open_calendar(), nullptr);
    EXPECT_EQ(expiry->open_calendar()->selectedDate(), QDate::currentDate());
    EXPECT_EQ(expiry->open_calendar()->locale().language(), QLocale::Serbian);
    expiry->open_calendar()->close();
}

TEST(ExitForm, OffersOnlyThePlacesAndLotsThatHoldStock)
{
    Fixture f;
    f.layer_on(f.item, f.w1, QVariant(), QVariant(), 5, 10, "2024-01-01T00:00:00");
    f.layer_on(f.item, f.w1, f.l1, "K1", 10, 20, "2024-01-01T00:00:00");
    f.layer_on(f.item, f.w1, f.l1, "None", 2, 20, "2024-01-01T00:00:00");
    f.layer_on(f.item2, f.w2, QVariant(), QVariant(), 1, 1, "2024-01-01T00:00:00");
    ScriptedPrompts prompts;
    StatusNotes notes;
    ExitDialog dialog(nullptr, f.db);
    EXPECT_EQ(dialog.windowTitle(), "Novi izlaz");
    EXPECT_TRUE(QRegularExpression("^IZ-\\d{8}-\\d{6}$").match(dialog.doc_no_input()->text()).hasMatch());
    EXPECT_EQ(combo_texts(dialog.cost_method_combo()),
              QStringList({"FIFO (First In First Out)", QString::fromUtf8("AVG (Prosečna cena)")}));
    EXPECT_EQ(dialog.cost_method_combo()->currentData(), QVariant("FIFO"));
    // A0 holds nothing.
    EXPECT_EQ(combo_texts(dialog.location_combo()), QStringList({"-- Bez lokacije --", "L1 (Z-R1-B3)"}));
    QTableWidget* table = dialog.items_table();
    ASSERT_EQ(table->rowCount(), 1);
    // Without a location: what lies without one, as posting takes it.
    EXPECT_EQ(combo_texts(item_cell(table, 0)), QStringList({"A-1 - Vijak (Dostupno: 5.00)"}));
    EXPECT_EQ(cell<QDoubleSpinBox>(table, 0, ISSUE_QUANTITY)->value(), 0);

    select_data(dialog.location_combo(), f.l1);
    EXPECT_EQ(combo_texts(item_cell(table, 0)),
              QStringList({"A-1 - Vijak (Dostupno: 2.00)", QString::fromUtf8("A-1 - Vijak · Lot K1 (Dostupno: 10.00)")}));
    fill_issue_line(table, 0, QString::fromUtf8("A-1 - Vijak · Lot K1 (Dostupno: 10.00)"), 8);
    EXPECT_EQ(cell<QComboBox>(table, 0, ISSUE_LOT)->currentText(), "K1");
    dialog.save_exit();
    EXPECT_EQ(prompts.seen.size(), 0u) << prompts.texts().join('\n').toStdString();
    EXPECT_TRUE(notes.last().startsWith(QString::fromUtf8("Izlaz je Uspešno sačuvano! (IZ-")));
    const Row line = f.db.execute_query("SELECT * FROM doc_lines").front();
    EXPECT_EQ(line.text("lot"), "K1");
    EXPECT_EQ(line.integer("loc_from"), f.l1);
    EXPECT_DOUBLE_EQ(line.real("qty"), 8);

    // A warehouse with nothing at all offers no item; no warehouse refuses a line.
    ExitDialog empty(nullptr, f.db);
    empty.warehouse_combo()->setCurrentIndex(1);
    EXPECT_EQ(combo_texts(empty.location_combo()), QStringList({"-- Bez lokacije --"}));
    EXPECT_EQ(combo_texts(item_cell(empty.items_table(), 0)), QStringList({"B-2 - Matica (Dostupno: 1.00)"}));
    empty.warehouse_combo()->clear();
    empty.add_item_line();
    EXPECT_EQ(prompts.last().title, QString::fromUtf8("Greška"));
    EXPECT_EQ(prompts.last().text, QString::fromUtf8("Izaberite skladište!"));
}

// 5 at 10 and 10 at 20: an exit of 8 costs 13.75; the lot shown when saving is posted.
TEST(ExitForm, WorkedExampleThroughTheForm)
{
    Fixture f;
    const qint64 older = f.layer_on(f.item, f.w1, QVariant(), QVariant(), 5, 10, "2024-01-01T00:00:00");
    const qint64 newer = f.layer_on(f.item, f.w1, QVariant(), QVariant(), 10, 20, "2024-02-01T00:00:00");
    f.layer_on(f.item, f.w1, QVariant(), "K1", 10, 99, "2023-01-01T00:00:00");
    ScriptedPrompts prompts;
    StatusNotes notes;
    ExitDialog dialog(nullptr, f.db);
    QTableWidget* table = dialog.items_table();
    fill_issue_line(table, 0, QString::fromUtf8("A-1 - Vijak · Lot K1 (Dostupno: 10.00)"), 8);
    cell<QComboBox>(table, 0, ISSUE_LOT)->setEditText("  ");
    dialog.save_exit();

    EXPECT_EQ(prompts.seen.size(), 0u) << prompts.texts().join('\n').toStdString();
    EXPECT_TRUE(notes.last().startsWith(QString::fromUtf8("Izlaz je Uspešno sačuvano!")));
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

TEST(ExitForm, ShortThirdLineIsReportedAndLeavesNothing)
{
    Fixture f;
    f.layer_on(f.item, f.w1, QVariant(), QVariant(), 6, 10, "2024-01-01T00:00:00");
    f.layer_on(f.item2, f.w1, QVariant(), QVariant(), 2, 10, "2024-01-01T00:00:00");
    ScriptedPrompts prompts;
    ExitDialog dialog(nullptr, f.db);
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
    EXPECT_EQ(
        prompts.last().text,
        QString::fromUtf8("Greška pri čuvanju: Nedovoljno zaliha za artikal u redu 3. Dostupno: 2.00, Traženo: 2.50"));
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(f.db.transaction_depth(), 0);
    EXPECT_EQ(f.count("documents"), 0);
    EXPECT_EQ(f.count("doc_lines"), 0);
    EXPECT_EQ(f.count("stock_consumptions"), 0);
    EXPECT_DOUBLE_EQ(f.db.execute_query("SELECT SUM(qty_out) AS s FROM stock_layers").front().real("s"), 0);
}

TEST(ExitForm, ValidationMessages)
{
    const struct {
        bool warehouses;
        const char* number;
        bool item;
        double qty;
        const char* text;
    } cases[] = {
        {true, "", true, 1, "Broj dokumenta je obavezan!"},
        {false, "IZ-1", true, 1, "Izaberite skladište!"},
        {true, "IZ-1", false, 0, "Dodajte bar jednu stavku!"},
        {true, "IZ-1", false, 1, "Izaberite artikal u redu 1!"},
        {true, "IZ-1", true, 0, "Unesite količinu u redu 1!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Fixture f;
        f.layer_on(f.item, f.w1, QVariant(), QVariant(), 5, 10, "2024-01-01T00:00:00");
        ScriptedPrompts prompts;
        ExitDialog dialog(nullptr, f.db);
        if (c.item) {
            item_cell(dialog.items_table(), 0)->choose(f.item);
        }
        cell<QDoubleSpinBox>(dialog.items_table(), 0, ISSUE_QUANTITY)->setValue(c.qty);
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
TEST(IssueForms, LabelScansFillItemPlaceAndLot)
{
    for (const bool transfer : {false, true}) {
        SCOPED_TRACE(transfer ? "transfer" : "exit");
        Fixture f;
        f.layer_on(f.item, f.w1, QVariant(), QVariant(), 4, 10, "2024-01-01T00:00:00");
        f.layer_on(f.item2, f.w2, f.l2, "K7", 9, 10, "2024-01-01T00:00:00");
        f.layer_on(f.item, f.w2, f.l2, QVariant(), 3, 10, "2024-01-01T00:00:00");
        ScriptedPrompts prompts;
        StatusNotes notes;
        std::unique_ptr<QDialog> form;
        QComboBox* warehouses = nullptr;
        QComboBox* locations = nullptr;
        QTableWidget* table = nullptr;
        if (transfer) {
            auto* move = new TransferDialog(nullptr, f.db);
            warehouses = move->from_warehouse_combo();
            locations = move->from_location_combo();
            table = move->items_table();
            form.reset(move);
        } else {
            auto* exit = new ExitDialog(nullptr, f.db);
            warehouses = exit->warehouse_combo();
            locations = exit->location_combo();
            table = exit->items_table();
            form.reset(exit);
        }
        typing::show_active(form.get());
        EXPECT_EQ(focus_at(table), "0:0");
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
        EXPECT_EQ(notes.last(), QString::fromUtf8("Etiketa je sa drugog mesta nego stavke dokumenta: ") +
                                    tarvo::generate_label_data({"A-1 - Vijak", "Glavno", "", "", "4.00"}));
        EXPECT_EQ(warehouses->currentData().toLongLong(), f.w2);
        EXPECT_FALSE(item_cell(table, 1)->item_id().has_value());
        // The same place: the item without lot is taken there.
        typing::scan(tarvo::generate_label_data({"A-1 - Vijak", "Drugo", "L2", "", "3.00"}));
        EXPECT_EQ(item_cell(table, 1)->item_id(), f.item);
        EXPECT_EQ(cell<QComboBox>(table, 1, ISSUE_LOT)->currentText(), "");
        typing::keys("1");
        table->cellWidget(1, ISSUE_ITEM)->setFocus();
        item_cell(table, 1)->lineEdit()->selectAll();
        typing::scan("NEMA-1");
        EXPECT_EQ(notes.last(), "Nepoznat kod: NEMA-1");
        EXPECT_EQ(item_cell(table, 1)->item_id(), f.item);
        if (transfer) {
            select_data(static_cast<TransferDialog*>(form.get())->to_warehouse_combo(), f.w1);
            static_cast<TransferDialog*>(form.get())->save_transfer();
        } else {
            static_cast<ExitDialog*>(form.get())->save_exit();
        }
        EXPECT_EQ(prompts.seen.size(), 0u) << prompts.texts().join('\n').toStdString();
        const Rows lines = f.db.execute_query("SELECT item_id, qty, lot, loc_from FROM doc_lines ORDER BY id");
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

TEST(TransferForm, ValidationMessages)
{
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
        TransferDialog dialog(nullptr, f.db);
        EXPECT_EQ(dialog.windowTitle(), "Novi transfer");
        // Right after opening both sides stand on the first warehouse without location.
        EXPECT_EQ(dialog.from_warehouse_combo()->currentText(), "W1 - Glavno");
        EXPECT_EQ(dialog.to_warehouse_combo()->currentText(), "W1 - Glavno");
        EXPECT_EQ(dialog.to_location_combo()->currentText(), "-- Bez lokacije --");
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
    TransferDialog dialog(nullptr, f.db);
    select_data(dialog.from_location_combo(), f.l0);
    select_data(dialog.to_location_combo(), f.l1);
    fill_issue_line(dialog.items_table(), 0, "A-1 - Vijak (Dostupno: 15.00)", 8);
    EXPECT_EQ(cell<QComboBox>(dialog.items_table(), 0, ISSUE_LOT)->currentText(), "");
    dialog.date_input()->setDate(QDate(2024, 6, 15));
    dialog.save_transfer();

    EXPECT_EQ(prompts.seen.size(), 0u) << prompts.texts().join('\n').toStdString();
    EXPECT_TRUE(notes.last().startsWith(QString::fromUtf8("Transfer je Uspešno sačuvano! (TR-")));
    const Row line = f.db.execute_query("SELECT * FROM doc_lines").front();
    EXPECT_DOUBLE_EQ(line.real("unit_price"), (5 * 10.0 + 3 * 20.0) / 8);  // the cost of what it moved
    EXPECT_EQ(line.integer("loc_from"), f.l0);
    EXPECT_EQ(line.integer("loc_to"), f.l1);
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
    TransferDialog dialog(nullptr, f.db);
    dialog.to_warehouse_combo()->setCurrentIndex(1);
    EXPECT_EQ(combo_texts(item_cell(dialog.items_table(), 0)),
              QStringList({QString::fromUtf8("A-1 - Vijak · Lot K9 (Dostupno: 12.50)")}));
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
    for (const bool transfer : {false, true}) {
        SCOPED_TRACE(transfer ? "transfer" : "exit");
        Fixture f;
        f.layer_on(f.item, f.w1, QVariant(), QVariant(), 6, 10, "2024-01-01T00:00:00");
        ScriptedPrompts prompts;
        StatusNotes notes;
        std::unique_ptr<ExitDialog> exit;
        std::unique_ptr<TransferDialog> move;
        QTableWidget* table = nullptr;
        std::function<void()> save;
        if (transfer) {
            move = std::make_unique<TransferDialog>(nullptr, f.db);
            move->to_warehouse_combo()->setCurrentIndex(1);
            table = move->items_table();
            save = [&] { move->save_transfer(); };
        } else {
            exit = std::make_unique<ExitDialog>(nullptr, f.db);
            table = exit->items_table();
            save = [&] { exit->save_exit(); };
        }
        fill_issue_line(table, 0, "A-1 - Vijak (Dostupno: 6.00)", 5);
        auto* quantity = cell<QDoubleSpinBox>(table, 0, ISSUE_QUANTITY);
        EXPECT_EQ(quantity->text(), "5.00");

        quantity->findChild<QLineEdit*>()->selectAll();
        QTest::keyClicks(quantity, "8");
        save();
        EXPECT_EQ(prompts.last().kind, prompts::Kind::Critical);
        EXPECT_EQ(prompts.last().text, QString::fromUtf8("Greška pri čuvanju: Nedovoljno zaliha za artikal u redu 1. "
                                                         "Dostupno: 6.00, Traženo: 8.00"));
        EXPECT_EQ(f.count("documents"), 0);

        quantity->findChild<QLineEdit*>()->selectAll();
        QTest::keyClicks(quantity, "3");
        save();
        EXPECT_EQ(prompts.seen.size(), 1u);
        EXPECT_FALSE(notes.last().isEmpty());
        EXPECT_DOUBLE_EQ(f.db.execute_query("SELECT qty FROM doc_lines").front().real("qty"), 3);
        EXPECT_DOUBLE_EQ(f.db.execute_query("SELECT SUM(qty_out) AS s FROM stock_layers").front().real("s"), 3);
    }
}

// Leaving an item cell by a click keeps what it shows and what is chosen the same.
TEST(EntryForm, AnItemCellLeftByAClickShowsWhatIsChosen)
{
    Fixture f;
    StatusNotes notes;
    EntryDialog dialog(nullptr, f.db);
    typing::show_active(&dialog);
    QTableWidget* table = dialog.items_table();
    typing::keys("matica");  // one item holds it: taken
    typing::key(Qt::Key_Escape);  // the offered list closes (as a first click outside does)
    QTest::mouseClick(cell<QLineEdit>(table, 0, EntryDialog::LOT), Qt::LeftButton);
    typing::settle();
    EXPECT_EQ(item_cell(table, 0)->item_id(), f.item2);
    EXPECT_EQ(item_cell(table, 0)->currentText(), "B-2 - Matica");

    item_cell(table, 0)->setFocus();
    item_cell(table, 0)->lineEdit()->selectAll();
    typing::keys("nema");  // nothing holds it: the cell shows its item again
    if (QApplication::activePopupWidget() != nullptr) {
        typing::key(Qt::Key_Escape);
    }
    QTest::mouseClick(cell<QLineEdit>(table, 0, EntryDialog::LOT), Qt::LeftButton);
    typing::settle();
    EXPECT_EQ(item_cell(table, 0)->item_id(), f.item2);
    EXPECT_EQ(item_cell(table, 0)->currentText(), "B-2 - Matica");
    EXPECT_EQ(notes.last(), "Nepoznat kod: nema");
}
