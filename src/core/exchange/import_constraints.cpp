#include "core/exchange/import_constraints.h"

#include "core/storage/storage_connection.h"

#include "core/db/database.h"

namespace tarvo {

namespace {

QString quoted_name(const QString& name)
{
    QString escaped = name;
    escaped.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

int index_of(const std::vector<const Mapping*>& ordered, const QString& column)
{
    for (std::size_t i = 0; i < ordered.size(); ++i) {
        if (ordered[i]->table_column == column) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

}  // namespace

TableRules read_table_rules(Database& db, const QString& table)
{
    TableRules rules;
    StorageConnection& storage = db.storage();
    for (const TableColumn& column : storage.table_columns(table)) {
        if (column.not_null && column.primary_key == 0) {
            rules.not_null << column.name;
        }
    }
    for (const ForeignKeyColumn& key : storage.foreign_keys(table)) {
        rules.references.push_back({key.column, key.table, key.to_column.isEmpty() ? QStringLiteral("id") : key.to_column});
    }
    return rules;
}

QString rules_problem(Database& db, const TableRules& rules, const std::vector<const Mapping*>& ordered,
                      const Params& values, int row, const Localization& l10n)
{
    for (std::size_t i = 0; i < ordered.size(); ++i) {
        const QVariant& value = values.at(static_cast<int>(i));
        if (rules.not_null.contains(ordered[i]->table_column) && is_sql_null(value)) {
            return cell_refusal(l10n, row, ordered[i]->sheet_name, QString(), l10n.get(QStringLiteral("xlsx_reason_empty")));
        }
    }
    for (const TableRules::Reference& reference : rules.references) {
        const int at = index_of(ordered, reference.column);
        if (at < 0 || is_sql_null(values.at(at))) {
            continue;
        }
        // The names come from the table's own description.
        const Rows found = db.execute_query(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? LIMIT 1")
                                                .arg(quoted_name(reference.parent_table),
                                                     quoted_name(reference.parent_column)),
                                            {values.at(at)});
        if (found.empty()) {
            return cell_refusal(l10n, row, ordered[static_cast<std::size_t>(at)]->sheet_name, values.at(at),
                                l10n.get(QStringLiteral("xlsx_reason_no_parent")).arg(reference.parent_table));
        }
    }
    return QString();
}

QString database_refusal(const DatabaseError& error, const std::vector<const Mapping*>& ordered,
                         const Params& values, int row, const Localization& l10n)
{
    static const QString unique = QStringLiteral("UNIQUE constraint failed: ");
    const QString message = error.message();
    if (message.startsWith(unique)) {
        QStringList columns;
        QStringList shown;
        for (const QString& qualified : message.mid(unique.size()).split(QStringLiteral(", "))) {
            const QString column = qualified.section(QLatin1Char('.'), 1);
            const int at = index_of(ordered, column);
            columns << (at >= 0 ? ordered[static_cast<std::size_t>(at)]->sheet_name : column);
            shown << (at >= 0 ? shown_cell_value(values.at(at)) : QString());
        }
        return cell_refusal(l10n, row, columns.join(QStringLiteral(", ")), shown.join(QStringLiteral(", ")),
                            l10n.get(QStringLiteral("xlsx_reason_taken")));
    }
    // A rule of another kind (a table's own check): its text, said to be the database's.
    return row_refusal(l10n, row, l10n.get(QStringLiteral("xlsx_reason_refused")).arg(message));
}

}  // namespace tarvo
