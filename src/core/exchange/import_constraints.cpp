/*
 * Checks converted import rows against a table's own constraints and puts a failed write into
 * words. read_table_rules gathers the required columns, foreign keys and unique keys into a
 * TableRules; rules_problem uses the first two before a write, and database_refusal uses the
 * unique keys after one has failed. `ordered` and `values` are parallel lists throughout: the
 * value at position i belongs to the mapping at position i. An empty text from rules_problem means
 * that it found nothing to refuse.
 */
#include "core/exchange/import_constraints.h"

#include "core/storage/storage_connection.h"

#include "core/db/database.h"

#include <map>

namespace tarvo {

namespace {

// Identifiers cannot be bound as parameters, so they are quoted into the statement, with inner
// quotes doubled: a"b becomes "a""b".
QString quoted_name(const QString& name)
{
    QString escaped = name;
    escaped.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

// The result also indexes the row's values; -1 means the row does not supply the column, so
// callers must test it before using it.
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
    rules.table = table;
    StorageConnection& storage = db.storage();
    std::map<int, QString> primary_key;  // by the column's place in the key
    for (const TableColumn& column : storage.table_columns(table)) {
        // Key columns are left out of not_null, so an empty key cell is not refused here; SQLite
        // itself assigns a number to a NULL in an INTEGER PRIMARY KEY.
        if (column.primary_key > 0) {
            primary_key[column.primary_key] = column.name;
        } else if (column.not_null) {
            rules.not_null << column.name;
        }
    }
    if (!primary_key.empty()) {
        QStringList key;
        for (const auto& column : primary_key) {
            key << column.second;
        }
        rules.unique_keys.push_back(key);
    }
    for (const QStringList& key : storage.unique_keys(table)) {
        rules.unique_keys.push_back(key);
    }
    for (const ForeignKeyColumn& key : storage.foreign_keys(table)) {
        // A foreign key that names only its parent table is looked up by the parent's id column.
        rules.references.push_back(
            {key.column, key.table, key.to_column.isEmpty() ? QStringLiteral("id") : key.to_column});
    }
    return rules;
}

// Stops at the first problem, with empty cells tested before missing parents. A required column
// that `ordered` lacks is not noticed here.
QString rules_problem(Database& db, const TableRules& rules, const std::vector<const Mapping*>& ordered,
                      const Params& values, int row, const Localization& l10n)
{
    for (std::size_t i = 0; i < ordered.size(); ++i) {
        const QVariant& value = values.at(static_cast<int>(i));
        if (rules.not_null.contains(ordered[i]->table_column) && is_sql_null(value)) {
            return cell_refusal(l10n, row, ordered[i]->sheet_name, QString(),
                                l10n.get(QStringLiteral("xlsx_reason_empty")));
        }
    }
    for (const TableRules::Reference& reference : rules.references) {
        const int at = index_of(ordered, reference.column);
        // A NULL reference points at nothing and needs no parent. The test of `at` must come
        // first, as -1 is no valid position.
        if (at < 0 || is_sql_null(values.at(at))) {
            continue;
        }
        // The names come from the table's own description.
        const Rows found =
            db.execute_query(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? LIMIT 1")
                                 .arg(quoted_name(reference.parent_table), quoted_name(reference.parent_column)),
                             {values.at(at)});
        if (found.empty()) {
            return cell_refusal(l10n, row, ordered[static_cast<std::size_t>(at)]->sheet_name, values.at(at),
                                l10n.get(QStringLiteral("xlsx_reason_no_parent")).arg(reference.parent_table));
        }
    }
    return QString();
}

namespace {

// The first unique key whose values, as this row gives them, another row already holds; empty
// when none does (a key the row leaves partly unset, or sets to NULL, clashes with nothing).
QStringList taken_key(Database& db, const TableRules& rules, const std::vector<const Mapping*>& ordered,
                      const Params& values)
{
    for (const QStringList& key : rules.unique_keys) {
        QStringList terms;
        Params key_values;
        for (const QString& column : key) {
            const int at = index_of(ordered, column);
            if (at < 0 || is_sql_null(values.at(at))) {
                break;
            }
            terms << quoted_name(column) + QStringLiteral(" = ?");
            key_values << values.at(at);
        }
        // A break above leaves fewer terms than key columns: a two-column key with its second
        // value NULL has one term and is skipped, since SQL treats NULLs in a unique index as
        // distinct.
        if (terms.size() != key.size()) {
            continue;
        }
        // The names come from the table's own description.
        const QString sql = QStringLiteral("SELECT 1 FROM %1 WHERE %2 LIMIT 1")
                                .arg(quoted_name(rules.table), terms.join(QStringLiteral(" AND ")));
        if (!db.execute_query(sql, key_values).empty()) {
            return key;
        }
    }
    return {};
}

}  // namespace

QString database_refusal(Database& db, const TableRules& rules, const DatabaseError& error,
                         const std::vector<const Mapping*>& ordered, const Params& values, int row,
                         const Localization& l10n)
{
    if (error.kind() == ErrorKind::Unique) {
        const QStringList key = taken_key(db, rules, ordered, values);
        // When no listed key explains the clash, control falls through to the engine's own text
        // below.
        if (!key.isEmpty()) {
            QStringList columns;
            QStringList shown;
            for (const QString& column : key) {
                // Cannot be -1: taken_key returns only keys whose columns were all found in
                // `ordered`.
                const int at = index_of(ordered, column);
                columns << ordered[static_cast<std::size_t>(at)]->sheet_name;
                shown << shown_cell_value(values.at(at));
            }
            return cell_refusal(l10n, row, columns.join(QStringLiteral(", ")), shown.join(QStringLiteral(", ")),
                                l10n.get(QStringLiteral("xlsx_reason_taken")));
        }
    }
    // A rule of another kind (a table's own check): its text, said to be the database's.
    return row_refusal(l10n, row, l10n.get(QStringLiteral("xlsx_reason_refused")).arg(error.message()));
}

}  // namespace tarvo
