// The server's schema: its functions answer the program's SQLite forms as a SQLite file does, its
// migrations run once, and its roles hold the rights they are given.

#include "core/db/database.h"
#include "core/storage/postgresql/pg_schema.h"
#include "temp_database.h"
#include "test_engine.h"

#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

using namespace tarvo;

namespace {

// The same statements on a SQLite file and on the test server.
class BothEngines : public ::testing::Test {
protected:
    // Sets up both engines or skips. After a skip here gtest does not run the test body, so file()
    // and server() are never called while their pointers are still empty.
    void SetUp() override
    {
        if (!testing_on_server()) {
            GTEST_SKIP() << "no test server";
        }
        file_ = std::make_unique<Database>(dir_.filePath(QStringLiteral("reference.db")));
        server_ = std::make_unique<TempDatabase>();
        // Both databases get the same rows in the same order. The tests below name them by id,
        // such as item 3 or warehouse 1, so a row added in front of these would shift what those
        // ids mean.
        for (Database* db : {file_.get(), &server_->db()}) {
            db->execute_query(QStringLiteral("INSERT INTO warehouses (code, name) VALUES ('W1', 'Glavni')"));
            // One code is lower case among upper case ones, which shows whether both engines sort
            // text alike: byte order puts 'a-1' last, a language's order would put it first. The
            // minimum quantities add up to 2.5 + 0 + 1.25 = 3.75.
            db->execute_query(QStringLiteral("INSERT INTO items (code, name, type, uom, min_qty) VALUES "
                                             "('B-2', 'Vijak', 'MAT', 'kom', 2.5), ('a-1', 'Šraf', 'MAT', 'kom', 0), "
                                             "('C-3', 'Čep', 'MAT', 'kom', 1.25)"));
        }
    }

    Database& file() { return *file_; }
    Database& server() { return server_->db(); }

    // Gives the first column of the first row. A result with no rows becomes an invalid QVariant,
    // which same() and shown() treat as NULL, so a comparison cannot tell "no row" from "a NULL".
    static QVariant single(Database& db, const QString& sql, const Params& params)
    {
        const Rows rows = db.execute_query(sql, params);
        return rows.empty() ? QVariant() : rows.front().value(0);
    }

    // Equal values: a number as the same number (whole or real), a text as the same text, NULL as NULL.
    static bool same(const QVariant& a, const QVariant& b)
    {
        // This must come before the conversions: an invalid QVariant converts to 0 or to an empty
        // text and would then pass as equal to a real 0 or a real empty text.
        if (!a.isValid() || !b.isValid()) {
            return a.isValid() == b.isValid();
        }
        // Only when neither side is a text are the two compared as numbers, so a whole 12 on one
        // engine equals a real 12.0 on the other. If just one side is a text, both are compared by
        // their printed form. There is no tolerance: reals must match exactly.
        const bool numbers = a.type() != QVariant::String && b.type() != QVariant::String;
        return numbers ? a.toDouble() == b.toDouble() : a.toString() == b.toString();
    }

    // The type name goes into the failure message because two values can print alike and still
    // differ in kind, as a whole number 5 and a text 5 do.
    static std::string shown(const QVariant& v)
    {
        return v.isValid()
                   ? QStringLiteral("%1 (%2)").arg(v.toString(), QString::fromLatin1(v.typeName())).toStdString()
                   : std::string("NULL");
    }

private:
    // Members are destroyed in reverse order, so the SQLite database is closed before the
    // directory that holds its file is removed. Keep the directory declared first.
    QTemporaryDir dir_;
    std::unique_ptr<Database> file_;
    std::unique_ptr<TempDatabase> server_;
};

// Inputs for the date functions: plain forms, days the month does not have (2023-02-29), the hours
// 24 and 25, fractions of a second, zone suffixes, a bare Julian day number, a time without a
// date, years before 1000, and texts that are no date at all. No expected result is listed, since
// the SQLite file supplies it. Each entry also becomes a key in settings, so an entry must not
// appear twice.
const char* const MOMENTS[] = {
    "2024-01-15",
    "2024-01-15 10:20:30",
    "2024-01-15T10:20:30",
    "2024-02-29 23:59:59",
    "2023-02-29",
    "2024-02-30",
    "2023-02-31 23:59:59",
    "2024-01-01 24:00:00",
    "2024-01-15 10:20",
    "2024-01-15 10:20:30.5",
    "2024-01-01 10:00:00.9999",
    "2024-01-15 10:00+02:00",
    "2024-01-15T10:00:00Z",
    "2460000.5",
    "10:00",
    "0999-12-31 23:59:59",
    "2024-13-01",
    "2024-01-32",
    "2024-01-01 25:00:00",
    "2024-1-15",
    " 2024-01-15",
    "abc",
    "",
    "-0044-03-15",
};

}  // namespace

