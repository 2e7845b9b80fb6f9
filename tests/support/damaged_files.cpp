/*
 * Each function first creates sound data of its own and then damages it by going around one of
 * SQLite's protections: foreign keys for the orphan layer, the read-only schema table for the
 * index.
 */
#include "damaged_files.h"

#include "foreign_keys_off.h"
#include "temp_database.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

qint64 make_orphan_stock_layer(TempDatabase& t)
{
    const qint64 wh = t.add_warehouse(QStringLiteral("ORPHAN-WH"));
    const qint64 item = t.add_item(QStringLiteral("ORPHAN-ITEM"));
    const qint64 layer = t.add_layer(item, wh, QVariant(), QVariant(), 1, 1);
    // Has to come before the delete, which the layer's reference to the item would otherwise
    // block.
    const ForeignKeysOff unchecked(t.db());
    t.db().execute_query(QStringLiteral("DELETE FROM items WHERE id = ?"), {item});
    return layer;
}

void break_an_index(const QString& path)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    // The index is declared over another column than the one its entries were built from.
    const char* sql = "CREATE TABLE damage_probe (a, b); CREATE INDEX damage_probe_a ON damage_probe (a);"
                      "INSERT INTO damage_probe VALUES (1, 2), (3, 4);"
                      "PRAGMA writable_schema = ON;"
                      "UPDATE sqlite_master SET sql = 'CREATE INDEX damage_probe_a ON damage_probe (b)' WHERE name = "
                      "'damage_probe_a';"
                      "PRAGMA writable_schema = OFF;";
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
    // Copied before sqlite3_free releases the text, and checked only after the close so that a
    // failure leaves no connection open.
    const std::string message = error != nullptr ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message;
}
