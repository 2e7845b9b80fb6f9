#include "ui/counts/count_failure_text.h"

#include "core/base/rights.h"
#include "core/base/localization.h"
#include "core/storage/storage_error.h"

QString count_failure_text(const tarvo::DatabaseError& error, tarvo::Right right, const tarvo::Localization& l10n)
{
    switch (error.kind()) {
    case tarvo::ErrorKind::Unique:
        return l10n.get(QStringLiteral("count_number_taken"));
    case tarvo::ErrorKind::ForeignKey:
        return l10n.get(QStringLiteral("count_refs_gone"));
    case tarvo::ErrorKind::Check:
        return l10n.get(QStringLiteral("count_data_invalid"));
    default:
        // A busy or full database, a read-only file: worded with what to do; a right the
        // server refuses this user, as that right.
        return tarvo::refusal_text(error, right, l10n);
    }
}