// Puts every moment through every form on both engines and takes SQLite's answer as the expected
// one. The moments are then stored in a table and read again as column values, because a function
// may meet a bound parameter and a column differently.
TEST_F(BothEngines, DatesAndTimesReadAsSqliteReadsThem)
{
    const struct {
        const char* form;  // ?1 is the moment
        // An invalid QVariant, written {}, means that the form has no second parameter.
        QVariant more;     // ?2, where the form has one
    } forms[] = {
        {"julianday(?1)", {}},
        {"date(?1)", {}},
        {"datetime(?1)", {}},
        {"strftime('%Y-%m-%dT%H:%M:%S', ?1)", {}},
        {"strftime('%Y-%m-%dT00:00:00|%j|%w|%W|%s|%f', ?1)", {}},
        {"julianday(?1, '+1 day')", {}},
        {"date(?1, '-2 days')", {}},
        {"datetime(?1, '+730 days')", {}},
        {"datetime(?1, '-3650 days')", {}},
        {"datetime(?1, '-87600 hours')", {}},
        {"datetime(?1, '+1.5 hour')", {}},
        {"date(?1, 'start of day', '+1 day')", {}},
        {"datetime(?1, '+1 month')", {}},
        {"datetime(?1, '-13 months')", {}},
        {"datetime(?1, '+1 year')", {}},
        {"datetime(?1, '+1day')", {}},
        {"datetime(?1, '+1 fortnight')", {}},
        {"datetime(?1, printf('-%f days', ?2))", 2.5},
        {"datetime(?1, '-' || ?2 || ' days')", qlonglong(300)},
        {"julianday(?1) < julianday(?2)", QStringLiteral("2024-01-15 10:20:30")},
    };
    // 24 moments times 20 forms make 480 comparisons. They use EXPECT, so one run lists every pair
    // that differs instead of stopping at the first.
    for (const char* moment : MOMENTS) {
        for (const auto& f : forms) {
            // Only the form is put into the statement's text. The moment is bound, so both engines
            // receive it as a text value and quoting plays no part.
            const QString sql = QStringLiteral("SELECT %1").arg(QString::fromUtf8(f.form));
            Params params{QString::fromUtf8(moment)};
            // The second value is added only where the form has a ?2, so that the number of bound
            // values matches the placeholders in the statement.
            if (f.more.isValid()) {
                params << f.more;
            }
            const QVariant expected = single(file(), sql, params);
            const QVariant answered = single(server(), sql, params);
            EXPECT_TRUE(same(expected, answered))
                << f.form << " of '" << moment << "': SQLite " << shown(expected) << ", server " << shown(answered);
        }
    }

    // The stored forms as column values, through the triggers' and the reports' reading.
    for (Database* db : {&file(), &server()}) {
        // The prefix keeps these rows apart from any other settings, and the query below selects
        // them by it. Both engines must hold the same set of keys, or the joined texts would
        // differ for a reason that has nothing to do with dates.
        for (const char* moment : MOMENTS) {
            db->execute_query(QStringLiteral("INSERT INTO settings (key, value) VALUES (?, ?)"),
                              {QStringLiteral("m:") + QString::fromUtf8(moment), QString::fromUtf8(moment)});
        }
    }
    // Packs all stored moments into one text, so a single comparison covers them. For '2024-01-15'
    // the part reads m:2024-01-15=2460324.500000/2024-01-15/2024-01-16 00:00:00. COALESCE is
    // needed because joining a NULL makes the whole part NULL, and group_concat would then drop
    // the moment silently. The rows are sorted in the inner query, so that they are joined in key
    // order.
    const QString columns =
        QStringLiteral("SELECT group_concat(key || '=' || COALESCE(printf('%.6f', julianday(value)), '-') || '/' || "
                       "COALESCE(date(value), '-') || '/' || COALESCE(datetime(value, '+1 day'), '-'), ';') "
                       "FROM (SELECT key, value FROM settings WHERE key LIKE 'm:%' ORDER BY key) s");
    EXPECT_EQ(single(server(), columns, {}).toString().toStdString(),
              single(file(), columns, {}).toString().toStdString());
}

