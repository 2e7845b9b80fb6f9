// The command-line companion, run as its own process on a temporary database: posting, deleting,
// reading stock back, the checks, and its exit statuses.

#include "core/db/database.h"
#include "damaged_files.h"
#include "foreign_keys_off.h"
#include "openpyxl_sheet.h"
#include "pdf_tools.h"
#include "qt_printers.h"
#include "temp_database.h"
#include "cli_runner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

using namespace tarvo;

namespace {

// Every sheet of a workbook as read by openpyxl: "== name" and then one tab-joined line per row
// (empty cells empty).
QString workbook_text(const QString& path)
{
    // The path reaches the script as sys.argv[1], not as part of its text, so it needs no quoting.
    // Numbers come out as Python prints them, which is why the expected texts have 3 and not 3.00.
    const QString script = QStringLiteral("import sys, openpyxl\n"
                                          "wb = openpyxl.load_workbook(sys.argv[1])\n"
                                          "for ws in wb.worksheets:\n"
                                          "    print('== ' + ws.title)\n"
                                          "    for row in ws.iter_rows(values_only=True):\n"
                                          "        print('\\t'.join('' if v is None else str(v) for v in row))\n");
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, path});
    python.waitForFinished(60000);
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value. After a failure the text read so far is still returned, and the caller's comparison
    // fails as well.
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return QString::fromUtf8(python.readAllStandardOutput());
}

// The folder of the prepared workbooks comes from the environment variable TARVO_TEST_DATA, which
// has to be set for the import tests.
QString test_data(const char* name)
{
    return QDir(qEnvironmentVariable("TARVO_TEST_DATA")).filePath(QString::fromLatin1(name));
}

// Items A and B, warehouse W1 without locations, warehouse W2 with location L1.
class CliTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The order fixes the ids that the tests use as plain numbers: A is item 1, B item 2, W1
        // warehouse 1, W2 warehouse 2 and L1 location 1. Expected stock rows such as "2\tB" and
        // calls such as add_layer(1, 1, ...) depend on it.
        t.add_item("A", "Artikal A");
        t.add_item("B", "Artikal B");
        t.add_warehouse("W1", "Glavno");
        t.add_location(t.add_warehouse("W2", "Drugo"), "L1");
    }

    // Puts "--db PATH" in front of the arguments so that the process works on this test's
    // database. The path is prepended first and the option second, which leaves them in the right
    // order.
    CliResult cli(QStringList args)
    {
        args.prepend(t.path());
        args.prepend("--db");
        return run_cli(args);
    }

    // Runs a command that must succeed and returns its standard output.
    QString ok(const QStringList& args)
    {
        const CliResult result = cli(args);
        // The command line and its error output are printed on a failure, as the caller sees
        // nothing but the returned text. Output on standard error counts as a failure even when
        // the status is 0.
        EXPECT_EQ(result.status, 0) << args.join(' ').toStdString() << ": " << result.err.toStdString();
        EXPECT_EQ(result.err, "");
        return result.out;
    }

    // Counts the rows through the test's own connection, so it sees what the separate process has
    // really committed to the file.
    qint64 count(const QString& table)
    {
        return t.db().execute_query("SELECT COUNT(*) AS n FROM " + table).front().integer("n");
    }

    // Google Test builds a new fixture object for each test, so every test starts with a fresh
    // database holding just the rows from SetUp().
    TempDatabase t;
};

// The 14 columns of the stock command, which its workbook repeats. Counted from 0, the quantity is
// field 8 and the average cost field 9, as the test of the average uses them.
const QString HEADER = "item_id\titem_code\titem_name\twh_id\twh_name\tloc_id\tloc_code\tlot\tqty\tavg_cost\tcurrency\t"
                       "first_date_in\tlast_date_in\texpiry_date\n";

TEST_F(CliTest, ScriptedDocumentsLeaveTheFifoStockWorkedOutByHand)
{
    // Two receipts of A on one day (5 at 10 first, then 10 at 20) and B under a lot, in euros.
    EXPECT_EQ(ok({"post", "entry", "--warehouse", "W1", "--date", "2025-01-10", "--number", "UL-1", "--line", "A,5,10",
                  "--line", "A,10,20", "--line", "B,4,3.5,EUR,LOT1"}),
              "UL-1\n");
    // Issue 8: the whole first layer (5) and 3 of the second; 7 at 20 stay.
    EXPECT_EQ(ok({"post", "exit", "--warehouse", "W1", "--date", "2025-01-12", "--number", "IZ-1", "--line", "A,8"}),
              "IZ-1\n");
    // Move 4 of the remaining 7 to W2/L1; they keep cost 20 and the date they were received.
    EXPECT_EQ(ok({"post", "transfer", "--from-warehouse", "W1", "--to-warehouse", "W2", "--to-location", "L1", "--date",
                  "2025-01-15", "--number", "TR-1", "--line", "A,4"}),
              "TR-1\n");
    // A later receipt at 30 (the average is weighted: (3 x 20 + 6 x 30) / 9); an issue of B's lot without a typed number gets the form's proposal.
    ok({"post", "entry", "--warehouse", "W1", "--date", "2025-02-01", "--line", "A,6,30"});
    // A line of an issue is item, quantity and lot, without a price. The number that was made up
    // is kept because the document is deleted by it further down.
    const QString exit_b = ok({"post", "exit", "--warehouse", "W1", "--line", "B,1.25,LOT1"}).trimmed();
    EXPECT_TRUE(exit_b.startsWith("IZ-")) << exit_b.toStdString();

    // A at W1 has 3 left at 20 and 6 at 30: 240 / 9 = 26.666667. Its first date is still that of
    // the January receipt, as part of that layer remains. B has 4 - 1.25 = 2.75. The place in W2
    // shows the January date and not that of the transfer.
    EXPECT_EQ(
        ok({"stock"}),
        HEADER
            + "1\tA\tArtikal A\t1\tGlavno\t\t\t\t9\t26.666667\tUSD\t2025-01-10T00:00:00\t2025-02-01T00:00:00\t\n"
              "1\tA\tArtikal A\t2\tDrugo\t1\tL1\t\t4\t20\tUSD\t2025-01-10T00:00:00\t2025-01-10T00:00:00\t\n"
              "2\tB\tArtikal B\t1\tGlavno\t\t\tLOT1\t2.75\t3.5\tEUR\t2025-01-10T00:00:00\t2025-01-10T00:00:00\t\n");
    EXPECT_EQ(ok({"stock", "--warehouse", "W2"}),
              HEADER + "1\tA\tArtikal A\t2\tDrugo\t1\tL1\t\t4\t20\tUSD\t2025-01-10T00:00:00\t2025-01-10T00:00:00\t\n");

    // Deleting the lot issue gives B back; deleting the transfer brings the 4 back to W1.
    EXPECT_EQ(ok({"delete-document", exit_b}), "Izlaz je uspešno obrisan!\n");
    // With the 4 back, W1 holds 7 at 20 and 6 at 30: 320 / 13 = 24.615385, the figure expected
    // below. The row for W2 disappears because nothing is left there.
    EXPECT_EQ(ok({"delete-document", "TR-1"}), "Transfer je uspešno obrisan!\n");
    const QString after_deletions =
        HEADER
        + "1\tA\tArtikal A\t1\tGlavno\t\t\t\t13\t24.615385\tUSD\t2025-01-10T00:00:00\t2025-02-01T00:00:00\t\n"
          "2\tB\tArtikal B\t1\tGlavno\t\t\tLOT1\t4\t3.5\tEUR\t2025-01-10T00:00:00\t2025-01-10T00:00:00\t\n";
    EXPECT_EQ(ok({"stock"}), after_deletions);

    // The first receipt's stock was issued: its deletion is refused and nothing changes.
    const CliResult refused = cli({"delete-document", "UL-1"});
    // Issue IZ-1 used up the first layer of UL-1, so the receipt cannot be taken back while that
    // issue stands.
    EXPECT_EQ(refused.status, 1);
    // Diagnostic lines of the reversal may come first; the failure is the last line.
    EXPECT_TRUE(
        refused.err.trimmed().section('\n', -1).startsWith("Greška pri brisanju: Failed to reverse ENTRY document: "))
        << refused.err.toStdString();
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(ok({"stock"}), after_deletions);
    // Five documents were posted and two deleted; UL-1, IZ-1 and the February receipt remain.
    EXPECT_EQ(count("documents"), 3);
}

