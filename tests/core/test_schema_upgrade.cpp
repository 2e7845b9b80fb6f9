// An upgrade step that a file refuses when it is opened is left out and named on the console with
// the reason; the steps after it still run and the file keeps working.

#include "core/base/console.h"
#include "core/db/database.h"
#include "temp_database.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

bool has_index(tarvo::Database& db, const char* name)
{
    return !db.execute_query(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?"),
                             {QString::fromLatin1(name)})
                .empty();
}

}  // namespace

TEST(SchemaUpgrade, ARefusedStepIsNamedAndTheOthersStillRun)
{
    TARVO_SQLITE_ONLY();
    TempDatabase t;
    // A table holding the name of an index the upgrade creates: that one step cannot run.
    t.db().execute_script(QStringLiteral("DROP INDEX idx_items_minimum; DROP INDEX idx_documents_type_date;"
                                         "CREATE TABLE idx_items_minimum (x INTEGER);"));
    QStringList console;
    tarvo::set_console_sink([&console](const QString& line) { console << line; });
    t.reopen();
    tarvo::set_console_sink({});

    ASSERT_EQ(console.size(), 1) << console.join('\n').toStdString();
    EXPECT_TRUE(console.at(0).startsWith("Database upgrade left out (CREATE INDEX IF NOT EXISTS idx_items_minimum "))
        << console.at(0).toStdString();
    // The reason follows the step.
    EXPECT_GT(console.at(0).section(QStringLiteral("): "), 1).trimmed().size(), 0) << console.at(0).toStdString();
    EXPECT_TRUE(has_index(t.db(), "idx_documents_type_date"));
    EXPECT_FALSE(has_index(t.db(), "idx_items_minimum"));
    EXPECT_GT(t.add_item("A1", "Vijak"), 0);
}
