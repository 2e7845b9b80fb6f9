/*
 * Reduces a lot to trimmed text or to nothing, and builds the comparison key from that result, so
 * storing and comparing agree on what counts as no lot.
 */
#include "core/ledger/lot.h"

#include "core/db/row.h"

namespace tarvo {

QVariant normalize_lot(const QVariant& lot)
{
    if (is_sql_null(lot)) {
        return QVariant();
    }
    const QString text = lot.toString().trimmed();
    if (text.isEmpty() || text.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0) {
        return QVariant();
    }
    return QVariant(text);
}

QString lot_key(const QVariant& lot)
{
    const QVariant normalized = normalize_lot(lot);
    return normalized.isValid() ? normalized.toString() : QStringLiteral("");
}

}  // namespace tarvo
