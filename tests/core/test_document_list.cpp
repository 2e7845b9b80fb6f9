// The documents list reads the same documents, in the same order and with the same warehouse
// texts, as the full document rows do.

#include "core/db/database.h"
#include "core/ledger/document_queries.h"
#include "foreign_keys_off.h"
#include "temp_database.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

// Reads the same five documents through list_documents() and get_documents() and compares them
// index by index, so a difference in order, text or filter shows. The rows cover the edges: equal
// dates, a date without a time, null and empty notes, and a warehouse id with no warehouse behind
// it.
TEST(DocumentList, MatchesTheFullDocumentRows)
{
    TempDatabase t;
    const qint64 w1 = t.add_warehouse(QStringLiteral("W1"), QStringLiteral("Glavno"));
    const qint64 w2 = t.add_warehouse(QStringLiteral("W2"), QStringLiteral("Drugo"));
    tarvo::Database& db = t.db();
    const char* const insert =
        "INSERT INTO documents (doc_type, doc_no, date, wh_from, wh_to, note) VALUES (?, ?, ?, ?, ?, ?)";
    const QVariant none;
    db.execute_insert(QString::fromLatin1(insert), {"ENTRY", "UL-1", "2024-06-01T00:00:00", none, w1, "prvi"});
    db.execute_insert(QString::fromLatin1(insert), {"EXIT", "IZ-1", "2024-06-02 10:11:12", w1, none, none});
    db.execute_insert(QString::fromLatin1(insert), {"TRANSFER", "TR-1", "2024-06-02 10:11:12", w1, w2, ""});
    // This date has seven characters, so the left(10) in the comparison below returns it whole:
    // 2024-05.
    db.execute_insert(QString::fromLatin1(insert), {"COUNT", "PO-1", "2024-05", none, none, "kratak datum"});
    // A warehouse that no longer exists shows no text.
    {
        // Id 99 belongs to neither warehouse added above, so an enforced foreign key would reject
        // the insert. The braces end the guard's life right after this one row.
        const ForeignKeysOff unchecked(db);
        db.execute_insert(QString::fromLatin1(insert), {"EXIT", "IZ-2", "2024-06-03", 99, none, none});
    }

    // A null type means no filter and gives all five; EXIT gives two; NONE matches no document, so
    // both readers must return nothing.
    for (const QString& type : {QString(), QStringLiteral("EXIT"), QStringLiteral("NONE")}) {
        const tarvo::Rows rows = tarvo::get_documents(db, type);
        const std::vector<tarvo::DocumentListEntry> list = tarvo::list_documents(db, type);
        // This has to be fatal: the loop below runs to list.size() and indexes rows with the same
        // i, so a shorter rows would be read past its end.
        ASSERT_EQ(list.size(), rows.size()) << type.toStdString();
        // Builds the expected text from the code and name columns, such as "W1 - Glavno". The code
        // alone decides: when it is null, as for warehouse 99, the text is empty, with no stray
        // dash.
        const auto warehouse = [](const tarvo::Row& row, const char* code, const char* name) {
            const QString c = QString::fromLatin1(code);
            return row.is_null(c) ? QString()
                                  : row.text(c) + QStringLiteral(" - ") + row.text(QString::fromLatin1(name));
        };
        for (size_t i = 0; i < list.size(); ++i) {
            const tarvo::Row& row = rows[i];
            EXPECT_EQ(list[i].id, row.integer(QStringLiteral("id")));
            EXPECT_EQ(list[i].doc_type, row.text(QStringLiteral("doc_type")));
            EXPECT_EQ(list[i].doc_no, row.text(QStringLiteral("doc_no")));
            EXPECT_EQ(list[i].date, row.text(QStringLiteral("date")).left(10));
            EXPECT_EQ(list[i].note, row.text(QStringLiteral("note")));
            EXPECT_EQ(list[i].wh_from, warehouse(row, "wh_from_code", "wh_from_name"));
            EXPECT_EQ(list[i].wh_to, warehouse(row, "wh_to_code", "wh_to_name"));
        }
    }
    const std::vector<tarvo::DocumentListEntry> all = tarvo::list_documents(db);
    ASSERT_EQ(all.size(), 5u);
    EXPECT_EQ(all[0].doc_no, QStringLiteral("IZ-2"));
    EXPECT_EQ(all[0].wh_from, QString());
    EXPECT_EQ(all[1].doc_no, QStringLiteral("TR-1"));  // equal dates: the newer document first
    EXPECT_EQ(all[1].wh_to, QStringLiteral("W2 - Drugo"));
}

