// The label dialog, its list widget and the stock-line picker, driven offscreen.

#include "core/db/database.h"
#include "core/base/localization.h"
#include "core/formats/qr_code.h"
#include "pdf_tools.h"
#include "scripted_prompts.h"
#include "ui/widgets/pdf_viewer.h"
#include "temp_database.h"
#include "ui/labels/item_selection_dialog.h"
#include "ui/labels/label_printer_dialog.h"
#include "ui/labels/label_printer_widget.h"
#include "ui/shell/main_window.h"
#include "ui/stock/stock_view.h"

#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QCheckBox>
#include <gtest/gtest.h>

using tarvo::LabelItem;

namespace {

// The one item with every field filled. The fields run code, name, warehouse, location, lot,
// quantity, and the tests expect 12.5 to read "12.50" in the table and in the QR payload.
const LabelItem BOLT{QStringLiteral("A-1"),  QStringLiteral("Bolt"), QStringLiteral("Main"),
                     QStringLiteral("L-01"), QStringLiteral("LOT7"), 12.5};
// Null location and lot have to come out as empty cells, and the whole number 3 as "3.00".
const LabelItem NUT{QStringLiteral("B-2"), QStringLiteral("Matica"), QStringLiteral("Main"), QString(), QString(), 3};
// Carries letters outside ASCII through the table, the payload and the QR round trip. Its empty
// location followed by a filled lot shows that a blank field keeps its place instead of shifting
// the next one.
const LabelItem SCREW{QStringLiteral("Š-3"),
                      QStringLiteral("Šraf"),
                      QStringLiteral("Glavno skladište"),
                      QString(),
                      QStringLiteral("S1"),
                      1};

// Five columns by default, because the sixth holds a button set as a cell widget and has no item
// text to read. A cell without an item reads as an empty string, so callers cannot tell it from an
// item with empty text.
QStringList row_texts(QTableWidget* table, int row, int columns = 5)
{
    QStringList texts;
    for (int c = 0; c < columns; ++c) {
        texts << (table->item(row, c) != nullptr ? table->item(row, c)->text() : QString());
    }
    return texts;
}

// Expects a header item in each column, so it suits tables whose header labels have been set, as
// both dialogs here do.
QStringList headers(QTableWidget* table)
{
    QStringList texts;
    for (int c = 0; c < table->columnCount(); ++c) {
        texts << table->horizontalHeaderItem(c)->text();
    }
    return texts;
}

// Collects the captions of all descendants of one widget class, in the order findChildren returns
// them. Some tests compare that list as a whole, so adding or reordering widgets of that class
// changes their result.
template <typename T>
QStringList texts_of(QWidget* parent)
{
    QStringList texts;
    for (T* w : parent->findChildren<T*>()) {
        // A group box has a title() and no text(). The choice is made at compile time, so the
        // branch that would not compile for T is discarded.
        if constexpr (std::is_same_v<T, QGroupBox>) {
            texts << w->title();
        } else {
            texts << w->text();
        }
    }
    return texts;
}

// Presses the first descendant button whose caption matches exactly. click() runs the connected
// slots before it returns, so callers can check the outcome on the next line. A missing caption is
// recorded as a failure, but the test goes on.
void click_button(QWidget* parent, const QString& text)
{
    for (QPushButton* b : parent->findChildren<QPushButton*>()) {
        if (b->text() == text) {
            b->click();
            // Leaving at once keeps the loop away from buttons that the click may have deleted.
            return;
        }
    }
    ADD_FAILURE() << "no button " << text.toStdString();
}

// Each test gets a new fixture, hence its own database and an empty prompt log. Messages and file
// dialogs go to prompts: seen records each one in order, and files holds the paths that answer
// save dialogs. A path must be queued before the click that asks for it, and an empty queue acts
// as the user cancelling.
class LabelPrinterTest : public ::testing::Test {
protected:
    TempDatabase t;
    ScriptedPrompts prompts;
};

}  // namespace

