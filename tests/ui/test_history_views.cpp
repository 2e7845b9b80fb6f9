// The stock card, the stock on a day and the change log as the user meets them: Enter on a stock
// row opens the card, the card reads a typed range and goes out to a workbook and a PDF, the
// stock view shows a past day, and the change log opens and prints a deleted document.

#include "core/audit/change_log.h"
#include "core/db/database.h"
#include "core/ledger/posting.h"
#include "core/ledger/reversal.h"
#include "openpyxl_sheet.h"
#include "pdf_tools.h"
#include "scripted_prompts.h"
#include "temp_database.h"
#include "ui/documents/document_view_dialog.h"
#include "ui/history/change_log_dialog.h"
#include "ui/history/change_log_model.h"
#include "ui/history/stock_card_dialog.h"
#include "ui/history/stock_card_model.h"
#include "ui/history/stock_day_filter.h"
#include "ui/shell/main_window.h"
#include "ui/stock/stock_table_model.h"
#include "ui/stock/stock_view.h"

#include <QApplication>
#include <QComboBox>
#include <QTimer>
#include <QDateEdit>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

using namespace tarvo;

namespace {

// Checks the stock card, the stock view's day filter and the change log against one small fixed
// set of postings. Each test starts with receipts of 10 at 2 and 5 at 3 and an exit of 12, which
// leaves 3 pieces worth 9. A dialog opened from another window is read through a runner given to
// that window or, in one test, through a timer that fires while the dialog is open. File names for
// exports are queued in the prompts beforehand, and messages are read back from there.
class HistoryViews : public ::testing::Test {
protected:
    // Both receipts have to be posted before the exit, which uses up the older one first: 10 from
    // UL-1 and 2 from UL-2. IZ-1 therefore appears twice on the card, and what remains is 3 at the
    // price of 3.
    void SetUp() override
    {
        item = t.add_item("A-1", "Vijak");
        wh = t.add_warehouse("W1", "Glavno");
        loc = t.add_location(wh, "R1");
        entry("UL-1", "2023-03-01T00:00:00", 10, 2);
        entry("UL-2", "2023-04-01T00:00:00", 5, 3);
        ExitRequest exit;
        exit.head.doc_no = "IZ-1";
        exit.head.date = "2023-05-01T00:00:00";
        exit.wh_from = wh;
        exit.loc_from = loc;
        exit.lines.push_back({item, 12, QVariant(), std::nullopt, std::nullopt});
        post_exit(t.db(), exit);
    }

    // Posts a receipt of one line at the fixture's warehouse and location, priced in RSD. A test
    // may call it again after SetUp to add a later receipt.
    void entry(const QString& doc_no, const QString& date, double qty, double price)
    {
        EntryRequest request;
        request.head.doc_no = doc_no;
        request.head.date = date;
        request.wh_to = wh;
        request.loc_to = loc;
        EntryLine line;
        line.item_id = item;
        line.qty = qty;
        line.unit_price = price;
        line.currency = "RSD";
        request.lines.push_back(line);
        post_entry(t.db(), request);
    }

    // Gives one column as shown, from top to bottom, so that a single comparison covers both the
    // values and their order. A model without rows gives an empty list.
    static QStringList column(QAbstractItemModel* model, int c)
    {
        QStringList cells;
        for (int r = 0; r < model->rowCount(); ++r) {
            cells << model->index(r, c).data().toString();
        }
        return cells;
    }

    // Clears first because keyClicks adds to the text already present. Nothing is confirmed here;
    // the caller sends Return when the field should take effect.
    static void type_into(QLineEdit* edit, const QString& text)
    {
        edit->clear();
        QTest::keyClicks(edit, text);
    }