// Pages read one after the other give the whole list, also where many documents share a date,
// and each page starts from the date index whatever the filter.
TEST(DocumentList, PagesJoinUpToTheWholeList)
{
    TempDatabase t;
    tarvo::Database& db = t.db();
    const char* const types[] = {"ENTRY", "EXIT", "TRANSFER", "COUNT"};
    db.begin_transaction();
    // The day is 1 + n / 40, so n = 0 to 39 fall on 1 January and the last twenty, from 280, on
    // the 8th. With runs this long, pages of 1, 7 and 50 break inside a date.
    for (int n = 0; n < 300; ++n) {
        // Runs of equal dates, some with a time and some without.
        const QString date = QStringLiteral("2024-01-%1%2")
                                 .arg(1 + n / 40, 2, 10, QLatin1Char('0'))
                                 .arg(n % 3 == 0 ? QStringLiteral(" 10:00:00") : QString());
        // COUNT is left for n % 4 == 3 with n divisible by 5, that is 15, 35, up to 295: 15
        // documents. The other n % 4 == 3 become entries, so n = 3 is an ENTRY.
        db.execute_insert(QStringLiteral("INSERT INTO documents (doc_type, doc_no, date) VALUES (?, ?, ?)"),
                          {QString::fromLatin1(types[n % 4 == 3 && n % 5 != 0 ? 0 : n % 4]),  // few counts
                           QStringLiteral("D-%1").arg(n), date});
    }
    db.commit_transaction();

    for (const QString& type : {QString(), QStringLiteral("EXIT"), QStringLiteral("COUNT"), QStringLiteral("NONE")}) {
        for (const int page : {1, 7, 50, 400}) {
            SCOPED_TRACE(type.toStdString() + " / " + std::to_string(page));
            const std::vector<tarvo::DocumentListEntry> whole = tarvo::list_documents(db, type);
            std::vector<tarvo::DocumentListEntry> joined;
            std::optional<tarvo::DocumentPageStart> after;
            // The bound ends the loop if the pages stop moving forward. The longest regular run is
            // page size 1 without a filter: 300 full pages and an empty one, 301 rounds.
            for (int guard = 0; guard < 400; ++guard) {
                const std::vector<tarvo::DocumentListEntry> part = tarvo::list_documents_page(db, type, after, page);
                ASSERT_LE(static_cast<int>(part.size()), page);
                joined.insert(joined.end(), part.begin(), part.end());
                // A short page is the end. When the total divides evenly, as 300 by 50, the end
                // shows as an extra empty page. Leaving here also keeps back() below off an empty
                // vector.
                if (static_cast<int>(part.size()) < page) {
                    break;
                }
                // The next page continues after this order key and id together; the key alone
                // could not tell where to go on among documents of one date.
                after = tarvo::DocumentPageStart{part.back().order_key, part.back().id};
            }
            ASSERT_EQ(joined.size(), whole.size());
            for (size_t i = 0; i < whole.size(); ++i) {
                EXPECT_EQ(joined[i].id, whole[i].id) << i;
            }
        }
    }
}

