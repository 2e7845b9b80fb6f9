#pragma once
// Numbers of stock documents: the form numbers the dialogs propose, and a free number when the
// proposed one is taken or when a document is posted without a dialog.

#include <QDateTime>
#include <QString>

namespace tarvo {

class Database;

// "UL" for ENTRY, "IZ" for EXIT, "TR" for TRANSFER, "KOR" for CORRECTION, "PO" for COUNT,
// "DOC" for anything else.
QString document_number_prefix(const QString& doc_type);

// The number a posting form proposes: the prefix, a hyphen and the local date-time as
// YYYYMMDD-HHMMSS (the form prefix is given whole, e.g. "UL-").
QString form_document_number(const QString& form_prefix, const QDateTime& now = QDateTime::currentDateTime());

// True when a document has exactly this number. Outside a transaction a failed lookup counts
// as "not taken" (the UNIQUE rule on doc_no is the last guard); inside one it is rethrown.
bool document_number_exists(Database& db, const QString& doc_no);

// A base that is free comes back unchanged. Otherwise a new number: prefix of the type, the
// base's date-time part (or now), the millisecond part and the per-run counter; then up to 99
// random suffixes; then an unchecked random fallback.
QString generate_unique_document_number(Database& db, const QString& doc_type, const QString& base_doc_no = QString());
// The same with the clock given (the millisecond part and the date-time come from `now`).
QString generate_unique_document_number(Database& db, const QString& doc_type, const QString& base_doc_no,
                                        const QDateTime& now);

}  // namespace tarvo
