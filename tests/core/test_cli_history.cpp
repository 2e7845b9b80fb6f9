// The command line's history reads, run as their own process: the stock card, the stock at a
// date, the change log and the check of its chain.

#include "cli_runner.h"
#include "temp_database.h"

#include <gtest/gtest.h>

namespace {

// Each test starts from a fresh temporary database with item A, warehouse W1 with location L1, and
// a warehouse W2 without locations. Commands run through cli or ok, and the output is cut into
// lines and compared with exact rows. The commands open the database themselves, so state passes
// from one to the next only through what is stored there, and post_three_days has to run before
// the reads.
class CliHistory : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The log test expects this name behind the author of its entries, so it is set before a
        // command posts anything.
        qputenv("USER", "jelena");
        t.add_item("A", "Artikal A");
        t.add_location(t.add_warehouse("W1", "Glavno"), "L1");
        t.add_warehouse("W2", "Drugo");
        t.reopen();  // the commands open the file themselves
    }

    // The path is prepended first and --db second, so the command line reads --db PATH and then
    // the command. The status comes back unchecked, which the tests of refused arguments need.
    CliResult cli(QStringList args)
    {
        args.prepend(t.path());
        args.prepend("--db");
        return run_cli(args);
    }

    // A failure here is recorded but the output is still returned, because an ASSERT cannot be
    // used in a function that returns a value. Callers check the number of lines before they
    // index.
    QString ok(const QStringList& args)
    {
        const CliResult result = cli(args);
        EXPECT_EQ(result.status, 0) << args.join(' ').toStdString() << ": " << result.err.toStdString();
        return result.out;
    }

    // Three days: 10 in at 2 on the 1st, 4 out on the 2nd (stamped at noon), 3 moved on the 5th.
    void post_three_days()
    {
        ok({"post", "entry", "--warehouse", "W1", "--location", "L1", "--date", "2023-03-01", "--number", "UL-1",
            "--line", "A,10,2,EUR,P1"});
        // Same item and warehouse, but without location or lot and in RSD, so the filters and the
        // totals by currency have something to keep apart.
        ok({"post", "entry", "--warehouse", "W1", "--date", "2023-03-01", "--number", "UL-2", "--line", "A,5,1,RSD"});
        ok({"post", "exit", "--warehouse", "W1", "--location", "L1", "--date", "2023-03-02", "--number", "IZ-1",
            "--line", "A,4,P1"});
        // The new text has a blank where the posted dates have a T, so the reads meet both
        // spellings as well as a time inside the day.
        t.db().execute_query("UPDATE documents SET date = '2023-03-02 12:00:00' WHERE doc_no = 'IZ-1'");
        ok({"post", "transfer", "--from-warehouse", "W1", "--from-location", "L1", "--to-warehouse", "W2", "--date",
            "2023-03-05", "--number", "TR-1", "--line", "A,3,P1"});
    }

    TempDatabase t;
};

// Trimming drops the final line break, which would otherwise add an empty last line. Empty output
// still gives a list of one empty string, so a size of 1 can mean a header or nothing.
QStringList lines_of(const QString& out)
{
    return out.trimmed().split('\n');
}

TEST_F(CliHistory, HistoryPrintsTheCardWithItsRunningFigures)
{
    post_three_days();
    const QStringList card = lines_of(ok({"history", "A", "--warehouse", "W1", "--location", "L1"}));
    ASSERT_EQ(card.size(), 4);
    EXPECT_EQ(card[0], "date\tdoc_no\tdoc_type\twarehouse\tlocation\tlot\tqty_in\tqty_out\trunning_qty\tunit_cost\t"
                       "currency\tvalue_in\tvalue_out\trunning_value");
    EXPECT_EQ(card[1], "2023-03-01T00:00:00\tUL-1\tENTRY\tW1\tL1\tP1\t10\t0\t10\t2\tEUR\t20\t0\t20 EUR");
    EXPECT_EQ(card[2], "2023-03-02 12:00:00\tIZ-1\tEXIT\tW1\tL1\tP1\t0\t4\t6\t2\tEUR\t0\t8\t12 EUR");
    EXPECT_EQ(card[3], "2023-03-05T00:00:00\tTR-1\tTRANSFER\tW1\tL1\tP1\t0\t3\t3\t2\tEUR\t0\t6\t6 EUR");

    // The whole item: both warehouses and both currencies; the transfer leaves and arrives.
    const QStringList item = lines_of(ok({"history", "A"}));
    // The header, UL-1, UL-2, IZ-1 and two rows for TR-1, one leaving W1 and one arriving in W2.
    ASSERT_EQ(item.size(), 6);
    // The running quantity is 10 + 5 - 4 - 3 + 3 = 11.
    EXPECT_TRUE(item[5].startsWith("2023-03-05T00:00:00\tTR-1\tTRANSFER\tW2\t\tP1\t3\t0\t11\t"));
    EXPECT_TRUE(item[5].endsWith("\t5 RSD; 12 EUR")) << item[5].toStdString();

    // A range starts from the balance before it.
    const QStringList range = lines_of(ok({"history", "A", "--from", "2023-03-02", "--to", "2023-03-04"}));
    ASSERT_EQ(range.size(), 3);
    // The opening row carries 10 + 5 = 15 from the 1st.
    EXPECT_TRUE(range[1].startsWith("2023-03-02\t\tOPENING\t\t\t\t\t\t15\t")) << range[1].toStdString();
    EXPECT_TRUE(range[2].contains("\tIZ-1\t"));

    EXPECT_EQ(lines_of(ok({"history", "A", "--lot", ""})).size(), 2);  // UL-2 only
    EXPECT_EQ(cli({"history", "A", "--location", "L1"}).status, 2);
    EXPECT_EQ(cli({"history", "A", "--from", "3.2.2023"}).status, 2);
    // The command is well formed and the item is unknown, hence 1 and not the 2 of a wrong
    // argument.
    EXPECT_EQ(cli({"history", "NEMA"}).status, 1);
}