// There are no fixed expected values here, since the clock moves on. Results that change once a
// day are compared as equal texts, while results that change by the second are compared with a
// tolerance.
TEST_F(BothEngines, NowIsTheMomentInUtcAsSqliteTakesIt)
{
    const struct {
        const char* text;
        Params params;
    } days[] = {{"date('now')", {}},
                {"date('now', '-2 days')", {}},
                {"date('now', ?)", {QStringLiteral("+30 days")}},
                {"date('now') || ' 00:00:00'", {}}};
    // A day's text has no seconds in it, so the short time between the two queries does not show
    // and plain equality will do.
    for (const auto& day : days) {
        const QString sql = QStringLiteral("SELECT %1").arg(QString::fromUtf8(day.text));
        EXPECT_EQ(single(server(), sql, day.params).toString(), single(file(), sql, day.params).toString()) << day.text;
    }
    // Moments to the second: the two engines are asked a moment apart.
    const struct {
        const char* moment;
        Params params;
    } moments[] = {{"datetime('now')", {}},
                   {"datetime('now', '-300 days')", {}},
                   {"datetime('now', printf('+%f days', ?))", {1.5}},
                   {"strftime('%Y-%m-%dT%H:%M:%S', 'now')", {}},
                   {"CURRENT_TIMESTAMP", {}},
                   {"julianday('now')", {}},
                   {"julianday('now') - julianday(datetime('now', '-3 days'))", {}}};
    for (const auto& m : moments) {
        const char* moment = m.moment;
        const QString sql = QStringLiteral("SELECT %1").arg(QString::fromUtf8(moment));
        const Params& params = m.params;
        // The two queries run one after the other, so the second answer may already belong to the
        // next second. The tolerance below covers that.
        const QVariant on_file = single(file(), sql, params);
        const QVariant on_server = single(server(), sql, params);
        // Brings either kind of answer to a number of days. A julianday() result is a real
        // already; a text such as CURRENT_TIMESTAMP goes through the SQLite file's julianday(),
        // also when the server gave it, so both answers are measured by the same ruler.
        const auto day_of = [&](const QVariant& v) {
            return v.type() == QVariant::Double ? v.toDouble()
                                                : single(file(), QStringLiteral("SELECT julianday(?)"), {v}).toDouble();
        };
        // Two seconds as a part of a day, about 0.000023. Texts are cut to whole seconds, so two
        // answers taken a few milliseconds apart can already differ by a full second.
        EXPECT_LT(std::abs(day_of(on_file) - day_of(on_server)), 2.0 / 86400)
            << moment << ": SQLite " << shown(on_file) << ", server " << shown(on_server);
    }
}

