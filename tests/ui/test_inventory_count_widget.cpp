// The inventory count view driven as a user would: the count list, typing counted quantities,
// line operations through the line dialog, locking, the correction on closing, unlocking,
// deleting and the export.

#include "core/counts/count_correction.h"
#include "core/db/database.h"
#include "core/counts/inventory_count.h"
#include "core/formats/xlsx_reader.h"
#include "openpyxl_sheet.h"
#include "qt_printers.h"
#include "scripted_prompts.h"
#include "status_notes.h"
#include "typing.h"
#include "core/printing/label_pdf.h"
#include "ui/counts/count_line_tools.h"
#include "temp_database.h"
#include "ui/counts/count_line_dialog.h"
#include "ui/counts/count_lines_model.h"
#include "ui/counts/inventory_count_dialog.h"
#include "ui/counts/inventory_count_widget.h"
#include "ui/shell/main_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QHeaderView>
#include <QLabel>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <map>

using namespace tarvo;
using prompts::Kind;

namespace {

// Drives the inventory count view over a temporary database and compares what the table shows with
// what is stored. A test prepares counts and stock, opens the view with open_view, picks a count
// with select_count and then clicks, types or presses buttons. Questions are answered in order
// from prompts.answers, and what was asked or said is collected in prompts.seen and notes. A count
// changed directly in the database has to be reloaded and selected again before the view shows its
// new state. Two plain tests cover number formatting and the view's place in the main window.
struct CountView : ::testing::Test {
    TempDatabase t;
    ScriptedPrompts prompts;
    StatusNotes notes;
    Localization l10n{QStringLiteral("sr")};
    qint64 wh = 0;
    qint64 item = 0;
    qint64 loc = 0;
    // Declared last and therefore destroyed first, before the database and the localization it was
    // given.
    std::unique_ptr<InventoryCountWidget> view;

    CountView()
    {
        // Number boxes follow the default locale. The C locale fixes the point as decimal
        // separator, which typed values such as 13.5 and 4.75 rely on.
        QLocale::setDefault(QLocale::c());
        TransactionGuard transaction(t.db());  // one commit keeps the fixture quick
        wh = t.add_warehouse("W1", "Glavno");
        item = t.add_item("A100", "Vijak");
        loc = t.add_location(wh, "A1");
        transaction.commit();
    }

    // A count whose lines are (system, counted) pairs without location, after the view's
    // own recomputation.
    qint64 add_count(const QString& no, const std::vector<std::pair<double, double>>& lines, bool blind = false,
                     QDate date = QDate(2024, 3, 5))
    {
        // The final false leaves the count without lines of its own. Tests that pass true there
        // get their lines from the stock instead.
        const qint64 id = create_count(t.db(), {no, wh, date, blind, false});
        for (const auto& [system_qty, counted] : lines) {
            // Written straight to the table, so the system quantity need not agree with the stock.
            // Several tests use this to get a variance with little or no stock behind it.
            const qint64 line = t.db().execute_insert(
                "INSERT INTO inventory_lines (count_id, item_id, system_qty, counted_qty) VALUES (?, ?, ?, ?)",
                {id, item, system_qty, counted});
            recalc_count_line(t.db(), line, std::nullopt);
        }
        return id;
    }

    // The width matters because clicks are aimed at cell rectangles inside the viewport: in a
    // narrow window the last column, with the line buttons, could lie out of reach.
    InventoryCountWidget& open_view()
    {
        view = std::make_unique<InventoryCountWidget>(t.db(), l10n);
        view->resize(1300, 600);
        view->show();
        view->activateWindow();
        // An expectation and not an assertion, because gtest's ASSERT macros need a function
        // returning void. The wait lets the window be shown before cell positions are used.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        return *view;
    }

    // Comparing up to the " - " keeps POP-1 from also matching a number that merely begins with
    // it. If nothing fits, the test is marked as failed but goes on with whatever was selected
    // before.
    void select_count(const QString& doc_no)
    {
        QComboBox* list = view->count_list();
        for (int i = 0; i < list->count(); ++i) {
            if (list->itemText(i).startsWith(doc_no + " - ")) {
                list->setCurrentIndex(i);
                return;
            }
        }
        ADD_FAILURE() << "no count " << doc_no.toStdString();
    }

