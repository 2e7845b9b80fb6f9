// The documents view on its own: the list and its filter, starting the posting forms, the
// viewer, and deletion with its question and every message.

#include "core/base/localization.h"
#include "core/db/database.h"
#include "core/ledger/posting.h"
#include "qt_printers.h"
#include "scripted_prompts.h"
#include "status_notes.h"
#include "ui/documents/item_cell.h"
#include "temp_database.h"
#include "ui/documents/document_view_dialog.h"
#include "ui/documents/documents_model.h"
#include "ui/documents/documents_view.h"
#include "ui/documents/entry_dialog.h"
#include "ui/documents/exit_dialog.h"
#include "ui/documents/transfer_dialog.h"
#include "ui/widgets/row_buttons_delegate.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QTableWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <QToolTip>
#include <gtest/gtest.h>

using namespace tarvo;

namespace {

// The line the entry form opens with: its first item, quantity 1 (price 0).
void fill_first_entry_line(EntryDialog* entry)
{
    // Row 0 must already be there. Index 0 is the first item on offer, which in the Fixture is its
    // one item, A-1.
    auto* item = qobject_cast<ItemCell*>(entry->items_table()->cellWidget(0, EntryDialog::ITEM));
    item->setCurrentIndex(0);
    // The price is left alone at 0, so saving asks whether that is meant. A caller has to queue a
    // Yes in prompts.answers first.
    qobject_cast<QDoubleSpinBox*>(entry->items_table()->cellWidget(0, EntryDialog::QUANTITY))->setValue(1);
}

// A file with two warehouses and a few documents of every kind, then the view on it.
struct Fixture {
    // Members are initialised in the order they are declared: the database first, then the rows
    // added through it, and w2 before the location that belongs to it.
    TempDatabase t;
    qint64 w1 = t.add_warehouse("W1", "Glavno");
    qint64 w2 = t.add_warehouse("W2", "Drugo");
    qint64 l2 = t.add_location(w2, "L2");
    qint64 item = t.add_item("A-1", "Vijak");
    qint64 entry = 0, exit = 0, transfer = 0, correction = 0, count = 0;

    Fixture()
    {
        Database& db = t.db();
        // The entry is posted first because the other two draw on its stock: 10 pieces of lot K1
        // come in, 4 move to W2 and 1 is issued, which leaves 5 in W1.
        EntryRequest e;
        e.head.doc_no = "UL-1";
        e.head.date = "2024-06-01T00:00:00";
        e.head.note = "prvi";
        e.wh_to = w1;
        EntryLine line;
        line.item_id = item;
        line.qty = 10;
        line.unit_price = 2.5;
        line.lot = "K1";
        e.lines = {line};
        entry = post_entry(db, e).doc_id;

        // Posted before the exit but dated a day after it, so a list sorted by id would differ
        // from one sorted by date.
        TransferRequest tr;
        tr.head.doc_no = "TR-1";
        tr.head.date = "2024-06-03T00:00:00";
        tr.wh_from = w1;
        tr.wh_to = w2;
        tr.loc_to = l2;
        IssueLine moved;
        moved.item_id = item;
        moved.qty = 4;
        // The same lot as the entry's, so the goods come from that receipt at its price of 2.5.
        moved.lot = "K1";
        tr.lines = {moved};
        transfer = post_transfer(db, tr).doc_id;

        ExitRequest x;
        x.head.doc_no = "IZ-1";
        x.head.date = "2024-06-02T00:00:00";
        x.wh_from = w1;
        // A copy of the transfer's line: the same item and lot, with just the quantity changed.
        IssueLine issued = moved;
        issued.qty = 1;
        x.lines = {issued};
        exit = post_exit(db, x).doc_id;

        // Written straight to the table, without lines or warehouses, so these two documents hold
        // no stock.
        correction = db.execute_insert(
            "INSERT INTO documents (doc_type, doc_no, date) VALUES ('CORRECTION', 'KOR-1', '2024-05-01T00:00:00')");
        count = db.execute_insert(
            "INSERT INTO documents (doc_type, doc_no, date) VALUES ('COUNT', 'PO-1', '2024-05-02 10:00:00')");
        owned = std::make_unique<DocumentsView>(t.db(), l10n);
        view = owned.get();
        // As when the user first opens the view.
        view->resize(1200, 600);
        // The list is read on the first show. Processing the events afterwards completes the
        // layout, without which the button rectangles would mean nothing.
        view->show();
        QCoreApplication::processEvents();
    }

