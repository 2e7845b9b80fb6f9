#pragma once
// Reads of stock documents for the documents list and the document viewer.

#include "core/db/row.h"

#include <QStringList>

#include <optional>
#include <vector>

namespace tarvo {

class Database;

// Documents with the code and name of their source (wh_from_code, wh_from_name) and
// destination (wh_to_code, wh_to_name) warehouses, latest date first; an empty type means all.
Rows get_documents(Database& db, const QString& doc_type = QString());

// One entry of the documents list.
struct DocumentListEntry {
    qint64 id = 0;
    QString doc_type;
    QString doc_no;
    QString date;  // the stored date's first ten characters
    QString note;  // empty when none
    // "CODE - Name" of the source and destination warehouses; empty without one, or when the
    // warehouse no longer exists.
    QString wh_from;
    QString wh_to;
    QVariant stored_date;  // the date as stored
    QVariant order_key;    // the value the list is ordered by: where the next page starts
};

// What get_documents returns, shaped for the list; the same order. Warehouse texts are shared
// between the entries that name the same warehouse.
std::vector<DocumentListEntry> list_documents(Database& db, const QString& doc_type = QString());

// Where a page of the documents list starts: after the entry with this order key (the stored
// date in the usual order) and id.
struct DocumentPageStart {
    QVariant key;
    qint64 id = 0;
};

// The column the documents list is ordered by; equal values keep the order of the ids.
enum class DocumentOrder { Date, Number, Type, FromWarehouse, ToWarehouse, Note };

// Which documents the list shows and in what order.
struct DocumentListQuery {
    QString doc_type;  // empty: every type
    // Only the documents whose number, date, note, or a warehouse's code or name contains this
    // text (ignoring the case of Latin letters), or whose type is one of search_types (the types
    // whose shown name contains it); empty: every document.
    QString search;
    QStringList search_types;
    DocumentOrder order = DocumentOrder::Date;
    bool descending = true;
};

// A page of at most `limit` entries of list_documents, in its order, starting after `after`
// (from the top without one). Each page is read through the date index, so its cost does not
// grow with the number of documents nor with how far the user has scrolled.
std::vector<DocumentListEntry> list_documents_page(Database& db, const QString& doc_type,
                                                   const std::optional<DocumentPageStart>& after, int limit);

// A page of the list the query chooses, in its order. The date order walks the date index as
// above; other orders and a search sort or scan the matching documents on each page.
std::vector<DocumentListEntry> list_documents_page(Database& db, const DocumentListQuery& query,
                                                   const std::optional<DocumentPageStart>& after, int limit);

// One document with the same warehouse columns, or nothing when it does not exist.
std::optional<Row> get_document(Database& db, qint64 doc_id);

// The lines of a document whose item exists, with item_code, item_name, item_uom and the codes
// of their source and destination locations (loc_from_code, loc_to_code), in line order.
Rows get_document_lines(Database& db, qint64 doc_id);

// A document named by its number.
struct DocumentRef {
    qint64 id = 0;
    QString doc_type;
};

// The document with exactly this number, or none.
std::optional<DocumentRef> find_document_by_number(Database& db, const QString& doc_no);

}  // namespace tarvo
