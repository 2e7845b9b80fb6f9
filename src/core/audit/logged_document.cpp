/*
 * Turns a stock document into JSON for the change log and back into data that can be printed.
 * document_snapshot reads the database, while logged_document works from the entry's stored text
 * alone, so it needs no document row. The two are tied only by the JSON key names: a key renamed
 * on one side reads back as an empty string or zero on the other, with no error.
 */
#include "core/audit/logged_document.h"

#include "core/db/database.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace tarvo {

QJsonObject document_snapshot(Database& db, qint64 doc_id)
{
    const Rows head = db.execute_query(QStringLiteral("SELECT doc_type FROM documents WHERE id = ?"), {doc_id});
    const std::optional<DocumentPdfData> data = read_document_pdf_data(db, doc_id);
    if (head.empty() || !data) {
        return {};
    }
    QJsonArray lines;
    for (const DocumentPdfLine& line : data->lines) {
        lines.append(QJsonObject{{QStringLiteral("item_code"), line.item_code},
                                 {QStringLiteral("item_name"), line.item_name},
                                 {QStringLiteral("uom"), line.uom},
                                 {QStringLiteral("location"), line.location_code},
                                 {QStringLiteral("lot"), line.lot},
                                 {QStringLiteral("qty"), line.qty},
                                 {QStringLiteral("unit_price"), line.unit_price},
                                 {QStringLiteral("currency"), line.currency}});
    }
    QJsonObject document{{QStringLiteral("id"), doc_id},
                         {QStringLiteral("doc_type"), head.front().text(QStringLiteral("doc_type"))},
                         {QStringLiteral("doc_no"), data->doc_no},
                         {QStringLiteral("date"), data->date},
                         {QStringLiteral("note"), data->note},
                         {QStringLiteral("created_by"), data->created_by},
                         {QStringLiteral("lines"), lines}};
    // A warehouse key is written only when the document has that side, and logged_document takes a
    // missing key as no warehouse. A warehouse with an empty code and name still gives an object
    // with two keys, so its flag survives.
    if (data->has_wh_from) {
        document.insert(QStringLiteral("wh_from"), QJsonObject{{QStringLiteral("code"), data->wh_from_code},
                                                               {QStringLiteral("name"), data->wh_from_name}});
    }
    if (data->has_wh_to) {
        document.insert(QStringLiteral("wh_to"), QJsonObject{{QStringLiteral("code"), data->wh_to_code},
                                                             {QStringLiteral("name"), data->wh_to_name}});
    }
    return document;
}

std::optional<LoggedDocument> logged_document(const ChangeLogEntry& entry)
{
    if (entry.kind != change_kind::POSTING && entry.kind != change_kind::DOCUMENT_DELETED) {
        return std::nullopt;
    }
    // Text that does not parse, or is not an object, becomes an empty object here, so it ends as
    // nullopt like the empty snapshot of a document that was not found.
    const QJsonObject document = QJsonDocument::fromJson(entry.snapshot.toUtf8()).object();
    if (document.isEmpty()) {
        return std::nullopt;
    }
    LoggedDocument logged;
    // Read as 64 bits through QVariant; QJsonValue::toInt would give 0 for an id above 2147483647.
    logged.doc_id = document.value(QStringLiteral("id")).toVariant().toLongLong();
    logged.doc_type = document.value(QStringLiteral("doc_type")).toString();
    logged.deleted = entry.kind == change_kind::DOCUMENT_DELETED;
    DocumentPdfData& data = logged.data;
    // Deletion is taken from the entry's kind, since the snapshot has no key for it.
    data.deleted = logged.deleted;
    data.doc_no = document.value(QStringLiteral("doc_no")).toString();
    data.date = document.value(QStringLiteral("date")).toString();
    data.note = document.value(QStringLiteral("note")).toString();
    data.created_by = document.value(QStringLiteral("created_by")).toString();
    const QJsonObject from = document.value(QStringLiteral("wh_from")).toObject();
    data.has_wh_from = !from.isEmpty();
    data.wh_from_code = from.value(QStringLiteral("code")).toString();
    data.wh_from_name = from.value(QStringLiteral("name")).toString();
    const QJsonObject to = document.value(QStringLiteral("wh_to")).toObject();
    data.has_wh_to = !to.isEmpty();
    data.wh_to_code = to.value(QStringLiteral("code")).toString();
    data.wh_to_name = to.value(QStringLiteral("name")).toString();
    for (const QJsonValue& value : document.value(QStringLiteral("lines")).toArray()) {
        const QJsonObject line = value.toObject();
        // Filled by position, so the order must follow the fields of DocumentPdfLine; two swapped
        // strings would still compile.
        data.lines.push_back(
            {line.value(QStringLiteral("item_code")).toString(), line.value(QStringLiteral("item_name")).toString(),
             line.value(QStringLiteral("uom")).toString(), line.value(QStringLiteral("location")).toString(),
             line.value(QStringLiteral("lot")).toString(), line.value(QStringLiteral("qty")).toDouble(),
             line.value(QStringLiteral("unit_price")).toDouble(), line.value(QStringLiteral("currency")).toString()});
    }
    return logged;
}

}  // namespace tarvo