    // Gives the displayed texts of the rows loaded so far, from top to bottom; pages not yet
    // fetched are missing from it.
    QStringList column(int c)
    {
        QStringList out;
        for (int r = 0; r < view->model()->rowCount(); ++r) {
            out << view->model()->index(r, c).data().toString();
        }
        return out;
    }
    // Gives -1 when the document is not in the list, which the deletion test relies on.
    int row_of(const QString& doc_no) { return column(DocumentsModel::DOC_NO).indexOf(doc_no); }
    // Where the button with this text lies in the row of this document, in the table's viewport.
    QRect button_rect(const QString& doc_no, const QString& text)
    {
        // Finds the button by its text, and its position in this list is what button_rect needs to
        // place it within the cell.
        const QVector<RowButtonsDelegate::Button>& buttons = view->row_buttons()->buttons();
        for (int i = 0; i < buttons.size(); ++i) {
            if (buttons[i].text == text) {
                const QModelIndex cell = view->model()->index(row_of(doc_no), DocumentsModel::ACTIONS);
                return view->row_buttons()->button_rect(view->table()->visualRect(cell), i);
            }
        }
        // ADD_FAILURE marks the test as failed but does not leave the function, so an empty
        // rectangle goes back for click to catch.
        ADD_FAILURE() << "no button " << text.toStdString();
        return QRect();
    }
    // Clicks that button as the mouse would.
    void click(const QString& doc_no, const QString& text)
    {
        const QRect rect = button_rect(doc_no, text);
        // ASSERT leaves only this helper, not the test that called it; the test goes on without a
        // click having been made.
        ASSERT_FALSE(rect.isEmpty()) << doc_no.toStdString();
        // The position is relative to the viewport, so the event goes there and not to the table
        // itself.
        QTest::mouseClick(view->table()->viewport(), Qt::LeftButton, {}, rect.center());
    }
    // Counts in the database and not in the list, so a deletion can be told apart from a mere
    // reload.
    qint64 documents() { return t.db().execute_query("SELECT COUNT(*) AS n FROM documents").front().integer("n"); }

    // Stands before the view because members are destroyed in reverse: the view goes first, while
    // its texts and database still exist.
    tarvo::Localization l10n{QStringLiteral("sr")};
    std::unique_ptr<DocumentsView> owned;
    DocumentsView* view = nullptr;
};

}  // namespace

