#include "ui/counts/count_failure_text.h"

#include "core/base/localization.h"
#include "core/db/database.h"

QString count_failure_text(const tarvo::DatabaseError& error, const tarvo::Localization& l10n)
{
    const QString message = error.message();
    if (message.contains(QLatin1String("UNIQUE constraint failed"))) {
        return l10n.get(QStringLiteral("count_number_taken"));
    }
    if (message.contains(QLatin1String("FOREIGN KEY constraint failed"))) {
        return l10n.get(QStringLiteral("count_refs_gone"));
    }
    if (message.contains(QLatin1String("constraint failed"))) {
        return l10n.get(QStringLiteral("count_data_invalid"));
    }
    return message;
}
