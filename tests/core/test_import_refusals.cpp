// An imported row the database refuses: a value already taken is named by its sheet columns and
// values, found by the table's own unique keys; any other refusal keeps the database's text.

#include "core/base/localization.h"
#include "core/db/database.h"
#include "core/exchange/import_constraints.h"
#include "qt_printers.h"
#include "temp_database.h"

#include <gtest/gtest.h>
#include <map>
#include <set>

using namespace tarvo;

namespace {

struct Column {
    const char* sheet;
    const char* table;
};

// Inserts the row as the import does and returns what the import says of its refusal.
QString refusal_of(TempDatabase& t, const QString& table, const std::vector<Column>& columns, const Params& values)
{
    std::vector<Mapping> mappings;
    QStringList names;
    QStringList marks;
    for (const Column& column : columns) {
        // The index is the size before the push, so the first column gets 0 and the second 1, the
        // order in which the values are bound.
        mappings.push_back({static_cast<int>(mappings.size()), QString::fromUtf8(column.sheet),
                            QString::fromUtf8(column.table), Conversion::AsRead});
        names << QString::fromUtf8(column.table);
        marks << QStringLiteral("?");
    }
    // Pointers are taken in a second loop, once mappings has its final size; a push_back that
    // reallocates would leave earlier pointers dangling.
    std::vector<const Mapping*> ordered;
    for (const Mapping& mapping : mappings) {
        ordered.push_back(&mapping);
    }
    const TableRules rules = read_table_rules(t.db(), table);
    const Localization l10n(QStringLiteral("sr"));
    TransactionGuard transaction(t.db());
    const QString row_savepoint = QStringLiteral("import_row");
    try {
        t.db().savepoint(row_savepoint);
        // Names cannot be bound as parameters, so they go into the text, while the values are
        // bound: a location gives INSERT INTO locations (wh_id, code) VALUES (?, ?).
        t.db().execute_query(
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, names.join(", "), marks.join(", ")), values);
        t.db().release_savepoint(row_savepoint);
    } catch (const DatabaseError& error) {
        // database_refusal gets the same connection, and PostgreSQL refuses further statements
        // after an error until the transaction goes back to a savepoint. Rolling back keeps the
        // savepoint defined, so it is released as well.
        t.db().rollback_to_savepoint(row_savepoint);
        t.db().release_savepoint(row_savepoint);
        // ordered and values run in the same column order, and 4 is the sheet row that appears as
        // "Red 4" in the message.
        return database_refusal(t.db(), rules, error, ordered, values, 4, l10n);
    }
    return QStringLiteral("(accepted)");
}

}  // namespace