// The dialog speaks Serbian even when the window around it shows English.
TEST_F(LabelPrinterTest, DialogTextsAreSerbian)
{
    // This object is not handed to the dialog, which gets just the database and so must fall back
    // to Serbian. A caller that wants another language has to pass it, as the stock view does in
    // the last test.
    tarvo::Localization english(QStringLiteral("en"));
    LabelPrinterDialog dialog(t.db());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Štampa etikete"));
    EXPECT_GE(dialog.minimumWidth(), 700);
    EXPECT_GE(dialog.minimumHeight(), 500);
    LabelPrinterWidget* w = dialog.widget();
    EXPECT_TRUE(texts_of<QLabel>(w).contains(QStringLiteral("Etikete")));
    EXPECT_EQ(texts_of<QGroupBox>(w), QStringList({QStringLiteral("Tip etikete"), QStringLiteral("Artikli za štampaj"),
                                                   QStringLiteral("Opcije štampaj")}));
    QStringList kinds;
    for (int i = 0; i < w->kind_combo()->count(); ++i) {
        kinds << w->kind_combo()->itemText(i);
    }
    // The order matters as well as the words, since the print test picks the box label by its
    // index, 1.
    EXPECT_EQ(kinds, QStringList({QStringLiteral("Paleta"), QStringLiteral("Kutija"), QStringLiteral("Bin")}));
    EXPECT_EQ(headers(w->table()),
              QStringList({QStringLiteral("Artikal"), QStringLiteral("Skladište"), QStringLiteral("Lokacija"),
                           QStringLiteral("Lot/Serija"), QStringLiteral("Količina"), QStringLiteral("Akcije")}));
    EXPECT_EQ(w->add_button()->text(), QStringLiteral("Dodaj artikal"));
    EXPECT_EQ(w->preview_button()->text(), QStringLiteral("Pregled"));
    EXPECT_EQ(w->print_button()->text(), QStringLiteral("Štampaj"));
    EXPECT_TRUE(texts_of<QLabel>(w).contains(QStringLiteral("Broj kopija:")));
    EXPECT_EQ(w->copies_spin()->minimum(), 1);
    EXPECT_EQ(w->copies_spin()->maximum(), 100);
    EXPECT_EQ(w->copies_spin()->value(), 1);
    EXPECT_EQ(w->table()->rowCount(), 0);
    // The search starts at the dialog and not at the inner widget, so a button placed beside the
    // widget is found too.
    EXPECT_TRUE(texts_of<QPushButton>(&dialog).contains(QStringLiteral("Zatvori")));
}

