/*
 * Reads stock documents in two shapes: generic rows with joined warehouse columns for single
 * documents and plain lists, and compact entries for the scrolling documents list. The list
 * functions all end in read_documents, which assembles one SQL statement from the type filter, the
 * search, the page start and the order, adding each bound value in the order of its placeholder.
 * Paging is by position in the order, not by offset: the order_key and id of a page's last entry
 * are what the caller passes back to get the next page.
 */
#include "core/ledger/document_queries.h"

#include "core/db/database.h"
#include "core/db/sql_forms.h"

#include <QHash>

#include <algorithm>

namespace tarvo {

namespace {

// The outer joins keep a document whose source or destination warehouse is NULL or gone. The text
// stops before WHERE so that each caller can append its own filter and order.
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

// The value each order sorts by; never NULL, so that a page can start after any entry.
QString order_expression(DocumentOrder order)
{
    switch (order) {
    case DocumentOrder::Date:
        break;
    case DocumentOrder::Number:
        return QStringLiteral("d.doc_no");
    case DocumentOrder::Type:
        return QStringLiteral("d.doc_type");
    case DocumentOrder::FromWarehouse:
        // The same "CODE - Name" text the entries show, so the order matches what is seen. Without
        // a warehouse the key is '', which sorts before other texts when ascending.
        return QStringLiteral(
            "COALESCE((SELECT w.code || ' - ' || w.name FROM warehouses w WHERE w.id = d.wh_from), '')");
    case DocumentOrder::ToWarehouse:
        return QStringLiteral(
            "COALESCE((SELECT w.code || ' - ' || w.name FROM warehouses w WHERE w.id = d.wh_to), '')");
    case DocumentOrder::Note:
        return QStringLiteral("COALESCE(d.note, '')");
    }
    // The date order ends here. The column is left bare, without COALESCE, so that an index on it
    // can serve both the sorting and the page start.
    return QStringLiteral("d.date");
}

// A LIKE pattern finding the text anywhere, its own % and _ taken literally.
QString contains_pattern(const QString& text)
{
    QString escaped = text;
    // Backslashes go first; done later, they would double the ones just added before % and _. The
    // text 50%_a becomes %50\%\_a%, where only the outer two signs are wildcards.
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('%'), QStringLiteral("\\%"))
        .replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

std::vector<DocumentListEntry> read_documents(Database& db, const DocumentListQuery& query,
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
    // An id that is not in the hash yields an empty text, the same as a NULL column.
    const auto warehouse = [&warehouses](const RowView& row, int column) {
        return row.is_null(column) ? QString() : warehouses.value(row.integer(column));
    };

    const QString key = order_expression(query.order);
    // The columns are read by position below, with the order key last at 7, so a change here must
    // be matched there. "1 = 1" lets every later condition start with AND.
    QString sql = QStringLiteral("SELECT d.id, d.doc_type, d.doc_no, d.date, d.note, d.wh_from, d.wh_to, %1 "
                                 "FROM documents d WHERE 1 = 1")
                      .arg(key);
    Params params;
    if (!query.doc_type.isEmpty()) {
        sql += QStringLiteral(" AND d.doc_type = ?");
        params << query.doc_type;
    }
    const QString search = query.search.trimmed();
    // A search of blanks alone counts as no search, and search_types is then ignored too.
    if (!search.isEmpty()) {
        const QString pattern = contains_pattern(search);
        const QString param = QStringLiteral("?");
        const QString escape = QStringLiteral("\\");
        sql += QStringLiteral(" AND (") + like_any_case(db, QStringLiteral("d.doc_no"), param, escape)
               + QStringLiteral(" OR ") + like_any_case(db, QStringLiteral("substr(d.date, 1, 10)"), param, escape)
               + QStringLiteral(" OR ") + like_any_case(db, QStringLiteral("d.note"), param, escape)
               + QStringLiteral(" OR EXISTS (SELECT 1 FROM warehouses w WHERE w.id IN (d.wh_from, d.wh_to) AND (")
               + like_any_case(db, QStringLiteral("w.code"), param, escape) + QStringLiteral(" OR ")
               + like_any_case(db, QStringLiteral("w.name"), param, escape) + QStringLiteral("))");
        // One pattern for each placeholder above: number, date, note, warehouse code and warehouse
        // name. The types' values must follow them, as their placeholders do.
        params << pattern << pattern << pattern << pattern << pattern;
        // Inside the same parentheses as the text conditions, so a matching type widens the search
        // but never escapes the doc_type filter before it.
        for (const QString& type : query.search_types) {
            sql += QStringLiteral(" OR d.doc_type = ?");
            params << type;
        }
        sql += QLatin1Char(')');
    }
    const QString direction = query.descending ? QStringLiteral("DESC") : QStringLiteral("ASC");
    // Compares key and id as a pair, in step with the ORDER BY below. Descending after
    // ("2024-05-01", 7), the page continues with ids below 7 on that date, then with earlier
    // dates. The key must come from an entry read in the same order. As no offset is counted, a
    // document added or deleted between two reads does not shift the next page.
    if (after) {
        sql += QStringLiteral(" AND (%1, d.id) %2 (?, ?)")
                   .arg(key, query.descending ? QStringLiteral("<") : QStringLiteral(">"));
        params << after->key << after->id;
    }
    // The id runs in the same direction as the key; otherwise the pair comparison above would skip
    // or repeat entries with equal keys.
    sql += QStringLiteral(" ORDER BY %1 %2, d.id %2").arg(key, direction);
    // A negative limit means no limit, which only list_documents asks for.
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
        // The first entry of a type stores its text and later ones share that string's data, so a
        // long list does not keep a copy for each document.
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
        // The raw value, not a shortened text: the next page compares it with the SQL key, and the
        // ten-character date would not match a stored date that also has a time.
        entry.order_key = row.value(7);
        entries.push_back(std::move(entry));
    });
    return entries;
}