TEST(DocumentsView, ListsEveryDocumentNewestFirstAndFiltersByType)
{
    Fixture f;
    EXPECT_EQ(f.view->title_label()->text(), QString::fromUtf8("📄 Dokumenti"));
    const QAbstractItemModel* model = f.view->model();
    QStringList headers;
    for (int c = 0; c < model->columnCount(); ++c) {
        headers << model->headerData(c, Qt::Horizontal).toString();
    }
    EXPECT_EQ(headers, QStringList({"Broj dokumenta", "Tip", "Datum", QString::fromUtf8("Iz skladišta"),
                                    QString::fromUtf8("U skladište"), "Napomena", "Akcije"}));

    // Dates compare as stored texts: the blank of a correction's time sorts before "T".
    EXPECT_EQ(f.column(DocumentsModel::DOC_NO), QStringList({"TR-1", "IZ-1", "UL-1", "PO-1", "KOR-1"}));
    EXPECT_EQ(f.column(DocumentsModel::TYPE), QStringList({"Transfer", "Izlaz", "Ulaz", "Popis", "Korekcija"}));
    // The stored time is cut off, for both the "T" and the blank form.
    EXPECT_EQ(f.column(DocumentsModel::DATE),
              QStringList({"2024-06-03", "2024-06-02", "2024-06-01", "2024-05-02", "2024-05-01"}));
    // An entry has no source and an exit no target; those cells stay empty, as they do for the two
    // documents without warehouses.
    EXPECT_EQ(f.column(DocumentsModel::FROM_WAREHOUSE), QStringList({"W1 - Glavno", "W1 - Glavno", "", "", ""}));
    EXPECT_EQ(f.column(DocumentsModel::TO_WAREHOUSE), QStringList({"W2 - Drugo", "", "W1 - Glavno", "", ""}));
    EXPECT_EQ(f.column(DocumentsModel::NOTE), QStringList({"", "", "prvi", "", ""}));

    QComboBox* filter = f.view->type_filter();
    QStringList entries;
    for (int i = 0; i < filter->count(); ++i) {
        entries << filter->itemText(i);
    }
    EXPECT_EQ(entries, QStringList({"Svi dokumenti", "Ulaz", "Izlaz", "Transfer", "Korekcija", "Popis"}));
    const struct {
        const char* type;
        QStringList numbers;
    } cases[] = {{"EXIT", {"IZ-1"}}, {"COUNT", {"PO-1"}}, {"CORRECTION", {"KOR-1"}}};
    for (const auto& c : cases) {
        // Chosen by the stored code, since the visible text changes with the language. The list is
        // reloaded within this call, so it can be checked on the next line.
        filter->setCurrentIndex(filter->findData(QString::fromLatin1(c.type)));
        EXPECT_EQ(f.column(DocumentsModel::DOC_NO), c.numbers) << c.type;
    }
    f.t.db().execute_query("DELETE FROM doc_lines WHERE doc_id IN (SELECT id FROM documents WHERE doc_type = 'COUNT')");
    f.t.db().execute_query("DELETE FROM documents WHERE doc_type = 'COUNT'");
    // The loop ended on CORRECTION, so this is a real change and reloads the list. Had the filter
    // still stood on COUNT, the combo box would have signalled nothing and the old row would
    // remain.
    filter->setCurrentIndex(filter->findData(QStringLiteral("COUNT")));
    EXPECT_EQ(f.view->model()->rowCount(), 0);

    // Each row's buttons as laid out: side by side, none wider than its limit, the delete
    // button's tooltip where the mouse rests on it.
    filter->setCurrentIndex(0);
    const QRect view_rect = f.button_rect("UL-1", "Pregled");
    const QRect pdf_rect = f.button_rect("UL-1", "PDF");
    const QRect remove_rect = f.button_rect("UL-1", QString::fromUtf8("🗑️"));
    EXPECT_EQ(f.view->row_buttons()->buttons().size(), 3);
    EXPECT_LE(view_rect.width(), 80);
    EXPECT_LE(pdf_rect.width(), 60);
    EXPECT_LE(remove_rect.width(), 30);
    // QRect::right() is the last pixel inside, left + width - 1. A button from 10 with width 80
    // ends at 89, so a neighbour starting at 90 passes and one sharing a pixel fails.
    EXPECT_LT(view_rect.right(), pdf_rect.left());
    EXPECT_LT(pdf_rect.right(), remove_rect.left());
    QWidget* viewport = f.view->table()->viewport();
    // Sent by hand in place of resting the mouse, so the test need not wait for the tooltip delay.
    // The event wants the point both within the viewport and on the screen.
    QHelpEvent help(QEvent::ToolTip, remove_rect.center(), viewport->mapToGlobal(remove_rect.center()));
    QCoreApplication::sendEvent(viewport, &help);
    EXPECT_EQ(QToolTip::text(), QString::fromUtf8("Obriši dokument"));
}

