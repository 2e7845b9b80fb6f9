// The documents list reads the same documents, in the same order and with the same warehouse
// texts, as the full document rows do.

#include "core/db/database.h"
#include "core/ledger/document_queries.h"
#include "temp_database.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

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
    db.execute_insert(QString::fromLatin1(insert), {"COUNT", "PO-1", "2024-05", none, none, "kratak datum"});
    // A warehouse that no longer exists shows no text.
    db.execute_script(QStringLiteral("PRAGMA foreign_keys = OFF"));
    db.execute_insert(QString::fromLatin1(insert), {"EXIT", "IZ-2", "2024-06-03", 99, none, none});
    db.execute_script(QStringLiteral("PRAGMA foreign_keys = ON"));

    for (const QString& type : {QString(), QStringLiteral("EXIT"), QStringLiteral("NONE")}) {
        const tarvo::Rows rows = tarvo::get_documents(db, type);
        const std::vector<tarvo::DocumentListEntry> list = tarvo::list_documents(db, type);
        ASSERT_EQ(list.size(), rows.size()) << type.toStdString();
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
    for (int n = 0; n < 300; ++n) {
        // Runs of equal dates, some with a time and some without.
        const QString date = QStringLiteral("2024-01-%1%2")
                                 .arg(1 + n / 40, 2, 10, QLatin1Char('0'))
                                 .arg(n % 3 == 0 ? QStringLiteral(" 10:00:00") : QString());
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
            for (int guard = 0; guard < 400; ++guard) {
                const std::vector<tarvo::DocumentListEntry> part = tarvo::list_documents_page(db, type, after, page);
                ASSERT_LE(static_cast<int>(part.size()), page);
                joined.insert(joined.end(), part.begin(), part.end());
                if (static_cast<int>(part.size()) < page) {
                    break;
                }
                after = tarvo::DocumentPageStart{part.back().order_key, part.back().id};
            }
            ASSERT_EQ(joined.size(), whole.size());
            for (size_t i = 0; i < whole.size(); ++i) {
                EXPECT_EQ(joined[i].id, whole[i].id) << i;
            }
        }
    }
}