TEST_F(CliTest, ShortageFailsWithTheFormsTextAndWritesNothing)
{
    ok({"post", "entry", "--warehouse", "W1", "--line", "A,5,10"});
    const QString before = ok({"stock"});
    // The first line takes 1, so the second sees only 4 of the 5.
    const CliResult result = cli({"post", "exit", "--warehouse", "W1", "--line", "A,1", "--line", "A,4.5"});
    // The message counts rows from 1 and shows what is left after the earlier rows of the same
    // document: 5 - 1 = 4.00 against 4.50 wanted.
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "Greška pri čuvanju: Nedovoljno zaliha za artikal u redu 2. Dostupno: 4.00, Traženo: 4.50\n");
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(count("documents"), 1);
    // The one line belongs to the receipt. The first row of the refused issue had enough stock by
    // itself, but it must not stay behind when the second fails.
    EXPECT_EQ(count("doc_lines"), 1);
    EXPECT_EQ(ok({"stock"}), before);

    // A transfer short on its only line is refused the same way.
    const CliResult transfer = cli(
        {"post", "transfer", "--from-warehouse", "W1", "--from-location", "", "--to-warehouse", "W2", "--line", "A,6"});
    // An empty --from-location means the stock kept without a location, which is where the receipt
    // put its 5.
    EXPECT_EQ(transfer.status, 1);
    EXPECT_EQ(transfer.err,
              "Greška pri čuvanju: Nedovoljno zaliha za artikal u redu 1. Dostupno: 5.00, Traženo: 6.00\n");
    EXPECT_EQ(count("documents"), 1);
}

TEST_F(CliTest, RefusedDocumentsExitOneWithTheWindowsWords)
{
    // Gives A some stock, so that the issue with the unknown item Z is refused for the item and
    // not for a shortage. It is also the one document and the one layer counted at the end.
    ok({"post", "entry", "--warehouse", "W1", "--line", "A,5,10"});
    // Well-formed commands that the data or the document's rules refuse. L1 exists, but in W2, so
    // it is not found for W1; a number of two blanks counts as empty; a transfer within W1 without
    // locations would have the same place on both sides.
    const struct {
        QStringList args;
        QString message;
    } cases[] = {
        {{"post", "entry", "--line", "A,1,1"}, "Izaberite skladište!"},
        {{"post", "entry", "--warehouse", "W1"}, "Dodajte bar jednu stavku!"},
        {{"post", "entry", "--warehouse", "W1", "--number", "  ", "--line", "A,1,1"}, "Broj dokumenta je obavezan!"},
        {{"post", "exit", "--line", "A,1"}, "Izaberite skladište!"},
        {{"post", "transfer", "--from-warehouse", "W1", "--line", "A,1"}, "Izaberite oba skladišta!"},
        {{"post", "transfer", "--from-warehouse", "W1", "--to-warehouse", "W1", "--line", "A,1"},
         "Lokacije moraju biti različite za transfer u istom skladištu!"},
        {{"post", "entry", "--warehouse", "W9", "--line", "A,1,1"}, "Skladište \"W9\" nije pronađeno!"},
        {{"post", "entry", "--warehouse", "W1", "--location", "L1", "--line", "A,1,1"},
         "Lokacija \"L1\" nije pronađena u izabranom skladištu!"},
        {{"post", "exit", "--warehouse", "W1", "--line", "A,1", "--line", "Z,1"}, "Artikal \"Z\" nije pronađen!"},
        {{"delete-document", "IZ-404"}, "Dokument nije pronađen!"},
        {{"stock", "--warehouse", "W9"}, "Skladište \"W9\" nije pronađeno!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CliResult result = cli(c.args);
        // Status 1 stands for a command that was understood and refused, as opposed to status 2
        // for one that was written wrongly.
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, c.message + "\n");
        EXPECT_EQ(result.out, "");
    }
    EXPECT_EQ(count("documents"), 1);
    EXPECT_EQ(count("stock_layers"), 1);
}

TEST_F(CliTest, TakenNumberIsRefusedUnlessANewOneMayBeTaken)
{
    EXPECT_EQ(ok({"post", "entry", "--warehouse", "W1", "--number", "UL-7", "--line", "A,1,1"}), "UL-7\n");
    // The blanks around the number are trimmed before the comparison, so this is the same UL-7.
    const CliResult taken = cli({"post", "entry", "--warehouse", "W1", "--number", " UL-7 ", "--line", "A,1,1"});
    EXPECT_EQ(taken.status, 1);
    EXPECT_EQ(taken.err, "Broj dokumenta \"UL-7\" već postoji u sistemu.\n");
    EXPECT_EQ(count("documents"), 1);

    const QString renumbered =
        ok({"post", "entry", "--warehouse", "W1", "--number", "UL-7", "--new-number-if-taken", "--line", "A,1,1"})
            .trimmed();
    // The option lets the program choose another number instead of refusing. The printed one is
    // what a script has to go on with, so the query below makes sure the document was saved under
    // exactly that number.
    EXPECT_TRUE(renumbered.startsWith("UL-")) << renumbered.toStdString();
    EXPECT_NE(renumbered, "UL-7");
    EXPECT_EQ(
        t.db().execute_query("SELECT COUNT(*) AS n FROM documents WHERE doc_no = ?", {renumbered}).front().integer("n"),
        1);

    // Proposed numbers of runs within one second move on by themselves.
    const QString first = ok({"post", "exit", "--warehouse", "W1", "--line", "A,0.5"});
    const QString second = ok({"post", "exit", "--warehouse", "W1", "--line", "A,0.5"});
    EXPECT_NE(first, second);
    // UL-7, the renumbered receipt and the two issues; the refused receipt is not among them.
    EXPECT_EQ(count("documents"), 4);
}

TEST_F(CliTest, UsageErrorsExitTwoWithUsageAndWriteNothing)
{
    // Mistakes that show in the command line itself: missing, unknown, repeated or surplus words,
    // and values out of form or range. Among the values are a quantity of 0, one of 1000000, three
    // decimals, a negative price, an unknown currency and 30 February. Copies of 0 and 101 are
    // refused, and options without a value do not take "=yes".
    const QStringList cases[] = {
        {},
        {"frobnicate"},
        {"post"},
        {"post", "entry", "--warehouse", "W1", "--colour", "red", "--line", "A,1,1"},
        {"post", "entry", "--warehouse"},
        {"post", "entry", "--warehouse", "W1", "--warehouse", "W2", "--line", "A,1,1"},
        {"post", "entry", "--warehouse", "W1", "--line", "A,1"},
        {"post", "entry", "--warehouse", "W1", "--line", "A,abc,1"},
        {"post", "entry", "--warehouse", "W1", "--line", "A,0,1"},
        {"post", "entry", "--warehouse", "W1", "--line", "A,1000000,1"},
        {"post", "entry", "--warehouse", "W1", "--line", "A,1.005,1"},
        {"post", "entry", "--warehouse", "W1", "--line", "A,1,-1"},
        {"post", "entry", "--warehouse", "W1", "--line", "A,1,1,XYZ"},
        {"post", "entry", "--warehouse", "W1", "--line", "A,1,1,EUR,L,2025-02-30"},
        {"post", "entry", "--warehouse", "W1", "--date", "14.03.2025", "--line", "A,1,1"},
        {"post", "exit", "--warehouse", "W1", "--line", "A,1,L,extra"},
        {"post", "exit", "--warehouse", "W1", "--new-number-if-taken=yes", "--line", "A,1"},
        {"delete-document"},
        {"delete-document", "UL-1", "UL-2"},
        {"stock", "extra"},
        {"check", "--db"},
        {"import", "items"},
        {"import", "stock_layers", "x.xlsx"},
        {"import", "items", "x.xlsx", "--update=yes"},
        {"backup", "a.db", "b.db"},
        {"restore"},
        {"pdf", "UL-1"},
        {"labels"},
        {"labels", "x.pdf", "--kind", "crate"},
        {"labels", "x.pdf", "--copies", "0"},
        {"labels", "x.pdf", "--copies", "101"},
        {"labels", "x.pdf", "--copies", "2.5"},
        {"count", "new"},
        {"count", "new", "--warehouse", "W1", "--blind=yes"},
        {"count", "set", "POP-1"},
        {"count", "set", "--line", "A,1"},
        {"count", "set", "POP-1", "--line", "A"},
        {"count", "set", "POP-1", "--line", "A,1.005"},
        {"count", "set", "POP-1", "--line", "A,1,L1,LOT,extra"},
        {"count", "show"},
        {"count", "close", "POP-1", "POP-2"},
        {"count", "export", "POP-1"},
    };
    for (const QStringList& args : cases) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const CliResult result = cli(args);
        // A script can tell a wrong call (2) from a refused operation (1). The reason comes first
        // on standard error with the usage after it, and standard output stays empty so that
        // nothing there is taken for a result.
        EXPECT_EQ(result.status, 2);
        EXPECT_TRUE(result.err.startsWith("tarvo-ims-cli: ")) << result.err.toStdString();
        EXPECT_TRUE(result.err.contains("Usage: tarvo-ims-cli")) << result.err.toStdString();
        EXPECT_EQ(result.out, "");
    }
    EXPECT_EQ(count("documents"), 0);
}