    // This and the helpers below work through the view pointer, so open_view has to be called
    // first.
    CountLinesModel& model() { return *view->lines_model(); }
    QTableView& table() { return *view->lines_table(); }
    QPoint cell_center(int row, int column) { return table().visualRect(model().index(row, column)).center(); }
    // The click goes to the viewport because visualRect is given in its coordinates and the table
    // receives its mouse events there.
    void click_cell(int row, int column)
    {
        QTest::mouseClick(table().viewport(), Qt::LeftButton, Qt::NoModifier, cell_center(row, column));
    }
    // The two buttons of a line are areas inside the Actions cell and not widgets that could be
    // looked up, so the delegate is asked where they lie and the click is aimed at the middle.
    void click_line_button(int row, bool edit)
    {
        const QRect cell = table().visualRect(model().index(row, CountLinesModel::Actions));
        const QRect button =
            edit ? CountLinesDelegate::edit_button_rect(cell) : CountLinesDelegate::delete_button_rect(cell);
        QTest::mouseClick(table().viewport(), Qt::LeftButton, Qt::NoModifier, button.center());
    }
    // Null means that no counted quantity is being edited. A closed box waiting for its deletion
    // could still be found, so settle has to run before a box's absence is checked.
    QDoubleSpinBox* open_box() { return table().viewport()->findChild<QDoubleSpinBox*>("counted_box"); }
    // The view closes an editor through queued calls and deferred deletion.
    void settle()
    {
        // Twice: a box's end queues the opening of the next line's box.
        for (int i = 0; i < 2; ++i) {
            QCoreApplication::processEvents();
            // processEvents does not by itself carry out deletions requested with deleteLater at
            // this level, so they are sent explicitly.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // Stops before the Actions column, which leaves seven texts. A mid(3) on the result starts at
    // the system quantity, mid(4) at the counted one and mid(5) at the variance.
    QStringList row_texts(int row)
    {
        QStringList cells;
        for (int c = 0; c < CountLinesModel::Actions; ++c) {
            cells << model().cell_text(row, c);
        }
        return cells;
    }
    // Reads the stored line anew at each call, which is how tests tell a saved quantity from one
    // that only stands in the table. The id has to exist, since the first row is taken.
    Row line(qint64 id) { return t.db().execute_query("SELECT * FROM inventory_lines WHERE id = ?", {id}).front(); }
    // The row position says nothing about the line's id, least of all after sorting, so the id
    // comes from the data the model carries for the row.
    qint64 line_id_of(int row) { return model().index(row, 0).data(CountLinesModel::CarriedRole).toLongLong(); }
    // Takes the first value of the first row, so the query has to return a row even when nothing
    // matches, as COUNT does.
    int scalar(const QString& sql, const Params& params = {})
    {
        return t.db().execute_query(sql, params).front().value(0).toInt();
    }
    // Reads the database and not the view, so it also shows when the two disagree. The count has
    // to exist, because the result is dereferenced.
    QString status_of(qint64 count_id) { return get_count(t.db(), count_id)->status; }
};

QStringList combo_texts(QComboBox* combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i) {
        texts << combo->itemText(i);
    }
    return texts;
}

}  // namespace

TEST(CountFormats, VarianceAndPlainDecimal)
{
    const std::vector<std::pair<double, QString>> variances{{0.0, "0.00"},       {-0.0, "0.00"},   {1.5, "+1.50"},
                                                            {-0.25, "-0.25"},    {0.001, "+0.00"}, {-0.001, "-0.00"},
                                                            {1234.5, "+1234.50"}};
    for (const auto& [value, text] : variances) {
        EXPECT_EQ(format_variance(value), text) << value;
    }
    // This form keeps at least one decimal and pads no further: 250 becomes 250.0, while 1.25
    // stays as it is.
    const std::vector<std::pair<double, QString>> plain{
        {250, "250.0"}, {12.5, "12.5"}, {0.1, "0.1"}, {12, "12.0"}, {1.25, "1.25"}};
    for (const auto& [value, text] : plain) {
        EXPECT_EQ(format_plain_decimal(value), text) << value;
    }
}

TEST_F(CountView, ListShowsCountsNewestFirstAndTheLayout)
{
    // The older count is created first, so an order of creation would put it on top. The list has
    // to go by date to pass.
    add_count("POP-OLD", {}, false, QDate(2023, 1, 2));
    const qint64 closed = add_count("POP-NEW", {}, false, QDate(2024, 6, 1));
    mark_count_closed(t.db(), closed);
    open_view();
    EXPECT_EQ(combo_texts(view->count_list()), QStringList({"-- Izaberi popis --", "POP-NEW - Zatvoren (2024-06-01)",
                                                            "POP-OLD - Otvoren (2023-01-02)"}));
    // No count is selected when the view opens, since the first entry is a placeholder. The label
    // says so, and the blind box has nothing to act on.
    EXPECT_EQ(view->status_label()->text(), "Nema aktivnog popisa");
    EXPECT_TRUE(view->status_label()->styleSheet().contains("#95a5a6"));
    EXPECT_FALSE(view->blind_check()->isEnabled());
    QStringList headers;
    for (int c = 0; c < CountLinesModel::ColumnCount; ++c) {
        headers << model().headerData(c, Qt::Horizontal).toString();
    }
    EXPECT_EQ(headers, QStringList({"Artikal", "Lokacija", "Lot/Serija", "Sistemska količina", "Zatečena količina",
                                    "Razlika", "Vrednost razlike", "Akcije"}));
    QStringList buttons;
    // These names are the ones the other tests use to press the buttons. Here each is tied to the
    // text that the user sees.
    for (const char* name : {"add_line", "calculate", "refresh_system_qty", "close_count", "create_correction",
                             "unlock_count", "delete_count", "export", "new_count"}) {
        buttons << view->button(name)->text();
    }
    EXPECT_EQ(buttons, QStringList({"Dodaj artikal", "Izračunaj", "🔄 Osveži sistemske količine", "Zatvori popis",
                                    "Kreiraj korekciju", "🔓 Otključaj popis", "🗑️ Obriši popis",
                                    "📊 Izvezi u Excel", "Novi popis"}));
}

// A blind count keeps the book figures to itself until it is closed: column 3, the variances
// and the details show stars, and an uncounted line shows no counted quantity.
TEST_F(CountView, BlindCountHidesTheBookFiguresUntilClosed)
{
    const qint64 count_id = add_count("POP-1", {{12, 12}, {0, 250}}, true);
    // Picks the first line by its system quantity. Together with the insert this gives three kinds
    // of line: one with location and lot, one with neither, and one with a lot whose counted
    // quantity stays NULL.
    t.db().execute_query("UPDATE inventory_lines SET loc_id = ?, lot = 'L5' WHERE system_qty = 12", {loc});
    t.db().execute_query("INSERT INTO inventory_lines (count_id, item_id, lot, system_qty) VALUES (?, ?, 'L9', 4)",
                         {count_id, item});
    open_view();
    select_count("POP-1");
    EXPECT_EQ(view->current_count_id(), count_id);
    EXPECT_EQ(view->status_label()->text(), "Otvoren");
    EXPECT_TRUE(view->status_label()->styleSheet().contains("#27ae60"));
    EXPECT_TRUE(view->blind_check()->isChecked());
    EXPECT_EQ(row_texts(0), QStringList({"A100 - Vijak", "A1", "L5", "***", "12.00", "***", "***"}));
    EXPECT_EQ(row_texts(1), QStringList({"A100 - Vijak", "", "", "***", "250.00", "***", "***"}));
    EXPECT_EQ(row_texts(2), QStringList({"A100 - Vijak", "", "L9", "***", "", "***", "***"}));

    EXPECT_TRUE(view->details_texts().isEmpty());
    // isVisibleTo asks whether the placeholder would show within the view, which does not depend
    // on the window's own state on the screen.
    EXPECT_TRUE(view->details_placeholder()->isVisibleTo(view.get()));
    click_cell(0, CountLinesModel::Item);
    EXPECT_EQ(view->details_texts(), QStringList({"Artikal: A100 - Vijak", "Sistemska: ***", "Zatečena: 12.00",
                                                  "Razlika: ***", "Vrednost razlike: ***"}));
    EXPECT_FALSE(view->details_placeholder()->isVisibleTo(view.get()));

    // The status is changed behind the view, so the list has to be reloaded and the count selected
    // again before the figures appear.
    mark_count_closed(t.db(), count_id);
    view->load_counts();
    select_count("POP-1");
    EXPECT_EQ(row_texts(0), QStringList({"A100 - Vijak", "A1", "L5", "12.00", "12.00", "0.00", "0.00"}));
    // System 0 against 250 counted gives +250.00. Its value is 0.00 because this test has no stock
    // layer that could supply a price.
    EXPECT_EQ(row_texts(1).mid(3), QStringList({"0.00", "250.00", "+250.00", "0.00"}));
    click_cell(0, CountLinesModel::Item);
    // The details write the system quantity in the plain form, 12.0, where the table has 12.00.
    EXPECT_EQ(view->details_texts()[1], "Sistemska: 12.0");
}

TEST_F(CountView, TypedCountedQuantityIsStoredOnEnterAndOnLeavingTheBox)
{
    TransactionGuard transaction(t.db());
    // Two receipts at different prices make the valuation visible. A surplus is priced at their
    // average, (2 + 4) / 2 = 3, so the 1.5 found above the book quantity is worth 4.50.
    t.add_layer(item, wh, QVariant(), QVariant(), 10, 2);
    t.add_layer(item, wh, QVariant(), QVariant(), 10, 4);
    add_count("POP-1", {{12, 12}, {5, 5}});
    transaction.commit();
    open_view();
    select_count("POP-1");

    click_cell(0, CountLinesModel::CountedQty);
    QDoubleSpinBox* box = open_box();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->maximum(), 999999);
    EXPECT_EQ(box->decimals(), 2);
    // Selecting everything makes the typed number replace the 12.00 shown, instead of being
    // inserted into it.
    box->selectAll();
    QTest::keyClicks(box, "13.5");
    // The details follow the box while it is typed, the stored line does not.
    EXPECT_EQ(view->details_texts()[2], "Zatečena: 13.50");
    EXPECT_DOUBLE_EQ(line(line_id_of(0)).real("counted_qty"), 12);
    QTest::keyClick(box, Qt::Key_Return);
    // The next box is opened by a queued call, so looking for it without this would find the old
    // box or none.
    settle();
    // Enter goes on to the next line's box.
    EXPECT_NE(open_box(), nullptr);
    EXPECT_EQ(table().currentIndex().row(), 1);
    EXPECT_DOUBLE_EQ(line(line_id_of(0)).real("counted_qty"), 13.5);
    EXPECT_DOUBLE_EQ(line(line_id_of(0)).real("variance_qty"), 1.5);
    EXPECT_DOUBLE_EQ(line(line_id_of(0)).real("variance_value"), 4.5);
    EXPECT_EQ(row_texts(0).mid(4), QStringList({"13.50", "+1.50", "+4.50"}));
    EXPECT_EQ(view->details_texts()[0], "Artikal: A100 - Vijak");  // the details follow the line now current
    EXPECT_EQ(view->details_texts()[3], "Razlika: 0.00");

