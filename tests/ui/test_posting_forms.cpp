// The entry, exit and transfer forms driven through their widgets: layout, every validation
// message, the taken-number question, success and failure boxes, and nothing left behind on
// failure.

#include "core/db/database.h"
#include "qt_printers.h"
#include "scripted_prompts.h"
#include "temp_database.h"
#include "ui/documents/entry_dialog.h"
#include "ui/documents/exit_dialog.h"
#include "ui/documents/item_picker_dialog.h"
#include "ui/documents/posting_form.h"
#include "ui/documents/transfer_dialog.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace tarvo;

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

QStringList lots_of(QTableWidget* table)
{
    QStringList lots;
    for (int row = 0; row < table->rowCount(); ++row) {
        lots << cell<QLineEdit>(table, row, EntryDialog::LOT)->text();
    }
    return lots;
}

// A picker runner that chooses the entry with this text, a quantity and a lot, then OK.
ExitDialog::DialogRunner pick(const QString& entry_text, double qty, const QString& lot = QString())
{
    return [=](QDialog& dialog) {
        auto* picker = qobject_cast<ItemPickerDialog*>(&dialog);
        EXPECT_NE(picker, nullptr);
        const int index = picker->item_combo()->findText(entry_text);
        EXPECT_GE(index, 0) << entry_text.toStdString();
        picker->item_combo()->setCurrentIndex(index);
        picker->quantity_input()->setValue(qty);
        if (picker->lot_input() != nullptr) {
            QTest::keyClicks(picker->lot_input(), lot);
        }
        return int(QDialog::Accepted);
    };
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

    dialog.add_item_line();
    QTableWidget* table = dialog.items_table();
    EXPECT_EQ(combo_texts(cell<QComboBox>(table, 0, EntryDialog::ITEM)), QStringList({"A-1 - Vijak", "B-2 - Matica"}));
    auto* qty = cell<QDoubleSpinBox>(table, 0, EntryDialog::QUANTITY);
    EXPECT_DOUBLE_EQ(qty->value(), 0.01);
    EXPECT_DOUBLE_EQ(qty->minimum(), 0.01);
    EXPECT_DOUBLE_EQ(qty->maximum(), 999999);
    EXPECT_DOUBLE_EQ(cell<QDoubleSpinBox>(table, 0, EntryDialog::PRICE)->minimum(), 0);
    auto* currency = cell<QComboBox>(table, 0, EntryDialog::CURRENCY);
    EXPECT_EQ(currency->count(), 11);
    EXPECT_EQ(currency->currentText(), "RSD - Serbian Dinar");  // the system currency
    EXPECT_EQ(currency->itemText(0), "USD - US Dollar");
    auto* expiry = cell<QDateEdit>(table, 0, EntryDialog::EXPIRY);
    EXPECT_EQ(expiry->text().trimmed(), "");  // no expiry until one is set
    EXPECT_EQ(expiry->date(), expiry->minimumDate());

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
        int lines;
        const char* text;
    } cases[] = {
        {true, "   ", 1, "Broj dokumenta je obavezan!"},
        {false, "UL-1", 1, "Izaberite skladište!"},
        {true, "UL-1", 0, "Dodajte bar jednu stavku!"},
    };
    for (const auto& c : cases) {
        TempDatabase t;
        t.add_item("A-1");
        if (c.warehouses) {
            t.add_warehouse("W1");
        }
        ScriptedPrompts prompts;
        EntryDialog dialog(nullptr, t.db());
        dialog.doc_no_input()->setText(c.number);
        for (int i = 0; i < c.lines; ++i) {
            dialog.add_item_line();
        }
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
// moment are the ones posted.
TEST(EntryForm, SavesTheLinesIntoThePlaceChosenWhenSaving)
{
    Fixture f;
    ScriptedPrompts prompts;
    EntryDialog dialog(nullptr, f.db);
    dialog.doc_no_input()->setText("  UL-20240601-100000 ");
    dialog.date_input()->setDate(QDate(2024, 6, 1));
    dialog.note_input()->setPlainText(QString::fromUtf8("dobavljač X"));
    QTableWidget* table = dialog.items_table();
    const char* lots[] = {"  L-7 ", "   ", "None"};
    for (int row = 0; row < 3; ++row) {
        dialog.add_item_line();
        QTest::keyClicks(cell<QLineEdit>(table, row, EntryDialog::LOT), QString::fromLatin1(lots[row]));
    }
    cell<QComboBox>(table, 1, EntryDialog::ITEM)->setCurrentIndex(1);
    cell<QDoubleSpinBox>(table, 0, EntryDialog::QUANTITY)->setValue(5);
    cell<QDoubleSpinBox>(table, 0, EntryDialog::PRICE)->setValue(12.5);
    cell<QComboBox>(table, 0, EntryDialog::CURRENCY)->setCurrentIndex(10);
    cell<QDateEdit>(table, 0, EntryDialog::EXPIRY)->setDate(QDate(2026, 3, 31));
    dialog.warehouse_combo()->setCurrentIndex(1);
    select_data(dialog.location_combo(), f.l2);

    // Rows 2 and 3 have no price: asked once, naming them.
    prompts.answers = {true};
    dialog.save_button()->click();
    ASSERT_EQ(prompts.seen.size(), 2u) << prompts.texts().join('\n').toStdString();
    EXPECT_EQ(prompts.seen[0].kind, prompts::Kind::Question);
    EXPECT_EQ(prompts.seen[0].title, "Potvrda");
    EXPECT_EQ(prompts.seen[0].text, QString::fromUtf8("Cena je 0 u redu 2, 3. Sačuvati?"));
    EXPECT_EQ(prompts.last().kind, prompts::Kind::Information);
    EXPECT_EQ(prompts.last().title, "Uspeh");
    EXPECT_EQ(prompts.last().text, QString::fromUtf8("Ulaz je uspešno sačuvan!"));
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
        dialog.add_item_line();
        cell<QDoubleSpinBox>(dialog.items_table(), 0, EntryDialog::PRICE)->setValue(1);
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
        if (yes) {
            EXPECT_EQ(dialog.doc_no_input()->text(), m.captured(1));
            EXPECT_EQ(
                f.db.execute_query("SELECT doc_no FROM documents WHERE doc_type = 'ENTRY'").front().text("doc_no"),
                m.captured(1));
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
        } else {
            EXPECT_EQ(prompts.seen.size(), 1u);
            EXPECT_EQ(dialog.doc_no_input()->text(), "UL-20240601-100000");
            EXPECT_EQ(f.count("documents"), 1);
            EXPECT_EQ(f.count("stock_layers"), 0);
            EXPECT_NE(dialog.result(), QDialog::Accepted);
        }
    }
}