TEST_F(CliTest, EveryCommandHasHelp)
{
    // run_cli() is called directly, as help needs no database.
    const CliResult general = run_cli({"--help"});
    ASSERT_EQ(general.status, 0);
    QStringList commands;
    bool listing = false;
    // Collects the command names from the general help, so a command added to that list is tested
    // here without a change. The list begins after "Commands:" and ends at the first line that is
    // not indented by two blanks.
    for (const QString& line : general.out.split('\n')) {
        if (line == "Commands:") {
            listing = true;
        } else if (listing && line.startsWith("  ")) {
            // The name fills a column of 16 characters after the two blanks and the description
            // follows. A longer name would be cut here and fail the help check below.
            commands << line.mid(2, 16).trimmed();
        } else {
            listing = false;
        }
    }
    // Without these two checks a changed layout of the help could leave the list empty, and the
    // loop below would pass without testing anything.
    EXPECT_TRUE(commands.contains("post transfer"));
    EXPECT_TRUE(commands.contains("stock"));
    for (const QString& command : commands) {
        SCOPED_TRACE(command.toStdString());
        // "post transfer" has to reach the program as two arguments, hence the split before --help
        // is added.
        const CliResult help = run_cli(command.split(' ') << "--help");
        EXPECT_EQ(help.status, 0);
        EXPECT_TRUE(help.out.startsWith("Usage: tarvo-ims-cli [--db PATH] " + command)) << help.out.toStdString();
        EXPECT_EQ(help.err, "");
    }
}

TEST_F(CliTest, AgingWritesTheReportsWorkbook)
{
    // A at W1 received 200 days ago (dead stock), B at W2/L1 ten days ago.
    t.add_layer(1, 1, QVariant(), QVariant(), 2, 1500, 0, 200.5);
    // The arguments after the lot are the quantity, the price, the quantity already issued and the
    // age in days. The half day keeps the age away from the turn of a day, so 200.5 is reported as
    // 200 whole days.
    t.add_layer(2, 2, 1, "LOT9", 3, 5, 0, 10.5, "EUR");
    const QString all = t.file("aging.xlsx");
    EXPECT_EQ(ok({"aging", "--xlsx", all}), all + "\n");
    // B is worth 3 x 5 = 15 EUR and A 2 x 1500 = 3000 USD. Each share is taken within its own
    // currency, so both are 1 although the amounts differ widely.
    const QString text = workbook_text(all);
    // Buckets in age order; RSD (the system currency, with no stock), EUR and USD each have their
    // own value and share columns, as numbers.
    EXPECT_TRUE(text.startsWith("== Pregled po starosti\nStarost\tKoličina\tVrednost EUR\tVrednost USD\t"
                                "Procenat EUR\tProcenat USD\n0-30 dana\t3\t15\t0\t1\t0\n31-90 dana\t0\t0\t0\t0\t0\n"
                                "91-180 dana\t0\t0\t0\t0\t0\n181-365 dana\t2\t0\t3000\t0\t1\n"))
        << text.toStdString();
    EXPECT_TRUE(text.contains(
        "== Detaljna analiza\nArtikal\tSkladište\tLokacija\tLot\tKoličina\tCena\tValuta\tVrednost EUR\t"
        "Vrednost USD\tDatum ulaza\tDana staro\tRok trajanja\nA - Artikal A\tGlavno\t\t\t2\t1500\tUSD\t\t3000\t"))
        << text.toStdString();
    // The end of A's row in the detailed sheet: 200 days old, followed by an empty expiry date.
    EXPECT_TRUE(text.contains("\t200\t\n"));
    EXPECT_TRUE(text.contains("== Dead Stock\nArtikal\tSkladište\tLokacija\tKoličina\tVrednost USD\tPoslednji ulaz\t"
                              "Poslednji izlaz\tDana bez kretanja\nA - Artikal A\tGlavno\t\t2\t3000\t"))
        << text.toStdString();

    // Only W2: no dead stock, so no such sheet.
    const QString second = t.file("w2.xlsx");
    ok({"aging", "--warehouse", "W2", "--xlsx", second});
    const QString w2 = workbook_text(second);
    EXPECT_TRUE(w2.contains("B - Artikal B\tDrugo\tL1\tLOT9\t3\t5\tEUR\t15\t")) << w2.toStdString();
    // With nothing but euro stock left in the selection, the dollar column is gone and the date
    // follows the euro value directly.
    EXPECT_TRUE(w2.contains("\tValuta\tVrednost EUR\tDatum ulaza\t")) << w2.toStdString();
    EXPECT_FALSE(w2.contains("Dead Stock"));

    const CliResult unwritable = cli({"aging", "--xlsx", t.file("missing/dir/x.xlsx")});
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_TRUE(unwritable.err.startsWith("Greška pri izvozu:\n")) << unwritable.err.toStdString();
    // Without --xlsx there is nowhere to write the report, which is a usage error and not a failed
    // export.
    EXPECT_EQ(cli({"aging"}).status, 2);
}

TEST_F(CliTest, TablesAndStockGoToWorkbooks)
{
    const QString items = t.file("items.xlsx");
    EXPECT_EQ(ok({"export", "items", items}), items + "\n");
    const QString items_text = workbook_text(items);
    EXPECT_TRUE(items_text.startsWith("== Sheet1\nid\tcode\tname\t")) << items_text.toStdString();
    // The leading line break ties the match to the start of a row, so the id must really be the
    // first cell.
    EXPECT_TRUE(items_text.contains("\n1\tA\tArtikal A\tMAT\tkom\t")) << items_text.toStdString();
    EXPECT_TRUE(items_text.contains("\n2\tB\tArtikal B\tMAT\tkom\t")) << items_text.toStdString();

    // An empty table gives a header-only template.
    const CliResult empty = cli({"export", "inventory_counts", t.file("counts.xlsx")});
    EXPECT_EQ(empty.status, 0);
    EXPECT_TRUE(workbook_text(t.file("counts.xlsx")).startsWith("== Sheet1\nid\tdoc_no\t"));

    const QString stock = t.file("stock.xlsx");
    // Unlike an empty table, empty stock is refused, and no file may be left behind that looks
    // like a finished export. This has to run before the receipt below puts something on stock.
    const CliResult no_stock = cli({"stock", "--xlsx", stock});
    EXPECT_EQ(no_stock.status, 1);
    EXPECT_EQ(no_stock.err, "Nema podataka za izvoz!\n");
    EXPECT_FALSE(QFile::exists(stock));

    // The fields of a receipt line are item, quantity, price, currency, lot and expiry date, so
    // this one line fills every column of the expected row.
    ok({"post", "entry", "--warehouse", "W2", "--location", "L1", "--date", "2025-03-01", "--line",
        "B,2.5,4,RSD,L7,2025-09-30"});
    EXPECT_EQ(ok({"stock", "--xlsx", stock}), stock + "\n");
    // A workbook that cannot be written is reported like every other failure, with exit 1.
    const CliResult nowhere = cli({"stock", "--xlsx", t.file("missing/stock.xlsx")});
    EXPECT_EQ(nowhere.status, 1);
    EXPECT_EQ(nowhere.err, "Greška pri izvozu: Folder does not exist: " + t.file("missing") + "\n");
    // The dates are date cells (openpyxl gives them back as date-times, printed with a blank).
    EXPECT_EQ(workbook_text(stock), "== Sheet1\n" + HEADER
                                        + "2\tB\tArtikal B\t2\tDrugo\t1\tL1\tL7\t2.5\t4\tRSD\t2025-03-01 00:00:00\t"
                                          "2025-03-01 00:00:00\t2025-09-30 00:00:00\n");

    // Three usage errors: a table that is not offered for export, a missing file name, and
    // --warehouse together with --xlsx, which the stock command does not accept in one call.
    EXPECT_EQ(cli({"export", "stock_layers", t.file("x.xlsx")}).status, 2);
    EXPECT_EQ(cli({"export", "items"}).status, 2);
    EXPECT_EQ(cli({"stock", "--warehouse", "W1", "--xlsx", stock}).status, 2);
}