    TempDatabase t;
    qint64 item = 0, wh = 0, loc = 0;
    ScriptedPrompts prompts;
};

// The card's running balance has to end on the figures of the stock row it was opened from: 10 + 5
// - 10 - 2 = 3 pieces, worth 3 * 3 = 9.
TEST_F(HistoryViews, EnterOnAStockRowOpensItsCardEndingOnTheRowsFigures)
{
    MainWindow window(t.path());
    StockView* view = window.stock_view();
    view->load_stock_data();
    ASSERT_EQ(view->stock_model()->rowCount(), 1);
    // The runner has the card only for the length of its call, so the texts are copied out here
    // and compared after the key press.
    QStringList seen;
    QString balance, value;
    window.set_dialog_runner([&](QDialog& dialog) {
        // A cast to a reference throws when some other dialog is opened, so the test cannot go on
        // with the wrong type.
        auto& card = dynamic_cast<StockCardDialog&>(dialog);
        seen = column(card.model(), StockCardModel::Document);
        const int last = card.model()->rowCount() - 1;
        balance = card.model()->index(last, StockCardModel::Balance).data().toString();
        value = card.model()->index(last, StockCardModel::BalanceValue).data().toString();
        EXPECT_TRUE(card.selection_label()->text().contains("A-1 - Vijak"))
            << card.selection_label()->text().toStdString();
        return int(QDialog::Accepted);
    });
    view->stock_table()->setFocus();
    // Return acts on the current row, so one has to be set before the key is sent.
    view->stock_table()->setCurrentIndex(view->stock_model()->index(0, 0));
    QTest::keyClick(view->stock_table(), Qt::Key_Return);
    EXPECT_EQ(seen, QStringList({"UL-1", "UL-2", "IZ-1", "IZ-1"}));  // the exit took from two receipts
    EXPECT_EQ(balance, view->stock_model()->index(0, StockTableModel::Quantity).data().toString());
    EXPECT_EQ(balance, "3.00");
    EXPECT_EQ(value, "9.00 RSD");
    EXPECT_TRUE(view->stock_model()->index(0, StockTableModel::Value).data().toString().startsWith("9.00"));
}

TEST_F(HistoryViews, TheWindowsSlotNarrowsTheCardToWhatItIsGiven)
{
    entry("UL-3", "2023-06-01T00:00:00", 7, 1);  // at the same location
    // Takes UL-3 out of its location and gives it lot P9, in the document line and in its stock
    // layer alike, so that the two tables agree. The other postings keep their location and have
    // no lot.
    t.db().execute_query("UPDATE doc_lines SET loc_to = NULL, lot = 'P9' WHERE doc_id = "
                         "(SELECT id FROM documents WHERE doc_no = 'UL-3')");
    t.db().execute_query("UPDATE stock_layers SET loc_id = NULL, lot = 'P9' WHERE source_doc_id = "
                         "(SELECT id FROM documents WHERE doc_no = 'UL-3')");
    MainWindow window(t.path());
    QStringList documents;
    window.set_dialog_runner([&](QDialog& dialog) {
        documents = column(dynamic_cast<StockCardDialog&>(dialog).model(), StockCardModel::Document);
        return int(QDialog::Accepted);
    });
    struct Case {
        qint64 wh;
        QVariant loc, lot;
        QStringList shown;
    };
    // A warehouse of 0 and an invalid QVariant do not narrow the card at all. A valid location of
    // 0 does: it asks for stock that has no location, which only UL-3 is.
    const Case cases[] = {
        {0, QVariant(), QVariant(), {"UL-1", "UL-2", "IZ-1", "IZ-1", "UL-3"}},
        {wh, QVariant(qint64(0)), QVariant(), {"UL-3"}},  // stock without a location
        {wh, QVariant(loc), QVariant(), {"UL-1", "UL-2", "IZ-1", "IZ-1"}},
        {0, QVariant(), QVariant(QString("")), {"UL-1", "UL-2", "IZ-1", "IZ-1"}},  // without a lot
        {0, QVariant(), QVariant(QString("P9")), {"UL-3"}},
    };
    for (const Case& c : cases) {
        window.open_stock_card(item, c.wh, c.loc, c.lot);
        EXPECT_EQ(documents, c.shown) << c.loc.toString().toStdString() << "/" << c.lot.toString().toStdString();
    }
}

TEST_F(HistoryViews, ADoubleClickOnADocumentsLineOpensTheItemsCard)
{
    const qint64 doc = t.db().execute_query("SELECT id FROM documents WHERE doc_no = 'UL-2'").front().integer("id");
    DocumentViewDialog viewer(t.db(), doc, "ENTRY");
    QStringList documents;
    // Opening the card blocks in its own event loop, so the timer has to be queued first. It fires
    // inside that loop, reads the card and rejects it; without the rejection the call below would
    // not return.
    QTimer::singleShot(0, [&] {
        if (auto* card = qobject_cast<StockCardDialog*>(QApplication::activeModalWidget())) {
            documents = column(card->model(), StockCardModel::Document);
            card->reject();
        }
    });
    // Row 0 is the only line of UL-2, yet the card lists all movements of its item and not just
    // that document.
    viewer.open_stock_card(0);
    EXPECT_EQ(documents, QStringList({"UL-1", "UL-2", "IZ-1", "IZ-1"}));
}

TEST_F(HistoryViews, TheCardReadsATypedRangeAndGoesOutToAWorkbookAndAPdf)
{
    StockCardFilter filter;
    filter.item_id = item;
    StockCardDialog card(t.db(), serbian_localization(), filter);
    ASSERT_EQ(card.model()->rowCount(), 4);

    type_into(card.from_edit(), "2023-04-01");
    type_into(card.to_edit(), "2023-04-30");
    QTest::keyClick(card.to_edit(), Qt::Key_Return);
    EXPECT_EQ(column(card.model(), StockCardModel::Document), QStringList({"UL-2"}));
    EXPECT_EQ(column(card.model(), StockCardModel::Balance), QStringList({"15.00"}));  // after the opening 10

    // The card takes dates only in the ISO form, unlike the posting forms. The refused text must
    // not disturb the April range, because both exports below are checked against it.
    type_into(card.from_edit(), "1.4.2023");
    QTest::keyClick(card.from_edit(), Qt::Key_Return);
    EXPECT_EQ(prompts.last().text, "Datum mora biti u obliku GGGG-MM-DD: 1.4.2023");
    EXPECT_EQ(card.model()->rowCount(), 1);  // the card kept what it showed

    const QString sheet = t.file("card.xlsx");
    // The name is queued before the click, since the save dialog is answered from this list while
    // the click is being handled.
    prompts.files.push_back(sheet);
    card.export_button()->click();
    EXPECT_EQ(prompts.last().text, "Podaci su izveženi u Excel!") << prompts.texts().join('|').toStdString();
    // The cells are checked only where openpyxl is available. The running quantity has to be a
    // real number: 10 in the opening row, then 10 + 5 = 15 after UL-2.
    if (openpyxl::available()) {
        const auto rows = openpyxl::read_sheet(sheet);
        ASSERT_EQ(rows.size(), 3u);  // header, opening, UL-2
        EXPECT_EQ(rows[0][8].text, "running_qty");
        EXPECT_EQ(rows[1][2].text, "OPENING");
        EXPECT_EQ(rows[1][8].kind, "number");
        EXPECT_DOUBLE_EQ(rows[1][8].number, 10);
        EXPECT_EQ(rows[2][1].text, "UL-2");
        EXPECT_DOUBLE_EQ(rows[2][8].number, 15);
    }

    const QString pdf = t.file("card.pdf");
    prompts.files.push_back(pdf);
    card.pdf_button()->click();
    EXPECT_EQ(prompts.last().text, "Sačuvano: " + pdf);
    // Reads the text back out of the PDF, which has to carry the item, the one document in the
    // range and the opening balance.
    const QString text = pdf_tools::text(pdf);
    EXPECT_TRUE(text.contains("Kartica artikla"));
    EXPECT_TRUE(text.contains("A-1 - Vijak"));
    EXPECT_TRUE(text.contains("UL-2"));
    EXPECT_TRUE(text.contains("Početno stanje"));
}

TEST_F(HistoryViews, TheStockViewShowsTheStockAtTheEndOfAChosenDay)
{
    StockView view(t.db(), serbian_localization());
    view.load_stock_data();
    // Reads the table afresh at each call, so every check sees the rows as they are after the
    // latest change of the day.
    const auto quantities = [&view] { return column(view.stock_model(), StockTableModel::Quantity); };
    EXPECT_EQ(quantities(), QStringList({"3.00"}));

    view.day_filter()->check()->click();
    // By mid-April both receipts are in and the exit is not: 10 + 5 = 15 pieces, worth 10 * 2 + 5
    // * 3 = 35. At the end of February nothing had been received, so no row is left.
    view.day_filter()->date_edit()->setDate(QDate(2023, 4, 15));
    EXPECT_EQ(quantities(), QStringList({"15.00"}));
    EXPECT_TRUE(column(view.stock_model(), StockTableModel::Value).front().startsWith("35.00"));
    view.day_filter()->date_edit()->setDate(QDate(2023, 2, 28));
    EXPECT_TRUE(quantities().isEmpty());
    // The exit carries this very date. It already counts, because the stock is that of the end of
    // the day.
    view.day_filter()->date_edit()->setDate(QDate(2023, 5, 1));
    EXPECT_EQ(quantities(), QStringList({"3.00"}));

    // The export writes the stock of that day.
    view.day_filter()->date_edit()->setDate(QDate(2023, 3, 1));
    const QString sheet = t.file("stock.xlsx");
    prompts.files.push_back(sheet);
    view.export_button()->click();
    if (openpyxl::available()) {
        const auto rows = openpyxl::read_sheet(sheet);
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_DOUBLE_EQ(rows[1][8].number, 10);
    }
    view.day_filter()->check()->click();
    EXPECT_EQ(quantities(), QStringList({"3.00"}));
    // Chosen in one call, as a script or a later view may.
    view.day_filter()->set_day("2023-04-15");
    EXPECT_EQ(quantities(), QStringList({"15.00"}));
    view.day_filter()->set_day("2023-03-15");
    EXPECT_EQ(quantities(), QStringList({"10.00"}));
    view.day_filter()->set_day(QString());
    EXPECT_EQ(quantities(), QStringList({"3.00"}));
}

TEST_F(HistoryViews, TheChangeLogOpensAndPrintsADeletedDocumentAndChecksItsChain)
{
    const qint64 doc = t.db().execute_query("SELECT id FROM documents WHERE doc_no = 'IZ-1'").front().integer("id");
    // The rest needs a deletion that went through: without it the log would hold three entries
    // instead of four, and there would be no deleted document to open.
    ASSERT_EQ(delete_document(t.db(), doc, "EXIT").status, DocumentDeletion::Status::Deleted);

    ChangeLogDialog log(t.db(), serbian_localization());
    EXPECT_EQ(log.model()->rowCount(), 4);  // three postings and the deletion, newest first
    EXPECT_EQ(log.model()->index(0, ChangeLogModel::What).data().toString(), "Izlaz IZ-1 (OBRISAN)");
    // The kind is found by its stored value and not by the text shown. Index 0 afterwards lifts
    // this filter again, so that the document number alone narrows the list.
    log.kind_filter()->setCurrentIndex(log.kind_filter()->findData(change_kind::POSTING));
    EXPECT_EQ(log.model()->rowCount(), 3);
    log.kind_filter()->setCurrentIndex(0);
    type_into(log.document_edit(), "IZ-1");
    QTest::keyClick(log.document_edit(), Qt::Key_Return);
    // IZ-1 was posted and then deleted, which makes two entries. Row 0 is the deletion, and that
    // is the row selected below.
    ASSERT_EQ(log.model()->rowCount(), 2);

    QString info;
    QStringList lines;
    log.set_dialog_runner([&](QDialog& dialog) {
        auto& viewer = dynamic_cast<DocumentViewDialog&>(dialog);
        info = viewer.info_text()->toPlainText();
        for (int r = 0; r < viewer.lines_table()->rowCount(); ++r) {
            lines << viewer.lines_table()->item(r, 0)->text() + " " + viewer.lines_table()->item(r, 5)->text();
        }
        return int(QDialog::Accepted);
    });
    log.table()->selectRow(0);
    log.open_selected_document();
    EXPECT_TRUE(info.contains("*** OBRISAN ***")) << info.toStdString();
    EXPECT_TRUE(info.contains("IZ-1"));
    // The viewer shows the line as it was entered, one of 12, although the stock card splits the
    // same exit over two receipts.
    EXPECT_EQ(lines, QStringList({"A-1 12.00"}));

    const QString pdf = t.file("deleted.pdf");
    prompts.files.push_back(pdf);
    log.print_selected_document();
    EXPECT_TRUE(pdf_tools::text(pdf).contains("OBRISAN DOKUMENT"));

    log.check_chain();
    EXPECT_EQ(prompts.last().text, "Lanac dnevnika izmena je ispravan.");
    // Alters the entry of the first receipt behind the log's back. Since it is not among the
    // newest entries, the check has to go back through the chain to find it.
    t.db().execute_query("UPDATE change_log SET what = 'nešto drugo' WHERE doc_no = 'UL-1'");
    log.check_chain();
    EXPECT_EQ(prompts.last().text, "Lanac dnevnika izmena je prekinut!");
    EXPECT_TRUE(prompts.last().informative.contains("je izmenjen posle upisa"));
}

}  // namespace