    // Leaving the box for another cell stores as well (the second line's box is open now).
    box = open_box();
    ASSERT_NE(box, nullptr);
    box->selectAll();
    QTest::keyClicks(box, "4.75");
    click_cell(0, CountLinesModel::Item);
    settle();
    // The item column has no editor, so once the events have run no box may be left open.
    EXPECT_EQ(open_box(), nullptr);
    EXPECT_DOUBLE_EQ(line(line_id_of(1)).real("counted_qty"), 4.75);
    // A shortage is worth the layers it would take, oldest first: 0.25 at 2.
    EXPECT_EQ(row_texts(1).mid(4), QStringList({"4.75", "-0.25", "-0.50"}));
    // Storing a counted quantity is silent: neither Return nor leaving the box may bring up a
    // message.
    EXPECT_EQ(prompts.seen.size(), 0u) << prompts.texts().join("\n").toStdString();
}

TEST_F(CountView, CalculateRecomputesEveryRowFromItsBox)
{
    t.add_layer(item, wh, QVariant(), QVariant(), 10, 2);
    add_count("POP-1", {{12, 12}, {5, 5}});
    add_count("POP-EMPTY", {}, false, QDate(2020, 1, 1));
    open_view();
    select_count("POP-1");
    // Changes only the number held for the row, as typing without confirming would. The stored
    // lines still say 12 and 5, and the button has to save the new figures and recompute from
    // them.
    model().set_box_value(0, 10);
    model().set_box_value(1, 8);
    view->button("calculate")->click();
    EXPECT_EQ(prompts.last().title, "Uspeh");
    EXPECT_EQ(prompts.last().text, "Razlike su izračunate!");
    // 10 - 12 = -2 at the price of 2 is -4.00, and 8 - 5 = +3 at the same price is +6.00.
    EXPECT_EQ(row_texts(0).mid(5), QStringList({"-2.00", "-4.00"}));
    EXPECT_EQ(row_texts(1).mid(5), QStringList({"+3.00", "+6.00"}));
    EXPECT_DOUBLE_EQ(line(line_id_of(1)).real("counted_qty"), 8);

    // A count without lines is still calculated with the usual message, unlike the case below,
    // where no count is selected at all.
    select_count("POP-EMPTY");
    view->button("calculate")->click();
    EXPECT_EQ(prompts.last().text, "Razlike su izračunate!");

    view->count_list()->setCurrentIndex(0);
    // The number of prompts is compared, because looking at the last one alone would not reveal
    // the same message shown again.
    const std::size_t before = prompts.seen.size();
    view->button("calculate")->click();
    EXPECT_EQ(prompts.seen.size(), before);  // no count: nothing at all
    view->button("refresh_system_qty")->click();
    EXPECT_EQ(prompts.last().text, "Izaberite popis!");
    // The refresh really reads the stock again and recomputes.
    select_count("POP-1");
    // Both lines stand for the item without location or lot, of which 10 are in stock. Their
    // system quantities of 12 and 5 therefore both become 10, and the first line, counted as 10,
    // is left without a variance. Pressing again finds nothing to change.
    view->button("refresh_system_qty")->click();
    EXPECT_EQ(prompts.last().title, "Informacija");
    EXPECT_EQ(prompts.last().text, "Sistemske količine su osvežene. Promenjeno stavki: 2.");
    EXPECT_DOUBLE_EQ(line(line_id_of(0)).real("system_qty"), 10);
    EXPECT_EQ(row_texts(0).mid(3), QStringList({"10.00", "10.00", "0.00", "0.00"}));
    view->button("refresh_system_qty")->click();
    EXPECT_EQ(prompts.last().text, "Sistemske količine su već ažurne.");
}