TEST(DocumentsView, NewDocumentButtonsReloadOnlyAfterAPosting)
{
    Fixture f;
    ScriptedPrompts prompts;
    QStringList opened;
    bool post = false;
    // The runner takes the place of showing the dialog: it gets the finished form and returns its
    // result code. It sees post by reference, so setting the flag later changes what it does.
    f.view->set_dialog_runner([&](QDialog& dialog) {
        opened << dialog.windowTitle();
        if (auto* entry = qobject_cast<EntryDialog*>(&dialog); entry != nullptr && post) {
            entry->doc_no_input()->setText("UL-NOVI");
            fill_first_entry_line(entry);
            entry->save_entry();
            // Hands on the form's own result, so a save that did not go through would not count as
            // a posting.
            return entry->result();
        }
        return int(QDialog::Rejected);
    });
    // Counts how often the view says that stock changed: not for three closed forms, once for the
    // posting further down.
    QSignalSpy stock_changed(f.view, &DocumentsView::stock_changed);
    f.view->button("Novi izlaz")->click();
    f.view->button("Novi transfer")->click();
    f.view->button("Novi ulaz")->click();
    EXPECT_EQ(opened, QStringList({"Novi izlaz", "Novi transfer", "Novi ulaz"}));
    EXPECT_EQ(f.view->model()->rowCount(), 5);
    EXPECT_EQ(stock_changed.size(), 0);

    post = true;
    prompts.answers = {true};  // the line's price of 0 is meant
    StatusNotes notes;
    f.view->button("Novi ulaz")->click();
    // Success is told in a status note and not in a box that the user would have to close.
    EXPECT_TRUE(notes.last().startsWith(QString::fromUtf8("Ulaz je uspešno sačuvan! (UL-NOVI)")));
    EXPECT_EQ(f.view->model()->rowCount(), 6);
    EXPECT_TRUE(f.column(DocumentsModel::DOC_NO).contains("UL-NOVI"));
    EXPECT_EQ(stock_changed.size(), 1);
    // The stock view's quick actions open the same forms through the main window, and a
    // posting made there shows in this list too; the opener reloads the stock itself.
    post = false;
    // Returns whether something was posted; the runner turns the exit form down, so false.
    EXPECT_FALSE(f.view->open_exit_dialog());
    EXPECT_EQ(opened.last(), "Novi izlaz");
    post = true;
    // This runner does not check which form it gets, so it is fit for the entry form alone.
    f.view->set_dialog_runner([&](QDialog& dialog) {
        auto* entry = qobject_cast<EntryDialog*>(&dialog);
        entry->doc_no_input()->setText("UL-IZ-ZALIHA");
        fill_first_entry_line(entry);
        entry->save_entry();
        return entry->result();
    });
    // The price question comes again for the second entry and needs an answer of its own.
    prompts.answers = {true};
    EXPECT_TRUE(f.view->open_entry_dialog());
    EXPECT_TRUE(f.column(DocumentsModel::DOC_NO).contains("UL-IZ-ZALIHA"));
    // Still 1: a posting through open_entry_dialog reloads the list but does not send the signal,
    // unlike one through the view's own button.
    EXPECT_EQ(stock_changed.size(), 1);
}

TEST(DocumentsView, ViewerShowsTheHeaderAndTheLines)
{
    Fixture f;
    ScriptedPrompts prompts;
    QString info;
    QStringList cells;
    QString title;
    // Copies what the viewer shows into the locals while the dialog is open; the checks after the
    // click work on these copies.
    f.view->set_dialog_runner([&](QDialog& dialog) {
        auto* viewer = qobject_cast<DocumentViewDialog*>(&dialog);
        // EXPECT, because ASSERT returns without a value and cannot stand in a lambda that returns
        // int.
        EXPECT_NE(viewer, nullptr);
        title = viewer->windowTitle();
        info = viewer->info_text()->toPlainText();
        // The runner serves several openings, so the cells of the one before must not remain.
        cells.clear();
        QTableWidget* table = viewer->lines_table();
        // Headings come first and then the rows, in one flat list: 7 headings and one line make 14
        // texts.
        for (int c = 0; c < table->columnCount(); ++c) {
            cells << table->horizontalHeaderItem(c)->text();
        }
        for (int r = 0; r < table->rowCount(); ++r) {
            for (int c = 0; c < table->columnCount(); ++c) {
                cells << table->item(r, c)->text();
            }
        }
        return int(QDialog::Accepted);
    });
    f.click("TR-1", "Pregled");
    EXPECT_EQ(title, "Pregled dokumenta");
    // Fields without a value are left out altogether: the transfer has no note, so no "Napomena"
    // line follows.
    EXPECT_EQ(info, QString::fromUtf8("\nBroj dokumenta: TR-1\nTip: Transfer\nDatum: 2024-06-03\n"
                                      "Iz skladišta: W1 - Glavno\nU skladište: W2 - Drugo\n"));
    // The transfer's line shows the location it went to, L2, and the price 2.50, which was never
    // given for it and comes from the entry of lot K1.
    EXPECT_EQ(cells,
              QStringList({QString::fromUtf8("Šifra"), "Naziv", "Jedinica mere", "Lokacija", "Lot/Serija",
                           QString::fromUtf8("Količina"), "Cena", "A-1", "Vijak", "kom", "L2", "K1", "4.00", "2.50"}));

    f.click("UL-1", "Pregled");
    EXPECT_EQ(info,
              QString::fromUtf8(
                  "\nBroj dokumenta: UL-1\nTip: Ulaz\nDatum: 2024-06-01\nU skladište: W1 - Glavno\nNapomena: prvi\n"));
    EXPECT_TRUE(prompts.seen.empty());

    // No document has this id. The viewer still opens after the warning, since the runner replaces
    // the earlier text with an empty one.
    f.view->view_document(999, "ENTRY");
    EXPECT_EQ(prompts.last().kind, prompts::Kind::Warning);
    EXPECT_EQ(prompts.last().title, QString::fromUtf8("Greška"));
    EXPECT_EQ(prompts.last().text, QString::fromUtf8("Dokument nije pronađen!"));
    EXPECT_EQ(info, QString());  // the viewer shows no data
    // Just the seven headings, without a line.
    EXPECT_EQ(cells.size(), 7);
}