TEST(EntryForm, DatabaseRefusalIsReportedAndRolledBack)
{
    TempDatabase t;
    t.add_warehouse("W1");
    ScriptedPrompts prompts;
    EntryDialog dialog(nullptr, t.db());
    dialog.add_item_line();  // no items: the line's selector is empty
    cell<QDoubleSpinBox>(dialog.items_table(), 0, EntryDialog::PRICE)->setValue(1);
    dialog.save_button()->click();
    EXPECT_EQ(prompts.last().kind, prompts::Kind::Critical);
    EXPECT_EQ(prompts.last().title, QString::fromUtf8("Greška"));
    EXPECT_EQ(prompts.last().text,
              QString::fromUtf8("Greška pri čuvanju: NOT NULL constraint failed: doc_lines.item_id"));
    EXPECT_EQ(t.db().transaction_depth(), 0);
    EXPECT_EQ(t.db().execute_query("SELECT COUNT(*) AS n FROM documents").front().integer("n"), 0);
    EXPECT_NE(dialog.result(), QDialog::Accepted);
}

// A price of 0 is asked about once; No saves nothing and keeps the form open.
TEST(EntryForm, ZeroPriceAsksBeforeSaving)
{
    Fixture f;
    ScriptedPrompts prompts;
    EntryDialog dialog(nullptr, f.db);
    dialog.add_item_line();
    dialog.add_item_line();
    cell<QDoubleSpinBox>(dialog.items_table(), 0, EntryDialog::PRICE)->setValue(4);
    dialog.save_button()->click();
    ASSERT_EQ(prompts.seen.size(), 1u) << prompts.texts().join('\n').toStdString();
    EXPECT_EQ(prompts.last().kind, prompts::Kind::Question);
    EXPECT_EQ(prompts.last().text, QString::fromUtf8("Cena je 0 u redu 2. Sačuvati?"));
    EXPECT_EQ(f.count("documents"), 0);
    EXPECT_NE(dialog.result(), QDialog::Accepted);

    cell<QDoubleSpinBox>(dialog.items_table(), 1, EntryDialog::PRICE)->setValue(0.5);
    dialog.save_button()->click();
    EXPECT_EQ(prompts.count(prompts::Kind::Question), 1u);
    EXPECT_EQ(prompts.last().text, QString::fromUtf8("Ulaz je uspešno sačuvan!"));
    EXPECT_EQ(f.count("documents"), 1);
}