// Runs each statement on both engines and compares the first value only. A case that yields
// several rows therefore has to sort them and keep one, or join them into a single text.
TEST_F(BothEngines, TextAndAggregateFunctionsGiveSqlitesResults)
{
    // Some cases can be worked by hand. instr('Čep Šraf', 'Šraf') is 5 when counted in characters
    // but would be 6 in bytes. max(3, 5) + min(2.5, 1) is 6. Of the ids 1, 3 and 7 only two exist,
    // so that count is 2, and json_each numbers the elements of '[5, 9]' from 0, giving 0=5,1=9.
    // doc_lines is empty here, where SQLite's total() gives 0.0 and not NULL.
    const struct {
        const char* sql;
        // Values bound to the placeholders in order. Whole numbers are written as qlonglong and
        // others as double, because the type of an argument can change what printf or max returns.
        Params params;
    } cases[] = {
        {"SELECT printf('%.6f', ?)", {2.675}},
        {"SELECT printf('%.2f', ?)", {2.675}},
        {"SELECT printf('%.6f', ?)", {1.0 / 3}},
        {"SELECT printf('%.6f', ?)", {-0.0000004}},
        {"SELECT printf('%.6f', ?)", {qlonglong(12)}},
        {"SELECT printf('%.6f', ?)", {1e15}},
        {"SELECT printf('-%f days', ?)", {3.5}},
        {"SELECT printf('%d|%5d|%-5d|%05d|%+.1f|%s%%', ?, ?, ?, ?, ?, ?)",
         {qlonglong(42), qlonglong(7), qlonglong(7), qlonglong(7), 2.25, QStringLiteral("x")}},
        {"SELECT printf('%.6f', min_qty) || ' ' || printf('%.6f', id) FROM items ORDER BY code LIMIT 1", {}},
        {"SELECT ifnull(?, '-')", {QVariant()}},
        {"SELECT ifnull(?, '-')", {QStringLiteral("x")}},
        {"SELECT ifnull(group_id, '-') || ' ' || ifnull(barcode, '-') || ' ' || ifnull(group_id, -id) FROM items "
         "ORDER BY code LIMIT 1",
         {}},
        {"SELECT instr(?, ?)", {QStringLiteral("IZ-12-IZ"), QStringLiteral("-IZ")}},
        {"SELECT instr(?, ?)", {QStringLiteral("abc"), QStringLiteral("x")}},
        {"SELECT instr(?, ?)", {QStringLiteral("Čep Šraf"), QStringLiteral("Šraf")}},
        {"SELECT COUNT(*) FROM items WHERE instr(lower(code), lower(?)) > 0", {QStringLiteral("B-")}},
        {"SELECT substr(?, 1, 10) || '|' || substr(?, 12)",
         {QStringLiteral("2024-01-15 10:20:30"), QStringLiteral("2024-01-15 10:20:30")}},
        {"SELECT max(?, 5) + min(2.5, ?)", {qlonglong(3), qlonglong(1)}},
        {"SELECT total(qty) FROM doc_lines", {}},
        {"SELECT total(min_qty) FROM items", {}},
        {"SELECT total(id) FROM items WHERE id > ?", {qlonglong(1)}},
        {"SELECT group_concat(code) FROM (SELECT code FROM items ORDER BY code) s", {}},
        {"SELECT group_concat(code || ':' || name, '; ') FROM (SELECT code, name FROM items ORDER BY code DESC) s", {}},
        {"SELECT group_concat(barcode) FROM items", {}},
        {"SELECT group_concat(+code, '') FROM (SELECT code FROM items ORDER BY +code) s", {}},
        {"SELECT COUNT(*) FROM items WHERE id IN (SELECT value FROM json_each(?))", {QStringLiteral("[1, 3, 7]")}},
        {"SELECT group_concat(key || '=' || value) FROM json_each(?)", {QStringLiteral("[5, 9]")}},
    };
    for (const auto& c : cases) {
        const QString sql = QString::fromUtf8(c.sql);
        const QVariant expected = single(file(), sql, c.params);
        const QVariant answered = single(server(), sql, c.params);
        EXPECT_TRUE(same(expected, answered))
            << c.sql << ": SQLite " << shown(expected) << ", server " << shown(answered);
    }
}

