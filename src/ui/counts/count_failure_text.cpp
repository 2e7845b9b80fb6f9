#include "ui/counts/count_failure_text.h"

#include "core/base/failure_words.h"
#include "core/base/localization.h"
#include "core/storage/storage_error.h"

QString count_failure_text(const tarvo::DatabaseError& error, const tarvo::Localization& l10n)
{
    switch (error.kind()) {
    case tarvo::ErrorKind::Unique:
        return l10n.get(QStringLiteral("count_number_taken"));
    case tarvo::ErrorKind::ForeignKey:
        return l10n.get(QStringLiteral("count_refs_gone"));
    case tarvo::ErrorKind::Check:
        return l10n.get(QStringLiteral("count_data_invalid"));
    default:
        // A busy or full database, a read-only file: worded with what to do.
        return tarvo::failure_words(error, l10n);
    }
}