TEST(EntryForm, RemoveTakesExactlyItsOwnRow)
{
    Fixture f;
    EntryDialog dialog(nullptr, f.db);
    QTableWidget* table = dialog.items_table();
    for (const char* lot : {"a", "b", "c", "d"}) {
        dialog.add_item_line();
        QTest::keyClicks(cell<QLineEdit>(table, table->rowCount() - 1, EntryDialog::LOT), lot);
    }
    QPushButton* remove_d = cell<QPushButton>(table, 3, EntryDialog::ACTIONS);
    cell<QPushButton>(table, 1, EntryDialog::ACTIONS)->click();
    EXPECT_EQ(lots_of(table), QStringList({"a", "c", "d"}));
    cell<QPushButton>(table, 0, EntryDialog::ACTIONS)->click();
    remove_d->click();
    EXPECT_EQ(lots_of(table), QStringList({"c"}));
}

TEST(ExitForm, PickerListsTheStockAndAddsALine)
{
    Fixture f;
    f.layer_on(f.item, f.w1, QVariant(), QVariant(), 5, 10, "2024-01-01T00:00:00");
    f.layer_on(f.item, f.w1, f.l1, "K1", 10, 20, "2024-01-01T00:00:00");
    f.layer_on(f.item2, f.w2, QVariant(), QVariant(), 1, 1, "2024-01-01T00:00:00");
    ScriptedPrompts prompts;
    ExitDialog dialog(nullptr, f.db);
    EXPECT_EQ(dialog.windowTitle(), "Novi izlaz");
    EXPECT_TRUE(QRegularExpression("^IZ-\\d{8}-\\d{6}$").match(dialog.doc_no_input()->text()).hasMatch());
    EXPECT_EQ(combo_texts(dialog.cost_method_combo()),
              QStringList({"FIFO (First In First Out)", QString::fromUtf8("AVG (Prosečna cena)")}));
    EXPECT_EQ(dialog.cost_method_combo()->currentData(), QVariant("FIFO"));

    QStringList offered;
    dialog.set_dialog_runner([&](QDialog& d) {
        auto* picker = qobject_cast<ItemPickerDialog*>(&d);
        EXPECT_EQ(picker->windowTitle(), "Izaberi artikal");
        offered = combo_texts(picker->item_combo());
        offered.sort();
        return pick("A-1 - Vijak (Dostupno: 10.00)", 8, " K1 ")(d);
    });
    dialog.add_item_line();  // no location chosen: stock at every location is offered
    EXPECT_EQ(offered, QStringList({"A-1 - Vijak (Dostupno: 10.00)", "A-1 - Vijak (Dostupno: 5.00)"}));
    QTableWidget* table = dialog.items_table();
    ASSERT_EQ(table->rowCount(), 1);
    EXPECT_EQ(table->item(0, posting_form::ISSUE_ITEM)->text(), "A-1 - Vijak");
    EXPECT_EQ(cell<QDoubleSpinBox>(table, 0, posting_form::ISSUE_QUANTITY)->text(), "8.00");
    EXPECT_EQ(table->item(0, posting_form::ISSUE_LOT)->text(), "K1");

    dialog.set_dialog_runner([](QDialog&) { return int(QDialog::Rejected); });
    dialog.add_item_line();
    EXPECT_EQ(table->rowCount(), 1);

    // A location without stock, then no warehouse at all.
    dialog.warehouse_combo()->setCurrentIndex(1);
    select_data(dialog.location_combo(), f.l2);
    dialog.add_item_line();
    EXPECT_EQ(prompts.last().kind, prompts::Kind::Warning);
    EXPECT_EQ(prompts.last().title, "Upozorenje");
    EXPECT_EQ(prompts.last().text, "Nema zaliha na izabranoj lokaciji!");
    dialog.warehouse_combo()->clear();
    dialog.add_item_line();
    EXPECT_EQ(prompts.last().title, QString::fromUtf8("Greška"));
    EXPECT_EQ(prompts.last().text, QString::fromUtf8("Izaberite skladište!"));
    EXPECT_EQ(table->rowCount(), 1);
}

