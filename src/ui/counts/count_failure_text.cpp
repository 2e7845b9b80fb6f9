#include "ui/counts/count_failure_text.h"

#include "core/base/localization.h"
#include "core/storage/storage_error.h"

QString count_failure_text(const tarvo::DatabaseError& error, const tarvo::Localization& l10n)
{
    switch (error.kind()) {
    case tarvo::ErrorKind::Unique:
        return l10n.get(QStringLiteral("count_number_taken"));
    case tarvo::ErrorKind::ForeignKey:
        return l10n.get(QStringLiteral("count_refs_gone"));
    default:
        // A check refusal keeps its text: a trigger's refusal is worded by whoever raised it, and
        // the kinds do not yet tell it apart from a column's own check.
        return error.message();
    }
}