// 10 at 320 and a crumb of 0.01 at 0: the crumb weighs by its quantity, in the command and the export.
TEST_F(CliTest, StockAverageIsTheValueOverTheQuantity)
{
    // The value is 10 x 320 = 3200 and the quantity 10.01, so the average is 3200 / 10.01 =
    // 319.68. An average over the two layers without weights would give 160.
    t.add_layer(1, 1, QVariant(), QVariant(), 10, 320, 0, 2, "RSD");
    t.add_layer(1, 1, QVariant(), QVariant(), 0.01, 0, 0, 1, "RSD");
    const QStringList fields = ok({"stock"}).split('\n').value(1).split('\t');
    // Makes sure that fields 8 and 9 exist before they are read. The expiry date at the end is
    // empty but still counts as a field, which is why the output is not trimmed before it is
    // split.
    ASSERT_EQ(fields.size(), 14) << fields.join('|').toStdString();
    EXPECT_EQ(fields[8], "10.01");
    EXPECT_EQ(QString::number(fields[9].toDouble(), 'f', 2), "319.68");
    // The average times the quantity must lead back to the value of the stock, so the printed
    // average has to carry more decimals than the two compared here.
    EXPECT_EQ(QString::number(fields[8].toDouble() * fields[9].toDouble(), 'f', 2), "3200.00");

    const QString path = t.file("stock.xlsx");
    ok({"stock", "--xlsx", path});
    const QStringList row = workbook_text(path).split('\n').value(2).split('\t');
    ASSERT_EQ(row.size(), 14) << row.join('|').toStdString();
    EXPECT_EQ(QString::number(row[9].toDouble(), 'f', 2), "319.68");
}

TEST_F(CliTest, CheckReportsTheStartupChecks)
{
    const CliResult healthy = cli({"check"});
    EXPECT_EQ(healthy.status, 0);
    EXPECT_EQ(healthy.out,
              "Database integrity check passed\nForeign key check passed\nChange log chain check passed\n");

    // An item with stock is removed below while its layer stays, which leaves a layer that points
    // at nothing.
    const qint64 gone = t.add_item("GONE");
    t.add_layer(gone, 1, QVariant(), QVariant(), 1, 1);
    {
        // Foreign keys are switched off for this one deletion, as the database would otherwise
        // refuse it. The braces end the object's life right after it, before the check runs.
        const ForeignKeysOff unchecked(t.db());
        t.db().execute_query("DELETE FROM items WHERE id = ?", {gone});
    }
    const CliResult orphans = cli({"check"});
    EXPECT_EQ(orphans.status, 1);
    // A failed check does not stop the others: the two that pass are still reported on standard
    // output, and the problem goes to standard error.
    EXPECT_EQ(orphans.out, "Database integrity check passed\nChange log chain check passed\n");
    EXPECT_EQ(orphans.err, "Pronađeni su problemi sa stranim ključevima!\nFound 1 orphan stock_layers records\n\n"
                           "Preporučuje se kreiranje backup-a i provera podataka.\n");

    // The test's own connection has to let go of the file before it is damaged from outside, or it
    // might still hold or write pages of it.
    t.db().close();
    break_an_index(t.path());
    const CliResult damaged = cli({"check"});
    EXPECT_EQ(damaged.status, 1);
    EXPECT_TRUE(damaged.err.startsWith("Baza podataka možda ima probleme sa integritetom!\n"
                                       "Database integrity check failed: "))
        << damaged.err.toStdString();
}

TEST_F(CliTest, ImportPrintsTheDialogsSummaryAndKeepsTheGoodRows)
{
    // Row 3's code A exists, row 4 has a word for a number: the other two go in, and the
    // rejected rows make the status 1.
    const QString items = test_data("openpyxl_items_import.xlsx");
    const CliResult added = cli({"import", "items", items});
    EXPECT_EQ(added.status, 1);
    EXPECT_EQ(added.out, "Uvoz završen!\nDodato: 2 zapisa\nAžurirano: 0 zapisa\n\nGreške (2):\n"
                         "Red 3, kolona code, vrednost \"A\": već postoji\n"
                         "Red 4, kolona min_qty, vrednost \"mnogo\": nije broj\n");
    EXPECT_EQ(added.err, "");
    // Returns the eight imported columns of an item joined by '|', or "(none)" when the code does
    // not exist, so that a whole row is compared in one line.
    const auto item = [this](const QString& code) {
        const Rows rows = t.db().execute_query("SELECT name, uom, pallet_flag, bulk_flag, barcode, min_qty, max_qty, "
                                               "standard_packaging FROM items WHERE code = ?",
                                               {code});
        if (rows.empty()) {
            return QString("(none)");
        }
        QStringList fields;
        for (int i = 0; i < 8; ++i) {
            fields << rows.front().value(i).toString();
        }
        return fields.join('|');
    };
    EXPECT_EQ(item("C-1"), "Čekić 500 g|kom|0|0|8600001|2|20|kutija 10");
    EXPECT_EQ(item("E-5"), "Šraf M6|kg|0|1|8600005|0.25|100|");
    // Without --update the existing item keeps its values, although the workbook has a row for it.
    EXPECT_EQ(item("A"), "Artikal A|kom|0|0||0|0|");
    EXPECT_EQ(item("D-4"), "(none)");

    // With --update the three good rows all find their code.
    const CliResult updated = cli({"import", "items", items, "--update"});
    // Still 1, because row 4 is rejected in this mode too. Row 3 is no longer an error, since an
    // existing code is now what the import looks for.
    EXPECT_EQ(updated.status, 1);
    EXPECT_EQ(updated.out, "Uvoz završen!\nDodato: 0 zapisa\nAžurirano: 3 zapisa\n\nGreške (1):\n"
                           "Red 4, kolona min_qty, vrednost \"mnogo\": nije broj\n");
    EXPECT_EQ(item("A"), "Artikal A novo|kom|1|0||1.5|0|");
    // A and B from the fixture plus C-1 and E-5. The second import changed rows and added none.
    EXPECT_EQ(count("items"), 4);

    // A clean workbook with headers in other letter case: status 0.
    const CliResult warehouses =
        cli({"--db", t.path(), "import", "--update", "warehouses", test_data("openpyxl_warehouses_import.xlsx")});
    // cli() has already put --db in front, so the option is given twice here with the same path
    // and is accepted. --update stands before the table name, so options need not come last. The
    // counts of 1 also check the singular "zapis" in the summary.
    EXPECT_EQ(warehouses.status, 0) << warehouses.err.toStdString();
    EXPECT_EQ(warehouses.out, "Uvoz završen!\nDodato: 1 zapis\nAžurirano: 1 zapis\n");
    const Rows w1 = t.db().execute_query("SELECT name, address FROM warehouses WHERE code = 'W1'");
    EXPECT_EQ(w1.front().text("name"), "Glavno skladište");
    EXPECT_EQ(w1.front().text("address"), "Novi Sad");
    // W1 was updated and one warehouse added to the two of the fixture.
    EXPECT_EQ(count("warehouses"), 3);
}