// Stock received while the count is open marks its line; closing lists it and offers to read
// the stock again first.
TEST_F(CountView, StockMovedDuringTheCountIsCaughtOnClosing)
{
    TransactionGuard transaction(t.db());
    t.add_layer(item, wh, loc, QVariant(), 80, 2);
    // The lines are to come from the stock, so the layer has to exist by now. The result is one
    // line of 80 at location A1.
    const qint64 count_id = create_count(t.db(), {"POP-1", wh, QDate(2024, 3, 5), false, true});
    transaction.commit();
    open_view();
    select_count("POP-1");
    model().set_box_value(0, 75);
    EXPECT_FALSE(model().outdated(0));

    // Arrives after the count took its figure: the line says 80 while the stock is now 90.
    t.add_layer(item, wh, loc, QVariant(), 10, 2);
    // The first answer confirms the closing and the second declines the refresh. That stops the
    // closing altogether, so the count stays open and its line is marked as outdated.
    prompts.answers = {true, false};
    view->button("close_count")->click();
    ASSERT_EQ(prompts.seen.size(), 2u) << prompts.texts().join("\n").toStdString();
    EXPECT_EQ(prompts.seen[1].title, "Zastarele stavke");
    EXPECT_EQ(prompts.seen[1].text, "Zalihe su se promenile tokom popisa kod ovih stavki:\n"
                                    "- A100 (A1): sistemska 80.00, sada 90.00\n\n"
                                    "Da li da osvežim sistemske količine i nastavim?");
    EXPECT_EQ(status_of(count_id), "OPEN");
    EXPECT_TRUE(model().outdated(0));
    EXPECT_EQ(model().index(0, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(0xfd, 0xeb, 0xd0));

    // Emptied so that the positions below refer to this attempt alone. With both answers yes the
    // system quantity becomes 90, and against the 75 counted an exit brings the stock down to 75.
    prompts.seen.clear();
    prompts.answers = {true, true};
    view->button("close_count")->click();
    ASSERT_EQ(prompts.seen.size(), 3u) << prompts.texts().join("\n").toStdString();
    EXPECT_TRUE(prompts.seen[2].text.startsWith("Dokumenti su kreirani: EXIT IZ-"))
        << prompts.seen[2].text.toStdString();
    EXPECT_EQ(status_of(count_id), "CLOSED");
    EXPECT_DOUBLE_EQ(place_stock_quantity(t.db(), item, wh, loc, QString()), 75);
}

// A blind count's untouched lines are named on closing; counting them as 0 is a choice.
TEST_F(CountView, ClosingABlindCountAsksAboutUncountedLines)
{
    TransactionGuard transaction(t.db());
    t.add_layer(item, wh, loc, QVariant(), 6, 2);
    // A blind count takes its lines from the stock like any other but leaves the counted quantity
    // empty, so a line nobody has touched can be recognised on closing.
    const qint64 count_id = create_count(t.db(), {"POP-1", wh, QDate(2024, 3, 5), true, true});
    transaction.commit();
    open_view();
    select_count("POP-1");
    EXPECT_EQ(model().cell_text(0, CountLinesModel::CountedQty), "");
    // Agrees to close but not to treat the empty line as 0, which has to leave the count open.
    prompts.answers = {true, false};
    view->button("close_count")->click();
    EXPECT_EQ(prompts.last().title, "Neprebrojane stavke");
    EXPECT_EQ(prompts.last().text, "Nije prebrojano stavki: 1.\nDa li da se računaju kao 0 (ništa nije zatečeno)?");
    EXPECT_FALSE(prompts.last().default_yes);  // every question before closing defaults to No
    EXPECT_EQ(status_of(count_id), "OPEN");
    // Agreeing to both counts the line as 0, so all 6 pieces are issued and none remain at that
    // place.
    prompts.answers = {true, true};
    view->button("close_count")->click();
    EXPECT_EQ(status_of(count_id), "CLOSED");
    EXPECT_DOUBLE_EQ(place_stock_quantity(t.db(), item, wh, loc, QString()), 0);
}

TEST_F(CountView, LinesAreAddedEditedAndDeletedThroughTheDialog)
{
    const qint64 other = t.add_item("B200", "Matica");
    // Gives the item to be added a stock of 7 at the price of 3, under exactly the location and
    // lot that are chosen in the dialog below.
    t.add_layer(other, wh, loc, "L1", 7, 3);
    add_count("POP-1", {{4, 4}});
    open_view();

    view->button("add_line")->click();
    EXPECT_EQ(prompts.last().title, "Upozorenje");
    EXPECT_EQ(prompts.last().text, "Prvo izaberite popis!");

    select_count("POP-1");
    QString seen_title;
    // One runner serves both dialogs and tells them apart by their title: adding fills in the
    // whole line, editing changes only the quantity. Saving ends the dialog, and its result is
    // handed back to the view as a normal run would do.
    view->set_dialog_runner([&](QDialog& dialog) {
        auto& line_dialog = dynamic_cast<CountLineDialog&>(dialog);
        seen_title = dialog.windowTitle();
        if (seen_title == "Dodaj stavku") {
            line_dialog.item_combo()->setCurrentIndex(line_dialog.item_combo()->findData(other));
            // Index 1 is location A1, as the row compared below confirms.
            line_dialog.location_combo()->setCurrentIndex(1);
            QTest::keyClicks(line_dialog.lot_field(), "L1");
            // The system quantity is looked up while the dialog is still open, once item, location
            // and lot together name a place.
            EXPECT_EQ(line_dialog.system_qty_label()->text(), "7.00");
            line_dialog.counted_box()->setValue(9);
        } else {
            line_dialog.counted_box()->setValue(2);
        }
        line_dialog.save_button()->click();
        return dialog.result();
    });
    view->button("add_line")->click();
    EXPECT_EQ(seen_title, "Dodaj stavku");
    EXPECT_EQ(notes.last(), "Stavka je dodata!");
    ASSERT_EQ(model().rowCount(), 2);
    // 9 counted against 7 is +2.00, and at the layer's price of 3 it is worth +6.00.
    EXPECT_EQ(row_texts(1), QStringList({"B200 - Matica", "A1", "L1", "7.00", "9.00", "+2.00", "+6.00"}));

    click_line_button(0, true);
    EXPECT_EQ(seen_title, "Uredi stavku");
    EXPECT_EQ(notes.last(), "Stavka je ažurirana!");
    // 2 counted against 4 is a shortage of 2. Its value is 0.00 because this item has no stock
    // layer.
    EXPECT_EQ(row_texts(0).mid(3), QStringList({"4.00", "2.00", "-2.00", "0.00"}));

    // Answers no first, which has to leave both lines; only the second click, answered yes,
    // removes one.
    prompts.answers = {false};
    click_line_button(1, false);
    EXPECT_EQ(prompts.last().kind, Kind::Question);
    EXPECT_EQ(prompts.last().title, "Potvrda");
    EXPECT_EQ(prompts.last().text, "Da li ste sigurni da želite da obrišete?");
    EXPECT_EQ(model().rowCount(), 2);
    prompts.answers = {true};
    click_line_button(1, false);
    EXPECT_EQ(prompts.last().title, "Uspeh");
    EXPECT_EQ(prompts.last().text, "Stavka popisa je obrisana.");
    EXPECT_EQ(model().rowCount(), 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM inventory_lines"), 1);
}

// What a closed count allows, control by control, and what the guards answer.
TEST_F(CountView, LockingFollowsTheCountsState)
{
    add_count("POP-OPEN", {{4, 4}});
    // A closed count that still has a variance, 6 against 4, so that there would be something to
    // recompute or post if a guard let it through.
    const qint64 closed = add_count("POP-CLOSED", {{4, 6}});
    mark_count_closed(t.db(), closed);
    open_view();

    struct State {
        const char* count;  // nullptr: no count selected
        bool editing;
        bool unlock;
    };
    // The closed count comes last on purpose, because it stays selected for the checks after the
    // loop. With no count selected the editing buttons remain enabled and the actions themselves
    // have to refuse.
    for (const State& s :
         {State{nullptr, true, false}, State{"POP-OPEN", true, false}, State{"POP-CLOSED", false, true}}) {
        SCOPED_TRACE(s.count == nullptr ? "no count" : s.count);
        if (s.count == nullptr) {
            view->count_list()->setCurrentIndex(0);
        } else {
            select_count(s.count);
        }
        for (const char* name : {"add_line", "calculate", "refresh_system_qty", "close_count", "create_correction"}) {
            EXPECT_EQ(view->button(name)->isEnabled(), s.editing) << name;
        }
        EXPECT_EQ(view->button("unlock_count")->isEnabled(), s.unlock);
        for (const char* name : {"delete_count", "export", "new_count"}) {
            EXPECT_TRUE(view->button(name)->isEnabled()) << name;
        }
        EXPECT_TRUE(view->count_list()->isEnabled());
        // Without a selected count the table has no rows, and so no cell whose flags could be
        // asked for.
        if (model().rowCount() > 0) {
            EXPECT_EQ((model().flags(model().index(0, CountLinesModel::CountedQty)) & Qt::ItemIsEditable) != 0,
                      s.editing);
        }
    }

    // In the closed count neither the box nor the line buttons react, and the guards say why.
    EXPECT_EQ(view->status_label()->text(), "Zatvoren");
    EXPECT_TRUE(view->status_label()->styleSheet().contains("#e74c3c"));
    // Any dialog opened from here on fails the test.
    view->set_dialog_runner([](QDialog&) {
        ADD_FAILURE() << "a dialog opened for a closed count";
        return int(QDialog::Rejected);
    });
    click_cell(0, CountLinesModel::CountedQty);
    EXPECT_EQ(open_box(), nullptr);
    click_line_button(0, true);
    click_line_button(0, false);
    EXPECT_TRUE(prompts.seen.empty());
    // Goes straight to the model, past the table and its flags. The model has to refuse as well,
    // so the stored quantity stays 6.
    model().setData(model().index(0, CountLinesModel::CountedQty), 99.0);
    EXPECT_DOUBLE_EQ(t.db()
                         .execute_query("SELECT counted_qty FROM inventory_lines WHERE count_id = ?", {closed})
                         .front()
                         .real("counted_qty"),
                     6);

    // These are called directly because a disabled button does not react to a click. The actions
    // have to check the state themselves and say why they refuse.
    view->add_count_line();
    EXPECT_EQ(prompts.last().text, "Popis je zaključan (Zatvoren) i ne može se menjati!");
    view->delete_count_line(line_id_of(0));
    EXPECT_EQ(prompts.last().text, "Popis je zaključan (Zatvoren) i ne može se menjati!");
    view->calculate_variances();
    EXPECT_EQ(prompts.last().title, "Info");
    EXPECT_EQ(prompts.last().text, "Popis je zatvoren. Nije moguće preračunavati razlike.");
    view->create_correction();
    EXPECT_EQ(prompts.last().text, "Popis je zaključan (Zatvoren). Za novu korekciju otključajte popis.");
    view->close_count();
    EXPECT_EQ(prompts.last().text, "Popis je već finalizovan!");
    // One line in each count: neither the delete button nor the direct call removed anything.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM inventory_lines"), 2);
}

TEST_F(CountView, NewCountIsCreatedAndSelected)
{
    // The stock from which the new count gets its single line, 6 at A1.
    t.add_layer(item, wh, loc, QVariant(), 6, 2);
    add_count("POP-OLD", {}, false, QDate(2020, 1, 1));
    open_view();
    view->set_dialog_runner([&](QDialog& dialog) {
        auto& count_dialog = dynamic_cast<InventoryCountDialog&>(dialog);
        EXPECT_EQ(dialog.windowTitle(), "Novi popis");
        // The spaces around the number have to be dropped, as the status note and the list both
        // show it without them.
        count_dialog.number_field()->setText("  POP-NEW  ");
        count_dialog.save_button()->click();
        return dialog.result();
    });
    view->button("new_count")->click();
    EXPECT_EQ(notes.last(), "Popis je kreiran! (POP-NEW)");
    // The placeholder, the old count and the new one.
    EXPECT_EQ(view->count_list()->count(), 3);
    // The new count is the one shown.
    EXPECT_TRUE(view->count_list()->currentText().startsWith("POP-NEW - Otvoren ("))
        << view->count_list()->currentText().toStdString();
    ASSERT_EQ(model().rowCount(), 1);
    // A count that is not blind starts with the counted quantity equal to the system one, so there
    // is no variance yet.
    EXPECT_EQ(row_texts(0), QStringList({"A100 - Vijak", "A1", "", "6.00", "6.00", "0.00", "0.00"}));
}

// "Kreiraj korekciju" first, then closing: closing posts only what is still missing, and says so.
TEST_F(CountView, ClosingAfterACorrectionPostsNothingTwice)
{
    TransactionGuard transaction(t.db());
    t.add_layer(item, wh, QVariant(), QVariant(), 10, 2);
    t.add_layer(item, wh, loc, QVariant(), 10, 2);
    // The item has one line without location, 12 against 10, and gets another at A1, 7 against 10.
    // A surplus of 2 and a shortage of 3 call for one entry and one exit.
    const qint64 count_id = add_count("POP-1", {{10, 12}});
    t.db().execute_query(
        "INSERT INTO inventory_lines (count_id, item_id, loc_id, system_qty, counted_qty) VALUES (?, ?, ?, 10, 7)",
        {count_id, item, loc});
    transaction.commit();
    open_view();
    select_count("POP-1");

    view->button("create_correction")->click();
    const auto documents = count_correction_documents(t.db(), count_id);
    ASSERT_EQ(documents.size(), 2u);
    EXPECT_EQ(prompts.last().title, "Uspeh");
    EXPECT_EQ(prompts.last().text,
              QStringLiteral("Dokumenti su kreirani: ENTRY %1, EXIT %2").arg(documents[0].doc_no, documents[1].doc_no));
    EXPECT_EQ(status_of(count_id), "OPEN");

    // The first correction has covered both variances while the count stayed open, so a second
    // press finds nothing left to post.
    view->button("create_correction")->click();
    EXPECT_EQ(prompts.last().kind, Kind::Information);
    EXPECT_EQ(prompts.last().text, "Nema novih razlika za knjiženje");

    prompts.seen.clear();
    // One answer is enough: the stored figures need no further question, and what follows the
    // confirmation is a message.
    prompts.answers = {true};
    view->button("close_count")->click();
    ASSERT_EQ(prompts.seen.size(), 2u) << prompts.texts().join("\n").toStdString();
    EXPECT_EQ(prompts.seen[0].title, "Finalizuj popis");
    EXPECT_EQ(prompts.seen[0].text, "Da li ste sigurni da želite da finalizujete ovaj popis?\n"
                                    "Ovo će kreirati dokumente ulaza i izlaza i zatvoriti popis.");
    EXPECT_EQ(prompts.seen[1].title, "Uspeh");
    EXPECT_EQ(prompts.seen[1].text, "Nema novih razlika za knjiženje");
    // Still the two documents of the first correction. The stock is 20 + 2 - 3 = 19; posted twice
    // it would have come to 18.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM documents"), 2);
    EXPECT_DOUBLE_EQ(t.db().execute_query("SELECT SUM(qty_in - qty_out) FROM stock_layers").front().value(0).toDouble(),
                     19);
    EXPECT_EQ(status_of(count_id), "CLOSED");
    // Closing also drops the selection, so the table is empty and the label is back at its initial
    // text.
    EXPECT_FALSE(view->current_count_id());
    EXPECT_EQ(model().rowCount(), 0);
    EXPECT_EQ(view->status_label()->text(), "Nema aktivnog popisa");
}

TEST_F(CountView, ClosingStoresTheTableAndPosts)
{
    TransactionGuard transaction(t.db());
    t.add_layer(item, wh, QVariant(), QVariant(), 10, 2);
    const qint64 count_id = add_count("POP-1", {{10, 10}});
    transaction.commit();
    open_view();
    select_count("POP-1");
    const qint64 line_id = line_id_of(0);
    model().set_box_value(0, 4);  // typed, never stored

    // Declining must store nothing, so the line still says 10. The typed 4 has to remain in the
    // table, though, because the next attempt posts it.
    prompts.answers = {false};
    view->button("close_count")->click();
    EXPECT_EQ(status_of(count_id), "OPEN");
    EXPECT_DOUBLE_EQ(line(line_id).real("counted_qty"), 10);

    prompts.seen.clear();
    prompts.answers = {true};
    view->button("close_count")->click();
    ASSERT_EQ(prompts.seen.size(), 2u) << prompts.texts().join("\n").toStdString();
    EXPECT_TRUE(prompts.seen[1].text.startsWith("Dokumenti su kreirani: EXIT IZ-"));
    EXPECT_EQ(status_of(count_id), "CLOSED");
    // 10 in stock less the 4 counted gives an exit of 6, so the posting used the typed figure and
    // not the stored one.
    EXPECT_DOUBLE_EQ(t.db().execute_query("SELECT qty FROM doc_lines").front().real("qty"), 6);
    EXPECT_DOUBLE_EQ(line(line_id).real("counted_qty"), 4);
}

TEST_F(CountView, ClosingGuards)
{
    const qint64 empty = add_count("POP-EMPTY", {});
    add_count("POP-SAME", {{3, 3}}, false, QDate(2020, 1, 1));
    // Makes the stock agree with the 3 recorded in the count, so no question about outdated lines
    // comes between the confirmation and the result.
    t.add_layer(item, wh, QVariant(), QVariant(), 3, 2);
    open_view();
    view->button("close_count")->click();
    EXPECT_EQ(prompts.last().text, "Izaberite popis!");
    select_count("POP-EMPTY");
    view->button("close_count")->click();
    EXPECT_EQ(prompts.last().text, "Popis nema stavki!");
    EXPECT_EQ(status_of(empty), "OPEN");

    // Closed behind the view's back: the stored status refuses as well.
    mark_count_closed(t.db(), empty);
    view->button("close_count")->click();
    EXPECT_EQ(prompts.last().text, "Popis je već finalizovan!");

    // Nothing to post still closes.
    select_count("POP-SAME");
    prompts.seen.clear();
    prompts.answers = {true};
    view->button("close_count")->click();
    ASSERT_EQ(prompts.seen.size(), 2u);
    EXPECT_EQ(prompts.seen[1].title, "Uspeh");
    EXPECT_EQ(prompts.seen[1].text, "Nema novih razlika za knjiženje");
    // Two are closed: one directly in the database, the other through the view although it had
    // nothing to post.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM inventory_counts WHERE status = 'CLOSED'"), 2);
}

// Part of the issue: a failed posting does not close the count.
TEST_F(CountView, AFailedPostingLeavesTheCountOpen)
{
    TransactionGuard transaction(t.db());
    t.add_layer(item, wh, QVariant(), QVariant(), 10, 2);
    const qint64 count_id = add_count("POP-1", {{10, 12}});
    // Makes inserts into documents fail, so the posting breaks only after the user has agreed to
    // close. It is created once the count and its stock are in place.
    t.db().execute_query(
        "CREATE TRIGGER refuse BEFORE INSERT ON documents BEGIN SELECT RAISE(ABORT, 'posting refused'); END");
    transaction.commit();
    open_view();
    select_count("POP-1");
    prompts.answers = {true};
    view->button("close_count")->click();
    EXPECT_EQ(prompts.last().kind, Kind::Critical);
    EXPECT_EQ(prompts.last().title, "Greška");
    EXPECT_EQ(prompts.last().text, "Greška pri kreiranju korekcije: Podaci nisu ispravni.");  // by its kind
    // The user must not be told that the count was finalised when the posting did not happen.
    EXPECT_FALSE(prompts.texts().join("\n").contains("finalizovan"));
    EXPECT_EQ(status_of(count_id), "OPEN");
    // The count stays selected and its button enabled, so the closing can be tried again from
    // where the user stands.
    EXPECT_EQ(view->current_count_id(), count_id);
    EXPECT_EQ(view->status_label()->text(), "Otvoren");
    EXPECT_TRUE(view->button("close_count")->isEnabled());
}

TEST_F(CountView, UnlockingReopensAClosedCount)
{
    const qint64 count_id = add_count("POP-1", {{3, 3}});
    open_view();
    // Called directly, because the unlock button is disabled unless a closed count is selected.
    view->unlock_count();
    EXPECT_EQ(prompts.last().text, "Izaberite popis!");
    select_count("POP-1");
    view->unlock_count();
    EXPECT_EQ(prompts.last().title, "Info");
    EXPECT_EQ(prompts.last().text, "Popis je već otvoren!");

    // Closes the count without going through the view, which then has to reload the list to show
    // the unlock button as available.
    mark_count_closed(t.db(), count_id);
    view->load_counts();
    select_count("POP-1");
    prompts.answers = {false};
    view->button("unlock_count")->click();
    EXPECT_EQ(prompts.last().title, "Otključaj popis");
    EXPECT_EQ(prompts.last().text, "Da li ste sigurni da želite da otključate (ponovo otvorite) ovaj popis?\n\n"
                                   "Nakon otključavanja, možete dodavati i menjati stavke.");
    EXPECT_EQ(status_of(count_id), "CLOSED");
    prompts.answers = {true};
    view->button("unlock_count")->click();
    EXPECT_EQ(prompts.last().text, "Popis je otključan i ponovo otvoren!");
    EXPECT_EQ(status_of(count_id), "OPEN");
    // Reopening has to clear the closing date along with the status.
    EXPECT_FALSE(get_count(t.db(), count_id)->date_close.isValid());
    // The list is loaded again with nothing selected, so the count has to be chosen once more
    // before its buttons can be checked.
    EXPECT_EQ(view->status_label()->text(), "Nema aktivnog popisa");
    select_count("POP-1");
    EXPECT_TRUE(view->button("add_line")->isEnabled());
    EXPECT_FALSE(view->button("unlock_count")->isEnabled());
}

TEST_F(CountView, DeletingAClosedCountReturnsItsStock)
{
    TransactionGuard transaction(t.db());
    const qint64 older = t.add_layer(item, wh, QVariant(), QVariant(), 5, 2, 0, 9);
    const qint64 newer = t.add_layer(item, wh, QVariant(), QVariant(), 5, 2, 0, 3);
    // 3 counted against 10 is a shortage of 7, more than either layer holds: 5 come from the older
    // one and 2 from the newer. The deletion therefore has to give stock back to both.
    const qint64 count_id = add_count("POP-1", {{10, 3}});
    transaction.commit();
    open_view();
    select_count("POP-1");
    prompts.answers = {true};
    view->close_count();
    ASSERT_EQ(status_of(count_id), "CLOSED");
    const auto documents = count_correction_documents(t.db(), count_id);
    ASSERT_EQ(documents.size(), 1u);

    // Closing has dropped the selection, so this first press only asks for a count to be chosen.
    view->button("delete_count")->click();
    EXPECT_EQ(prompts.last().text, "Izaberite popis za brisanje!");
    select_count("POP-1");
    prompts.seen.clear();
    prompts.answers = {true};
    view->button("delete_count")->click();
    ASSERT_EQ(prompts.seen.size(), 2u) << prompts.texts().join("\n").toStdString();
    EXPECT_EQ(prompts.seen[0].title, "Potvrda");
    EXPECT_FALSE(prompts.seen[0].default_yes);
    // The question says that the stock will change.
    EXPECT_EQ(prompts.seen[0].text,
              "Da li ste sigurni da želite da obrišete?:\n\nBroj dokumenta: POP-1\nStatus: Zatvoren\n\n"
              "Ovo će obrisati:\n• Popis\n• Sve stavke popisa\n• Dokumente korekcije: "
                  + documents[0].doc_no
                  + "\n\nDokumenti korekcije će biti poništeni i zalihe će se promeniti.\n\n"
                    "OVA AKCIJA SE NE MOŽE PONIŠTITI!");
    EXPECT_EQ(prompts.seen[1].title, "Uspeh");
    EXPECT_EQ(prompts.seen[1].text, "Popis POP-1 je obrisan!");
    // Both layers have to look as they did before the correction, with nothing issued and no link
    // to the line that took from them.
    for (const qint64 id : {older, newer}) {
        const Row layer =
            t.db().execute_query("SELECT qty_out, source_line_id FROM stock_layers WHERE id = ?", {id}).front();
        EXPECT_DOUBLE_EQ(layer.real("qty_out"), 0);
        EXPECT_TRUE(layer.is_null("source_line_id"));
    }
    for (const char* table : {"documents", "doc_lines", "stock_consumptions", "inventory_lines", "inventory_counts"}) {
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))), 0) << table;
    }
    // The two receipts are what remains: undoing the correction neither removes stock that was
    // there before nor adds a layer for what comes back.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM stock_layers"), 2);
    EXPECT_FALSE(view->current_count_id());
    EXPECT_EQ(combo_texts(view->count_list()), QStringList{"-- Izaberi popis --"});
    EXPECT_EQ(view->status_label()->text(), "Nema aktivnog popisa");
}