namespace {

// Every page of the query, read one after the other.
std::vector<tarvo::DocumentListEntry> all_pages(tarvo::Database& db, const tarvo::DocumentListQuery& query, int page)
{
    // The page size must be at least 1: with 0 an empty part would not count as short, and back()
    // would be called on an empty vector. If the position never moved, the loop would still stop
    // after 1000 pages.
    std::vector<tarvo::DocumentListEntry> joined;
    std::optional<tarvo::DocumentPageStart> after;
    for (int guard = 0; guard < 1000; ++guard) {
        const std::vector<tarvo::DocumentListEntry> part = tarvo::list_documents_page(db, query, after, page);
        joined.insert(joined.end(), part.begin(), part.end());
        if (static_cast<int>(part.size()) < page) {
            break;
        }
        after = tarvo::DocumentPageStart{part.back().order_key, part.back().id};
    }
    return joined;
}

// Reduces entries to their numbers, so one QStringList comparison checks content, order and
// repeats together.
QStringList numbers_of(const std::vector<tarvo::DocumentListEntry>& entries)
{
    QStringList numbers;
    for (const auto& entry : entries) {
        numbers << entry.doc_no;
    }
    return numbers;
}

}  // namespace

// Each column orders the whole list in the database, both ways, and the pages still join up:
// runs of equal values (no warehouse, no note) continue by id across a page boundary.
TEST(DocumentList, EveryColumnOrdersThePagesInTheDatabase)
{
    TempDatabase t;
    // Names run against codes here, Prvo under A1 and Drugo under B1, so the expected warehouse
    // orders hold only when the code leads the sorted text.
    const qint64 a = t.add_warehouse(QStringLiteral("A1"), QStringLiteral("Prvo"));
    const qint64 b = t.add_warehouse(QStringLiteral("B1"), QStringLiteral("Drugo"));
    tarvo::Database& db = t.db();
    const QVariant none;
    const struct {
        const char* type;
        const char* no;
        const char* date;
        QVariant from;
        QVariant to;
        QVariant note;
    } documents[] = {
        {"ENTRY", "UL-3", "2024-03-01", none, a, "c"}, {"EXIT", "IZ-1", "2024-01-05", a, none, none},
        {"TRANSFER", "TR-2", "2024-02-01", a, b, ""},  {"ENTRY", "UL-1", "2024-01-01", none, b, "a"},
        {"EXIT", "IZ-2", "2024-02-01", b, none, "b"},  {"ENTRY", "UL-2", "2024-01-20", none, a, none},
    };
    for (const auto& d : documents) {
        db.execute_insert(QStringLiteral("INSERT INTO documents (doc_type, doc_no, date, wh_from, wh_to, note) "
                                         "VALUES (?, ?, ?, ?, ?, ?)"),
                          {d.type, d.no, d.date, d.from, d.to, d.note});
    }
    using tarvo::DocumentOrder;
    // Ties follow the direction of the column. IZ-2 was inserted after TR-2 with the same date, so
    // it comes first descending and second ascending. For the note, null and empty count as equal:
    // IZ-1, TR-2 and UL-2 stand in insertion order before "a".
    const struct {
        DocumentOrder order;
        bool descending;
        QStringList numbers;
    } cases[] = {
        {DocumentOrder::Date, true, {"UL-3", "IZ-2", "TR-2", "UL-2", "IZ-1", "UL-1"}},
        {DocumentOrder::Date, false, {"UL-1", "IZ-1", "UL-2", "TR-2", "IZ-2", "UL-3"}},
        {DocumentOrder::Number, false, {"IZ-1", "IZ-2", "TR-2", "UL-1", "UL-2", "UL-3"}},
        {DocumentOrder::Number, true, {"UL-3", "UL-2", "UL-1", "TR-2", "IZ-2", "IZ-1"}},
        {DocumentOrder::Type, false, {"UL-3", "UL-1", "UL-2", "IZ-1", "IZ-2", "TR-2"}},
        // No warehouse first, then "A1 - Prvo" before "B1 - Drugo".
        {DocumentOrder::FromWarehouse, false, {"UL-3", "UL-1", "UL-2", "IZ-1", "TR-2", "IZ-2"}},
        {DocumentOrder::ToWarehouse, true, {"UL-1", "TR-2", "UL-2", "UL-3", "IZ-2", "IZ-1"}},
        {DocumentOrder::Note, false, {"IZ-1", "TR-2", "UL-2", "UL-1", "IZ-2", "UL-3"}},
    };
    for (const auto& c : cases) {
        tarvo::DocumentListQuery query;
        query.order = c.order;
        query.descending = c.descending;
        // The six documents are cut differently at each size: 4 gives a full page and two left
        // over, 10 gives one short page, and 1 puts a boundary inside each run of equal values.
        for (const int page : {1, 2, 4, 10}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(c.order)) + (c.descending ? " desc / " : " asc / ")
                         + std::to_string(page));
            EXPECT_EQ(numbers_of(all_pages(db, query, page)), c.numbers);
        }
    }
}

