#include "core/ledger/posting_checks.h"

namespace tarvo {

namespace {

const QString NUMBER_REQUIRED = QStringLiteral("Broj dokumenta je obavezan!");
const QString NO_LINES = QStringLiteral("Dodajte bar jednu stavku!");

// The entry form's checks: number, then warehouse, then at least one line.
QString single_warehouse_problem(const QString& doc_no, qint64 wh_id, bool has_lines)
{
    if (doc_no.isEmpty()) {
        return NUMBER_REQUIRED;
    }
    if (wh_id == 0) {
        return QStringLiteral("Izaberite skladište!");
    }
    if (!has_lines) {
        return NO_LINES;
    }
    return QString();
}

}  // namespace

QString entry_form_problem(const EntryRequest& request)
{
    return single_warehouse_problem(request.head.doc_no, request.wh_to, !request.lines.empty());
}

QString exit_form_problem(const ExitRequest& request, const Localization& l10n)
{
    if (request.head.doc_no.isEmpty()) {
        return l10n.get(QStringLiteral("document_no")) + QStringLiteral(" je obavezan!");
    }
    if (request.wh_from == 0) {
        return QStringLiteral("Izaberite ") + l10n.get(QStringLiteral("warehouse")).toLower() + QStringLiteral("!");
    }
    if (request.lines.empty()) {
        return NO_LINES;
    }
    return QString();
}

QString transfer_form_problem(const TransferRequest& request)
{
    if (request.head.doc_no.isEmpty()) {
        return NUMBER_REQUIRED;
    }
    if (request.wh_from == 0 || request.wh_to == 0) {
        return QStringLiteral("Izaberite oba skladišta!");
    }
    // Both sides without a location count as the same place.
    if (request.wh_from == request.wh_to && request.loc_from == request.loc_to) {
        return QStringLiteral("Lokacije moraju biti različite za transfer u istom skladištu!");
    }
    if (request.lines.empty()) {
        return NO_LINES;
    }
    return QString();
}

QString document_number_taken_text(const QString& doc_no)
{
    return QStringLiteral("Broj dokumenta \"%1\" već postoji u sistemu.").arg(doc_no);
}

}  // namespace tarvo