// 5 at 10 and 10 at 20: an exit of 8 costs 13.75. The item is fixed once picked; the "Lot"
// cell is read when saving.
TEST(ExitForm, WorkedExampleThroughTheForm)
{
    Fixture f;
    const qint64 older = f.layer_on(f.item, f.w1, QVariant(), QVariant(), 5, 10, "2024-01-01T00:00:00");
    const qint64 newer = f.layer_on(f.item, f.w1, QVariant(), QVariant(), 10, 20, "2024-02-01T00:00:00");
    f.layer_on(f.item, f.w1, QVariant(), "K1", 10, 99, "2023-01-01T00:00:00");
    ScriptedPrompts prompts;
    ExitDialog dialog(nullptr, f.db);
    dialog.set_dialog_runner(pick("A-1 - Vijak (Dostupno: 15.00)", 8, "K1"));
    dialog.add_item_line();
    QTableWidget* table = dialog.items_table();
    EXPECT_FALSE(table->item(0, posting_form::ISSUE_ITEM)->flags() & Qt::ItemIsEditable);
    table->item(0, posting_form::ISSUE_LOT)->setText("  ");
    dialog.save_exit();

    EXPECT_EQ(prompts.last().kind, prompts::Kind::Information);
    EXPECT_EQ(prompts.last().title, "Uspeh");
    EXPECT_EQ(prompts.last().text, QString::fromUtf8("Izlaz je uspešno sačuvan!"));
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
    for (const auto& line : lines) {
        dialog.set_dialog_runner(pick(QString::fromLatin1(line.first), line.second));
        dialog.add_item_line();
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
        bool line;
        const char* text;
    } cases[] = {
        {true, "", true, "Broj dokumenta je obavezan!"},
        {false, "IZ-1", true, "Izaberite skladište!"},
        {true, "IZ-1", false, "Dodajte bar jednu stavku!"},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.layer_on(f.item, f.w1, QVariant(), QVariant(), 5, 10, "2024-01-01T00:00:00");
        ScriptedPrompts prompts;
        ExitDialog dialog(nullptr, f.db);
        if (c.line) {
            dialog.set_dialog_runner(pick("A-1 - Vijak (Dostupno: 5.00)", 1));
            dialog.add_item_line();
        }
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
            dialog.set_dialog_runner(pick("A-1 - Vijak (Dostupno: 5.00)", 1));
            dialog.add_item_line();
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
    TransferDialog dialog(nullptr, f.db);
    select_data(dialog.from_location_combo(), f.l0);
    select_data(dialog.to_location_combo(), f.l1);
    dialog.set_dialog_runner([&](QDialog& d) {
        EXPECT_EQ(qobject_cast<ItemPickerDialog*>(&d)->lot_input(), nullptr);  // no lot asked
        return pick("A-1 - Vijak (Dostupno: 15.00)", 8)(d);
    });
    dialog.add_item_line();
    EXPECT_EQ(dialog.items_table()->item(0, posting_form::ISSUE_LOT)->text(), "");
    dialog.date_input()->setDate(QDate(2024, 6, 15));
    dialog.save_transfer();

    EXPECT_EQ(prompts.last().kind, prompts::Kind::Information);
    EXPECT_EQ(prompts.last().title, "Uspeh");
    EXPECT_EQ(prompts.last().text, QString::fromUtf8("Transfer je uspešno sačuvan!"));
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

// Picking 5 and typing 3 in the quantity cell posts 3; typing more than the line's stock is
// refused with the available quantity named.
TEST(IssueForms, TheQuantityShownIsTheQuantityPosted)
{
    for (const bool transfer : {false, true}) {
        SCOPED_TRACE(transfer ? "transfer" : "exit");
        Fixture f;
        f.layer_on(f.item, f.w1, QVariant(), QVariant(), 6, 10, "2024-01-01T00:00:00");
        ScriptedPrompts prompts;
        std::unique_ptr<ExitDialog> exit;
        std::unique_ptr<TransferDialog> move;
        QTableWidget* table = nullptr;
        std::function<void()> save;
        if (transfer) {
            move = std::make_unique<TransferDialog>(nullptr, f.db);
            move->to_warehouse_combo()->setCurrentIndex(1);
            move->set_dialog_runner(pick("A-1 - Vijak (Dostupno: 6.00)", 5));
            move->add_item_line();
            table = move->items_table();
            save = [&] { move->save_transfer(); };
        } else {
            exit = std::make_unique<ExitDialog>(nullptr, f.db);
            exit->set_dialog_runner(pick("A-1 - Vijak (Dostupno: 6.00)", 5));
            exit->add_item_line();
            table = exit->items_table();
            save = [&] { exit->save_exit(); };
        }
        auto* quantity = cell<QDoubleSpinBox>(table, 0, posting_form::ISSUE_QUANTITY);
        ASSERT_NE(quantity, nullptr);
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
        EXPECT_EQ(prompts.last().kind, prompts::Kind::Information);
        EXPECT_DOUBLE_EQ(f.db.execute_query("SELECT qty FROM doc_lines").front().real("qty"), 3);
        EXPECT_DOUBLE_EQ(f.db.execute_query("SELECT SUM(qty_out) AS s FROM stock_layers").front().real("s"), 3);
    }
}

TEST(TransferForm, ShortageIsReportedAndLeavesNothing)
{
    Fixture f;
    f.layer_on(f.item, f.w1, f.l0, QVariant(), 5, 10, "2024-01-01T00:00:00");
    ScriptedPrompts prompts;
    TransferDialog dialog(nullptr, f.db);
    dialog.to_warehouse_combo()->setCurrentIndex(1);
    // The picker shows stock at every location, but only stock without location can move.
    dialog.set_dialog_runner(pick("A-1 - Vijak (Dostupno: 5.00)", 2));
    dialog.add_item_line();
    dialog.save_transfer();
    EXPECT_EQ(prompts.last().kind, prompts::Kind::Critical);
    EXPECT_EQ(
        prompts.last().text,
        QString::fromUtf8("Greška pri čuvanju: Nedovoljno zaliha za artikal u redu 1. Dostupno: 0.00, Traženo: 2.00"));
    EXPECT_EQ(f.count("documents"), 0);
    EXPECT_EQ(f.count("stock_layers"), 1);
}
