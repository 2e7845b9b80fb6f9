// Another process holds the write lock of the file: a posting waits for the busy time-out, fails
// with SQLite's own "database is locked", writes nothing, and goes through once the lock is gone.

#include "core/base/failure_words.h"
#include "core/exchange/excel_import_export.h"
#include "core/formats/xlsx_writer.h"
#include "core/ledger/posting.h"
#include "lock_holder.h"
#include "temp_database.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace tarvo;

namespace {

qint64 count(Database& db, const char* table)
{
    return db.execute_query(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)))
        .front()
        .value(0)
        .toLongLong();
}

EntryRequest one_line_entry(qint64 item, qint64 wh, const QString& doc_no)
{
    EntryRequest request;
    request.head.doc_no = doc_no;
    request.head.date = QStringLiteral("2026-01-01T00:00:00");
    request.wh_to = wh;
    EntryLine line;
    line.item_id = item;
    line.qty = 5;
    line.unit_price = 2;
    request.lines.push_back(line);
    return request;
}

}  // namespace

TEST(WriteLock, PostingWaitsFailsCleanlyAndSucceedsAfterRelease)
{
    TempDatabase t;
    const qint64 item = t.add_item(QStringLiteral("A"));
    const qint64 wh = t.add_warehouse(QStringLiteral("W1"));
    const qint64 layer = t.add_layer(item, wh, QVariant(), QVariant(), 10, 1);

    LockHolder holder(t.path());
    ASSERT_TRUE(holder.wait_for("LOCKED")) << holder.errors().toStdString();

    // Each kind of posting meets the lock the same way.
    ExitRequest exit_request;
    exit_request.head.doc_no = QStringLiteral("IZ-1");
    exit_request.head.date = QStringLiteral("2026-01-02T00:00:00");
    exit_request.wh_from = wh;
    exit_request.lines.push_back({item, 4, QVariant(), std::nullopt, std::nullopt});
    const std::function<void()> postings[] = {
        [&] { post_entry(t.db(), one_line_entry(item, wh, QStringLiteral("UL-1"))); },
        [&] { post_exit(t.db(), exit_request); },
    };
    for (const auto& post : postings) {
        QElapsedTimer waited;
        waited.start();
        try {
            post();
            ADD_FAILURE() << "posting went through while the file was locked";
        } catch (const DatabaseError& error) {
            EXPECT_EQ(error.kind(), ErrorKind::Busy);
            if (!testing_on_server()) {
                EXPECT_EQ(error.message(), QStringLiteral("database is locked"));  // SQLite's own words
            }
        }
        // It waited for the other process before giving up (busy time-out of 5 s).
        EXPECT_GE(waited.elapsed(), 4500);
        EXPECT_EQ(t.db().transaction_depth(), 0);
    }

    // Nothing was written, and the connection still reads.
    EXPECT_EQ(count(t.db(), "documents"), 0);
    EXPECT_EQ(count(t.db(), "doc_lines"), 0);
    EXPECT_EQ(count(t.db(), "stock_layers"), 1);
    const Rows untouched =
        t.db().execute_query(QStringLiteral("SELECT qty_out FROM stock_layers WHERE id = ?"), {layer});
    ASSERT_EQ(untouched.size(), 1u);
    EXPECT_EQ(untouched.front().value(0).toDouble(), 0.0);

    holder.release();
    ASSERT_TRUE(holder.wait_for("RELEASED")) << holder.errors().toStdString();

    // The same postings now go through on the same connection.
    for (const auto& post : postings) {
        EXPECT_NO_THROW(post());
    }
    EXPECT_EQ(count(t.db(), "documents"), 2);
    EXPECT_EQ(count(t.db(), "stock_layers"), 2);
    EXPECT_EQ(count(t.db(), "stock_consumptions"), 1);
    // The other process's uncommitted row never reached the file.
    EXPECT_EQ(t.db()
                  .execute_query(QStringLiteral("SELECT COUNT(*) FROM settings WHERE key = 'lock_holder'"))
                  .front()
                  .value(0)
                  .toLongLong(),
              0);
}

// An import that meets the lock fails as busy, not as a refusal of its own: the window words it
// in its language, with what to do, and nothing was written.
TEST(WriteLock, ImportUnderTheLockIsWordedAsBusy)
{
    TempDatabase t;
    const QString book = t.file(QStringLiteral("warehouses.xlsx"));
    write_xlsx(book, {QStringLiteral("code"), QStringLiteral("name"), QStringLiteral("address")},
               {{QStringLiteral("W1"), QStringLiteral("Main"), QStringLiteral("x")}});
    LockHolder holder(t.path());
    ASSERT_TRUE(holder.wait_for("LOCKED")) << holder.errors().toStdString();
    const Localization german(QStringLiteral("de"));
    try {
        ExcelImportExport(t.db()).import_from_excel(QStringLiteral("warehouses"), book, false, {}, german);
        ADD_FAILURE() << "the import went through while the file was locked";
    } catch (const DatabaseError& error) {
        EXPECT_EQ(error.kind(), ErrorKind::Busy);
        EXPECT_EQ(failure_words(error, german), german.get(QStringLiteral("failure_busy")));
    }
    holder.release();
    ASSERT_TRUE(holder.wait_for("RELEASED")) << holder.errors().toStdString();
    EXPECT_EQ(count(t.db(), "warehouses"), 0);
}