// The search looks in the number, the date, the note, both warehouses' codes and names, and the
// types given; % and _ are plain characters, not wildcards.
TEST(DocumentList, SearchFindsTextAnywhereInTheDatabase)
{
    TempDatabase t;
    const qint64 a = t.add_warehouse(QStringLiteral("A1"), QStringLiteral("Magacin Sever"));
    tarvo::Database& db = t.db();
    const QVariant none;
    const auto add = [&db](const char* type, const char* no, const char* date, const QVariant& from, const QVariant& to,
                           const QVariant& note) {
        db.execute_insert(QStringLiteral("INSERT INTO documents (doc_type, doc_no, date, wh_from, wh_to, note) "
                                         "VALUES (?, ?, ?, ?, ?, ?)"),
                          {type, no, date, from, to, note});
    };
    // With % as a wildcard, "50%" would also find "500 kom" in the next document; that note is
    // what tells the two readings apart.
    add("ENTRY", "UL-1", "2024-03-01T08:00:00", none, a, "popust 50%");
    add("EXIT", "IZ-1", "2024-04-02T10:00:00", a, none, "500 kom");
    add("COUNT", "PO_1", "2024-05-03T00:00:00", none, none, none);
    add("CORRECTION", "KO-1", "2024-06-04T00:00:00", none, none, "korekcija");

    // Results come in the query's default order, newest date first. In the "ulaz" case no stored
    // text holds the word; UL-1 is found through the ENTRY in types alone.
    const struct {
        QString search;
        QStringList types;
        QStringList numbers;
    } cases[] = {
        {"iz-", {}, {"IZ-1"}},                       // number, case ignored
        {"2024-04", {}, {"IZ-1"}},                   // date
        {"08:00", {}, {}},                           // the time is not shown, so not searched
        {"sever", {}, {"IZ-1", "UL-1"}},             // either warehouse's name
        {"A1", {}, {"IZ-1", "UL-1"}},                // or code
        {"50%", {}, {"UL-1"}},                       // % literally
        {"O_1", {}, {"PO_1"}},                       // _ literally: KO-1 does not match
        {"ulaz", {"ENTRY"}, {"UL-1"}},               // the types whose name holds the text
        {"  kor  ", {"CORRECTION"}, {"KO-1"}},       // trimmed; note and type both match
        {"", {}, {"KO-1", "PO_1", "IZ-1", "UL-1"}},  // everything
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.search.toStdString());
        tarvo::DocumentListQuery query;
        query.search = c.search;
        query.search_types = c.types;
        EXPECT_EQ(numbers_of(all_pages(db, query, 2)), c.numbers);
    }
    // The type filter narrows the search further.
    tarvo::DocumentListQuery entries_only;
    // doc_type narrows while search_types widens: "sever" found IZ-1 and UL-1 above, and the
    // filter leaves UL-1.
    entries_only.doc_type = QStringLiteral("ENTRY");
    entries_only.search = QStringLiteral("sever");
    EXPECT_EQ(numbers_of(all_pages(db, entries_only, 5)), QStringList({"UL-1"}));
}