TEST_F(CliTest, FailedImportChangesNothing)
{
    // Imports in which not a single row goes in. They are reported as errors on standard error,
    // while an import with at least one good row prints its summary on standard output even if
    // other rows were rejected.
    const struct {
        QStringList args;
        QString message;
    } cases[] = {
        // Every code exists now and the last row is refused: the whole transaction goes back.
        {{"import", "items", test_data("openpyxl_items_import.xlsx")},
         "Greška pri uvozu:\nNijedan red nije uvezen; ništa nije sačuvano.\nRed 2, kolona code, vrednost \"C-1\": već "
         "postoji\nRed 3, kolona code, vrednost \"A\": već postoji\n"
         "Red 4, kolona min_qty, vrednost \"mnogo\": nije broj\nRed 5, kolona code, vrednost \"E-5\": već postoji"},
        {{"import", "items", test_data("openpyxl_sheet_order.xlsx")},
         "Greška pri uvozu:\nNedostaju obavezne kolone: type, uom, pallet_flag, bulk_flag, group_id, "
         "barcode, "
         "min_qty, max_qty, standard_packaging"},
        {{"import", "warehouses", test_data("openpyxl_header_only.xlsx")},
         "Greška pri uvozu:\nExcel fajl nema nijedan red sa podacima."},
        {{"import", "warehouses", t.file("missing.xlsx")},
         "Greška pri uvozu:\nDatoteka nije pronađena: " + t.file("missing.xlsx")},
    };
    // C-1 and E-5 join A; D-4 is refused.
    EXPECT_EQ(cli({"import", "items", test_data("openpyxl_items_import.xlsx"), "--update"}).status, 1);
    ok({"export", "items", t.file("before.xlsx")});
    // The whole table is compared as text before and after, so a change in any column of any item
    // would show, not just a different number of rows.
    const QString items_before = workbook_text(t.file("before.xlsx"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CliResult result = cli(c.args);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, c.message + "\n");
        EXPECT_EQ(result.out, "");
    }
    ok({"export", "items", t.file("after.xlsx")});
    EXPECT_EQ(workbook_text(t.file("after.xlsx")), items_before);
    EXPECT_EQ(count("warehouses"), 2);
}

TEST_F(CliTest, RestoringAnOlderBackupBringsItsStateBack)
{
    ok({"post", "entry", "--warehouse", "W1", "--number", "UL-1", "--line", "A,5,10"});
    const QString stock_at_backup = ok({"stock"});

    // Without a destination the backup goes to the folder "backups" beside the database, and the
    // command prints the path of the file it made.
    const QString backup = ok({"backup"}).trimmed();
    const QString backups = QFileInfo(t.path()).absoluteDir().filePath("backups");
    EXPECT_EQ(QFileInfo(backup).absolutePath(), backups);
    EXPECT_TRUE(QFileInfo(backup).fileName().startsWith("tarvo_ims_backup_")) << backup.toStdString();
    EXPECT_EQ(QFileInfo(backup).size(), QFileInfo(t.path()).size());
    // A named file, and a folder that receives a backup file of its own name.
    EXPECT_EQ(ok({"backup", t.file("nightly.db")}), t.file("nightly.db") + "\n");
    // The folder has to exist before the call: a path that names an existing folder receives a
    // file with a generated name, while any other path is taken as the name of the file itself.
    ASSERT_TRUE(QDir().mkpath(t.file("copies")));
    const QString in_folder = ok({"backup", t.file("copies")}).trimmed();
    EXPECT_EQ(QFileInfo(in_folder).absolutePath(), QFileInfo(t.file("copies")).absoluteFilePath());
    EXPECT_TRUE(QFileInfo(in_folder).fileName().startsWith("tarvo_ims_backup_"));
    const QString again = ok({"backup", t.file("copies")}).trimmed();  // most likely within the same second
    // Two backups within one second would get the same name from the clock. The second has to move
    // to another name and not overwrite the first, so two files are expected in the folder.
    EXPECT_NE(again, in_folder);
    EXPECT_EQ(QDir(t.file("copies")).entryList(QDir::Files).size(), 2);

    ok({"post", "exit", "--warehouse", "W1", "--number", "IZ-1", "--line", "A,2"});
    // Makes sure the issue has changed the stock. Without a difference the comparison after the
    // restore would prove nothing.
    ASSERT_NE(ok({"stock"}), stock_at_backup);

    // The restore replaces the file from another process, so the test must not keep it open.
    // reopen() below connects to the restored file; queries through t.db() have to wait until
    // then.
    t.db().close();
    const QStringList written = ok({"restore", backup}).split('\n', Qt::SkipEmptyParts);
    // Two paths are printed in a fixed order: first the copy of the database as it was just before
    // the restore, then the restored database itself.
    ASSERT_EQ(written.size(), 2);
    EXPECT_EQ(QFileInfo(written.at(0)).absolutePath(), backups);
    EXPECT_TRUE(QFileInfo(written.at(0)).fileName().startsWith("tarvo_ims_pre_restore_"))
        << written.at(0).toStdString();
    EXPECT_EQ(written.at(1), QFileInfo(t.path()).absoluteFilePath());
    t.reopen();

    // The exit is gone with its stock effect; the copy taken aside still has it.
    EXPECT_EQ(ok({"stock"}), stock_at_backup);
    EXPECT_EQ(count("documents"), 1);
    EXPECT_EQ(ok({"check"}),
              "Database integrity check passed\nForeign key check passed\nChange log chain check passed\n");
    // Opens the copy that was set aside as a database of its own: issue IZ-1, which the restore
    // undid, can still be found there.
    Database aside(written.at(0));
    EXPECT_EQ(aside.execute_query("SELECT COUNT(*) AS n FROM documents WHERE doc_no = 'IZ-1'").front().integer("n"), 1);
}

TEST_F(CliTest, RefusedBackupsAndRestoresChangeNothing)
{
    ok({"post", "entry", "--warehouse", "W1", "--line", "A,5,10"});
    const QString stock = ok({"stock"});
    const QString text_file = t.file("notes.db");
    {
        // The inner block closes the file, and so writes its buffered text to disk, before the
        // program is started on it.
        QFile file(text_file);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("plain text, not a database file at all, long enough to have a header\n");
    }
    const QString db_path = QFileInfo(t.path()).absoluteFilePath();
    const struct {
        QStringList args;
        QString message;
    } cases[] = {
        {{"restore", text_file},
         "Greška pri učitavanju backup-a:\nRestore failed: Izabrana datoteka nije baza ovog programa"},
        {{"restore", t.file("gone.db")},
         "Greška pri učitavanju backup-a:\nRestore failed: Backup file not found: " + t.file("gone.db")},
        {{"backup", t.file("missing/dir/x.db")},
         "Greška pri kreiranju backup-a:\nBackup failed: Cannot write to "
             + QFileInfo(t.file("missing/dir/x.db")).absolutePath()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CliResult result = cli(c.args);
        EXPECT_EQ(result.status, 1);
        EXPECT_TRUE(result.err.startsWith(c.message)) << result.err.toStdString();
        EXPECT_EQ(result.out, "");
    }
    // The failed backup is run once more to check the end of its message, which names the full
    // path of the database. The loop above compares just the beginning, as the text between the
    // two can differ.
    EXPECT_TRUE(cli({"backup", t.file("missing/dir/x.db")})
                    .err.endsWith("\n\nProverite da li baza podataka postoji:\n" + db_path + "\n"));
    EXPECT_EQ(ok({"stock"}), stock);
    // A refused restore must give up before it sets a copy aside, so no file may be in the folder.
    // The list is empty as well if the folder was never made.
    EXPECT_TRUE(QDir(QFileInfo(db_path).absoluteDir().filePath("backups")).entryList(QDir::Files).isEmpty());

    // A database that does not exist yet is not created by a backup.
    const CliResult none = run_cli({"--db", t.file("none.db"), "backup"});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.err, "Baza podataka još nije kreirana.\n"
                        "Molimo unesite neke podatke (artikle, skladišta) pre kreiranja backup-a.\n");
    // SQLite creates a missing file when it is opened for writing, so the program has to check
    // that the database exists before it opens it.
    EXPECT_FALSE(QFile::exists(t.file("none.db")));
}

