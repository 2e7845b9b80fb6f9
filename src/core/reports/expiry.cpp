#include "core/reports/expiry.h"

#include "core/db/database.h"
#include "core/db/settings.h"
#include "core/ledger/stock_queries.h"

#include <QHash>

namespace tarvo {

QString expiry_condition(const QString& column, const QString& expiry_class, Params& params)
{
    if (expiry_class == EXPIRY_EXPIRED) {
        return QStringLiteral("(%1 IS NOT NULL AND date(%1) < date('now'))").arg(column);
    }
    if (expiry_class == EXPIRY_WITHIN_30 || expiry_class == EXPIRY_WITHIN_90) {
        params << QStringLiteral("+%1 days").arg(expiry_class);
        return QStringLiteral("(%1 IS NOT NULL AND date(%1) >= date('now') AND date(%1) <= date('now', ?))")
            .arg(column);
    }
    return QStringLiteral("1 = 1");
}

MoneyByCurrency expiring_value(Database& db, int days)
{
    // The open layers with an expiry date are a partial index of their own; its date range with
    // a day to spare on each side (dates are stored in more than one layout), then the exact days.
    MoneyByCurrency value(get_system_currency(db));
    QHash<QString, double> sums;
    db.for_each_row_view(
        QStringLiteral("SELECT sl.currency, (sl.qty_in - sl.qty_out) * sl.unit_cost FROM stock_layers sl "
                       "WHERE " TARVO_OPEN_LAYER(
                           "sl") " AND sl.expiry_date IS NOT NULL "
                                 "AND sl.expiry_date > date('now', '-2 days') AND sl.expiry_date < date('now', ?1) "
                                 "AND date(sl.expiry_date) >= date('now') AND date(sl.expiry_date) <= date('now', ?2)"),
        {QStringLiteral("+%1 days").arg(days + 2), QStringLiteral("+%1 days").arg(days)},
        [&sums](const RowView& r) { sums[r.text(0)] += r.real(1); });
    for (auto it = sums.cbegin(); it != sums.cend(); ++it) {
        value.add(it.key(), it.value());
    }
    return value;
}

QString expiry_day(const QString& stored)
{
    return stored.trimmed().left(10);
}

}  // namespace tarvo
