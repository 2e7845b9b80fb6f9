// Any bytes as a workbook imported into one of the import tables. A refused file must say why
// (a reason in words, not an empty or a bare prefix) and leave every table as it was. Accepted rows are undone after
// each input, so every input meets the same database.

#include "core/db/database.h"
#include "core/exchange/excel_import_export.h"
#include "fuzz_file.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <memory>

namespace {

tarvo::Database& database()
{
    static QTemporaryDir dir;
    static const std::unique_ptr<tarvo::Database> db = [] {
        auto created = std::make_unique<tarvo::Database>(dir.filePath(QStringLiteral("tarvo_ims.db")));
        created->execute_script(QStringLiteral(
            "INSERT INTO items (code, name, type, uom) VALUES ('A-1', 'Prvi', 'MAT', 'kom'), ('A-2', 'Drugi', 'MAT', "
            "'kg');"
            "INSERT INTO warehouses (code, name) VALUES ('W1', 'Glavno');"
            "INSERT INTO locations (wh_id, code) VALUES (1, 'L1');"
            "INSERT INTO documents (doc_type, doc_no, date, wh_to) VALUES ('ENTRY', 'UL-1', '2026-01-01T00:00:00', 1);"
            "INSERT INTO doc_lines (doc_id, item_id, qty, unit_price) VALUES (1, 1, 5, 2);"
            "INSERT INTO inventory_counts (doc_no, wh_id, date_start) VALUES ('PO-1', 1, '2026-01-02');"
            "INSERT INTO inventory_lines (count_id, item_id, system_qty) VALUES (1, 1, 5);"));
        return created;
    }();
    return *db;
}

// Every row of every table the import may write, as one digest.
QByteArray content_digest(tarvo::Database& db)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const QString& table : tarvo::excel_tables()) {
        db.for_each_row(QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(table), {}, [&](const tarvo::Row& row) {
            for (const QVariant& value : row.values()) {
                hash.addData(value.isValid() ? value.toString().toUtf8() : QByteArray("\x01NULL"));
                hash.addData("\x02", 1);
            }
        });
        hash.addData("\x03", 1);
    }
    return hash.result();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tarvo::Database& db = database();
    static const QByteArray initial = content_digest(db);
    const QString path = write_fuzz_input(data, size);
    const QStringList& tables = tarvo::excel_tables();
    // The input's size picks the table and the mode, so that every input is replayed the same.
    const QString table = tables.at(static_cast<int>(size % static_cast<size_t>(tables.size())));
    const bool update_existing = (size / static_cast<size_t>(tables.size())) % 2 == 1;

    db.begin_transaction();
    try {
        tarvo::ExcelImportExport(db).import_from_excel(table, path, update_existing);
    } catch (const tarvo::DatabaseError& error) {
        const QString reason = error.message().trimmed();
        if (reason.isEmpty() || reason.endsWith(QLatin1Char(':'))) {
            unclear_refusal(qPrintable(error.message()));
        }
        if (content_digest(db) != initial) {
            std::fprintf(stderr, "a refused import into %s changed the database: %s\n", qPrintable(table),
                         qPrintable(error.message()));
            std::abort();
        }
    }
    db.rollback_transaction();
    return 0;
}