TEST(DocumentsView, DeletionAsksReportsAndRefreshes)
{
    Fixture f;
    ScriptedPrompts prompts;

    // An entry whose stock was issued and moved, with nothing else to cover them: refused at
    // once, naming them, and nothing changes.
    f.click("UL-1", QString::fromUtf8("🗑️"));
    // A single prompt: the refusal comes instead of the question and not after a Yes.
    ASSERT_EQ(prompts.seen.size(), 1u);
    EXPECT_EQ(prompts.last().kind, prompts::Kind::Warning);
    EXPECT_EQ(prompts.last().title, QString::fromUtf8("Greška"));
    EXPECT_EQ(prompts.last().text,
              QString::fromUtf8("Greška pri brisanju: Failed to reverse ENTRY document: Error reversing document: the "
                                "stock of this document was used by later documents: TR-1, IZ-1 (delete them first)"));
    EXPECT_EQ(f.documents(), 5);

    // No: nothing changes. The question names the document and defaults to No.
    prompts.seen.clear();
    // No answer is queued, and the scripted question then counts as No.
    f.click("IZ-1", QString::fromUtf8("🗑️"));
    ASSERT_EQ(prompts.seen.size(), 1u);
    EXPECT_EQ(prompts.last().kind, prompts::Kind::Question);
    EXPECT_EQ(prompts.last().title, "Potvrda");
    EXPECT_EQ(prompts.last().text, QString::fromUtf8("Obrisati izlaz IZ-1? Zalihe će biti vraćene."));
    EXPECT_FALSE(prompts.last().default_yes);
    EXPECT_EQ(f.documents(), 5);

    // The exit, the transfer and then the entry go, each with its own word.
    const struct {
        // word is the noun within the question, done the whole message after the deletion. The
        // order of the rows matters: UL-1 can go only once IZ-1 and TR-1, which used its stock,
        // are gone.
        const char* doc_no;
        const char* word;
        const char* done;
    } cases[] = {
        {"IZ-1", "izlaz", "Izlaz je uspešno obrisan!"},
        {"TR-1", "transfer", "Transfer je uspešno obrisan!"},
        {"UL-1", "ulaz", "Ulaz je uspešno obrisan!"},
        {"KOR-1", "korekcioni dokument", "Korekcioni dokument je uspešno obrisan!"},
        {"PO-1", "dokument", "Dokument je uspešno obrisan!"},
    };
    QSignalSpy stock_changed(f.view, &DocumentsView::stock_changed);
    // The number of documents that should remain. It also gives the expected signals: after the
    // first deletion left is 4, and 5 - 4 = 1.
    qint64 left = 5;
    for (const auto& c : cases) {
        prompts.seen.clear();
        // Each round uses up its Yes, so a new one is queued.
        prompts.answers = {true};
        f.click(c.doc_no, QString::fromUtf8("🗑️"));
        ASSERT_EQ(prompts.seen.size(), 2u) << prompts.texts().join('\n').toStdString();
        EXPECT_EQ(prompts.seen[0].text, QString::fromUtf8("Obrisati ") + c.word + " " + c.doc_no
                                            + QString::fromUtf8("? Zalihe će biti vraćene."));
        EXPECT_EQ(prompts.last().kind, prompts::Kind::Information);
        EXPECT_EQ(prompts.last().title, "Uspeh");
        EXPECT_EQ(prompts.last().text, QString::fromUtf8(c.done));
        EXPECT_EQ(f.documents(), --left);
        EXPECT_EQ(f.row_of(c.doc_no), -1);  // the list was reloaded
        EXPECT_EQ(stock_changed.size(), 5 - left) << c.doc_no;
    }
    // With the documents gone no layer may remain, not even an empty one, in either warehouse.
    EXPECT_EQ(f.t.db().execute_query("SELECT COUNT(*) AS n FROM stock_layers").front().integer("n"), 0);

    prompts.answers = {true};
    f.view->delete_document(999, "EXIT");
    EXPECT_EQ(prompts.last().kind, prompts::Kind::Warning);
    EXPECT_EQ(prompts.last().text, QString::fromUtf8("Dokument nije pronađen!"));
    // The failed attempt adds no signal to the five from the loop.
    EXPECT_EQ(stock_changed.size(), 5);
}