TEST_F(CountView, ADeletionThatCannotReverseKeepsTheCount)
{
    // Found 4 where the books had none, so the posted correction brings in the only stock layer of
    // this test.
    const qint64 count_id = add_count("POP-1", {{0, 4}});
    post_count_correction(t.db(), count_id);
    // Another exit has since issued what the correction brought in.
    const qint64 doc = t.db().execute_insert(
        "INSERT INTO documents (doc_type, doc_no, date, wh_from) VALUES ('EXIT', 'IZ-X', '2024-01-01T00:00:00', ?)",
        {wh});
    const qint64 line_id =
        t.db().execute_insert("INSERT INTO doc_lines (doc_id, item_id, qty) VALUES (?, ?, 1)", {doc, item});
    // Needs no condition, because the correction's layer is the only one. One of its 4 pieces now
    // counts as issued by IZ-X, so the receipt can no longer be undone.
    t.db().execute_query("UPDATE stock_layers SET qty_out = 1, source_line_id = ?", {line_id});
    open_view();
    select_count("POP-1");
    prompts.answers = {true};
    view->button("delete_count")->click();
    EXPECT_EQ(prompts.last().kind, Kind::Critical);
    // Named by its number, without the engine's words.
    EXPECT_TRUE(QRegularExpression("^Greška pri brisanju: Dokument UL-\\S+ se ne može poništiti: zalihe koje je "
                                   "uneo su u međuvremenu korišćene\\.$")
                    .match(prompts.last().text)
                    .hasMatch())
        << prompts.last().text.toStdString();
    // The refused deletion must leave the count both in the database and selected in the view.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM inventory_counts"), 1);
    EXPECT_EQ(view->current_count_id(), count_id);
}

