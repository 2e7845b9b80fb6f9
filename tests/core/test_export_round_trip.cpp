// Every exported table imported into an empty file gives back every stored value exactly.

#include "core/demo/demo_data.h"
#include "core/exchange/excel_import_export.h"
#include "core/storage/storage_connection.h"
#include "temp_database.h"

#include <QDate>
#include <QSet>
#include <gtest/gtest.h>

using tarvo::ExcelImportExport;

namespace {

// A stored value with its storage class, a real number to its last digit.
QString stored(const QVariant& value)
{
    if (!value.isValid()) {
        return QStringLiteral("null");
    }
    switch (static_cast<QMetaType::Type>(value.type())) {
    case QMetaType::LongLong:
        return QStringLiteral("integer:") + QString::number(value.toLongLong());
    case QMetaType::Double:
        return QStringLiteral("real:") + QString::number(value.toDouble(), 'g', 17);
    case QMetaType::QByteArray:
        return QStringLiteral("blob:") + QString::fromLatin1(value.toByteArray().toHex());
    default:
        return QStringLiteral("text:'") + value.toString() + QLatin1Char('\'');
    }
}

// Every row of a table, each value with its storage class, in id order.
QStringList table_dump(tarvo::Database& db, const QString& table)
{
    QStringList columns;
    for (const tarvo::TableColumn& column : db.storage().table_columns(table)) {
        columns << column.name;
    }
    QStringList rows;
    for (const tarvo::Row& row : db.execute_query(
             QStringLiteral("SELECT %1 FROM %2 ORDER BY id").arg(columns.join(QStringLiteral(", ")), table))) {
        QStringList values;
        for (const QVariant& value : row.values()) {
            values << stored(value);
        }
        rows << values.join(QLatin1Char('|'));
    }
    return rows;
}

}  // namespace

TEST(ExportRoundTrip, EveryStoredValueComesBackExactly)
{
    TempDatabase source;
    tarvo::load_demo_data(source.db(), QDate(2026, 12, 19));
    // Values that a 16-digit number, an empty cell or a date cell of the column's own form would change.
    source.db().execute_query(QStringLiteral("UPDATE items SET min_qty = 1831.1231818181816, barcode = '' "
                                             "WHERE id = (SELECT MIN(id) FROM items)"));
    source.db().execute_query(QStringLiteral("UPDATE items SET max_qty = 0.1 + 0.2, standard_packaging = NULL "
                                             "WHERE id = (SELECT MAX(id) FROM items)"));
    source.db().execute_query(QStringLiteral("UPDATE documents SET note = '', date = '2026-12-19 16:54:52' "
                                             "WHERE id = (SELECT MIN(id) FROM documents)"));
    source.db().execute_query(QStringLiteral("UPDATE documents SET date = '2026-12-18T00:00:00', note = NULL "
                                             "WHERE id = (SELECT MAX(id) FROM documents)"));
    source.db().execute_query(QStringLiteral("UPDATE doc_lines SET unit_price = unit_price / 3.0"));

    // Parents before the rows that name them.
    const QStringList order{QStringLiteral("warehouses"),     QStringLiteral("items"),
                            QStringLiteral("locations"),      QStringLiteral("inventory_counts"),
                            QStringLiteral("documents"),      QStringLiteral("doc_lines"),
                            QStringLiteral("inventory_lines")};
    // Every table that can come back in (the change log only goes out).
    QSet<QString> importable(tarvo::excel_tables().begin(), tarvo::excel_tables().end());
    importable.remove(QStringLiteral("change_log"));
    ASSERT_EQ(QSet<QString>(order.begin(), order.end()), importable);
    TempDatabase target;
    ExcelImportExport out(source.db());
    ExcelImportExport in(target.db());
    for (const QString& table : order) {
        const QString path = source.file(table + QStringLiteral(".xlsx"));
        out.export_to_excel(table, path);
        const tarvo::ImportResult result = in.import_from_excel(table, path, false);
        EXPECT_TRUE(result.errors.isEmpty()) << table.toStdString() << ": " << result.errors.join('\n').toStdString();
        const QStringList before = table_dump(source.db(), table);
        const QStringList after = table_dump(target.db(), table);
        ASSERT_EQ(before.size(), after.size()) << table.toStdString();
        int differences = 0;
        for (int i = 0; i < before.size(); ++i) {
            if (before.at(i) != after.at(i) && ++differences <= 3) {
                ADD_FAILURE() << table.toStdString() << "\n  " << before.at(i).toStdString() << "\n  "
                              << after.at(i).toStdString();
            }
        }
        EXPECT_EQ(differences, 0) << table.toStdString();
    }
}