// Without a mouse: in the buttons' cell Tab and the arrows choose a button, Enter or Space
// presses it; another row starts again at its first button.
// Deleting a receipt that a later exit took from: the question names the exit, and the
// result gives its old and new value.
TEST(DocumentsView, DeletionNamesTheLaterDocumentsItCostsAgain)
{
    Fixture f;
    Database& db = f.t.db();
    // One piece at 1.00, dated before UL-1 but posted after TR-1 and IZ-1, which have already
    // taken their stock from UL-1 and so are not named below.
    EntryRequest cheaper;
    cheaper.head.doc_no = "UL-0";
    cheaper.head.date = "2024-05-01T00:00:00";
    cheaper.wh_to = f.w1;
    EntryLine line;
    line.item_id = f.item;
    line.qty = 1;
    line.unit_price = 1;
    line.lot = "K1";
    cheaper.lines = {line};
    const qint64 receipt = post_entry(db, cheaper).doc_id;
    ExitRequest x;
    x.head.doc_no = "IZ-2";
    x.head.date = "2024-06-05T00:00:00";
    x.wh_from = f.w1;
    IssueLine issued;
    issued.item_id = f.item;
    // Two pieces take the older receipt first: 1 x 1.00 from UL-0 and 1 x 2.50 from UL-1, 3.50
    // together. Without UL-0 both come from UL-1: 2 x 2.50 = 5.00.
    issued.qty = 2;
    issued.lot = "K1";
    x.lines = {issued};
    post_exit(db, x);
    // These documents were posted past the view, which does not know of them until it loads again.
    f.view->load_all_documents();

    ScriptedPrompts prompts;
    prompts.answers = {true};
    f.view->delete_document(receipt, "ENTRY");
    ASSERT_EQ(prompts.seen.size(), 2u) << prompts.texts().join('\n').toStdString();
    // The later exit is named before the user decides; its new value comes only with the result.
    EXPECT_EQ(prompts.seen[0].text, QString::fromUtf8("Obrisati ulaz UL-0? Zalihe će biti vraćene.\nKasniji dokumenti "
                                                      "dobiće novu nabavnu vrednost: IZ-2."));
    EXPECT_EQ(prompts.last().text, QString::fromUtf8("Ulaz je uspešno obrisan!\n\nNove vrednosti kasnijih "
                                                     "dokumenata:\nIZ-2: 3.50 USD → 5.00 USD"));
}