TEST_F(CountView, ExportWritesTheTableAsShown)
{
    TransactionGuard transaction(t.db());
    t.add_layer(item, wh, QVariant(), QVariant(), 10, 2);
    // The count is blind, so the table on the screen hides the system quantities that the file has
    // to contain. Both lines have a surplus of 3, worth 6 at the price of 2.
    add_count("POP-1", {{247, 250}, {0, 3}}, true);
    add_count("POP-EMPTY", {}, false, QDate(2020, 1, 1));
    transaction.commit();
    open_view();

    view->button("export")->click();
    EXPECT_EQ(prompts.last().text, "Izaberite popis za izvoz!");
    // Without a count the export is refused before any file dialog is opened.
    EXPECT_EQ(prompts.count(Kind::SaveFile), 0u);

    const QString path = t.file("popis.xlsx");
    select_count("POP-EMPTY");
    // The file dialog comes first and the empty count is refused after it. That uses up the queued
    // name, so the next export finds none and counts as cancelled.
    prompts.files = {path};
    view->button("export")->click();
    EXPECT_EQ(prompts.count(Kind::SaveFile), 1u);
    EXPECT_EQ(prompts.last().text, "Nema podataka za izvoz!");
    EXPECT_FALSE(QFile::exists(path));

    select_count("POP-1");
    view->button("export")->click();  // cancelled: nothing at all
    EXPECT_FALSE(QFile::exists(path));
    // Refers to an entry of prompts.seen, so it is read here, before the next export records
    // further prompts.
    const prompts::Request& dialog = prompts.seen.back();
    EXPECT_EQ(dialog.kind, Kind::SaveFile);
    EXPECT_EQ(dialog.title, "Izvezi u Excel");
    // The name carries the count's number followed by eight and six digits that change from run to
    // run, so only their pattern is compared.
    EXPECT_TRUE(QRegularExpression("^popis_POP-1_\\d{8}_\\d{6}\\.xlsx$").match(dialog.directory).hasMatch())
        << dialog.directory.toStdString();
    EXPECT_EQ(dialog.filter, "Excel Files (*.xlsx);;All Files (*.*)");

    prompts.files = {path};
    view->button("export")->click();
    EXPECT_EQ(prompts.last().title, "Uspeh");
    EXPECT_EQ(prompts.last().text, "Podaci su izveženi u:\n" + path);
    const XlsxTable table = read_xlsx(path);
    EXPECT_EQ(table.header, QStringList({"Artikal", "Lokacija", "Lot", "Sistemska količina", "Zatečena količina",
                                         "Razlika", "Vrednost razlike"}));
    ASSERT_EQ(table.records.size(), 2u);
    // A blind count gives out its system quantities, a zero too, as numbers.
    EXPECT_EQ(table.records[0].cells[0].toString(), "A100 - Vijak");
    // A missing location leaves the cell without a value.
    EXPECT_FALSE(table.records[0].cells[1].isValid());
    // Whole numbers come back from the reader as integers, hence the type of the expected values.
    EXPECT_EQ(table.records[0].cells[3], QVariant(qlonglong(247)));
    EXPECT_EQ(table.records[0].cells[4], QVariant(qlonglong(250)));
    EXPECT_EQ(table.records[0].cells[5], QVariant(qlonglong(3)));
    EXPECT_EQ(table.records[0].cells[6], QVariant(qlonglong(6)));
    EXPECT_EQ(table.records[1].cells[3], QVariant(qlonglong(0)));
    EXPECT_EQ(table.records[1].cells[4], QVariant(qlonglong(3)));

    // The figures are numbers that look as the table shows them, and the value column adds up.
    if (openpyxl::available()) {
        const auto rows = openpyxl::read_sheet(path);
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_EQ(rows[1][3].format, "0.00");
        EXPECT_EQ(rows[1][4].format, "0.00");
        EXPECT_EQ(rows[1][5].format, "+0.00;-0.00;0.00");
        // Adds up the value column as a spreadsheet would, which works only if the cells hold
        // numbers and not text. The two surpluses of 6 give 12.
        double value_sum = 0;
        for (std::size_t r = 1; r < rows.size(); ++r) {
            for (int c = 3; c <= 6; ++c) {
                EXPECT_EQ(rows[r][static_cast<std::size_t>(c)].kind, "number") << r << "," << c;
            }
            value_sum += rows[r][6].number;
        }
        EXPECT_DOUBLE_EQ(value_sum, 6 + 3 * 2);
    }
}

