#pragma once
// A stock document as the change log keeps it: the header and lines of the delivery note, so
// that a posted or deleted document can be opened and printed from its entry.

#include "core/audit/change_log.h"
#include "core/printing/document_pdf.h"

#include <QJsonObject>
#include <optional>

namespace tarvo {

struct LoggedDocument {
    qint64 doc_id = 0;
    QString doc_type;
    bool deleted = false;
    DocumentPdfData data;  // without the company texts
};

// The document with its warehouses and lines as a snapshot; empty when there is no such document.
QJsonObject document_snapshot(Database& db, qint64 doc_id);
// The document an entry of a posting or a deletion keeps; nothing for other entries.
std::optional<LoggedDocument> logged_document(const ChangeLogEntry& entry);

}  // namespace tarvo
