#pragma once
// Reads of stock documents for the documents list and the document viewer.

#include "core/db/row.h"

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
};

// What get_documents returns, shaped for the list; the same order. Warehouse texts are shared
// between the entries that name the same warehouse.
std::vector<DocumentListEntry> list_documents(Database& db, const QString& doc_type = QString());

// One document with the same warehouse columns, or nothing when it does not exist.
std::optional<Row> get_document(Database& db, qint64 doc_id);

// The lines of a document whose item exists, with item_code, item_name, item_uom and the codes
// of their source and destination locations (loc_from_code, loc_to_code), in line order.
Rows get_document_lines(Database& db, qint64 doc_id);

}  // namespace tarvo