TEST_F(BothEngines, TriggersKeepThePairsMomentsAsSqlitesDo)
{
    // Each step, then the table of pairs as it stands, on both engines.
    const char* const steps[] = {
        "INSERT INTO documents (doc_type, doc_no, date, wh_to) VALUES ('ENTRY', 'UL-1', '2024-01-10 08:00:00', 1)",
        "INSERT INTO doc_lines (doc_id, item_id, qty, unit_price) VALUES (1, 1, 10, 2), (1, 2, 4, 3)",
        "INSERT INTO stock_layers (item_id, wh_id, qty_in, unit_cost, date_in, source_doc_id, source_line_id) VALUES "
        "(1, 1, 10, 2, '2024-01-10 08:00:00', 1, 1), (2, 1, 4, 3, '2024-01-10T08:00:00', 1, 2), "
        "(1, 1, 5, 2.5, '2023-12-01 00:00:00', NULL, NULL), (3, 1, 1, 1, 'unreadable', NULL, NULL)",
        "INSERT INTO documents (doc_type, doc_no, date, wh_from) VALUES ('EXIT', 'IZ-1', '2024-02-01 09:30:00', 1)",
        "INSERT INTO doc_lines (doc_id, item_id, qty) VALUES (2, 1, 3), (2, 2, 1)",
        "INSERT INTO stock_consumptions (layer_id, line_id, qty) VALUES (3, 3, 3), (2, 4, 1), (NULL, 4, 0.5)",
        "UPDATE stock_layers SET qty_out = 3 WHERE id = 3",
        "DELETE FROM stock_consumptions WHERE layer_id = 2",
        "DELETE FROM stock_layers WHERE id = 2",
        "UPDATE stock_layers SET date_in = '2024-03-01 00:00:00' WHERE id = 1",
        "UPDATE stock_layers SET wh_id = 1, item_id = 3 WHERE id = 4",
        "INSERT INTO documents (doc_type, doc_no, date, wh_to) VALUES ('ENTRY', 'UL-2', '2024-03-05 10:00:00', 1)",
        "DELETE FROM stock_consumptions",
        "DELETE FROM stock_layers WHERE id = 3",
        "INSERT INTO documents (doc_type, doc_no, date, wh_to) VALUES ('ENTRY', 'UL-3', '2024-03-06 10:00:00', 1)",
    };
    // The whole table as one text, one part per item and warehouse: receipt day, issue day and the
    // stale mark. A '-' stands for a missing day, since a NULL would otherwise remove the part
    // from the joined text and hide the pair.
    const QString pairs = QStringLiteral(
        "SELECT group_concat(item_id || '/' || wh_id || '/' || COALESCE(printf('%.6f', receipt_jd), '-') || '/' || "
        "COALESCE(printf('%.6f', issue_jd), '-') || '/' || stale, ' ') "
        "FROM (SELECT * FROM stock_pair_moves ORDER BY item_id, wh_id) p");
    // Comparing after each step shows where the engines part. The first step reported is the one
    // to look at, as later ones can fail just because the tables already differ.
    for (const char* step : steps) {
        file().execute_query(QString::fromUtf8(step));
        server().execute_query(QString::fromUtf8(step));
        EXPECT_EQ(single(server(), pairs, {}).toString().toStdString(),
                  single(file(), pairs, {}).toString().toStdString())
            << step;
    }
}

// A new TempDatabase already has its schema, so the test begins with everything applied. It then
// checks that applying again does nothing, and that it is the stored mark, not the tables found,
// that decides what runs.
TEST(ServerMigrations, RunOnceAndNoteTheirNumber)
{
    if (!testing_on_server()) {
        GTEST_SKIP() << "no test server";
    }
    TempDatabase t;
    StorageConnection& storage = t.db().storage();
    // Takes the last entry of pg_migrations() as the newest, so a new migration belongs at the end
    // of that list.
    EXPECT_EQ(pg_migration_reached(storage), pg_migrations().back().number);
    EXPECT_TRUE(pg_schema_is_current(storage));
    // The migration itself refuses to run twice (its objects exist), so applying again proves
    // that nothing ran.
    storage.begin_write();
    // Has to pass without an exception: with the mark at the newest number there is nothing left
    // to run.
    apply_pg_migrations(storage);
    storage.commit();
    EXPECT_EQ(pg_migration_reached(storage), pg_migrations().back().number);

    // A schema that lacks the last step gets only that one.
    storage.run(QStringLiteral("UPDATE storage_meta SET value = 0 WHERE key = 'migration'"), {}, {});
    // The mark now says that no migration has run although all the tables exist, and the schema
    // counts as out of date on the strength of the mark alone.
    EXPECT_FALSE(pg_schema_is_current(storage));
    storage.begin_write();
    // The exception is the proof that the migration really was started again: it tries to create
    // objects that are already there.
    EXPECT_THROW(apply_pg_migrations(storage), DatabaseError);
    // After a failed statement PostgreSQL refuses everything else in that transaction, so it must
    // be rolled back before the mark can be read.
    storage.rollback();
    // Still 0: the mark was set before begin_write(), so the rollback does not touch it, and the
    // failed run did not note a number.
    EXPECT_EQ(pg_migration_reached(storage), 0);
}

