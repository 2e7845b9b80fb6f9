// The checks every posting form makes before writing, in their order.

#include "core/ledger/posting_checks.h"

#include <gtest/gtest.h>

using namespace tarvo;

namespace {

// Pins down the texts with which the entry, exit and transfer checks refuse a request, and the
// order in which they look for faults. Each test fills a request in memory, often from a table
// row, and compares the returned text exactly; an empty string means the request passes. Only the
// first fault is reported, so a request with several faults shows which check runs first. Calls
// without a Localization expect the Serbian texts.
DocumentHead head(const QString& doc_no)
{
    DocumentHead head;
    head.doc_no = doc_no;
    return head;
}

}  // namespace

// A line of an issue with an item and a quantity, nothing else set.
IssueLine issue_line(qint64 item, double qty)
{
    IssueLine line;
    line.item_id = item;
    line.qty = qty;
    return line;
}

TEST(PostingChecks, EntryAndExitCheckNumberThenWarehouseThenLines)
{
    // Each row mends one fault of the row before: the first lacks number, warehouse and lines yet
    // must report the number, the second still lacks two and must report the warehouse. Swapping
    // two checks therefore fails a row.
    const struct {
        QString doc_no;
        qint64 wh;
        int lines;
        QString problem;
    } cases[] = {
        {"", 0, 0, "Broj dokumenta je obavezan!"},
        {"UL-1", 0, 0, "Izaberite skladište!"},
        {"UL-1", 3, 0, "Dodajte bar jednu stavku!"},
        {"UL-1", 3, 2, ""},
    };
    for (const auto& c : cases) {
        EntryRequest entry;
        entry.head = head(c.doc_no);
        entry.wh_to = c.wh;
        // New entry lines start without an item or quantity, so the loop below fills them;
        // otherwise the last case would be refused for its lines.
        entry.lines.resize(c.lines);
        for (EntryLine& line : entry.lines) {
            line.item_id = 7;
            line.qty = 1;
        }
        EXPECT_EQ(entry_form_problem(entry), c.problem);

        ExitRequest exit;
        exit.head = head(c.doc_no);
        exit.wh_from = c.wh;
        exit.lines.resize(c.lines, issue_line(7, 1));
        EXPECT_EQ(exit_form_problem(exit), c.problem);
    }
}

// A line without an item or without a quantity is named by its row, the first one found.
TEST(PostingChecks, EveryLineNeedsAnItemAndAQuantity)
{
    // Each case is put into the second of three lines, index 1, which the message counts from one
    // as "redu 2". The 0.01 case shows that a fraction above zero is enough.
    const struct {
        qint64 item;
        double qty;
        const char* problem;
    } cases[] = {
        {0, 2, "Izaberite artikal u redu 2!"},
        {7, 0, "Unesite količinu u redu 2!"},
        {7, -1, "Unesite količinu u redu 2!"},
        {7, 0.01, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.problem);
        EntryRequest entry;
        entry.head = head("UL-1");
        entry.wh_to = 3;
        entry.lines.resize(3);
        for (EntryLine& line : entry.lines) {
            line.item_id = 7;
            line.qty = 1;
        }
        // An entry line expresses a missing item as an empty optional, while the exit and transfer
        // lines below carry a plain 0; both must give the same refusal.
        entry.lines[1].item_id = c.item == 0 ? std::nullopt : std::optional<qint64>(c.item);
        entry.lines[1].qty = c.qty;
        entry.lines[2].item_id.reset();  // the later fault waits for the earlier
        // The accepted case must drop the third line, whose planted fault would otherwise be
        // reported for row 3.
        if (c.problem[0] == 0) {
            entry.lines.pop_back();
        }
        EXPECT_EQ(entry_form_problem(entry), QString::fromUtf8(c.problem));

        std::vector<IssueLine> lines(3, issue_line(7, 1));
        lines[1] = issue_line(c.item, c.qty);
        // Here the later fault is a zero quantity, so a missing item in row 2 must win over a
        // missing quantity in row 3.
        lines[2].qty = 0;
        if (c.problem[0] == 0) {
            lines.pop_back();
        }
        ExitRequest exit;
        exit.head = head("IZ-1");
        exit.wh_from = 3;
        exit.lines = lines;
        EXPECT_EQ(exit_form_problem(exit), QString::fromUtf8(c.problem));
        TransferRequest transfer;
        transfer.head = head("TR-1");
        // Two different warehouses keep the same-place check out of the way, leaving the lines as
        // the only possible fault.
        transfer.wh_from = 3;
        transfer.wh_to = 4;
        transfer.lines = lines;
        EXPECT_EQ(transfer_form_problem(transfer), QString::fromUtf8(c.problem));
    }
}

