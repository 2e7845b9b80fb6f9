// Document numbers: free bases, generated numbers with the per-run counter, suffixes, fallback.

#include "core/ledger/document_numbers.h"
#include "temp_database.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using tarvo::document_number_exists;
using tarvo::generate_unique_document_number;

namespace {

// 2024-03-05 14:05:09.321 local time; its epoch milliseconds modulo 100000 form the ms part.
QDateTime fixed_now()
{
    return QDateTime(QDate(2024, 3, 5), QTime(14, 5, 9, 321));
}

// Pads the remainder to five digits. For fixed_now() it is 9321, so the text is 09321; without the
// padding the expected numbers would be a digit short.
QString ms_part(const QDateTime& now)
{
    return QStringLiteral("%1").arg(now.toMSecsSinceEpoch() % 100000, 5, 10, QLatin1Char('0'));
}

// Inserts the row directly, not through the generator, so the number is taken while
// document_number_counter stays as it was. The row is an ENTRY whatever prefix the number has.
void add_document(TempDatabase& t, const QString& doc_no)
{
    t.db().execute_insert(
        QStringLiteral("INSERT INTO documents (doc_type, doc_no, date) VALUES ('ENTRY', ?, '2024-01-01')"), {doc_no});
}

}  // namespace

// The lookup is exact and covers the documents table: ul-1 differs from UL-1 in case, and POP-1
// exists as an inventory count, yet both are free.
TEST(DocumentNumbers, ExistsLooksAtDocumentsOnly)
{
    TempDatabase t;
    const qint64 wh = t.add_warehouse("W1");
    add_document(t, "UL-1");
    t.db().execute_insert("INSERT INTO inventory_counts (doc_no, wh_id, date_start) VALUES ('POP-1', ?, '2024-01-01')",
                          {wh});
    EXPECT_TRUE(document_number_exists(t.db(), "UL-1"));
    EXPECT_FALSE(document_number_exists(t.db(), "ul-1"));
    EXPECT_FALSE(document_number_exists(t.db(), "POP-1"));
}

TEST(DocumentNumbers, FailedLookupCountsAsFree)
{
    TARVO_SQLITE_ONLY();
    TempDatabase t;
    // Without the table the lookup query cannot run; the answer is then false and no exception
    // reaches the caller.
    t.db().execute_script("DROP TABLE documents");
    EXPECT_FALSE(document_number_exists(t.db(), "UL-1"));
}

TEST(DocumentNumbers, FreeBaseComesBackUnchangedAndKeepsTheCounter)
{
    TempDatabase t;
    // The type does not change a free base: IZ-x-y-z stays as it is for an ENTRY. The last base
    // holds %1, which would be replaced if the base were used as a QString::arg() pattern.
    for (const char* base : {"UL-20240101-101010", "ABC", "IZ-x-y-z", "100%-%1"}) {
        EXPECT_EQ(generate_unique_document_number(t.db(), "ENTRY", base), QString::fromUtf8(base));
    }
    EXPECT_EQ(t.db().document_number_counter, 0);
}

TEST(DocumentNumbers, PrefixComesFromTheType)
{
    TempDatabase t;
    const QDateTime now = fixed_now();
    const struct {
        const char* type;
        const char* prefix;
    } cases[] = {{"ENTRY", "UL"}, {"EXIT", "IZ"}, {"TRANSFER", "TR"}, {"CORRECTION", "KOR"},
                 {"COUNT", "PO"}, {"", "DOC"},    {"entry", "DOC"}};
    // One counter serves all types, so it rises with each call: ENTRY gets -0001, EXIT -0002, up
    // to -0007. The type is matched with case, so "entry" falls to DOC.
    int counter = 0;
    for (const auto& c : cases) {
        ++counter;
        const QString expected = QStringLiteral("%1-20240305-140509-%2-%3")
                                     .arg(QLatin1String(c.prefix), ms_part(now))
                                     .arg(counter, 4, 10, QLatin1Char('0'));
        EXPECT_EQ(generate_unique_document_number(t.db(), c.type, QString(), now), expected) << c.type;
    }
}