TEST(CountViewInMainWindow, StandsAtIndexTwo)
{
    QTemporaryDir dir;
    MainWindow window(dir.filePath("tarvo_ims.db"));
    // The position itself is checked: a view put in front of this one would shift it and fail
    // here.
    EXPECT_EQ(window.view_stack()->widget(2), window.inventory_view());
    EXPECT_NE(qobject_cast<InventoryCountWidget*>(window.view_stack()->widget(2)), nullptr);
}

// A count done from the keyboard and the scanner: counted quantities typed one line after the
// other with Enter and Tab, scans that add up, a search and a sort of the lines, the totals,
// and the closing question defaulting to No.
TEST_F(CountView, TypedAndScannedLineAfterLine)
{
    TransactionGuard transaction(t.db());
    const qint64 nut = t.add_item("B200", "Matica");
    const qint64 washer = t.add_item("C300", "Podloska");
    // The barcode is written directly so that scans can find B200. The other two items are reached
    // by typing or by label.
    t.db().execute_query("UPDATE items SET barcode = '8600123456789' WHERE id = ?", {nut});
    // Stock for three lines of different kinds: 10 of A100 as lot K7 at A1 for 2 each, then 4 of
    // B200 and 6 of C300 without location for 1 each.
    t.add_layer(item, wh, loc, "K7", 10, 2);
    t.add_layer(nut, wh, QVariant(), QVariant(), 4, 1);
    t.add_layer(washer, wh, QVariant(), QVariant(), 6, 1);
    create_count(t.db(), {"POP-K", wh, QDate(2024, 3, 5), true, true});
    transaction.commit();
    open_view();
    // Typed keys go to whatever holds the focus, so the view has to be the active window.
    typing::show_active(view.get());
    select_count("POP-K");
    ASSERT_EQ(model().rowCount(), 3);

    // Three counts typed, each Enter (or Tab) going on to the next line's box.
    click_cell(0, CountLinesModel::CountedQty);
    // Gives the click time to open the box before the first key is sent.
    typing::settle();
    // No click is needed between the quantities, because each confirmation opens the box of the
    // next line. Down the table the lines are A100, B200 and C300.
    typing::keys("7");
    typing::key(Qt::Key_Return);
    typing::keys("2");
    typing::key(Qt::Key_Tab);
    typing::keys("5");
    typing::key(Qt::Key_Return);
    // Keyed by item code, so the check does not depend on the order in which the lines are read.
    std::map<QString, double> counted;
    for (const Row& row :
         t.db().execute_query("SELECT i.code, l.counted_qty FROM inventory_lines l JOIN items i ON i.id = l.item_id")) {
        counted[row.text("code")] = row.real("counted_qty");
    }
    EXPECT_EQ(counted, (std::map<QString, double>{{"A100", 7}, {"B200", 2}, {"C300", 5}}));

    // Scans: a label adds its quantity at its place, a barcode one piece on its item's line.
    QLineEdit* scan = view->line_tools()->scan_field();
    scan->setFocus(Qt::TabFocusReason);
    // The label names the place of the first line, so its 2.50 is added to the 7 typed there and
    // gives 9.50.
    typing::scan(tarvo::generate_label_data({"A100 - Vijak", "Glavno", "A1", "K7", "2.50"}));
    EXPECT_EQ(notes.last(), "Skenirano: A100 +2.50 = 9.50");
    EXPECT_EQ(typing::focus(), scan);  // ready for the next scan
    // Each scan of the barcode adds one piece to the 2 typed for B200, so two of them bring it to
    // 4.
    typing::scan("8600123456789");
    typing::scan("8600123456789");
    EXPECT_EQ(notes.last(), "Skenirano: B200 +1.00 = 4.00");
    view->line_tools()->per_scan_combo()->setCurrentIndex(1);  // one per scan, labels too
    // The same label now adds one piece instead of its own 2.50, taking 9.50 to 10.50.
    typing::scan(tarvo::generate_label_data({"A100 - Vijak", "Glavno", "A1", "K7", "2.50"}));
    EXPECT_EQ(notes.last(), "Skenirano: A100 +1.00 = 10.50");
    typing::scan("NEMA-9");
    EXPECT_EQ(notes.last(), "Nepoznat kod: NEMA-9");
    typing::scan(tarvo::generate_label_data({"A100 - Vijak", "Drugo", "", "", "1.00"}));
    EXPECT_EQ(notes.last(),
              QString::fromUtf8("Etiketa je iz drugog skladišta: ITEM|A100 - Vijak|WH|Drugo|LOC||LOT||QTY|1.00"));
    // Neither the unknown code nor the label from another warehouse may have added a line; both
    // are answered by a note and not by a message box.
    EXPECT_EQ(model().rowCount(), 3);
    EXPECT_TRUE(prompts.seen.empty()) << prompts.texts().join(" | ").toStdString();

    // The lines are searched and sorted.
    view->line_tools()->search_field()->setFocus();
    typing::keys("mat");
    int shown = 0;
    // The search hides rows in the table while the model keeps them all, so the visible ones have
    // to be counted.
    for (int row = 0; row < model().rowCount(); ++row) {
        shown += table().isRowHidden(row) ? 0 : 1;
    }
    EXPECT_EQ(shown, 1);
    view->line_tools()->search_field()->clear();
    // The counted quantities are now 10.5, 4 and 5, so in descending order A100 comes first and
    // B200 last.
    table().horizontalHeader()->setSortIndicator(CountLinesModel::CountedQty, Qt::DescendingOrder);
    EXPECT_EQ(model().cell_text(0, CountLinesModel::Item), "A100 - Vijak");
    EXPECT_EQ(model().cell_text(2, CountLinesModel::Item), "B200 - Matica");

    // Closing asks with No as the default; a closed count shows its totals.
    prompts.answers = {false};
    view->button("close_count")->click();
    ASSERT_FALSE(prompts.seen.empty());
    EXPECT_FALSE(prompts.seen.front().default_yes);
    prompts.seen.clear();
    prompts.answers = {true, true, true};
    view->button("close_count")->click();
    // Which questions come is left open here; the ones that do come must each default to No.
    for (const prompts::Request& asked : prompts.seen) {
        if (asked.kind == Kind::Question) {
            EXPECT_FALSE(asked.default_yes) << asked.text.toStdString();
        }
    }
    select_count("POP-K");
    EXPECT_TRUE(view->count_closed());
    // Counted 10.5 + 4 + 5 = 19.5 against 10 + 4 + 6 = 20 in the books gives -0.50. In value, 0.5
    // of A100 at 2 and the one missing C300 at 1 cancel out.
    EXPECT_EQ(view->line_tools()->totals_label()->text(),
              "Prebrojano: 19.50   Razlika: -0.50   Vrednost razlike: 0.00");  // +1.00 and -1.00
}