namespace {

// Acts as each group role in turn on a schema given the program's rights.
class ServerRoles : public ::testing::Test {
protected:
    // Prepares a schema with the program's roles and a few rows. It skips without a server, and
    // also where the user cannot create the roles.
    void SetUp() override
    {
        if (!testing_on_server()) {
            GTEST_SKIP() << "no test server";
        }
        db_ = std::make_unique<TempDatabase>();
        Database& db = db_->db();
        // The answer must read as 1, meaning that the user has the right to create roles. The
        // query finds a row because it asks for the connected user itself, so front() has
        // something to return.
        if (db.execute_query(QStringLiteral("SELECT rolcreaterole FROM pg_roles WHERE rolname = current_user"))
                .front()
                .value(0)
                .toLongLong()
            != 1) {
            GTEST_SKIP() << "the test server's user may not create roles";
        }
        // The rights are given on the schema this connection works in, so its name is asked from
        // the server and not assumed.
        const QString schema = db.execute_query(QStringLiteral("SELECT current_schema()")).front().value(0).toString();
        db.storage().run_script(pg_roles_sql(schema));
        // The test's user acts in each role; memberships are shared by every test on the cluster.
        db.storage().run_script(
            QStringLiteral("DO $member$ BEGIN IF NOT pg_has_role(current_user, 'tarvo_admin', 'MEMBER') THEN "
                           "GRANT tarvo_admin TO CURRENT_USER; END IF; "
                           "EXCEPTION WHEN unique_violation THEN NULL; END $member$"));
        // The rows go in as the test's own user, before any change of role. Each is the first in
        // its table, which is why the cases below can speak of item 1, warehouse 1 or document 1.
        db.execute_query(QStringLiteral("INSERT INTO warehouses (code, name) VALUES ('W1', 'Glavni')"));
        db.execute_query(
            QStringLiteral("INSERT INTO items (code, name, type, uom) VALUES ('A', 'Vijak', 'MAT', 'kom')"));
        db.execute_query(QStringLiteral("INSERT INTO documents (doc_type, doc_no, date, wh_to) "
                                        "VALUES ('ENTRY', 'UL-1', '2024-01-02 10:00:00', 1)"));
        // Count 1 and its line with a system quantity of 5 are what the counter's cases work on:
        // counting 4 gives the variance of -1 used there.
        db.execute_query(QStringLiteral("INSERT INTO inventory_counts (doc_no, wh_id, date_start) "
                                        "VALUES ('POP-1', 1, '2024-01-03 10:00:00')"));
        db.execute_query(
            QStringLiteral("INSERT INTO inventory_lines (count_id, item_id, system_qty) VALUES (1, 1, 5)"));
        db.execute_query(QStringLiteral("INSERT INTO users (username, password_hash) VALUES ('pera', 'x')"));
    }

    void TearDown() override
    {
        // db_ is still empty when SetUp skipped for want of a server, and TearDown runs after a
        // skip as well.
        if (db_) {
            db_->db().storage().run_script(QStringLiteral("RESET ROLE"));
        }
    }

    Database& db() { return db_->db(); }

    // Runs the statement as `role`: nothing when allowed, else the kind of the refusal.
    std::optional<ErrorKind> as_role(const char* role, const QString& sql, const Params& params = {})
    {
        // A role name cannot be a bound parameter, so it is put into the text. SET ROLE works only
        // for roles the connected user is a member of, which is why SetUp grants tarvo_admin to
        // that user.
        db().storage().run_script(QStringLiteral("SET ROLE %1").arg(QLatin1String(role)));
        std::optional<ErrorKind> refused;
        try {
            db().execute_query(sql, params);
        } catch (const DatabaseError& error) {
            // Only database errors count as a refusal. Any other exception leaves this method with
            // the role still set, and TearDown then resets it.
            refused = error.kind();
        }
        // Reset on both outcomes, because queries made directly through db() would otherwise run
        // with the role's rights. What an allowed statement wrote stays in the tables.
        db().storage().run_script(QStringLiteral("RESET ROLE"));
        return refused;
    }

private:
    std::unique_ptr<TempDatabase> db_;
};

}  // namespace