TEST_F(LabelPrinterTest, PreselectedItemStartsTheListAndCloseAccepts)
{
    LabelPrinterDialog dialog(t.db(), BOLT);
    QTableWidget* table = dialog.widget()->table();
    // ASSERT and not EXPECT, because the lines below read row 0 and need it to exist.
    ASSERT_EQ(table->rowCount(), 1);
    EXPECT_EQ(row_texts(table, 0),
              QStringList({QStringLiteral("A-1 - Bolt"), QStringLiteral("Main"), QStringLiteral("L-01"),
                           QStringLiteral("LOT7"), QStringLiteral("12.50")}));
    // The remove button sits in column 5 as a cell widget, so item() would not return it. The cast
    // gives null for any other widget class, which the next line catches before the pointer is
    // used.
    auto* remove = qobject_cast<QPushButton*>(table->cellWidget(0, 5));
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(remove->text(), QStringLiteral("Obriši"));
    // The payload alternates field names and values, split by bars. Code and name are joined as
    // "A-1 - Bolt" under ITEM, and the quantity keeps the two decimals of the table, so 12.5
    // becomes 12.50.
    EXPECT_EQ(dialog.widget()->generate_label_data(0),
              QStringLiteral("ITEM|A-1 - Bolt|WH|Main|LOC|L-01|LOT|LOT7|QTY|12.50"));

    click_button(&dialog, QStringLiteral("Zatvori"));
    // Closing counts as accepting, so a caller cannot use the result to learn whether anything was
    // printed.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(LabelPrinterTest, AddAndRemoveLines)
{
    LabelPrinterWidget w(t.db());
    std::optional<LabelItem> next = NUT;
    // Replaces the picker dialog. The lambda holds next by reference, so assigning to next between
    // clicks changes what the following click receives. An empty optional means the user backed
    // out and must add no line.
    w.choose_item = [&next] { return next; };
    w.add_line(BOLT);
    w.add_button()->click();
    next = SCREW;
    w.add_button()->click();
    next.reset();  // the picker was cancelled
    w.add_button()->click();
    // BOLT came in directly, NUT and SCREW through two clicks, and the cancelled third click added
    // nothing: 1 + 2 + 0 = 3.
    ASSERT_EQ(w.table()->rowCount(), 3);
    EXPECT_EQ(row_texts(w.table(), 1), QStringList({QStringLiteral("B-2 - Matica"), QStringLiteral("Main"), QString(),
                                                    QString(), QStringLiteral("3.00")}));

    // Removes NUT from row 1, which moves SCREW up from row 2 to row 1. SCREW's button was created
    // while its line was in row 2, so a row number fixed at creation would miss the line when that
    // button is pressed next. The row has to be found at the time of the click.
    qobject_cast<QPushButton*>(w.table()->cellWidget(1, 5))->click();
    ASSERT_EQ(w.table()->rowCount(), 2);
    EXPECT_EQ(w.table()->item(0, 0)->text(), QStringLiteral("A-1 - Bolt"));
    EXPECT_EQ(w.table()->item(1, 0)->text(), QStringLiteral("Š-3 - Šraf"));
    // The buttons still remove their own lines after the list changed.
    qobject_cast<QPushButton*>(w.table()->cellWidget(1, 5))->click();
    ASSERT_EQ(w.table()->rowCount(), 1);
    EXPECT_EQ(w.table()->item(0, 0)->text(), QStringLiteral("A-1 - Bolt"));
}

TEST_F(LabelPrinterTest, EmptyListWarnsOnPreviewAndPrint)
{
    LabelPrinterWidget w(t.db());
    w.preview_button()->click();
    w.print_button()->click();
    // Exactly one prompt for each click: the empty list is refused before a save dialog is asked
    // for or a preview is opened.
    ASSERT_EQ(prompts.seen.size(), 2u);
    for (const auto& r : prompts.seen) {
        EXPECT_EQ(r.kind, prompts::Kind::Warning);
        EXPECT_EQ(r.title, QStringLiteral("Upozorenje"));
        EXPECT_EQ(r.text, QStringLiteral("Dodajte bar jedan artikal!"));
    }
}

// The kind and the copies chosen at the moment of printing, and edited cells as they read.
TEST_F(LabelPrinterTest, PrintWritesTheChosenLabels)
{
    REQUIRE_TOOL("pdftotext");
    LabelPrinterWidget w(t.db());
    w.add_line(BOLT);
    // Changes the lot cell after the line was added. The label has to follow the table text and
    // not the LabelItem that was passed in, so "LOT7" must not reappear in the output.
    w.table()->item(0, 3)->setText(QStringLiteral("LOT-izmenjen"));
    // Index 1 is "Kutija". Kind and copies are set after the line was added, so they have to be
    // read when the print button is pressed.
    w.kind_combo()->setCurrentIndex(1);
    w.copies_spin()->setValue(7);
    const QString path = t.file(QStringLiteral("etikete.pdf"));
    // Queued before the click, because the save dialog is answered while click() is still running.
    prompts.files.push_back(path);
    w.print_button()->click();

    ASSERT_EQ(prompts.seen.size(), 2u) << prompts.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(prompts.seen[0].kind, prompts::Kind::SaveFile);
    EXPECT_EQ(prompts.seen[0].title, QStringLiteral("Sačuvaj PDF"));
    // The recorded start directory of the save dialog is in fact the suggested file name.
    EXPECT_EQ(prompts.seen[0].directory, QStringLiteral("etikete.pdf"));
    EXPECT_EQ(prompts.seen[0].filter, QStringLiteral("PDF Files (*.pdf)"));
    EXPECT_EQ(prompts.last().kind, prompts::Kind::Information);
    EXPECT_EQ(prompts.last().title, QStringLiteral("Uspeh"));
    EXPECT_EQ(prompts.last().text, QStringLiteral("Etikete su sačuvane u: ") + path);

    const QStringList pages = pdf_tools::page_texts(path);
    // Seven copies on three pages means three labels to a page, filled as 3 + 3 + 1. Two to a page
    // would need four pages, and four to a page would need two.
    ASSERT_EQ(pages.size(), 3);
    EXPECT_EQ(pages.join(QString()).count(QStringLiteral("Kutija Etiketa")), 7);
    EXPECT_EQ(pages.join(QString()).count(QStringLiteral("Lot: LOT-izmenjen")), 7);
    // Asked for at this point so that the text checks above run whether or not the QR reader is
    // present.
    REQUIRE_TOOL("zbarimg");
    // The code must carry the edited lot too, so that the printed text and the scanned data of one
    // label agree.
    EXPECT_EQ(pdf_tools::decode_qr(path, 3),
              QStringList{QStringLiteral("ITEM|A-1 - Bolt|WH|Main|LOC|L-01|LOT|LOT-izmenjen|QTY|12.50")});
}

// A line whose QR code cannot be made is named in a warning; the others are written, and the
// file is opened when the user ticked the choice (which is remembered).
TEST_F(LabelPrinterTest, UnencodableLineIsNamedAndTheRestWritten)
{
    QStringList opened;
    // Sends the request to open a PDF into a list instead of a real viewer. The handler refers to
    // the local list opened, so it has to be cleared before this test ends.
    pdf_viewer::set_handler([&opened](const QString& path) { opened << path; });
    {
        // The inner block destroys this widget before another is created at the end, so the
        // remembered tick cannot come from a live widget.
        LabelPrinterWidget w(t.db());
        w.add_line(BOLT);
        tarvo::LabelItem huge = BOLT;
        huge.code = QStringLiteral("H-1");
        huge.name = QStringLiteral("Veliki lot");
        // Too long for any QR code: even the largest symbol with digits only holds 7,089
        // characters, and lowercase letters take more room than digits. The length therefore fails
        // whatever error correction level is used.
        huge.lot = QString(10000, QLatin1Char('x'));
        w.add_line(huge);
        EXPECT_FALSE(w.open_after_check()->isChecked());
        // Off in a new database, as the line above checks. Ticking it must both open this file and
        // be kept for the next widget.
        w.open_after_check()->setChecked(true);
        const QString path = t.file(QStringLiteral("etikete.pdf"));
        prompts.files.push_back(path);
        w.print_button()->click();
        // Three prompts in a fixed order: the save dialog, the warning about the line left out,
        // then the success message. One bad line does not cancel the job.
        ASSERT_EQ(prompts.seen.size(), 3u) << prompts.texts().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(prompts.seen[1].kind, prompts::Kind::Warning);
        EXPECT_EQ(prompts.seen[1].title, QStringLiteral("Upozorenje"));
        EXPECT_EQ(
            prompts.seen[1].text,
            QStringLiteral("QR kod ne može da primi toliko podataka, etiketa nije napravljena za: H-1 - Veliki lot"));
        EXPECT_EQ(prompts.last().text, QStringLiteral("Etikete su sačuvane u: ") + path);
        EXPECT_EQ(opened, QStringList{path});
        // One usable line at the default single copy fills one page, so the rejected line leaves
        // no blank page behind.
        EXPECT_EQ(pdf_tools::page_count(path), 1);

        // Only the unencodable line: the warning, and no file.
        w.table()->removeRow(0);
        const QString none = t.file(QStringLiteral("none.pdf"));
        prompts.files.push_back(none);
        w.print_button()->click();
        // The warning being the last prompt also shows that no success message followed it.
        EXPECT_EQ(prompts.last().kind, prompts::Kind::Warning);
        EXPECT_FALSE(QFile::exists(none));
    }
    // A new widget on the same database starts with the box ticked, although the first widget is
    // gone.
    EXPECT_TRUE(LabelPrinterWidget(t.db()).open_after_check()->isChecked());
    // Drops the lambda before the list it refers to goes out of scope, so a later test cannot
    // write through a dangling reference.
    pdf_viewer::set_handler({});
}

TEST_F(LabelPrinterTest, CancelledOrFailedPrint)
{
    LabelPrinterWidget w(t.db());
    w.add_line(BOLT);
    w.print_button()->click();  // the file dialog is cancelled
    // Still a single prompt: cancelling ends the print quietly, with no warning or error.
    ASSERT_EQ(prompts.seen.size(), 1u);
    EXPECT_EQ(prompts.seen[0].kind, prompts::Kind::SaveFile);

    // The parent directories do not exist, so the file cannot be created even though the save
    // dialog returned a path.
    const QString path = t.file(QStringLiteral("missing/dir/etikete.pdf"));
    prompts.files.push_back(path);
    w.print_button()->click();
    EXPECT_EQ(prompts.last().kind, prompts::Kind::Critical);
    EXPECT_EQ(prompts.last().title, QStringLiteral("Greška"));
    EXPECT_TRUE(prompts.last().text.startsWith(QStringLiteral("Greška pri štampi: ")))
        << prompts.last().text.toStdString();
    // Longer than the prefix alone, so some reason must follow it. The wording of that reason is
    // left open.
    EXPECT_GT(prompts.last().text.size(), QStringLiteral("Greška pri štampi: ").size());
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(LabelPrinterTest, PreviewShowsEveryLineCodeAndPayload)
{
    LabelPrinterWidget w(t.db());
    w.add_line(BOLT);
    w.add_line(SCREW);
    w.copies_spin()->setValue(5);  // copies play no part in the preview
    // The unique_ptr takes over the raw pointer. It is declared after w and so destroyed before
    // it, which means the dialog is deleted once even if w is its parent.
    std::unique_ptr<QDialog> preview(w.create_preview_dialog());
    EXPECT_EQ(preview->windowTitle(), QStringLiteral("Pregled Etikete"));
    EXPECT_GE(preview->minimumWidth(), 800);
    EXPECT_GE(preview->minimumHeight(), 600);
    QStringList payloads;
    int images = 0;
    for (QLabel* label : preview->findChildren<QLabel*>()) {
        // Sorts the preview labels into codes, which have a pixmap, and text. All text labels
        // count as payloads, so an extra caption label in the preview would break the list
        // comparison below.
        if (!label->pixmap(Qt::ReturnByValue).isNull()) {
            ++images;
            const QSize size = label->pixmap(Qt::ReturnByValue).size();
            // The preview scales each code to fit 200 pixels but must keep it square, since a
            // stretched code may not scan.
            EXPECT_EQ(size.width(), size.height());
            EXPECT_LE(size.width(), 200);
        } else {
            payloads << label->text();
        }
    }
    // One image for each line, although copies is set to 5.
    EXPECT_EQ(images, 2);
    // Payloads follow the table order. SCREW has no location, yet its LOC field stays with nothing
    // between the bars, so a scanner finds LOT and QTY at the same positions in both.
    EXPECT_EQ(payloads, QStringList({QStringLiteral("ITEM|A-1 - Bolt|WH|Main|LOC|L-01|LOT|LOT7|QTY|12.50"),
                                     QStringLiteral("ITEM|Š-3 - Šraf|WH|Glavno skladište|LOC||LOT|S1|QTY|1.00")}));
    EXPECT_TRUE(texts_of<QPushButton>(preview.get()).contains(QStringLiteral("Zatvori")));

    // The unscaled preview code: 10-pixel modules and a 4-module quiet zone, readable.
    const QPixmap code = w.generate_qr_code(payloads[1]);
    const int modules = tarvo::encode_qr(payloads[1]).size;
    // The quiet zone adds 4 modules on each side, hence the 8. A 29-module code, for example,
    // would be (29 + 8) * 10 = 370 pixels wide.
    EXPECT_EQ(code.width(), (modules + 8) * 10);
    REQUIRE_TOOL("zbarimg");
    // PNG is lossless, so the reader sees the exact modules. The payload includes Š and š, so the
    // check also covers text outside ASCII.
    const QString image = t.file(QStringLiteral("preview.png"));
    ASSERT_TRUE(code.save(image));
    EXPECT_EQ(pdf_tools::decode_qr_image(image), QStringList{payloads[1]});
}

// Runs the picker on a small stock of three layers, two of which have something left. Row 0 is the
// bolt and row 1 the nut, and the tests below address them by these numbers.
class ItemSelectionTest : public LabelPrinterTest {
protected:
    void SetUp() override
    {
        const qint64 wh = t.add_warehouse(QStringLiteral("W1"), QStringLiteral("Main"));
        const qint64 loc = t.add_location(wh, QStringLiteral("L-01"));
        const qint64 bolt = t.add_item(QStringLiteral("A-1"), QStringLiteral("Bolt - M8"));
        const qint64 nut = t.add_item(QStringLiteral("B-2"), QStringLiteral("Matica"));
        // 10 received less 2.5 used leaves 7.5, the quantity the picker has to show. The item name
        // contains the " - " separator itself, which makes splitting the cell text back into code
        // and name a real test.
        t.add_layer(bolt, wh, loc, QStringLiteral("LOT1"), 10, 1, 2.5);
        // Null location and lot: the row must still be listed, with both cells empty.
        t.add_layer(nut, wh, QVariant(), QVariant(), 4, 1);
        t.add_layer(nut, wh, loc, QVariant(), 4, 1, 4);  // used up: not offered
    }
    // A fixture member, so it outlives the dialogs that the tests create as locals and pass it to.
    tarvo::Localization sr{QStringLiteral("sr")};
};

TEST_F(ItemSelectionTest, ListsTheCurrentStock)
{
    ItemSelectionDialog dialog(t.db(), sr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Izaberite artikal"));
    EXPECT_GE(dialog.minimumWidth(), 600);
    EXPECT_EQ(headers(dialog.table()),
              QStringList({QStringLiteral("Artikal"), QStringLiteral("Skladište"), QStringLiteral("Lokacija"),
                           QStringLiteral("Lot"), QStringLiteral("Količina"), QStringLiteral("Akcija")}));
    // Two of the three layers: the one with 4 received and 4 used has nothing left and is skipped.
    ASSERT_EQ(dialog.table()->rowCount(), 2);
    EXPECT_EQ(row_texts(dialog.table(), 0),
              QStringList({QStringLiteral("A-1 - Bolt - M8"), QStringLiteral("Main"), QStringLiteral("L-01"),
                           QStringLiteral("LOT1"), QStringLiteral("7.50")}));
    EXPECT_EQ(row_texts(dialog.table(), 1), QStringList({QStringLiteral("B-2 - Matica"), QStringLiteral("Main"),
                                                         QString(), QString(), QStringLiteral("4.00")}));
    EXPECT_EQ(dialog.table()->selectionBehavior(), QAbstractItemView::SelectRows);
}

TEST_F(ItemSelectionTest, ChoosingARowGivesItsRecord)
{
    ItemSelectionDialog dialog(t.db(), sr);
    // Clears the current cell explicitly, so the test does not depend on whether the dialog starts
    // with a row chosen.
    dialog.table()->setCurrentCell(-1, -1);
    click_button(&dialog, QStringLiteral("Izaberi"));  // nothing current: the dialog stays open
    // Compared with Accepted because a dialog that has not finished also reports 0, the value of
    // Rejected. Checking for Rejected could not tell an open dialog from a cancelled one.
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.get_selected_item().has_value());

    // Column 2 on purpose: any cell of a row stands for the whole row.
    dialog.table()->setCurrentCell(0, 2);
    click_button(&dialog, QStringLiteral("Izaberi"));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const std::optional<LabelItem> item = dialog.get_selected_item();
    ASSERT_TRUE(item.has_value());
    EXPECT_EQ(item->code, QStringLiteral("A-1"));
    EXPECT_EQ(item->name, QStringLiteral("Bolt - M8"));  // split at the first separator only
    EXPECT_EQ(item->warehouse, QStringLiteral("Main"));
    EXPECT_EQ(item->location, QStringLiteral("L-01"));
    EXPECT_EQ(item->lot, QStringLiteral("LOT1"));
    EXPECT_DOUBLE_EQ(item->quantity, 7.5);
    EXPECT_TRUE(prompts.seen.empty());
}

TEST_F(ItemSelectionTest, EditedCellsAreTakenAndBadQuantitiesRefused)
{
    for (const char* bad : {"abc", "", "12 kom", "nan", "inf"}) {
        // A new dialog for each value, so that an earlier edit or choice cannot affect the next
        // one.
        ItemSelectionDialog dialog(t.db(), sr);
        dialog.table()->item(1, 4)->setText(QString::fromUtf8(bad));
        dialog.table()->setCurrentCell(1, 0);
        dialog.select_item();
        EXPECT_NE(dialog.result(), QDialog::Accepted) << bad;
        EXPECT_FALSE(dialog.get_selected_item().has_value());
        EXPECT_EQ(prompts.last().kind, prompts::Kind::Warning);
        EXPECT_EQ(prompts.last().title, QStringLiteral("Upozorenje"));
        EXPECT_EQ(prompts.last().text, QStringLiteral("Količina nije ispravan broj: ") + QString::fromUtf8(bad));
    }

    ItemSelectionDialog dialog(t.db(), sr);
    // Without a " - " there is nothing to split, so the whole text serves as both code and name.
    dialog.table()->item(1, 0)->setText(QStringLiteral("Bez separatora"));
    // Surrounding spaces are dropped and the comma counts as a decimal sign, so " 1,5 " gives 1.5.
    dialog.table()->item(1, 4)->setText(QStringLiteral(" 1,5 "));
    dialog.table()->setCurrentCell(1, 0);
    dialog.select_item();
    ASSERT_TRUE(dialog.get_selected_item().has_value());
    EXPECT_EQ(dialog.get_selected_item()->code, QStringLiteral("Bez separatora"));
    EXPECT_EQ(dialog.get_selected_item()->name, QStringLiteral("Bez separatora"));
    EXPECT_DOUBLE_EQ(dialog.get_selected_item()->quantity, 1.5);
}

TEST_F(ItemSelectionTest, CancelGivesNothing)
{
    ItemSelectionDialog dialog(t.db(), sr);
    // A row is current, so the empty result comes from cancelling and not from a missing choice.
    dialog.table()->setCurrentCell(0, 0);
    click_button(&dialog, QStringLiteral("Otkaži"));
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.get_selected_item().has_value());
}

// An unreadable stock leaves the picker empty and silent.
TEST_F(ItemSelectionTest, UnreadableStockLeavesTheListEmpty)
{
    // Foreign keys are switched off so that rows pointing at each other cannot stop the drops.
    // With the tables gone, the query behind the list fails while the dialog is being built.
    t.db().execute_script(
        QStringLiteral("PRAGMA foreign_keys = OFF; DROP TABLE stock_consumptions; DROP TABLE stock_layers;"));
    ItemSelectionDialog dialog(t.db(), sr);
    EXPECT_EQ(dialog.table()->rowCount(), 0);
    EXPECT_TRUE(prompts.seen.empty());
}

// The stock view's label button opens the dialog with the selected row, in the window's language.
TEST_F(LabelPrinterTest, StockViewLabelButtonOpensTheDialogWithTheRow)
{
    const qint64 wh = t.add_warehouse(QStringLiteral("W1"), QStringLiteral("Glavno"));
    const qint64 loc = t.add_location(wh, QStringLiteral("A1"));
    // The layer is stored before the window loads its stock, so that row 0 exists when it is
    // selected below.
    t.add_layer(t.add_item(QStringLiteral("A-1"), QStringLiteral("Bolt - M8")), wh, loc, QStringLiteral("L7"), 12.5, 1);
    MainWindow window(t.path());
    window.language_combo()->setCurrentIndex(window.language_combo()->findData(QStringLiteral("en")));
    ASSERT_EQ(window.current_language(), QStringLiteral("en"));
    StockView* view = window.stock_view();
    view->load_stock_data();
    // The label button works on the selected row, so the selection has to come before the click.
    view->stock_table()->selectRow(0);

    QStringList seen;
    // Receives the dialog in place of a modal run, which would block the test. The dialog is
    // reachable here just as a reference, so its texts are copied while the call lasts.
    window.set_dialog_runner([&seen](QDialog& dialog) {
        auto* labels = qobject_cast<LabelPrinterDialog*>(&dialog);
        if (labels == nullptr) {
            ADD_FAILURE() << "not the label dialog";
            return int(QDialog::Rejected);
        }
        seen << labels->windowTitle() << row_texts(labels->widget()->table(), 0)
             << labels->widget()->kind_combo()->itemText(0) << texts_of<QGroupBox>(labels->widget()).first();
        return int(QDialog::Accepted);
    });
    view->label_button()->click();
    // The click runs the runner before it returns, so the list is complete here. Had no dialog
    // been opened, the list would be empty and the comparison would fail.
    EXPECT_EQ(seen, QStringList({QStringLiteral("Label Printing"), QStringLiteral("A-1 - Bolt - M8"),
                                 QStringLiteral("Glavno"), QStringLiteral("A1"), QStringLiteral("L7"),
                                 QStringLiteral("12.50"), QStringLiteral("Pallet"), QStringLiteral("Label Type")}));
    EXPECT_TRUE(prompts.seen.empty()) << prompts.texts().join(QLatin1Char('\n')).toStdString();
}
