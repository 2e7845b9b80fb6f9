/*
 * Checks a document request before posting and returns the first problem as a localized text, or
 * an empty one when there is none. Each form function goes from the head to the presence of lines,
 * then through the lines in order, and measures the texts last. No database is read here: whether
 * a number is free is found out during posting, which takes the wording of its refusal from this
 * code.
 */
#include "core/ledger/posting_checks.h"

#include <utility>

namespace tarvo {

namespace {

// The most characters a document's texts may have: what one spreadsheet cell holds, so that every
// posted document can be exported.
constexpr int DOCUMENT_TEXT_LIMIT = 32767;

QString text_length_problem(const char* field, const QString& text, const Localization& l10n)
{
    // The limit itself is allowed: 32767 characters pass, 32768 are reported. QString::size counts
    // UTF-16 units, so a character outside the basic plane counts as two.
    if (text.size() <= DOCUMENT_TEXT_LIMIT) {
        return QString();
    }
    return l10n.get(QStringLiteral("doc_text_too_long"))
        .arg(QLatin1String(field))
        .arg(DOCUMENT_TEXT_LIMIT)
        .arg(text.size());
}

// A template because entry and issue lines are unrelated types; all it needs of a line is a lot
// member.
template <typename Lines>
QString document_texts_problem(const DocumentHead& head, const Lines& lines, const Localization& l10n)
{
    // The first element spells out the pair type so that the others can be plain braces. The pairs
    // point at the head's own strings, which outlive the loop.
    for (const auto& [field, text] : {std::pair<const char*, const QString*>{"doc_no", &head.doc_no},
                                      {"note", &head.note},
                                      {"created_by", &head.created_by}}) {
        const QString problem = text_length_problem(field, *text, l10n);
        if (!problem.isEmpty()) {
            return problem;
        }
    }
    for (const auto& line : lines) {
        // A lot that is NULL turns into an empty text and passes. The lot is measured as given,
        // with any surrounding spaces.
        const QString problem = text_length_problem("lot", line.lot.toString(), l10n);
        if (!problem.isEmpty()) {
            return problem;
        }
    }
    return QString();
}

// The entry form's checks: number, then warehouse, then at least one line.
QString single_warehouse_problem(const QString& doc_no, qint64 wh_id, bool has_lines, const Localization& l10n)
{
    if (doc_no.isEmpty()) {
        return l10n.get(QStringLiteral("doc_number_required"));
    }
    if (wh_id == 0) {
        return l10n.get(QStringLiteral("doc_select_warehouse"));
    }
    if (!has_lines) {
        return l10n.get(QStringLiteral("doc_add_a_line"));
    }
    return QString();
}

// A line needs an item and a quantity above zero; rows are counted from 1.
QString line_problem(std::size_t index, bool has_item, double qty, const Localization& l10n)
{
    if (!has_item) {
        return l10n.get(QStringLiteral("doc_line_no_item")).arg(index + 1);
    }
    // Written as a negation so that NaN is refused too; qty <= 0 would let it through.
    if (!(qty > 0)) {
        return l10n.get(QStringLiteral("doc_line_no_qty")).arg(index + 1);
    }
    return QString();
}

QString issue_lines_problem(const std::vector<IssueLine>& lines, const Localization& l10n)
{
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Issue lines hold a plain id, where 0 means no item was chosen; entry lines use an
        // optional instead.
        const QString problem = line_problem(i, lines[i].item_id != 0, lines[i].qty, l10n);
        if (!problem.isEmpty()) {
            return problem;
        }
    }
    return QString();
}

}  // namespace

QString entry_form_problem(const EntryRequest& request, const Localization& l10n)
{
    const QString head = single_warehouse_problem(request.head.doc_no, request.wh_to, !request.lines.empty(), l10n);
    if (!head.isEmpty()) {
        return head;
    }
    for (std::size_t i = 0; i < request.lines.size(); ++i) {
        const QString problem = line_problem(i, request.lines[i].item_id.has_value(), request.lines[i].qty, l10n);
        if (!problem.isEmpty()) {
            return problem;
        }
    }
    // Reached only when every line has an item and a quantity, so a missing item is reported
    // before an overlong text.
    return document_texts_problem(request.head, request.lines, l10n);
}

QString exit_form_problem(const ExitRequest& request, const Localization& l10n)
{
    if (request.head.doc_no.isEmpty()) {
        return l10n.get(QStringLiteral("doc_number_required"));
    }
    if (request.wh_from == 0) {
        return l10n.get(QStringLiteral("doc_select_warehouse"));
    }
    if (request.lines.empty()) {
        return l10n.get(QStringLiteral("doc_add_a_line"));
    }
    const QString lines = issue_lines_problem(request.lines, l10n);
    return lines.isEmpty() ? document_texts_problem(request.head, request.lines, l10n) : lines;
}

QString transfer_form_problem(const TransferRequest& request, const Localization& l10n)
{
    if (request.head.doc_no.isEmpty()) {
        return l10n.get(QStringLiteral("doc_number_required"));
    }
    // Has to come before the comparison below: with neither warehouse chosen both ids are 0, and
    // the user would be told that the locations must differ.
    if (request.wh_from == 0 || request.wh_to == 0) {
        return l10n.get(QStringLiteral("doc_select_both_warehouses"));
    }
    // Both sides without a location count as the same place.
    if (request.wh_from == request.wh_to && request.loc_from == request.loc_to) {
        // Within warehouse 1, moving from location 4 to 5 passes and from 4 to 4 does not. Moving
        // from no location to 4 passes, because an empty optional never equals a set one.
        return l10n.get(QStringLiteral("doc_locations_must_differ"));
    }
    if (request.lines.empty()) {
        return l10n.get(QStringLiteral("doc_add_a_line"));
    }
    const QString lines = issue_lines_problem(request.lines, l10n);
    return lines.isEmpty() ? document_texts_problem(request.head, request.lines, l10n) : lines;
}

// Also supplies the message of DocumentNumberTakenError, so rewording it changes what that
// exception says.
QString document_number_taken_text(const QString& doc_no, const Localization& l10n)
{
    return l10n.get(QStringLiteral("doc_number_taken")).arg(doc_no);
}

}  // namespace tarvo
