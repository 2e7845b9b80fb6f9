#include "core/ledger/document_queries.h"

#include "core/db/database.h"

#include <QHash>

#include <algorithm>

namespace tarvo {

namespace {

const char* const DOCUMENT_WITH_WAREHOUSES =
    "SELECT d.*, wf.code AS wh_from_code, wf.name AS wh_from_name, wt.code AS wh_to_code, wt.name AS wh_to_name "
    "FROM documents d "
    "LEFT JOIN warehouses wf ON wf.id = d.wh_from "
    "LEFT JOIN warehouses wt ON wt.id = d.wh_to";

}  // namespace

Rows get_documents(Database& db, const QString& doc_type)
{
    QString sql = QString::fromLatin1(DOCUMENT_WITH_WAREHOUSES);
    Params params;
    if (!doc_type.isEmpty()) {
        sql += QStringLiteral(" WHERE d.doc_type = ?");
        params << doc_type;
    }
    // Equal dates keep the newest document first.
    sql += QStringLiteral(" ORDER BY d.date DESC, d.id DESC");
    return db.execute_query(sql, params);
}

namespace {

std::vector<DocumentListEntry> read_documents(Database& db, const QString& doc_type,
                                              const std::optional<DocumentPageStart>& after, int limit)
{
    // A handful of warehouses serve many thousands of documents: their texts are read once and
    // shared, instead of joining the warehouses twice for every document.
    QHash<qint64, QString> warehouses;
    db.for_each_row_view(QStringLiteral("SELECT id, code, name FROM warehouses"), {},
                         [&warehouses](const RowView& row) {
                             if (!row.is_null(0) && !row.is_null(1)) {
                                 warehouses.insert(row.integer(0), row.text(1) + QStringLiteral(" - ") + row.text(2));
                             }
                         });
    const auto warehouse = [&warehouses](const RowView& row, int column) {
        return row.is_null(column) ? QString() : warehouses.value(row.integer(column));
    };

    QString sql = QStringLiteral(
        "SELECT d.id, d.doc_type, d.doc_no, d.date, d.note, d.wh_from, d.wh_to FROM documents d WHERE 1");
    Params params;
    if (!doc_type.isEmpty()) {
        sql += QStringLiteral(" AND d.doc_type = ?");
        params << doc_type;
    }
    if (after) {
        sql += QStringLiteral(" AND (d.date, d.id) < (?, ?)");
        params << after->date << after->id;
    }
    sql += QStringLiteral(" ORDER BY d.date DESC, d.id DESC");
    if (limit >= 0) {
        sql += QStringLiteral(" LIMIT ?");
        params << limit;
    }

    QHash<QString, QString> types;
    std::vector<DocumentListEntry> entries;
    db.for_each_row_view(sql, params, [&](const RowView& row) {
        DocumentListEntry entry;
        entry.id = row.integer(0);
        const QString type = row.text(1);
        auto known = types.constFind(type);
        if (known == types.constEnd()) {
            known = types.insert(type, type);
        }
        entry.doc_type = *known;
        entry.doc_no = row.text(2);
        entry.stored_date = row.value(3);
        entry.date = row.text(3).left(10);
        entry.note = row.text(4);
        entry.wh_from = warehouse(row, 5);
        entry.wh_to = warehouse(row, 6);
        entries.push_back(std::move(entry));
    });
    return entries;
}

}  // namespace

std::vector<DocumentListEntry> list_documents(Database& db, const QString& doc_type)
{
    return read_documents(db, doc_type, std::nullopt, -1);
}

std::vector<DocumentListEntry> list_documents_page(Database& db, const QString& doc_type,
                                                   const std::optional<DocumentPageStart>& after, int limit)
{
    return read_documents(db, doc_type, after, std::max(0, limit));
}

std::optional<Row> get_document(Database& db, qint64 doc_id)
{
    const Rows rows =
        db.execute_query(QString::fromLatin1(DOCUMENT_WITH_WAREHOUSES) + QStringLiteral(" WHERE d.id = ?"), {doc_id});
    if (rows.empty()) {
        return std::nullopt;
    }
    return rows.front();
}

Rows get_document_lines(Database& db, qint64 doc_id)
{
    return db.execute_query(QStringLiteral("SELECT dl.*, i.code AS item_code, i.name AS item_name, i.uom AS item_uom, "
                                           "lf.code AS loc_from_code, lt.code AS loc_to_code "
                                           "FROM doc_lines dl "
                                           "JOIN items i ON i.id = dl.item_id "
                                           "LEFT JOIN locations lf ON lf.id = dl.loc_from "
                                           "LEFT JOIN locations lt ON lt.id = dl.loc_to "
                                           "WHERE dl.doc_id = ? ORDER BY dl.id"),
                            {doc_id});
}

}  // namespace tarvo