TEST_F(CliHistory, StockAtADayCountsTheDocumentsDatedUpToItsEnd)
{
    post_three_days();
    // Turns a stock listing into name/location/lot=quantity currency, so 5 pieces without location
    // and lot read Glavno//=5 RSD. A listing with just the header gives an empty string.
    const auto quantities = [this](const char* day) {
        QStringList rows;
        for (const QString& line : lines_of(ok({"stock", "--at", day})).mid(1)) {
            const QStringList f = line.split('\t');
            rows << f[4] + "/" + f[6] + "/" + f[7] + "=" + f[8] + " " + f[10];
        }
        return rows.join(", ");
    };
    EXPECT_EQ(quantities("2023-02-28"), "");
    EXPECT_EQ(quantities("2023-03-01"), "Glavno//=5 RSD, Glavno/L1/P1=10 EUR");
    EXPECT_EQ(quantities("2023-03-02"), "Glavno//=5 RSD, Glavno/L1/P1=6 EUR");  // noon of the 2nd is in the 2nd
    EXPECT_EQ(quantities("2023-03-04"), "Glavno//=5 RSD, Glavno/L1/P1=6 EUR");
    EXPECT_EQ(quantities("2023-03-05"), "Glavno//=5 RSD, Glavno/L1/P1=3 EUR, Drugo//P1=3 EUR");
    // Today's stock at a day after the last document is the stock.
    EXPECT_EQ(ok({"stock", "--at", "2099-12-31"}), ok({"stock"}));
    EXPECT_EQ(lines_of(ok({"stock", "--at", "2023-03-05", "--warehouse", "W2"})).size(), 2);
    EXPECT_EQ(cli({"stock", "--at", "2023-02-30"}).status, 2);
}

TEST_F(CliHistory, LogNamesEveryChangeAndItsAuthorAndCheckFindsAnEditedEntry)
{
    post_three_days();
    // The deletion adds an entry of its own kind, and the posting entry of TR-1 stays, so four
    // postings are still listed.
    ok({"delete-document", "TR-1"});
    const QStringList log = lines_of(ok({"log", "--kind", "posting"}));
    ASSERT_EQ(log.size(), 5);
    EXPECT_EQ(log[0], "id\tat\twho\tkind\twhat\tdoc_no\titems");
    const QString author = t.author("jelena");
    for (const QString& line : log.mid(1)) {
        EXPECT_EQ(line.split('\t')[2], author);
    }
    EXPECT_TRUE(log[1].endsWith("\t" + author + "\tPOSTING\tENTRY UL-1\tUL-1\tA")) << log[1].toStdString();
    const QStringList deleted = lines_of(ok({"log", "--document", "TR-1", "--kind", "DOCUMENT_DELETED"}));
    ASSERT_EQ(deleted.size(), 2);
    EXPECT_TRUE(deleted[1].contains("\tDOCUMENT_DELETED\tTRANSFER TR-1\t"));
    EXPECT_EQ(lines_of(ok({"log", "--item", "A"})).size(), 6);  // four postings and a deletion
    EXPECT_EQ(cli({"log", "--kind", "NOTHING"}).status, 2);

    EXPECT_EQ(cli({"check"}).status, 0);
    // Changes a stored entry behind the program's back. The check passed just before, so the
    // failure that follows comes from this edit.
    t.db().execute_query("UPDATE change_log SET who = 'neko' WHERE doc_no = 'IZ-1'");
    const CliResult broken = cli({"check"});
    EXPECT_EQ(broken.status, 1);
    EXPECT_TRUE(broken.err.contains("Lanac dnevnika izmena je prekinut!")) << broken.err.toStdString();
    EXPECT_TRUE(broken.err.contains("je izmenjen posle upisa"));
}

}  // namespace
