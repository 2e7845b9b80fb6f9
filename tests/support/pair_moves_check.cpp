/*
 * Compares stock_pair_moves with dates worked out from the layers and their consumption, in a
 * single query.
 */
#include "pair_moves_check.h"

#include "core/db/database.h"

using namespace tarvo;

QStringList stock_pair_moves_disagreements(Database& db)
{
    QStringList found;
    // The first half finds pairs with layers but no record; a stale record counts as present. The
    // second starts from the records, so one whose layers are gone is compared with NULLs. IS NOT
    // treats two NULLs as equal: a pair never issued agrees when its issue_jd is NULL.
    const Rows rows = db.execute_query(QStringLiteral(R"SQL(
WITH fresh AS (
    SELECT b.item_id, b.wh_id, MAX(julianday(b.date_in)) AS receipt_jd,
           (SELECT MAX(julianday(d.date)) FROM stock_layers l
            JOIN stock_consumptions c ON c.layer_id = l.id
            JOIN doc_lines dl ON dl.id = c.line_id JOIN documents d ON d.id = dl.doc_id
            WHERE l.item_id = b.item_id AND l.wh_id = b.wh_id) AS issue_jd
    FROM stock_layers b GROUP BY b.item_id, b.wh_id)
SELECT f.wh_id, 'missing' AS what FROM fresh f
WHERE NOT EXISTS (SELECT 1 FROM stock_pair_moves m WHERE m.item_id = f.item_id AND m.wh_id = f.wh_id)
UNION ALL
SELECT m.wh_id, 'differs' FROM stock_pair_moves m
LEFT JOIN fresh f ON f.item_id = m.item_id AND f.wh_id = m.wh_id
WHERE m.stale = 0 AND (m.receipt_jd IS NOT f.receipt_jd OR m.issue_jd IS NOT f.issue_jd)
)SQL"));
    for (const Row& row : rows) {
        found
            << QStringLiteral("W%1 %2").arg(row.integer(QStringLiteral("wh_id"))).arg(row.text(QStringLiteral("what")));
    }
    return found;
}