TEST(DocumentsView, TheKeyboardReachesEveryRowButton)
{
    Fixture f;
    ScriptedPrompts prompts;
    QStringList opened;
    f.view->set_dialog_runner([&](QDialog& dialog) {
        // Title and text together show both which dialog opened and for which document.
        opened << dialog.windowTitle() + " " + qobject_cast<DocumentViewDialog*>(&dialog)->info_text()->toPlainText();
        return int(QDialog::Rejected);
    });
    QTableView* table = f.view->table();
    RowButtonsDelegate* buttons = f.view->row_buttons();
    table->setFocus();
    // Entering the buttons' cell puts the choice on its first button, "Pregled", which Return then
    // presses.
    table->setCurrentIndex(f.view->model()->index(f.row_of("IZ-1"), DocumentsModel::ACTIONS));

    QTest::keyClick(table, Qt::Key_Return);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened.last().startsWith("Pregled dokumenta \nBroj dokumenta: IZ-1\n")) << opened.last().toStdString();

    // Tab moves on inside the cell here, not to the next cell as a table would otherwise do.
    QTest::keyClick(table, Qt::Key_Tab);
    EXPECT_EQ(buttons->focused_button(), int(DocumentsView::PDF_ACTION));
    QTest::keyClick(table, Qt::Key_Right);
    EXPECT_EQ(buttons->focused_button(), int(DocumentsView::DELETE_ACTION));
    QTest::keyClick(table, Qt::Key_Right);  // nothing further right: the cell stays
    EXPECT_EQ(table->currentIndex().column(), int(DocumentsModel::ACTIONS));
    QTest::keyClick(table, Qt::Key_Space);
    // Space pressed the delete button, which stands last. With no answer queued the question
    // counts as No.
    ASSERT_EQ(prompts.seen.size(), 1u);
    EXPECT_EQ(prompts.last().kind, prompts::Kind::Question);
    EXPECT_TRUE(prompts.last().text.startsWith(QString::fromUtf8("Obrisati izlaz IZ-1?")))
        << prompts.last().text.toStdString();
    EXPECT_EQ(f.documents(), 5);  // answered No

    QTest::keyClick(table, Qt::Key_Backtab);
    EXPECT_EQ(buttons->focused_button(), int(DocumentsView::PDF_ACTION));
    // The first Left goes from PDF to "Pregled", and the second finds no button further left and
    // leaves the cell.
    QTest::keyClick(table, Qt::Key_Left);
    QTest::keyClick(table, Qt::Key_Left);  // out of the cell to the note
    EXPECT_EQ(table->currentIndex().column(), int(DocumentsModel::NOTE));
    QTest::keyClick(table, Qt::Key_Right);
    // UL-1 is the row below IZ-1. Key_Enter is the keypad's key and Key_Return the main one; both
    // have to press the button.
    QTest::keyClick(table, Qt::Key_Down);  // the next row, from its first button
    QTest::keyClick(table, Qt::Key_Enter);
    ASSERT_EQ(opened.size(), 2);
    EXPECT_TRUE(opened.last().contains("Broj dokumenta: UL-1\n")) << opened.last().toStdString();
    // Still the one question from before, so the last key did not reach the delete button of the
    // new row.
    EXPECT_EQ(prompts.seen.size(), 1u);
}

TEST(DocumentsView, TitleFollowsTheLanguage)
{
    Fixture f;
    // The language changes on the object given to the view at its creation. The view picks it up
    // from there, so it works with that same object and not with a copy.
    f.l10n.set_language(QStringLiteral("en"));
    f.view->refresh_language();
    EXPECT_EQ(f.view->title_label()->text(), QString::fromUtf8("📄 Documents"));
}