// The cases share one database and build on each other. The poster's document line and layer come
// before the consumption that names them, and the manager deletes the document 'UL-P' which the
// poster added. Keep the order when adding a case.
TEST_F(ServerRoles, EachRoleMayDoWhatItIsGivenAndIsRefusedTheRest)
{
    const struct {
        const char* role;
        // Several pairs differ only in the column they set: the poster may change qty_out of a
        // layer but not unit_cost, and the counter may set counted_qty but not system_qty. Rights
        // given on whole tables would fail these cases.
        const char* sql;
        bool allowed;
    } cases[] = {
        {"tarvo_reader", "SELECT COUNT(*) FROM documents JOIN users ON 1 = 1", true},
        {"tarvo_reader",
         "INSERT INTO settings (key, value) VALUES ('lang', 'sr') ON CONFLICT (key) DO UPDATE "
         "SET value = excluded.value",
         true},
        {"tarvo_reader",
         "INSERT INTO change_log (at, who, kind, what, prev_hash, hash) "
         "VALUES (CURRENT_TIMESTAMP, current_user, 'X', 'x', '', '')",
         true},
        {"tarvo_reader", "INSERT INTO documents (doc_type, doc_no, date) VALUES ('ENTRY', 'UL-R', '2024-01-05')",
         false},
        {"tarvo_reader", "UPDATE inventory_lines SET counted_qty = 4 WHERE id = 1", false},
        {"tarvo_reader", "INSERT INTO stock_pair_moves (item_id, wh_id) VALUES (1, 1)", false},
        {"tarvo_poster",
         "INSERT INTO documents (doc_type, doc_no, date, wh_to) VALUES ('ENTRY', 'UL-P', '2024-01-05', 1)", true},
        {"tarvo_poster", "INSERT INTO doc_lines (doc_id, item_id, qty, unit_price) VALUES (1, 1, 5, 2)", true},
        {"tarvo_poster",
         "INSERT INTO stock_layers (item_id, wh_id, qty_in, unit_cost, date_in, source_doc_id, "
         "source_line_id) VALUES (1, 1, 5, 2, '2024-01-02 10:00:00', 1, 1)",
         true},
        {"tarvo_poster", "INSERT INTO stock_consumptions (layer_id, line_id, qty) VALUES (1, 1, 1)", true},
        {"tarvo_poster", "UPDATE stock_layers SET qty_out = 1 WHERE id = 1", true},
        {"tarvo_poster", "UPDATE stock_layers SET unit_cost = 3 WHERE id = 1", false},
        {"tarvo_poster", "DELETE FROM documents WHERE doc_no = 'UL-P'", false},
        {"tarvo_poster", "INSERT INTO items (code, name, type, uom) VALUES ('P', 'P', 'MAT', 'kom')", false},
        {"tarvo_poster", "UPDATE inventory_lines SET counted_qty = 4 WHERE id = 1", false},
        {"tarvo_counter",
         "UPDATE inventory_lines SET counted_qty = 4, variance_qty = -1, variance_value = -2 "
         "WHERE id = 1",
         true},
        {"tarvo_counter",
         "INSERT INTO inventory_lines (count_id, item_id, lot, system_qty, counted_qty, variance_qty, "
         "variance_value) VALUES (1, 1, 'L1', 0, 3, 3, 0)",
         true},
        {"tarvo_counter", "UPDATE inventory_lines SET system_qty = 9 WHERE id = 1", false},
        {"tarvo_counter", "UPDATE inventory_counts SET status = 'CLOSED' WHERE id = 1", false},
        {"tarvo_counter", "DELETE FROM inventory_lines WHERE id = 1", false},
        {"tarvo_counter", "INSERT INTO documents (doc_type, doc_no, date) VALUES ('ENTRY', 'UL-C', '2024-01-05')",
         false},
        {"tarvo_manager", "UPDATE inventory_counts SET status = 'CLOSED', date_close = CURRENT_TIMESTAMP WHERE id = 1",
         true},
        {"tarvo_manager", "INSERT INTO partners (code, name) VALUES ('K1', 'Kupac')", true},
        {"tarvo_manager", "UPDATE items SET name = 'Vijak M8' WHERE id = 1", true},
        {"tarvo_manager", "DELETE FROM documents WHERE doc_no = 'UL-P'", true},
        {"tarvo_manager", "DELETE FROM users", false},
        {"tarvo_manager", "DELETE FROM stock_pair_moves", false},
        {"tarvo_admin", "DELETE FROM users", true},
        {"tarvo_admin", "DELETE FROM stock_pair_moves", true},
    };
    for (const auto& c : cases) {
        const std::optional<ErrorKind> refused = as_role(c.role, QString::fromUtf8(c.sql));
        if (c.allowed) {
            EXPECT_FALSE(refused.has_value()) << c.role << ": " << c.sql;
        } else {
            // ASSERT, as reading the value of an empty optional on the next line would be
            // undefined. It ends the test, so later cases are not run.
            ASSERT_TRUE(refused.has_value()) << c.role << ": " << c.sql;
            // The kind matters: a statement that broke a constraint would be refused too, and
            // would say nothing about the role's rights.
            EXPECT_EQ(*refused, ErrorKind::Permission) << c.role << ": " << c.sql;
        }
    }
}