TEST(ImportRefusal, ATakenValueIsNamedByItsKey)
{
    TempDatabase t;
    const qint64 north = t.add_warehouse("WH-N");
    const qint64 south = t.add_warehouse("WH-S");
    t.add_location(north, "A1");
    const qint64 item = t.add_item("A");

    struct Case {
        const char* what;
        QString table;
        std::vector<Column> columns;
        Params values;
        QString expected;
        QString engine_words;  // the engine's own text, at the end in parentheses (SQLite's here)
    };
    // When both id and code are taken, the message names the id alone, as the primary key comes
    // first. A key of two columns is named whole, its columns and values in the same order; A1 in
    // the south warehouse is accepted because the pair must be unique, not the code.
    const Case cases[] = {
        {"a taken code",
         "items",
         {{"Šifra", "code"}, {"Naziv", "name"}, {"Vrsta", "type"}, {"JM", "uom"}},
         {"A", "Other", "MAT", "kom"},
         "Red 4, kolona Šifra, vrednost \"A\": već postoji",
         {}},
        {"a taken id before a taken code",
         "items",
         {{"id", "id"}, {"Šifra", "code"}, {"Naziv", "name"}, {"Vrsta", "type"}, {"JM", "uom"}},
         {item, "A", "Other", "MAT", "kom"},
         QString("Red 4, kolona id, vrednost \"%1\": već postoji").arg(item),
         {}},
        {"a taken id with a free code",
         "items",
         {{"id", "id"}, {"Šifra", "code"}, {"Naziv", "name"}, {"Vrsta", "type"}, {"JM", "uom"}},
         {item, "B", "Other", "MAT", "kom"},
         QString("Red 4, kolona id, vrednost \"%1\": već postoji").arg(item),
         {}},
        {"a location code taken in its warehouse",
         "locations",
         {{"Skladište", "wh_id"}, {"Lokacija", "code"}},
         {north, "A1"},
         QString("Red 4, kolona Skladište, Lokacija, vrednost \"%1, A1\": već postoji").arg(north),
         {}},
        {"the same location code in another warehouse",
         "locations",
         {{"Skladište", "wh_id"}, {"Lokacija", "code"}},
         {south, "A1"},
         "(accepted)",
         {}},
        {"a missing value",
         "warehouses",
         {{"Šifra", "code"}, {"Naziv", "name"}},
         {QVariant(), "Nameless"},
         "Red 4: baza podataka nije prihvatila red",
         "NOT NULL constraint failed: warehouses.code"},
    };
    for (const Case& c : cases) {
        const QString refusal = refusal_of(t, c.table, c.columns, c.values);
        if (c.engine_words.isEmpty()) {
            EXPECT_EQ(refusal, c.expected) << c.what;
        } else if (!testing_on_server()) {
            EXPECT_EQ(refusal, c.expected + " (" + c.engine_words + ")") << c.what;
        } else {
            // The server words it otherwise, naming the column.
            EXPECT_TRUE(refusal.startsWith(c.expected + " (") && refusal.endsWith(")"))
                << c.what << ": " << refusal.toStdString();
            EXPECT_TRUE(refusal.contains("\"code\"")) << c.what << ": " << refusal.toStdString();
        }
    }
}

// The keys the refusal looks at are the schema's own: every unique index of a table, and its
// primary key.
TEST(ImportRefusal, TheUniqueKeysAreTheSchemas)
{
    TempDatabase t;
    for (const char* table : {"items", "warehouses", "locations", "documents", "doc_lines", "inventory_counts",
                              "inventory_lines", "users"}) {
        // The primary key is put in by hand, because both catalogue readings below leave it out.
        std::set<QStringList> schema{{"id"}};
        if (testing_on_server()) {
            // The server's catalogue: each unique index but the primary key, its columns in order.
            std::map<QString, QStringList> indexes;
            // array_position sorts the columns by their place in the index; the order of the table
            // could turn a key around and fail the comparison.
            for (const Row& column : t.db().execute_query(
                     "SELECT c.relname, a.attname FROM pg_index x JOIN pg_class c ON c.oid = x.indexrelid "
                     "JOIN pg_attribute a ON a.attrelid = x.indrelid AND a.attnum = ANY (x.indkey) "
                     "WHERE x.indrelid = to_regclass(?) AND x.indisunique AND NOT x.indisprimary "
                     "ORDER BY c.relname, array_position(CAST(x.indkey AS smallint[]), a.attnum)",
                     {QString(table)})) {
                // The query gives one row per index column, so rows with the same index name add
                // up to one key.
                indexes[column.text("relname")] << column.text("attname");
            }
            for (const auto& index : indexes) {
                schema.insert(index.second);
            }
        }
        for (const Row& index :
             testing_on_server() ? Rows{} : t.db().execute_query(QString("PRAGMA index_list(%1)").arg(table))) {
            if (index.integer("unique") == 0 || index.text("origin") == "pk") {
                continue;
            }
            QStringList columns;
            for (const Row& column : t.db().execute_query(QString("PRAGMA index_info(%1)").arg(index.text("name")))) {
                columns << column.text("name");
            }
            schema.insert(columns);
        }
        const TableRules rules = read_table_rules(t.db(), table);
        // The set ignores the order of the keys but not the order of the columns inside a key.
        const std::set<QStringList> read(rules.unique_keys.begin(), rules.unique_keys.end());
        EXPECT_EQ(read, schema) << table;
        ASSERT_FALSE(rules.unique_keys.empty()) << table;
        EXPECT_EQ(rules.unique_keys.front(), QStringList{"id"}) << table << ": the primary key comes first";
    }
}
