#include "ui/counts/count_failure_text.h"

#include "core/db/database.h"

QString count_failure_text(const tarvo::DatabaseError& error)
{
    const QString message = error.message();
    if (message.contains(QLatin1String("UNIQUE constraint failed"))) {
        return QStringLiteral("Broj je već zauzet.");
    }
    if (message.contains(QLatin1String("FOREIGN KEY constraint failed"))) {
        return QStringLiteral("Podaci na koje se zapis odnosi su u međuvremenu obrisani ili korišćeni.");
    }
    if (message.contains(QLatin1String("constraint failed"))) {
        return QStringLiteral("Podaci nisu ispravni.");
    }
    return message;
}
