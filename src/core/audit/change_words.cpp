/*
 * Builds the readable subject of a log entry by splitting the stored text at its first space and
 * translating only the head; the entry's kind decides where that head is looked up.
 */
#include "core/audit/change_words.h"

namespace tarvo {

QString change_subject(const ChangeLogEntry& entry, const Localization& l10n)
{
    if (entry.kind == change_kind::RESET) {
        return l10n.get(QStringLiteral("hist_all_data"));
    }
    const int space = entry.what.indexOf(QLatin1Char(' '));
    const QString head = space < 0 ? entry.what : entry.what.left(space);
    // The rest keeps its leading space, so "ENTRY 12" splits into "ENTRY" and " 12" and joins
    // again without a separator.
    const QString rest = space < 0 ? QString() : entry.what.mid(space);
    if (entry.kind == change_kind::POSTING || entry.kind == change_kind::DOCUMENT_DELETED) {
        return l10n.get_doc_type(head) + rest;
    }
    if (entry.kind.startsWith(QLatin1String("COUNT_")) && head == QLatin1String("COUNT")) {
        return l10n.get(QStringLiteral("inventory_count")) + rest;
    }
    // A revaluation's subject is its value change, which may start with anything.
    if (entry.kind != change_kind::DOCUMENT_RECOSTED) {
        for (const char* table : {"items", "warehouses", "locations"}) {
            if (head == QLatin1String(table)) {
                return l10n.get(head) + rest;
            }
        }
    }
    return entry.what;
}

}  // namespace tarvo
