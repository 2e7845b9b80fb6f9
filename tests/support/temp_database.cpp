/*
 * Fills a test database with rows by plain inserts on the fixture's one connection, so they belong
 * to whatever transaction the test has open there. Ids returned by earlier calls serve as
 * arguments of later ones: a layer takes those of its item and warehouse.
 */
#include "temp_database.h"

QString TempDatabase::author(const QString& file_user)
{
    return server_ ? db().author() : file_user;
}

qint64 TempDatabase::add_item(const QString& code, const QString& name, const QString& type)
{
    return db().execute_insert(QStringLiteral("INSERT INTO items (code, name, type, uom) VALUES (?, ?, ?, 'kom')"),
                               {code, name.isEmpty() ? code : name, type});
}

qint64 TempDatabase::add_warehouse(const QString& code, const QString& name)
{
    return db().execute_insert(QStringLiteral("INSERT INTO warehouses (code, name) VALUES (?, ?)"),
                               {code, name.isEmpty() ? code : name});
}

qint64 TempDatabase::add_location(qint64 wh_id, const QString& code)
{
    return db().execute_insert(QStringLiteral("INSERT INTO locations (wh_id, code) VALUES (?, ?)"), {wh_id, code});
}

qint64 TempDatabase::add_layer(qint64 item_id, qint64 wh_id, QVariant loc_id, QVariant lot, double qty_in,
                               double unit_cost, double qty_out, double days_ago, const QString& currency)
{
    // The values follow the column list, where qty_out comes before unit_cost, unlike in the
    // parameters. A days_ago of 1.5 becomes the modifier "-1.500000 days"; the minus sign is
    // fixed, so days_ago must not be negative.
    return db().execute_insert(
        QStringLiteral(
            "INSERT INTO stock_layers (item_id, wh_id, loc_id, lot, qty_in, qty_out, unit_cost, currency, date_in) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, datetime('now', printf('-%f days', ?)))"),
        {item_id, wh_id, loc_id, lot, qty_in, qty_out, unit_cost, currency, days_ago});
}
