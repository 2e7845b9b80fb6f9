// Writes a database with ten years of history for the benchmarks: items, warehouses,
// locations, entry and exit documents, layers (most of them consumed) and their consumption
// records, all with bulk SQL in one transaction. With --double-history the consumed part of
// that history is written twice (the copy ten years earlier), while the stock on hand stays.

#include "core/db/database.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

struct Size {
    int items;
    int warehouses;
    int locations;
    int layers;
    int open_every;  // one layer in this many still holds stock
    int documents;
};

void usage()
{
    std::fprintf(stderr, "usage: tarvo-bench-generate --size small|large --out FILE [--double-history]\n");
}

qint64 max_id(tarvo::Database& db, const char* table)
{
    return db.execute_query(QStringLiteral("SELECT COALESCE(MAX(id), 0) AS id FROM %1").arg(QLatin1String(table)))
        .front()
        .integer(QStringLiteral("id"));
}

// A second copy of every fully consumed layer, with its entry line, its exit line and its
// consumption record, and of every document, all dated ten years earlier.
void double_consumed_history(tarvo::Database& db)
{
    const QString D = QString::number(max_id(db, "documents"));
    const QString LN = QString::number(max_id(db, "doc_lines"));
    const QString L = QString::number(max_id(db, "stock_layers"));
    db.execute_script(
        QStringLiteral(
            "BEGIN;"
            "INSERT INTO documents (id, doc_type, doc_no, date, wh_from, wh_to, created_by) "
            "SELECT id + %1, doc_type, doc_no || '-S', datetime(date, '-3650 days'), wh_from, wh_to, created_by "
            "FROM documents WHERE id <= %1;"
            "INSERT INTO doc_lines (id, doc_id, item_id, loc_from, loc_to, lot, qty, unit_price, currency) "
            "SELECT dl.id + %2, dl.doc_id + %1, dl.item_id, dl.loc_from, dl.loc_to, dl.lot, dl.qty, dl.unit_price, "
            "dl.currency "
            "FROM doc_lines dl WHERE dl.id <= %2 AND (dl.id IN "
            "  (SELECT source_line_id FROM stock_layers WHERE qty_out = qty_in) OR dl.id IN "
            "  (SELECT sc.line_id FROM stock_consumptions sc JOIN stock_layers sl ON sl.id = sc.layer_id "
            "   WHERE sl.qty_out = sl.qty_in));"
            "INSERT INTO stock_layers (id, item_id, wh_id, loc_id, lot, qty_in, qty_out, unit_cost, currency, "
            "  date_in, source_doc_id, source_line_id) "
            "SELECT id + %3, item_id, wh_id, loc_id, lot, qty_in, qty_in, unit_cost, currency, "
            "  datetime(date_in, '-3650 days'), source_doc_id + %1, source_line_id + %2 "
            "FROM stock_layers WHERE id <= %3 AND qty_out = qty_in;"
            "INSERT INTO stock_consumptions (layer_id, line_id, qty) "
            "SELECT sc.layer_id + %3, sc.line_id + %2, sc.qty FROM stock_consumptions sc "
            "JOIN stock_layers sl ON sl.id = sc.layer_id WHERE sl.id <= %3 AND sl.qty_out = sl.qty_in;"
            "COMMIT;")
            .arg(D, LN, L));
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QString size_name;
    QString out;
    bool double_history = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--double-history") == 0) {
            double_history = true;
            continue;
        }
        if (i + 1 >= argc) {
            break;
        }
        if (std::strcmp(argv[i], "--size") == 0) {
            size_name = QString::fromLocal8Bit(argv[i + 1]);
        } else if (std::strcmp(argv[i], "--out") == 0) {
            out = QString::fromLocal8Bit(argv[i + 1]);
        }
        ++i;
    }
    Size size{};
    if (size_name == QLatin1String("small")) {
        size = {2000, 2, 200, 50000, 10, 15000};
    } else if (size_name == QLatin1String("large")) {
        size = {20000, 5, 2000, 1000000, 10, 300000};
    } else {
        usage();
        return 2;
    }
    if (out.isEmpty()) {
        usage();
        return 2;
    }
    QFile::remove(out);

    try {
        tarvo::Database db(out);
        db.execute_script(QStringLiteral("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF"));
        const QString W = QString::number(size.warehouses);
        const QString I = QString::number(size.items);
        const QString L = QString::number(size.layers);
        const QString LOC = QString::number(size.locations);
        const QString OPEN = QString::number(size.open_every);
        // Half the documents are entries (one line per layer), half exits (one line per
        // consumed layer).
        const QString E = QString::number(size.documents / 2);
        const QString X = QString::number(size.documents - size.documents / 2);

        QString sql =
            QStringLiteral(
                "BEGIN;"
                "WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < %1) "
                "INSERT INTO warehouses (id, code, name) SELECT n, 'WH' || n, 'Magacin ' || n FROM s;"
                "WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < %2) "
                "INSERT INTO locations (id, wh_id, code, zone) "
                "SELECT n, 1 + (n - 1) % %1, 'R' || substr('0000' || n, -4), 'Z' || (n % 4) FROM s;"
                "WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < %3) "
                "INSERT INTO items (id, code, name, type, uom, pallet_flag, bulk_flag, min_qty) "
                "SELECT n, 'ART' || substr('000000' || n, -6), "
                "  CASE n % 4 WHEN 0 THEN 'Vijak ' WHEN 1 THEN 'Ploča ' WHEN 2 THEN 'Boja ' ELSE 'Kabl ' END || n, "
                "  CASE n % 3 WHEN 0 THEN 'MAT' WHEN 1 THEN 'FG' ELSE 'OS' END, 'kom', n % 7 = 0, n % 11 = 0, "
                "  CASE WHEN n % 5 = 0 THEN 20 ELSE 0 END FROM s;"
                // Entry documents spread over ten years, then exits.
                "WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < %6) "
                "INSERT INTO documents (id, doc_type, doc_no, date, wh_to, created_by) "
                "SELECT n, 'ENTRY', 'UL-' || n, datetime('now', '-' || (3650 - n * 3650 / %6) || ' days'), "
                "  1 + n % %1, 'SYSTEM' FROM s;"
                "WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < %7) "
                "INSERT INTO documents (id, doc_type, doc_no, date, wh_from, created_by) "
                "SELECT %6 + n, 'EXIT', 'IZ-' || n, datetime('now', '-' || (3640 - n * 3640 / %7) || ' days'), "
                "  1 + n % %1, 'SYSTEM' FROM s;"
                // Layer n comes from entry line n; its date follows its document.
                "WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < %4) "
                "INSERT INTO doc_lines (id, doc_id, item_id, loc_to, lot, qty, unit_price, currency) "
                "SELECT n, 1 + (n - 1) * %6 / %4, 1 + (n * 7919) % %3, "
                "  CASE WHEN n % 2 = 0 THEN NULL ELSE 1 + n % %1 + %1 * ((n * 31) % (%2 / %1)) END, "
                "  CASE WHEN n % 7 = 0 THEN 'LOT' || (n % 97) ELSE NULL END, "
                "  10 + n % 50, 1.5 + (n % 400) / 4.0, CASE WHEN n % 13 = 0 THEN 'EUR' ELSE 'USD' END FROM s;"
                "INSERT INTO stock_layers (id, item_id, wh_id, loc_id, lot, qty_in, qty_out, unit_cost, currency, "
                "  date_in, source_doc_id, source_line_id) "
                "SELECT dl.id, dl.item_id, d.wh_to, dl.loc_to, dl.lot, dl.qty, "
                "  CASE WHEN (dl.id / 2) % %5 = 0 THEN (dl.id % 3) ELSE dl.qty END, dl.unit_price, dl.currency, "
                "  d.date, d.id, dl.id "
                "FROM doc_lines dl JOIN documents d ON d.id = dl.doc_id;"
                // One exit line per consumed layer, and its consumption record.
                "INSERT INTO doc_lines (id, doc_id, item_id, loc_from, lot, qty, unit_price, currency) "
                "SELECT %4 + sl.id, %6 + 1 + (sl.id - 1) * %7 / %4, sl.item_id, sl.loc_id, sl.lot, sl.qty_in, "
                "  sl.unit_cost, sl.currency FROM stock_layers sl WHERE sl.qty_out > 0;"
                "INSERT INTO stock_consumptions (layer_id, line_id, qty) "
                "SELECT sl.id, %4 + sl.id, sl.qty_out FROM stock_layers sl WHERE sl.qty_out > 0;"
                "COMMIT;")
                .arg(W, LOC, I, L, OPEN, E, X);
        db.execute_script(sql);
        if (double_history) {
            double_consumed_history(db);
        }
        const tarvo::Rows counts = db.execute_query(
            QStringLiteral("SELECT (SELECT COUNT(*) FROM stock_layers) AS layers, "
                           "(SELECT COUNT(*) FROM stock_layers WHERE qty_out < qty_in) AS open_layers, "
                           "(SELECT COUNT(*) FROM documents) AS documents"));
        std::printf("%s: %lld layers, %lld holding stock, %lld documents\n", out.toLocal8Bit().constData(),
                    counts.front().integer(QStringLiteral("layers")),
                    counts.front().integer(QStringLiteral("open_layers")),
                    counts.front().integer(QStringLiteral("documents")));
    } catch (const tarvo::DatabaseError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