TEST_F(CountView, WithoutACountEveryActionIsRefusedAndNothingOpens)
{
    // The count and its line exist but are not selected, so there is something that an action
    // could wrongly change.
    add_count("POP-1", {{4, 4}});
    open_view();
    view->count_list()->setCurrentIndex(0);
    // The refusal has to come before a dialog is opened, so any dialog at all fails the test.
    view->set_dialog_runner([](QDialog&) {
        ADD_FAILURE() << "a dialog opened without a count";
        return int(QDialog::Rejected);
    });
    struct Case {
        const char* action;
        std::function<void()> run;
        const char* said;  // nullptr: refused without a word
    };
    // The actions are stored as functions so that one loop can check them alike. Unlocking is
    // called directly, as its button is disabled here, and editing and deleting a line have no
    // button outside the table.
    const Case cases[] = {
        {"add a line", [&] { view->button("add_line")->click(); }, "Prvo izaberite popis!"},
        {"calculate", [&] { view->button("calculate")->click(); }, nullptr},
        {"refresh", [&] { view->button("refresh_system_qty")->click(); }, "Izaberite popis!"},
        {"close", [&] { view->button("close_count")->click(); }, "Izaberite popis!"},
        {"correct", [&] { view->button("create_correction")->click(); }, "Izaberite popis!"},
        {"unlock", [&] { view->unlock_count(); }, "Izaberite popis!"},
        {"delete", [&] { view->button("delete_count")->click(); }, "Izaberite popis za brisanje!"},
        {"export", [&] { view->button("export")->click(); }, "Izaberite popis za izvoz!"},
        {"edit a line", [&] { view->edit_count_line(1); }, nullptr},
        {"delete a line", [&] { view->delete_count_line(1); }, nullptr},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so that exactly one message, or none, can be attributed to the
        // action just run.
        prompts.seen.clear();
        c.run();
        if (c.said == nullptr) {
            EXPECT_TRUE(prompts.seen.empty()) << c.action;
            continue;
        }
        ASSERT_EQ(prompts.seen.size(), 1u) << c.action;
        EXPECT_EQ(prompts.seen[0].kind, Kind::Warning) << c.action;
        EXPECT_EQ(prompts.seen[0].title, "Upozorenje") << c.action;
        EXPECT_EQ(prompts.seen[0].text, QString::fromUtf8(c.said)) << c.action;
    }
    // Beyond the messages, the data must be untouched: the line is still there, and the count is
    // neither closed nor deleted nor joined by another open one.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM inventory_lines"), 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM inventory_counts WHERE status = 'OPEN'"), 1);
}