// Every form words its refusals in the window's language.
TEST(PostingChecks, RefusalsInTheWindowLanguage)
{
    const Localization english(QStringLiteral("en"));
    // Starts empty and gains one field per step, so each refusal gives way to the next in the
    // order.
    ExitRequest exit;
    EXPECT_EQ(exit_form_problem(exit, english), "The document number is required!");
    exit.head = head("IZ-1");
    EXPECT_EQ(exit_form_problem(exit, english), "Select a warehouse!");
    exit.wh_from = 3;
    EXPECT_EQ(exit_form_problem(exit, english), "Add at least one line!");

    const Localization german(QStringLiteral("de"));
    TransferRequest transfer;
    transfer.head = head("TR-1");
    EXPECT_EQ(transfer_form_problem(transfer, german), "Bitte wählen Sie beide Lager!");
    // Same warehouse and no locations means no move; this is reported although the lines are
    // missing too, so places are checked before lines.
    transfer.wh_from = transfer.wh_to = 1;
    EXPECT_EQ(transfer_form_problem(transfer, german),
              "Für einen Transfer im selben Lager müssen die Lagerplätze verschieden sein!");
    EntryRequest entry;
    EXPECT_EQ(entry_form_problem(entry, Localization(QStringLiteral("es"))), "¡El número de documento es obligatorio!");
    EXPECT_EQ(document_number_taken_text("UL-1", Localization(QStringLiteral("zh"))), "单据编号“UL-1”已存在。");
}

TEST(PostingChecks, TransferNeedsTwoWarehousesAndTwoPlaces)
{
    const std::optional<qint64> none;
    // Order shown here: number, both warehouses, differing places, lines. Within warehouse 1,
    // going from no location to location 6 counts as a move and passes, while 5 to 5 does not.
    const struct {
        QString doc_no;
        qint64 wh_from;
        std::optional<qint64> loc_from;
        qint64 wh_to;
        std::optional<qint64> loc_to;
        int lines;
        QString problem;
    } cases[] = {
        {"", 1, none, 2, none, 1, "Broj dokumenta je obavezan!"},
        {"TR-1", 0, none, 2, none, 1, "Izaberite oba skladišta!"},
        {"TR-1", 1, none, 0, none, 1, "Izaberite oba skladišta!"},
        // Same warehouse: both without location, or the same location, is no move at all.
        {"TR-1", 1, none, 1, none, 1, "Lokacije moraju biti različite za transfer u istom skladištu!"},
        {"TR-1", 1, 5, 1, 5, 1, "Lokacije moraju biti različite za transfer u istom skladištu!"},
        {"TR-1", 1, 5, 1, 6, 0, "Dodajte bar jednu stavku!"},
        {"TR-1", 1, none, 1, 6, 1, ""},
        {"TR-1", 1, none, 2, none, 1, ""},
    };
    for (const auto& c : cases) {
        TransferRequest transfer;
        transfer.head = head(c.doc_no);
        transfer.wh_from = c.wh_from;
        transfer.loc_from = c.loc_from;
        transfer.wh_to = c.wh_to;
        transfer.loc_to = c.loc_to;
        transfer.lines.resize(c.lines, issue_line(7, 1));
        EXPECT_EQ(transfer_form_problem(transfer), c.problem);
    }
}

TEST(PostingChecks, TakenNumberText)
{
    EXPECT_EQ(document_number_taken_text("UL-7"), "Broj dokumenta \"UL-7\" već postoji u sistemu.");
}

// Whatever a form accepts can be exported: texts longer than a spreadsheet cell holds are refused
// at input with the field and the lengths.
TEST(PostingChecks, TextsLongerThanACellAreRefused)
{
    const QString longest(32767, QLatin1Char('x'));
    const QString too_long(32768, QLatin1Char('x'));
    EntryRequest entry;
    entry.head = head(QStringLiteral("UL-1"));
    entry.wh_to = 1;
    entry.lines.resize(1);
    entry.lines[0].item_id = 7;
    entry.lines[0].qty = 1;
    // Note and lot both sit exactly at the limit: it is inclusive and applies to each field
    // separately.
    entry.head.note = longest;
    entry.lines[0].lot = longest;
    EXPECT_EQ(entry_form_problem(entry), "");
    entry.head.note = too_long;
    EXPECT_EQ(entry_form_problem(entry), "Polje \"note\" može imati najviše 32767 znakova (uneto: 32768).");
    // Clearing the note leaves the lot as the only text over the limit, so the next refusal must
    // name it.
    entry.head.note.clear();
    entry.lines[0].lot = too_long;
    EXPECT_EQ(entry_form_problem(entry, Localization(QStringLiteral("en"))),
              "The field \"lot\" can hold at most 32767 characters (entered: 32768).");

    ExitRequest exit;
    // The number is present but one character too long, so the length refusal is expected rather
    // than the one for a missing number.
    exit.head = head(too_long);
    exit.wh_from = 1;
    exit.lines.resize(1, issue_line(7, 1));
    EXPECT_EQ(exit_form_problem(exit), "Polje \"doc_no\" može imati najviše 32767 znakova (uneto: 32768).");
    TransferRequest transfer;
    transfer.head = head(QStringLiteral("TR-1"));
    transfer.head.note = too_long;
    transfer.wh_from = 1;
    transfer.wh_to = 2;
    transfer.lines.resize(1, issue_line(7, 1));
    EXPECT_EQ(transfer_form_problem(transfer), "Polje \"note\" može imati najviše 32767 znakova (uneto: 32768).");
}