// The marks are guarded without an error: for the four lesser roles the update of 'form' goes
// through but changes nothing. The absence of a refusal therefore proves little, and the value has
// to be read back.
TEST_F(ServerRoles, EveryRoleTakesTheWriteLockButOnlyTheAdministratorTouchesTheSchemaMarks)
{
    // Remembered before the roles act, so the test does not depend on the number itself.
    const qint64 form = db().execute_query(QStringLiteral("SELECT value FROM storage_meta WHERE key = 'form'"))
                            .front()
                            .value(0)
                            .toLongLong();
    for (const char* role : {"tarvo_reader", "tarvo_poster", "tarvo_counter", "tarvo_manager"}) {
        // An empty optional from as_role() means the statement was not refused. The row 'writes'
        // is the one each role must be able to update.
        EXPECT_FALSE(as_role(role, QStringLiteral("UPDATE storage_meta SET value = value + 1 WHERE key = 'writes'")))
            << role;
        EXPECT_FALSE(as_role(role, QStringLiteral("UPDATE storage_meta SET value = 77 WHERE key = 'form'"))) << role;
    }
    EXPECT_EQ(db().execute_query(QStringLiteral("SELECT value FROM storage_meta WHERE key = 'form'"))
                  .front()
                  .value(0)
                  .toLongLong(),
              form);
    // The same statement as above, now as the administrator. Reading back 77 shows that the row
    // can be changed and that it was the role that made the difference.
    EXPECT_FALSE(as_role("tarvo_admin", QStringLiteral("UPDATE storage_meta SET value = 77 WHERE key = 'form'")));
    EXPECT_EQ(db().execute_query(QStringLiteral("SELECT value FROM storage_meta WHERE key = 'form'"))
                  .front()
                  .value(0)
                  .toLongLong(),
              77);
}

// SetUp has already run this script once. A second run must neither fail on roles that exist nor
// widen or remove what they hold, so one refusal and one permission are checked after it.
TEST_F(ServerRoles, GivingTheRightsAgainKeepsThem)
{
    const QString schema = db().execute_query(QStringLiteral("SELECT current_schema()")).front().value(0).toString();
    db().storage().run_script(pg_roles_sql(schema));
    // An empty optional never equals a kind, so this fails both when the insert is allowed and
    // when it is refused for another reason.
    EXPECT_EQ(as_role("tarvo_reader", QStringLiteral("INSERT INTO items (code, name, type, uom) "
                                                     "VALUES ('R', 'R', 'MAT', 'kom')")),
              ErrorKind::Permission);
    EXPECT_FALSE(as_role("tarvo_manager", QStringLiteral("INSERT INTO items (code, name, type, uom) "
                                                         "VALUES ('M', 'M', 'MAT', 'kom')")));
}
