// The "PDF" flow of one document: lookup, file dialog, writing and the message boxes.

#include "core/db/database.h"
#include "pdf_tools.h"
#include "scripted_prompts.h"
#include "temp_database.h"
#include "ui/documents/document_printer.h"
#include "ui/documents/documents_model.h"
#include "ui/documents/documents_view.h"
#include "ui/shell/main_window.h"
#include "ui/widgets/pdf_viewer.h"
#include "ui/widgets/row_buttons_delegate.h"

#include <QFile>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Drives the PDF flow of a stored document from the lookup to the saved file and checks what the
// user would see. SetUp stores one EXIT document with one line. A test queues the file dialog's
// answer in prompts.files before it prints, then reads the recorded boxes from prompts.seen and
// looks for the file on disk. With nothing queued the dialog counts as cancelled. GoogleTest
// builds a new object for each test, so neither the database nor the recorded prompts carry over.
class DocumentPrinterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const qint64 wh = t.add_warehouse(QStringLiteral("W1"), QStringLiteral("Glavno skladište"));
        const qint64 item = t.add_item(QStringLiteral("A-1"), QStringLiteral("Šraf"));
        doc = t.db().execute_insert(QStringLiteral("INSERT INTO documents (doc_type, doc_no, date, wh_from) "
                                                   "VALUES ('EXIT', 'IZ-20240305-101500', '2024-03-05T00:00:00', ?)"),
                                    {wh});
        // Goes in after the document, because the line needs its id. 3 pieces at 2.5 give the 7.50
        // that is later looked for in the PDF text.
        t.db().execute_insert(
            QStringLiteral("INSERT INTO doc_lines (doc_id, item_id, qty, unit_price) VALUES (?, ?, 3, 2.5)"),
            {doc, item});
    }
    TempDatabase t;
    ScriptedPrompts prompts;
    qint64 doc = 0;
};

}  // namespace

