/*
 * Builds each SELECT from the columns the connection reports, so no table layout is fixed here.
 * content_dump sorts the table names and puts a count line before the lines from table_rows, which
 * passes each value through value_text. Rows follow the primary key, or the order of their
 * finished text when a table has none.
 */
#include "content_dump.h"

#include "core/storage/storage_connection.h"

#include <algorithm>
#include <utility>

namespace {

QString value_text(const QVariant& value)
{
    if (!value.isValid() || value.isNull()) {
        return QStringLiteral("NULL");
    }
    if (value.userType() == QMetaType::Double) {
        // 17 significant digits keep any two different doubles apart.
        return QString::number(value.toDouble(), 'g', 17);
    }
    if (value.userType() == QMetaType::QByteArray) {
        return QStringLiteral("x'") + QString::fromLatin1(value.toByteArray().toHex()) + QLatin1Char('\'');
    }
    return value.toString();
}

}  // namespace

QStringList table_rows(tarvo::StorageConnection& connection, const QString& table)
{
    std::vector<std::pair<int, QString>> key;
    QStringList columns;
    for (const tarvo::TableColumn& column : connection.table_columns(table)) {
        columns << QLatin1Char('"') + column.name + QLatin1Char('"');
        if (column.primary_key > 0) {
            // primary_key is the column's place in the key, and 0 means outside it. Sorting the
            // pairs therefore restores the key's order even when the table declares its columns
            // differently.
            key.emplace_back(column.primary_key, QLatin1Char('"') + column.name + QLatin1Char('"'));
        }
    }
    std::sort(key.begin(), key.end());
    QStringList order;
    for (const auto& part : key) {
        order << part.second;
    }
    QString sql = QStringLiteral("SELECT %1 FROM \"%2\"").arg(columns.join(QStringLiteral(", ")), table);
    if (!order.isEmpty()) {
        sql += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
    }
    QStringList rows;
    connection.run(sql, {}, [&](const tarvo::RowSource& row) {
        QStringList values;
        for (int i = 0; i < row.column_count(); ++i) {
            values << value_text(row.value(i));
        }
        rows << values.join(QLatin1Char('|'));
    });
    if (order.isEmpty()) {
        // Without ORDER BY an engine may return rows in any order, so the text decides.
        rows.sort();
    }
    return rows;
}

QString content_dump(tarvo::StorageConnection& connection, const QStringList& tables)
{
    QStringList names = tables.isEmpty() ? connection.table_names() : tables;
    names.sort();
    QString dump;
    for (const QString& table : names) {
        const QStringList rows = table_rows(connection, table);
        dump += QStringLiteral("%1: %2 rows\n").arg(table).arg(rows.size());
        for (const QString& row : rows) {
            dump += row + QLatin1Char('\n');
        }
    }
    return dump;
}