// A taken base hands on at most its date-time; the millisecond part and the counter are new, so
// UL-20231224-081500 becomes UL-20231224-081500-09321-0001.
TEST(DocumentNumbers, TakenBaseKeepsItsDateTimeOrTakesNow)
{
    TempDatabase t;
    const QDateTime now = fixed_now();
    add_document(t, "UL-20231224-081500");
    add_document(t, "ABC");
    add_document(t, "IZ-20231224-081500");

    // A dialog number keeps its date-time; the prefix is always the type's.
    EXPECT_EQ(generate_unique_document_number(t.db(), "ENTRY", "UL-20231224-081500", now),
              "UL-20231224-081500-" + ms_part(now) + "-0001");
    EXPECT_EQ(generate_unique_document_number(t.db(), "ENTRY", "IZ-20231224-081500", now),
              "UL-20231224-081500-" + ms_part(now) + "-0002");
    // Fewer than three pieces: the current date-time.
    EXPECT_EQ(generate_unique_document_number(t.db(), "EXIT", "ABC", now),
              "IZ-20240305-140509-" + ms_part(now) + "-0003");

    // With the real clock the shape is the same.
    const QString made = generate_unique_document_number(t.db(), "ENTRY", "UL-20231224-081500");
    // The milliseconds are not known here, so any five digits pass, but the counter must be 0004
    // after the three calls above.
    EXPECT_TRUE(QRegularExpression("^UL-20231224-081500-\\d{5}-0004$").match(made).hasMatch()) << made.toStdString();
}

TEST(DocumentNumbers, CounterSeparatesNumbersOfOneMillisecondAndWraps)
{
    TempDatabase t;
    const QDateTime now = fixed_now();
    const QString first = generate_unique_document_number(t.db(), "ENTRY", QString(), now);
    const QString second = generate_unique_document_number(t.db(), "ENTRY", QString(), now);
    EXPECT_NE(first, second);
    EXPECT_TRUE(first.endsWith("-0001"));
    EXPECT_TRUE(second.endsWith("-0002"));

    // 9999 is the last value that fits four digits; the next step goes to 0, not 10000, which
    // keeps the number's length.
    t.db().document_number_counter = 9999;
    EXPECT_TRUE(generate_unique_document_number(t.db(), "ENTRY", QString(), now).endsWith("-0000"));
    EXPECT_EQ(t.db().document_number_counter, 0);
}

TEST(DocumentNumbers, TakenMainFormGetsASuffixThenTheFallback)
{
    TempDatabase t;
    const QDateTime now = fixed_now();
    const QString main_form = "UL-20240305-140509-" + ms_part(now) + "-0001";
    add_document(t, main_form);

    const QString with_suffix = generate_unique_document_number(t.db(), "ENTRY", QString(), now);
    const QRegularExpressionMatch m =
        QRegularExpression("^" + QRegularExpression::escape(main_form) + "-(\\d{4})$").match(with_suffix);
    ASSERT_TRUE(m.hasMatch()) << with_suffix.toStdString();
    EXPECT_GE(m.captured(1).toInt(), 1000);
    EXPECT_LE(m.captured(1).toInt(), 9999);

    // Every suffix of the next main form taken: the unchecked fallback with six random digits.
    t.db().document_number_counter = 0;
    // With the counter back at 0 the next call builds the same main form, -0001, which is still
    // stored. Adding 1000 to 9999 takes all 9000 suffixes; one transaction spares a commit per
    // row.
    t.db().begin_transaction();
    for (int suffix = 1000; suffix <= 9999; ++suffix) {
        add_document(t, main_form + "-" + QString::number(suffix));
    }
    t.db().commit_transaction();
    const QString fallback = generate_unique_document_number(t.db(), "ENTRY", QString(), now);
    // The fallback drops the millisecond part and the counter: after the date-time come six digits
    // from 100000 to 999999.
    EXPECT_TRUE(QRegularExpression("^UL-20240305-140509-[1-9]\\d{5}$").match(fallback).hasMatch())
        << fallback.toStdString();
}

// The prefix is used as given, dash included, and the time stops at seconds, with no millisecond
// part or counter.
TEST(DocumentNumbers, FormNumberUsesLocalDateTime)
{
    EXPECT_EQ(tarvo::form_document_number("TR-", fixed_now()), "TR-20240305-140509");
}