// Hundreds of documents: nothing is read before the view is shown, then one page, and the next
// pages as the user scrolls to the end; a filter starts again from its own first page.
TEST(DocumentsView, LoadsOnFirstShowAndPageByPageAsTheUserScrolls)
{
    TempDatabase t;
    // One transaction around the 230 rows, which spares SQLite a commit for each of them.
    t.db().begin_transaction();
    for (int n = 1; n <= 230; ++n) {
        // Every tenth document is an exit, 23 in all. The minute is n / 5 without remainder, so up
        // to five documents share a date: 190 to 194 all get minute 38. The first page of 40 ends
        // at D-191, in the middle of that group, so paging by date alone would skip or repeat
        // rows.
        t.db().execute_insert("INSERT INTO documents (doc_type, doc_no, date) VALUES (?, ?, ?)",
                              {n % 10 == 0 ? "EXIT" : "ENTRY", QStringLiteral("D-%1").arg(n, 3, 10, QLatin1Char('0')),
                               QStringLiteral("2024-01-01 00:%1:00").arg(n / 5, 2, 10, QLatin1Char('0'))});
    }
    t.db().commit_transaction();
    Localization l10n(QStringLiteral("sr"));
    DocumentsView shown(t.db(), l10n);
    DocumentsView* view = &shown;
    // Set before the first show, because that is when the first page is read.
    view->set_page_size(40);
    EXPECT_EQ(view->model()->rowCount(), 0);

    view->resize(1200, 800);
    view->show();
    QCoreApplication::processEvents();
    ASSERT_EQ(view->model()->rowCount(), 40);
    EXPECT_EQ(view->model()->index(0, DocumentsModel::DOC_NO).data().toString(), "D-230");
    EXPECT_TRUE(view->model()->canFetchMore(QModelIndex()));

    // Scrolling to the end fetches the next page, until none is left.
    for (int round = 0; round < 20 && view->model()->canFetchMore(QModelIndex()); ++round) {
        // The maximum grows with each page, so it is read anew every round. 230 rows at 40 a page
        // make 6 pages, 5 of them fetched here; the limit of 20 rounds keeps a model that never
        // finishes from hanging the test.
        QScrollBar* bar = view->table()->verticalScrollBar();
        bar->setValue(bar->maximum());
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(view->model()->rowCount(), 230);
    QStringList numbers;
    for (int r = 0; r < view->model()->rowCount(); ++r) {
        numbers << view->model()->index(r, DocumentsModel::DOC_NO).data().toString();
    }
    QStringList expected;
    for (int n = 230; n >= 1; --n) {
        expected << QStringLiteral("D-%1").arg(n, 3, 10, QLatin1Char('0'));
    }
    EXPECT_EQ(numbers, expected);  // newest first, no row twice, none skipped

    view->type_filter()->setCurrentIndex(view->type_filter()->findData(QStringLiteral("EXIT")));
    // The 23 exits fit in one page of 40, so nothing is left to fetch. D-230 leads again because
    // 230 is a multiple of ten.
    EXPECT_EQ(view->model()->rowCount(), 23);
    EXPECT_EQ(view->model()->index(0, DocumentsModel::DOC_NO).data().toString(), "D-230");
    EXPECT_FALSE(view->model()->canFetchMore(QModelIndex()));
}

TEST(DocumentsView, APageThatCannotBeReadIsReported)
{
    TempDatabase t;
    for (int n = 1; n <= 5; ++n) {
        t.db().execute_insert("INSERT INTO documents (doc_type, doc_no, date) VALUES ('ENTRY', ?, '2024-01-01')",
                              {QStringLiteral("D-%1").arg(n)});
    }
    ScriptedPrompts prompts;
    Localization l10n(QStringLiteral("sr"));
    DocumentsView alone(t.db(), l10n);
    DocumentsView* view = &alone;
    // Five documents at two a page leave three unread after the first load, so there is a next
    // page that can fail.
    view->set_page_size(2);
    view->load_all_documents();
    ASSERT_EQ(view->model()->rowCount(), 2);
    // Renaming the table makes the next read fail while the rows already loaded stay in the model.
    t.db().execute_script("ALTER TABLE documents RENAME TO gone");
    view->model()->fetchMore(QModelIndex());
    ASSERT_EQ(prompts.seen.size(), 1u);
    EXPECT_EQ(prompts.last().kind, prompts::Kind::Warning);
    // Only the end is compared, which is SQLite's own message.
    EXPECT_TRUE(prompts.last().text.endsWith(": no such table: documents")) << prompts.last().text.toStdString();
    EXPECT_EQ(view->model()->rowCount(), 2);
    // After a failure the model offers no more pages. Otherwise the table would ask again as the
    // user scrolls and bring up the same warning each time.
    EXPECT_FALSE(view->model()->canFetchMore(QModelIndex()));
    t.db().execute_script("ALTER TABLE gone RENAME TO documents");
}
