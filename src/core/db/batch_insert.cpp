/*
 * Splits the rows into batches of at most INSERT_BATCH_ROWS and builds one parameterised statement
 * for each, with only "?" marks in the text and the values bound in the same order. With no rows,
 * neither function runs a statement.
 */
#include "core/db/batch_insert.h"

#include "core/db/database.h"

namespace tarvo {

std::vector<qint64> insert_rows(Database& db, const QString& head, const std::vector<Params>& rows)
{
    std::vector<qint64> ids;
    ids.reserve(rows.size());
    for (std::size_t start = 0; start < rows.size(); start += INSERT_BATCH_ROWS) {
        // The last batch may be short: 450 rows go as 200, 200 and 50.
        const std::size_t end = std::min(rows.size(), start + static_cast<std::size_t>(INSERT_BATCH_ROWS));
        QString sql = head;
        Params params;
        for (std::size_t i = start; i < end; ++i) {
            QString one = QStringLiteral("(");
            for (int v = 0; v < rows[i].size(); ++v) {
                one += v == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
            }
            sql += (i == start ? QStringLiteral(" ") : QStringLiteral(", ")) + one + QLatin1Char(')');
            params += rows[i];
        }
        const qint64 last = db.execute_insert(sql, params);
        for (std::size_t i = start; i < end; ++i) {
            // Counts back from the batch's last id: for three rows and last = 12 the ids are 10,
            // 11 and 12.
            ids.push_back(last - static_cast<qint64>(end - 1 - i));
        }
    }
    return ids;
}

int update_rows(Database& db, const QString& sql, const std::vector<Params>& rows)
{
    int changed = 0;
    for (std::size_t start = 0; start < rows.size(); start += INSERT_BATCH_ROWS) {
        const std::size_t end = std::min(rows.size(), start + static_cast<std::size_t>(INSERT_BATCH_ROWS));
        QString values;
        Params params;
        for (std::size_t i = start; i < end; ++i) {
            values += i == start ? QStringLiteral("(") : QStringLiteral(", (");
            for (int v = 0; v < rows[i].size(); ++v) {
                values += v == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
            }
            values += QLatin1Char(')');
            params += rows[i];
        }
        // The groups, such as "(?, ?), (?, ?)", replace "%1"; changes() is read before the next
        // batch runs, to add up every batch.
        db.execute_query(sql.arg(values), params);
        changed += db.changes();
    }
    return changed;
}

}  // namespace tarvo