DocumentListQuery of_type(const QString& doc_type)
{
    DocumentListQuery query;
    query.doc_type = doc_type;
    return query;
}

}  // namespace

std::vector<DocumentListEntry> list_documents(Database& db, const QString& doc_type)
{
    return read_documents(db, of_type(doc_type), std::nullopt, -1);
}

std::vector<DocumentListEntry> list_documents_page(Database& db, const QString& doc_type,
                                                   const std::optional<DocumentPageStart>& after, int limit)
{
    // Clamped because read_documents takes a negative limit as "everything"; a negative page size
    // gives an empty page instead.
    return read_documents(db, of_type(doc_type), after, std::max(0, limit));
}

std::vector<DocumentListEntry> list_documents_page(Database& db, const DocumentListQuery& query,
                                                   const std::optional<DocumentPageStart>& after, int limit)
{
    return read_documents(db, query, after, std::max(0, limit));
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
    // The item is joined strictly but the locations loosely: a line without a location still
    // appears, with NULL as its code.
    return db.execute_query(QStringLiteral("SELECT dl.*, i.code AS item_code, i.name AS item_name, i.uom AS item_uom, "
                                           "lf.code AS loc_from_code, lt.code AS loc_to_code "
                                           "FROM doc_lines dl "
                                           "JOIN items i ON i.id = dl.item_id "
                                           "LEFT JOIN locations lf ON lf.id = dl.loc_from "
                                           "LEFT JOIN locations lt ON lt.id = dl.loc_to "
                                           "WHERE dl.doc_id = ? ORDER BY dl.id"),
                            {doc_id});
}

std::optional<DocumentRef> find_document_by_number(Database& db, const QString& doc_no)
{
    // The UNIQUE rule on doc_no leaves at most one row, so taking the first is enough.
    const Rows rows = db.execute_query(QStringLiteral("SELECT id, doc_type FROM documents WHERE doc_no = ?"), {doc_no});
    if (rows.empty()) {
        return std::nullopt;
    }
    return DocumentRef{rows.front().integer(QStringLiteral("id")), rows.front().text(QStringLiteral("doc_type"))};
}

}  // namespace tarvo