TEST_F(DocumentPrinterTest, WritesThePdfWhereTheUserChose)
{
    const QString path = t.file(QStringLiteral("izlaz.pdf"));
    prompts.files.push_back(path);
    DocumentPrinter(t.db()).print_document(doc, QStringLiteral("EXIT"));

    // ASSERT, because the checks below index into seen: first the file dialog, then the closing
    // box.
    ASSERT_EQ(prompts.seen.size(), 2u) << prompts.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(prompts.seen[0].kind, prompts::Kind::SaveFile);
    EXPECT_EQ(prompts.seen[0].title, QStringLiteral("Sačuvaj PDF dokument"));
    // The name offered is the document number with ".pdf" added.
    EXPECT_EQ(prompts.seen[0].directory, QStringLiteral("IZ-20240305-101500.pdf"));
    EXPECT_EQ(prompts.seen[0].filter, QStringLiteral("PDF Files (*.pdf)"));
    EXPECT_EQ(prompts.last().kind, prompts::Kind::Information);
    EXPECT_EQ(prompts.last().title, QStringLiteral("Uspeh"));
    EXPECT_EQ(prompts.last().text, QStringLiteral("PDF dokument je sačuvan: ") + path);

    // Stands after the prompt checks, so those have run whatever happens about the tool.
    REQUIRE_TOOL("pdftotext");
    const QString text = pdf_tools::text(path);
    EXPECT_TRUE(text.contains(QStringLiteral("OTPREMNICA / DELIVERY NOTE"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("IZ-20240305-101500")));
    EXPECT_TRUE(text.contains(QStringLiteral("7.50")));
}

// With "open the PDF after saving" chosen, the saved file goes to the viewer, after the box.
TEST_F(DocumentPrinterTest, SavedPdfIsOpenedWhenChosen)
{
    QStringList opened;
    // The handler holds a reference to the local list, so it has to be taken out again before the
    // test ends.
    pdf_viewer::set_handler([&opened](const QString& path) { opened << path; });
    const QString path = t.file(QStringLiteral("izlaz.pdf"));
    prompts.files.push_back(path);
    DocumentPrinter(t.db()).print_document(doc, QStringLiteral("EXIT"));
    // The setting has not been touched yet, so this also pins the default: save without opening.
    EXPECT_TRUE(opened.isEmpty());

    pdf_viewer::set_open_after_saving(t.db(), true);
    prompts.files.push_back(path);
    DocumentPrinter(t.db()).print_document(doc, QStringLiteral("EXIT"));
    // Exactly one path: the first print added none, and the second saved over the same file.
    EXPECT_EQ(opened, QStringList{path});
    EXPECT_EQ(prompts.last().text, QStringLiteral("PDF dokument je sačuvan: ") + path);

    opened.clear();
    prompts.files.push_back(QString());  // cancelled: nothing to open
    DocumentPrinter(t.db()).print_document(doc, QStringLiteral("EXIT"));
    EXPECT_TRUE(opened.isEmpty());
    pdf_viewer::set_handler({});
}

TEST_F(DocumentPrinterTest, MissingDocumentAndCancelledDialog)
{
    DocumentPrinter printer(t.db());
    // SetUp stored a single document, so this id matches none. The one recorded prompt shows that
    // the lookup comes before the file dialog.
    printer.print_document(doc + 100, QStringLiteral("EXIT"));
    ASSERT_EQ(prompts.seen.size(), 1u);
    EXPECT_EQ(prompts.last().kind, prompts::Kind::Warning);
    EXPECT_EQ(prompts.last().title, QStringLiteral("Greška"));
    EXPECT_EQ(prompts.last().text, QStringLiteral("Dokument nije pronađen!"));

    prompts.seen.clear();
    printer.print_document(doc, QStringLiteral("EXIT"));  // the file dialog is cancelled
    // Cancelling ends the flow quietly: no success or error box follows the dialog.
    ASSERT_EQ(prompts.seen.size(), 1u);
    EXPECT_EQ(prompts.seen[0].kind, prompts::Kind::SaveFile);
    EXPECT_FALSE(QFile::exists(t.file(QStringLiteral("IZ-20240305-101500.pdf"))));
}

TEST_F(DocumentPrinterTest, FailuresAreReported)
{
    // The folders of this path do not exist, so the write must fail.
    const QString path = t.file(QStringLiteral("missing/dir/izlaz.pdf"));
    prompts.files.push_back(path);
    DocumentPrinter printer(t.db());
    printer.print_document(doc, QStringLiteral("EXIT"));
    EXPECT_EQ(prompts.last().kind, prompts::Kind::Critical);
    EXPECT_EQ(prompts.last().title, QStringLiteral("Greška"));
    // Only the opening is compared; the rest depends on how the write failed.
    EXPECT_TRUE(prompts.last().text.startsWith(QStringLiteral("Greška pri generisanju PDF-a:\n")))
        << prompts.last().text.toStdString();
    EXPECT_FALSE(QFile::exists(path));

    // A database failure takes the same road.
    t.db().execute_script(QStringLiteral("PRAGMA foreign_keys = OFF; DROP TABLE doc_lines;"));
    // This path can be written, so the missing table is the one cause left. The header is still
    // found, which is why the box is Critical and not the "not found" warning.
    prompts.files.push_back(t.file(QStringLiteral("ok.pdf")));
    printer.print_document(doc, QStringLiteral("EXIT"));
    EXPECT_EQ(prompts.last().kind, prompts::Kind::Critical);
    EXPECT_EQ(prompts.last().text, QStringLiteral("Greška pri generisanju PDF-a:\nno such table: doc_lines"));
}

// The "PDF" button of a row in the documents view runs this flow for its document.
TEST_F(DocumentPrinterTest, DocumentsViewButtonPrintsItsRow)
{
    MainWindow window(t.path());
    DocumentsView* view = window.documents_view();
    ASSERT_NE(view, nullptr);
    window.resize(1400, 800);
    window.show();
    window.show_view(QStringLiteral("documents"));  // the list loads when first shown
    ASSERT_EQ(view->model()->rowCount(), 1);
    // The action's value doubles as the button's position, so this makes sure the click below
    // lands on "PDF".
    ASSERT_EQ(view->row_buttons()->buttons().at(DocumentsView::PDF_ACTION).text, QStringLiteral("PDF"));
    // The rectangle is in viewport coordinates and needs a laid-out table, hence the resize and
    // show before it.
    const QRect pdf = view->row_buttons()->button_rect(
        view->table()->visualRect(view->model()->index(0, DocumentsModel::ACTIONS)), DocumentsView::PDF_ACTION);
    const QString path = t.file(QStringLiteral("iz.pdf"));
    prompts.files.push_back(path);
    // The click is handled before this call returns, so the file answer has to be queued first.
    QTest::mouseClick(view->table()->viewport(), Qt::LeftButton, {}, pdf.center());
    EXPECT_EQ(prompts.seen.front().directory, QStringLiteral("IZ-20240305-101500.pdf"));
    EXPECT_EQ(prompts.last().text, QStringLiteral("PDF dokument je sačuvan: ") + path);
    REQUIRE_TOOL("pdftotext");
    EXPECT_TRUE(pdf_tools::text(path).contains(QStringLiteral("OTPREMNICA / DELIVERY NOTE")));
}
