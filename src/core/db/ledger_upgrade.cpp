#include "core/db/ledger_upgrade.h"

#include "core/db/database.h"
#include "core/storage/storage_connection.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>

namespace tarvo {

namespace {

int user_version(Database& db)
{
    return db.storage().schema_form();
}

bool has_table(Database& db, const QString& table)
{
    return db.storage().has_table(table);
}

// Every stored form of "no lot" becomes NULL; other lots lose surrounding blanks.
void normalise_lots(Database& db)
{
    // Table names come only from this list.
    for (const char* table : {"stock_layers", "doc_lines", "inventory_lines"}) {
        const QString name = QLatin1String(table);
        db.execute_query(QStringLiteral("UPDATE %1 SET lot = NULL WHERE lot IS NOT NULL AND (TRIM(lot) = '' OR "
                                        "LOWER(TRIM(lot)) = 'none')")
                             .arg(name));
        db.execute_query(QStringLiteral("UPDATE %1 SET lot = TRIM(lot) WHERE lot != TRIM(lot)").arg(name));
    }
}

// Dates written with SQLite's clock ("YYYY-MM-DD HH:MM:SS") take the form of the others, so that
// the stored texts order as the moments they mean.
void unify_date_forms(Database& db)
{
    const char* const space_form = "'[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] *'";
    db.execute_query(QStringLiteral("UPDATE documents SET date = SUBSTR(date, 1, 10) || 'T' || SUBSTR(date, 12) "
                                    "WHERE date GLOB %1")
                         .arg(QLatin1String(space_form)));
    db.execute_query(QStringLiteral("UPDATE stock_layers SET date_in = SUBSTR(date_in, 1, 10) || 'T' || "
                                    "SUBSTR(date_in, 12) WHERE date_in GLOB %1")
                         .arg(QLatin1String(space_form)));
}

// A transfer's destination layers were dated with the transfer. Each takes the receipt date of
// the source layer its line's consumption record names: the n-th take of a line made its n-th
// destination layer. The line a destination layer came from is its link before its first
// consumer replaced it. Transfers are mended in their order, so moved stock moved again keeps
// the first receipt date.
void date_moved_stock_by_its_source(Database& db)
{
    const QString sql = QStringLiteral(
        "WITH dest AS ("
        " SELECT sl.id, sl.qty_in, sl.source_doc_id AS doc_id,"
        "  COALESCE((SELECT sc.previous_line_id FROM stock_consumptions sc WHERE sc.layer_id = sl.id"
        "            ORDER BY sc.id LIMIT 1), sl.source_line_id) AS line_id"
        " FROM stock_layers sl JOIN documents d ON d.id = sl.source_doc_id WHERE d.doc_type = 'TRANSFER'),"
        " dest_n AS (SELECT id, qty_in, doc_id, line_id,"
        "  ROW_NUMBER() OVER (PARTITION BY line_id ORDER BY id) AS n FROM dest),"
        " take_n AS (SELECT sc.layer_id, sc.line_id, sc.qty,"
        "  ROW_NUMBER() OVER (PARTITION BY sc.line_id ORDER BY sc.id) AS n"
        "  FROM stock_consumptions sc JOIN doc_lines dl ON dl.id = sc.line_id"
        "  JOIN documents d ON d.id = dl.doc_id WHERE d.doc_type = 'TRANSFER' AND sc.layer_id IS NOT NULL)"
        " SELECT dest_n.id AS dest_id, take_n.layer_id AS src_id, src.date_in AS src_date"
        " FROM dest_n JOIN take_n ON take_n.line_id = dest_n.line_id AND take_n.n = dest_n.n"
        " JOIN doc_lines tl ON tl.id = take_n.line_id AND tl.doc_id = dest_n.doc_id"
        " JOIN stock_layers src ON src.id = take_n.layer_id"
        " WHERE ABS(dest_n.qty_in - take_n.qty) < 1e-9"
        " ORDER BY dest_n.doc_id, dest_n.id");
    QHash<qint64, QVariant> dates;  // mended destination layers so far
    std::vector<std::pair<qint64, QVariant>> updates;
    db.for_each_row(sql, {}, [&](const Row& row) {
        const qint64 source = row.integer(QStringLiteral("src_id"));
        const QVariant date = dates.contains(source) ? dates.value(source) : row.value(QStringLiteral("src_date"));
        const qint64 destination = row.integer(QStringLiteral("dest_id"));
        dates.insert(destination, date);
        updates.emplace_back(destination, date);
    });
    for (const auto& update : updates) {
        db.execute_query(QStringLiteral("UPDATE stock_layers SET date_in = ? WHERE id = ?"),
                         {update.second, update.first});
    }
}

}  // namespace

bool ledger_needs_mending(Database& db)
{
    if (user_version(db) >= LEDGER_FORM_VERSION || !has_table(db, QStringLiteral("documents"))
        || !has_table(db, QStringLiteral("stock_layers"))) {
        return false;
    }
    return !db.execute_query(QStringLiteral("SELECT 1 FROM documents LIMIT 1")).empty()
           || !db.execute_query(QStringLiteral("SELECT 1 FROM stock_layers LIMIT 1")).empty();
}

QString copy_before_upgrade(Database& db)
{
    const QFileInfo file(db.path());
    QString copy = file.absolutePath() + QLatin1Char('/') + file.completeBaseName() + QStringLiteral(".pre-upgrade.db");
    if (QFileInfo::exists(copy)) {
        copy = file.absolutePath() + QLatin1Char('/') + file.completeBaseName() + QStringLiteral(".pre-upgrade-")
               + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")) + QStringLiteral(".db");
    }
    db.storage().copy_into_file(copy);
    return copy;
}

void mend_ledger(Database& db)
{
    normalise_lots(db);
    unify_date_forms(db);
    if (has_table(db, QStringLiteral("stock_consumptions"))) {
        date_moved_stock_by_its_source(db);
    }
    mark_ledger_current(db);
}

void mark_ledger_current(Database& db)
{
    db.storage().set_schema_form(LEDGER_FORM_VERSION);
}

QString canonical_date_text(const QString& stored)
{
    if (stored.size() >= 11 && stored.at(10) == QLatin1Char(' ') && stored.at(4) == QLatin1Char('-')
        && stored.at(7) == QLatin1Char('-')) {
        QString canonical = stored;
        canonical[10] = QLatin1Char('T');
        return canonical;
    }
    return stored;
}

}  // namespace tarvo