TEST_F(CliTest, PdfOfADocumentReadsBack)
{
    REQUIRE_TOOL("pdftotext");
    ok({"post", "entry", "--warehouse", "W2", "--location", "L1", "--date", "2025-03-01", "--number", "UL-9", "--note",
        "Prva isporuka", "--line", "A,5,10", "--line", "B,2.5,4,EUR,L7"});
    const QString path = t.file("ul9.pdf");
    EXPECT_EQ(ok({"pdf", "UL-9", path}), path + "\n");
    // The layout form keeps the cells of a table row on one line, so the patterns below can match
    // whole rows. The width of the gaps depends on the layout, hence \\s+ between the cells.
    const QString text = pdf_tools::layout_text(path);
    EXPECT_TRUE(text.contains("DOKUMENT O PRIMENI ROBE")) << text.toStdString();
    EXPECT_TRUE(text.contains(QRegExp("Broj dokumenta:\\s+UL-9\\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QRegExp("U skladište:\\s+W2 - Drugo\\n"))) << text.toStdString();
    // The second line of the receipt with location and lot: 2.50 x 4.00 = 10.00.
    EXPECT_TRUE(
        text.contains(QRegExp("\\n\\s*2\\s+B\\s+Artikal B\\s+kom\\s+L1\\s+L7\\s+2\\.50\\s+4\\.00\\s+10\\.00\\n")))
        << text.toStdString();
    // USD and EUR are totalled apart, never added into one figure.
    EXPECT_TRUE(text.contains(QRegExp("UKUPNO:\\s+USD\\s+50\\.00\\n\\s*UKUPNO:\\s+EUR\\s+10\\.00\\n")))
        << text.toStdString();
    // 60.00 is what 50 USD and 10 EUR would give if they were added without regard to the
    // currency.
    EXPECT_FALSE(text.contains("60.00")) << text.toStdString();
    EXPECT_EQ(pdf_tools::page_count(path), 1);
    // The structure of the file is checked just where qpdf is installed; the test goes on without
    // it.
    if (pdf_tools::available("qpdf")) {
        QString report;
        EXPECT_TRUE(pdf_tools::check(path, &report)) << report.toStdString();
    }

    const CliResult unknown = cli({"pdf", "UL-404", t.file("x.pdf")});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_EQ(unknown.err, "Dokument nije pronađen!\n");
    // The document is looked up before the output is written, so an unknown number leaves no empty
    // file.
    EXPECT_FALSE(QFile::exists(t.file("x.pdf")));
    const CliResult unwritable = cli({"pdf", "UL-9", t.file("missing/dir/x.pdf")});
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_TRUE(unwritable.err.startsWith("Greška pri generisanju PDF-a:\n")) << unwritable.err.toStdString();
}

TEST_F(CliTest, LabelsForTheMatchingStockGroups)
{
    REQUIRE_TOOL("pdftotext");
    // Three stock groups: A at W1, B's lot at W1, A at W2/L1.
    ok({"post", "entry", "--warehouse", "W1", "--line", "A,5,10", "--line", "B,2.5,4,EUR,L7"});
    ok({"post", "entry", "--warehouse", "W2", "--location", "L1", "--line", "A,4,10"});

    const QString all = t.file("all.pdf");
    EXPECT_EQ(ok({"labels", all, "--copies", "2"}), all + "\n");
    // The labels run on without a page break between groups: 3 groups x 2 copies = 6.
    EXPECT_EQ(pdf_tools::page_count(all), 2);  // six labels, three to a page
    EXPECT_EQ(pdf_tools::text(all).count("Paleta Etiketa"), 6);

    const QString one = t.file("one.pdf");
    // The file name may also follow the options. Here W2 leaves one of the three groups and
    // --copies is not given, so a single label is expected.
    ok({"labels", "--kind", "bin", "--warehouse", "W2", one});
    EXPECT_EQ(pdf_tools::page_count(one), 1);
    const QString one_text = pdf_tools::text(one);
    EXPECT_EQ(one_text.count("Bin Etiketa"), 1) << one_text.toStdString();
    EXPECT_TRUE(one_text.contains("Artikal: A - Artikal A")) << one_text.toStdString();
    if (pdf_tools::available("pdftoppm") && pdf_tools::available("zbarimg")) {
        // Names and values alternate between the '|' signs. A has no lot, and the empty field
        // stays in its place, so a reader can rely on the positions. The quantity has two
        // decimals.
        EXPECT_EQ(pdf_tools::decode_qr(one, 1), QStringList{"ITEM|A - Artikal A|WH|Drugo|LOC|L1|LOT||QTY|4.00"});
        const QString lot = t.file("lot.pdf");
        ok({"labels", lot, "--item", "B", "--kind", "box"});
        EXPECT_EQ(pdf_tools::decode_qr(lot, 1), QStringList{"ITEM|B - Artikal B|WH|Glavno|LOC||LOT|L7|QTY|2.50"});
    }

    // The two filters apply together. Both W2 and B exist, but B has no stock there, so this is
    // reported as nothing to print, unlike the unknown item below.
    const CliResult none = cli({"labels", t.file("none.pdf"), "--warehouse", "W2", "--item", "B"});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.err, "Nema zaliha za izabrane etikete!\n");
    EXPECT_FALSE(QFile::exists(t.file("none.pdf")));
    const CliResult unknown = cli({"labels", t.file("none.pdf"), "--item", "Z"});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_EQ(unknown.err, "Artikal \"Z\" nije pronađen!\n");
}

}  // namespace

// A count from the command line, as a handheld scanner's file would post it: after every
// closing the stock equals what was counted.
TEST_F(CliTest, CountsMatchTheShelf)
{
    ok({"post", "entry", "--warehouse", "W2", "--location", "L1", "--date", "2025-01-10", "--line", "A,80,2"});
    EXPECT_EQ(ok({"count", "new", "--warehouse", "W2", "--number", "POP-1"}), "POP-1\n");
    const QString columns =
        "item_code\tloc_code\tlot\tsystem_qty\tcounted_qty\tvariance_qty\tvariance_value\toutdated\n";
    // A count that is not blind starts with the counted quantity equal to the system quantity, so
    // a place nobody touches gives no difference.
    EXPECT_EQ(ok({"count", "show", "POP-1"}), columns + "A\tL1\t\t80.00\t80.00\t0.00\t0.00\t0\n");

    // Sets (not adds) the place's quantity; a place not in the count gets a line.
    ok({"count", "set", "POP-1", "--line", "A,70,L1", "--line", "B,3"});
    ok({"count", "set", "POP-1", "--line", "A,75,L1"});
    // The second call replaced 70 by 75. A is short by 5 at cost 2, which makes -10.00. B has no
    // stock and so no cost in this warehouse, and its surplus of 3 is worth 0.00.
    EXPECT_EQ(ok({"count", "show", "POP-1"}), columns
                                                  + "A\tL1\t\t80.00\t75.00\t-5.00\t-10.00\t0\n"
                                                    "B\t\t\t0.00\t3.00\t3.00\t0.00\t0\n");
    // Closing posts one receipt for the surplus of B and one issue for the shortage of A, and
    // prints their numbers in that order.
    const QStringList posted = ok({"count", "close", "POP-1"}).trimmed().split('\n');
    ASSERT_EQ(posted.size(), 2);
    EXPECT_TRUE(posted[0].startsWith("UL-")) << posted[0].toStdString();
    EXPECT_TRUE(posted[1].startsWith("IZ-")) << posted[1].toStdString();
    // Adds up what is left in the layers of an item over all locations of a warehouse. SUM over no
    // rows is NULL, and COALESCE turns that into 0.
    const auto stock_at = [this](const QString& code, const QString& wh) {
        return t.db()
            .execute_query("SELECT COALESCE(SUM(sl.qty_in - sl.qty_out), 0) FROM stock_layers sl "
                           "JOIN items i ON i.id = sl.item_id JOIN warehouses w ON w.id = sl.wh_id "
                           "WHERE i.code = ? AND w.code = ?",
                           {code, wh})
            .front()
            .value(0)
            .toDouble();
    };
    EXPECT_DOUBLE_EQ(stock_at("A", "W2"), 75);
    EXPECT_DOUBLE_EQ(stock_at("B", "W2"), 3);

    // Closing again after an unlock posts nothing new.
    EXPECT_EQ(ok({"count", "unlock", "POP-1"}), "Popis je otključan i ponovo otvoren!\n");
    EXPECT_EQ(ok({"count", "close", "POP-1"}), "Nema novih razlika za knjiženje\n");

    // Stock received while the count is open: closing lists the line and refuses.
    ok({"count", "unlock", "POP-1"});
    ok({"post", "entry", "--warehouse", "W2", "--location", "L1", "--line", "A,10,2"});
    // The system quantity stays at 80 as it was recorded; the last column changes to 1 to say that
    // the stock has moved since.
    EXPECT_EQ(ok({"count", "show", "POP-1"}).split('\n').at(1), "A\tL1\t\t80.00\t75.00\t-5.00\t-10.00\t1");
    const CliResult refused = cli({"count", "close", "POP-1"});
    EXPECT_EQ(refused.status, 1);
    // The second figure is 90 although the shelf stock is now 75 + 10 = 85. The count's own
    // earlier issue of 5 is left out, so the old 80 is compared with 80 + 10.
    EXPECT_TRUE(refused.err.endsWith("\nA\tL1\t\t80.00\t90.00\n")) << refused.err.toStdString();
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(ok({"count", "refresh", "POP-1"}), "Osveženo stavki: 1\n");
    // After the refresh the difference is 75 - 90 = -15. An issue of 5 was already posted at the
    // first closing, so this one has to take 10 more: 85 - 10 = 75.
    EXPECT_TRUE(ok({"count", "close", "POP-1"}).startsWith("IZ-"));
    EXPECT_DOUBLE_EQ(stock_at("A", "W2"), 75);

    // The workbook carries numbers.
    const QString path = t.file("popis.xlsx");
    EXPECT_EQ(ok({"count", "export", "POP-1", path}), path + "\n");
    // The rows now show the refreshed difference: -15 at cost 2 is -30. These are plain numbers,
    // without the two fixed decimals of the show command.
    EXPECT_EQ(workbook_text(path), "== Sheet1\n"
                                   "Artikal\tLokacija\tLot\tSistemska količina\tZatečena količina\tRazlika\t"
                                   "Vrednost razlike\n"
                                   "A - Artikal A\tL1\t\t90\t75\t-15\t-30\n"
                                   "B - Artikal B\t\t\t0\t3\t3\t0\n");
    if (openpyxl::available()) {
        const auto rows = openpyxl::read_sheet(path);
        ASSERT_EQ(rows.size(), 3u);
        // Row 1 is the first row of data, and columns 3 to 6 hold the two quantities, the
        // difference and its value. The formats of the last two show a plus sign for a surplus.
        EXPECT_EQ(rows[1][3].format, "0.00");
        EXPECT_EQ(rows[1][4].format, "0.00");
        EXPECT_EQ(rows[1][5].format, "+0.00;-0.00;0.00");
        EXPECT_EQ(rows[1][6].format, "+0.00;-0.00;0.00");
    }

    // Deleting the count takes every correction back.
    EXPECT_EQ(ok({"count", "delete", "POP-1"}), "Popis POP-1 je obrisan!\n");
    // 80 and the later 10 were received, and both issues of the count are undone, so 90 are back.
    // B existed on stock through the count alone and returns to 0.
    EXPECT_DOUBLE_EQ(stock_at("A", "W2"), 90);
    EXPECT_DOUBLE_EQ(stock_at("B", "W2"), 0);
    EXPECT_EQ(count("inventory_counts"), 0);
}

TEST_F(CliTest, RefusedCountCommandsExitOneAndChangeNothing)
{
    ok({"post", "entry", "--warehouse", "W1", "--line", "A,5,10"});
    ok({"count", "new", "--warehouse", "W1", "--number", "POP-1"});
    ok({"count", "new", "--warehouse", "W1", "--number", "POP-B", "--blind"});
    ok({"count", "new", "--warehouse", "W1", "--number", "POP-E", "--empty"});
    ok({"count", "new", "--warehouse", "W1", "--number", "POP-C"});
    // Nothing differs in this count, so closing it posts no document. It serves as the locked
    // count in the cases below.
    ok({"count", "close", "POP-C"});
    // One case for each state that forbids a command: an unknown or taken number, a closed count,
    // a count without lines, one with lines still uncounted, and one that is already open.
    const struct {
        QStringList args;
        QString message;
    } cases[] = {
        {{"count", "show", "POP-404"}, "Popis \"POP-404\" nije pronađen!"},
        {{"count", "new", "--warehouse", "W1", "--number", "POP-1"}, "Popis sa brojem POP-1 već postoji!"},
        {{"count", "new", "--warehouse", "W9"}, "Skladište \"W9\" nije pronađeno!"},
        {{"count", "set", "POP-1", "--line", "A,1", "--line", "Z,1"}, "Artikal \"Z\" nije pronađen!"},
        {{"count", "set", "POP-1", "--line", "A,1,L1"}, "Lokacija \"L1\" nije pronađena u izabranom skladištu!"},
        {{"count", "set", "POP-C", "--line", "A,1"}, "Popis je zaključan (Zatvoren) i ne može se menjati!"},
        {{"count", "refresh", "POP-C"}, "Popis je zaključan (Zatvoren) i ne može se menjati!"},
        {{"count", "close", "POP-C"}, "Popis je već finalizovan!"},
        {{"count", "close", "POP-E"}, "Popis nema stavki!"},
        {{"count", "close", "POP-B"},
         "Nije prebrojano stavki: 1 (zatvorite sa --uncounted-as-zero da se računaju kao 0)."},
        {{"count", "unlock", "POP-1"}, "Popis je već otvoren!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CliResult result = cli(c.args);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, c.message + "\n");
        EXPECT_EQ(result.out, "");
    }
    EXPECT_EQ(count("inventory_counts"), 4);
    // The receipt from the start is still the one document: neither the refused closings nor the
    // closing of POP-C has posted anything.
    EXPECT_EQ(count("documents"), 1);
    // The refused set command had a valid row for A before the unknown Z. The counted quantity is
    // still 5.00, so a command with one bad row stores none of its rows.
    EXPECT_EQ(ok({"count", "show", "POP-1"}).split('\n').at(1), "A\t\t\t5.00\t5.00\t0.00\t0.00\t0");
    // A blind count shows nothing counted until it is.
    EXPECT_EQ(ok({"count", "show", "POP-B"}).split('\n').at(1), "A\t\t\t5.00\t\t\t\t0");
    // With the option, the uncounted line is taken as 0, and the full 5 are issued as a shortage.
    EXPECT_EQ(ok({"count", "close", "POP-B", "--uncounted-as-zero"}).trimmed().left(3), "IZ-");
}

TEST_F(CliTest, DemoFillsOnlyAnEmptyDatabase)
{
    // The fixture's database holds items: refused, nothing added.
    const CliResult refused = cli({"demo"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "Baza nije prazna. Primer podataka se učitava samo u praznu bazu.\n");
    EXPECT_EQ(count("documents"), 0);

    const QString fresh = t.file("demo.db");
    // Unlike a backup, this command creates the database file when it does not exist yet. cli() is
    // not used, as it would name the fixture's database.
    const CliResult filled = run_cli({"--db", fresh, "demo"});
    ASSERT_EQ(filled.status, 0) << filled.err.toStdString();
    EXPECT_TRUE(filled.out.startsWith("Primer podataka učitan: 3 skladišta, 18 lokacija, "))
        << filled.out.toStdString();
    Database demo(fresh);
    // A lower bound and not an exact number, so the sample data can grow without a change here.
    EXPECT_GT(demo.execute_query("SELECT COUNT(*) AS n FROM documents").front().integer("n"), 50);
}

// The stock command shows the expiry of each place; reorder lists the items below their minimum
// with what to order, and writes the list to a workbook and a PDF.
TEST_F(CliTest, ExpiryInTheStockCommandAndTheReorderList)
{
    // L1 stands in the fifth place and is therefore the lot, not the location of that name, which
    // belongs to W2.
    ok({"post", "entry", "--warehouse", "W1", "--date", "2025-03-01", "--line", "A,4,2,RSD,L1,2025-09-30"});
    const QStringList lines = ok({"stock"}).trimmed().split('\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].endsWith("\tlast_date_in\texpiry_date"));
    EXPECT_TRUE(lines[1].endsWith("\tL1\t4\t2\tRSD\t2025-03-01T00:00:00\t2025-03-01T00:00:00\t2025-09-30T00:00:00"))
        << lines[1].toStdString();

    // A has 4 on hand, below its minimum of 10. Filling up to the maximum of 20 takes 16, and in
    // packs of 3 that is rounded up to 18. B has no maximum and no packaging, so with 0 on hand
    // the suggestion is just its minimum of 1.
    t.db().execute_query("UPDATE items SET min_qty = 10, max_qty = 20, standard_packaging = '3' WHERE code = 'A'");
    t.db().execute_query("UPDATE items SET min_qty = 1 WHERE code = 'B'");
    EXPECT_EQ(ok({"reorder"}),
              "item_code\titem_name\tuom\ton_hand\tper_warehouse\tmin_qty\tmax_qty\tpackaging\tsuggested_qty\n"
              "A\tArtikal A\tkom\t4\tW1:4\t10\t20\t3\t18\n"
              "B\tArtikal B\tkom\t0\t\t1\t\t\t1\n");
    const QString xlsx = t.file("reorder.xlsx");
    const QString pdf = t.file("reorder.pdf");
    // Both files can be asked for in one call, and their paths are printed with the workbook
    // first.
    EXPECT_EQ(ok({"reorder", "--xlsx", xlsx, "--pdf", pdf}), xlsx + "\n" + pdf + "\n");
    EXPECT_TRUE(QFile::exists(xlsx));
    EXPECT_TRUE(QFile(pdf).size() > 0);
    EXPECT_EQ(cli({"reorder", "extra"}).status, 2);
}

// Numbers of counts: POP- and the date and time as the window proposes them; a proposal that is
// taken moves on to a free number, a number given with --number is refused in the program's words.
TEST_F(CliTest, CountNumbersMoveOnWhenTaken)
{
    // Eight digits of the date and six of the time. Just the first number is held to this form,
    // because the later ones may need something added to be free.
    const QRegularExpression proposal(QStringLiteral("^POP-\\d{8}-\\d{6}$"));
    QStringList numbers;
    for (int i = 0; i < 3; ++i) {
        // The runs follow each other quickly and may fall within one second, in which case the
        // clock proposes the same number again. --empty keeps the counts without lines, as the
        // number is all that matters.
        numbers << ok({"count", "new", "--warehouse", "W1", "--empty"}).trimmed();
    }
    EXPECT_TRUE(proposal.match(numbers[0]).hasMatch()) << numbers[0].toStdString();
    // A set drops equal values, so three elements mean that all the numbers differ.
    EXPECT_EQ(QSet<QString>(numbers.begin(), numbers.end()).size(), 3) << numbers.join(' ').toStdString();
    for (const QString& number : numbers) {
        EXPECT_TRUE(number.startsWith("POP-")) << number.toStdString();
    }
    const CliResult taken = cli({"count", "new", "--warehouse", "W1", "--number", numbers[0]});
    EXPECT_EQ(taken.status, 1);
    EXPECT_EQ(taken.err, "Popis sa brojem " + numbers[0] + " već postoji!\n");
    // The refused command has not added a fourth count.
    EXPECT_EQ(count("inventory_counts"), 3);
}

// A mistyped --db: commands that only read refuse it and leave no folder or file behind.
TEST(CliMissingDatabase, ReadingCommandsRefuseAFileThatDoesNotExist)
{
    QTemporaryDir dir;
    // The folder "typo" does not exist either, so opening the database carelessly could create
    // both the folder and the file.
    const QString missing = dir.filePath("typo/tarvo_ims.db");
    // Several commands also name an output file in the temporary folder, so the check at the end
    // covers those files too. delete-document is on the list as well: in a missing database there
    // is nothing it could delete.
    const QList<QStringList> commands{{"check"},
                                      {"stock"},
                                      {"stock", "--xlsx", dir.filePath("s.xlsx")},
                                      {"aging", "--xlsx", dir.filePath("a.xlsx")},
                                      {"export", "items", dir.filePath("i.xlsx")},
                                      {"pdf", "UL-1", dir.filePath("d.pdf")},
                                      {"labels", dir.filePath("l.pdf")},
                                      {"count", "show", "POP-1"},
                                      {"count", "export", "POP-1", dir.filePath("c.xlsx")},
                                      {"delete-document", "UL-1"}};
    for (const QStringList& command : commands) {
        const CliResult result = run_cli(QStringList{"--db", missing} + command);
        EXPECT_EQ(result.status, 1) << command.join(' ').toStdString();
        EXPECT_EQ(result.err, "Baza podataka ne postoji: " + missing + "\nProverite putanju date opcijom --db.\n")
            << command.join(' ').toStdString();
        EXPECT_EQ(result.out, "");
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("typo")));
    // The folder must be completely empty, which rules out the database and the workbooks and PDFs
    // named above.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

// "COMMAND --help" works for the groups of commands too; a group alone is a usage error.
TEST(CliHelp, GroupsDescribeTheirCommands)
{
    for (const QString& group : {QStringLiteral("count"), QStringLiteral("post")}) {
        const CliResult help = run_cli({group, "--help"});
        EXPECT_EQ(help.status, 0) << group.toStdString() << help.err.toStdString();
        EXPECT_TRUE(help.out.startsWith("Usage: tarvo-ims-cli [--db PATH] " + group
                                        + " SUBCOMMAND [ARGUMENTS]\n\n"
                                          "  tarvo-ims-cli [--db PATH] "
                                        + group + " "))
            << help.out.toStdString();
        EXPECT_TRUE(help.out.contains("Run \"tarvo-ims-cli " + group + " SUBCOMMAND --help\""))
            << help.out.toStdString();
        // The same word without --help is an incomplete command: status 2 and the reason on
        // standard error, while help is a success on standard output.
        const CliResult bare = run_cli({group});
        EXPECT_EQ(bare.status, 2);
        EXPECT_TRUE(bare.err.startsWith("tarvo-ims-cli: \"" + group + "\" needs a subcommand\n"))
            << bare.err.toStdString();
    }
    EXPECT_TRUE(
        run_cli({"count", "--help"}).out.contains("  count close       post the differences and close a count\n"));
    EXPECT_TRUE(run_cli({"post", "--help"}).out.contains("  post transfer     "));
    // The message names the group and the word together, so the user sees which part was looked
    // up.
    const CliResult unknown = run_cli({"count", "frobnicate"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_TRUE(unknown.err.startsWith("tarvo-ims-cli: unknown command \"count frobnicate\"\n"))
        << unknown.err.toStdString();
}

// A label whose data no QR code can hold is named, the status is 1, and a file is written only
// when it holds at least one label.
TEST_F(CliTest, LabelsLeftOutAreNamed)
{
    // A QR code holds at most 2953 bytes in byte mode, so an item code of 3000 characters cannot
    // fit into the label's data.
    const QString code = QString(3000, QLatin1Char('X'));
    t.add_item(code, "Predugo");
    ok({"post", "entry", "--warehouse", "W1", "--line", code + ",1,1"});
    const QString alone = t.file("alone.pdf");
    const CliResult only = cli({"labels", alone, "--item", code});
    // The one label asked for cannot be made. No path is printed, because a script would take it
    // for a finished file; the message says instead that the file was not written.
    EXPECT_EQ(only.status, 1);
    EXPECT_EQ(only.out, "");
    EXPECT_EQ(only.err, "Izostavljene etikete (podaci su predugi za QR kod): 1\n" + code
                            + " - Predugo\tGlavno\t\t\n"
                              "Nijedna etiketa nije napravljena; datoteka "
                            + alone + " nije zapisana.\n");
    EXPECT_FALSE(QFile::exists(alone));

    // Adds a second group whose label does fit, so the next call has something to write as well as
    // something to leave out.
    ok({"post", "entry", "--warehouse", "W1", "--line", "A,2,1"});
    const QString both = t.file("both.pdf");
    const CliResult some = cli({"labels", both, "--copies", "2"});
    // The file is written and its path printed, yet the status is 1, so a script notices that the
    // set of labels is incomplete.
    EXPECT_EQ(some.status, 1);
    EXPECT_EQ(some.out, both + "\n");
    // The label left out is counted and listed once although two copies were asked for. The empty
    // fields after the warehouse are the location and the lot.
    EXPECT_EQ(some.err, "Izostavljene etikete (podaci su predugi za QR kod): 1\n" + code + " - Predugo\tGlavno\t\t\n");
    EXPECT_GT(QFileInfo(both).size(), 0);
}
