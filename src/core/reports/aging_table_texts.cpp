/*
 * Turns report rows that are already computed into the texts on screen. The summary function
 * builds a whole row at once, while the two list functions give one cell for a row and a column
 * index. Each header list is tied to its cell function by position only, so a column that is added
 * or moved in one must be added or moved in the other.
 */
#include "core/reports/aging_table_texts.h"

#include "core/base/formatting.h"
#include "core/reports/expiry.h"

namespace tarvo {

const QStringList& aging_summary_headers()
{
    static const QStringList names{QStringLiteral("Starost"), QStringLiteral("Količina"), QStringLiteral("Vrednost"),
                                   QStringLiteral("Procenat (po valuti)")};
    return names;
}

namespace {

const QString CURRENCY_SEPARATOR = QStringLiteral(" · ");

}  // namespace

QStringList aging_summary_cells(const AgingSummaryRow& row)
{
    // Each currency keeps its own value and its own share; a bucket lists the currencies it holds.
    QStringList values;
    QStringList percents;
    for (const CurrencyShare& share : row.shares) {
        // A currency worth 0 in this bucket is left out, except when it is the row's only one, so
        // that the cell then reads as a zero amount with its currency.
        if (share.value != 0 || row.shares.size() == 1) {
            values << format_money(share.value) + QLatin1Char(' ') + share.currency;
            percents << format_percent(share.percent) + QLatin1Char(' ') + share.currency;
        }
    }
    QString percent = percents.join(CURRENCY_SEPARATOR);
    // This counts the row's shares, not the texts listed above. With RSD 1000 and EUR 0 only one
    // text is listed, but it keeps its currency because the row has two shares.
    if (row.shares.size() == 1) {
        percent = format_percent(row.shares.front().percent);
    } else if (percents.isEmpty()) {
        // Reached when the row has no shares at all or when each of several is 0.
        percent = format_percent(0);
    }
    // Quantities are totalled within one unit only.
    QStringList quantities;
    // Quantities of different units are never added up: 5 kom and 2 kg stay two texts side by
    // side. A quantity without a unit is shown as a bare number.
    for (const auto& [unit, qty] : row.qty) {
        quantities << (unit.isEmpty() ? format_quantity(qty) : format_quantity(qty) + QLatin1Char(' ') + unit);
    }
    return {row.key + QStringLiteral(" dana"),
            quantities.isEmpty() ? format_quantity(0) : quantities.join(CURRENCY_SEPARATOR),
            values.isEmpty() ? format_money(0) : values.join(CURRENCY_SEPARATOR), percent};
}

const QStringList& aging_detail_headers()
{
    static const QStringList names{
        QStringLiteral("Artikal"),    QStringLiteral("Skladište"),    QStringLiteral("Lokacija"),
        QStringLiteral("Lot"),        QStringLiteral("Količina"),     QStringLiteral("Cena"),
        QStringLiteral("Valuta"),     QStringLiteral("Vrednost"),     QStringLiteral("Datum ulaza"),
        QStringLiteral("Dana staro"), QStringLiteral("Rok trajanja"),
    };
    return names;
}

// The index is the position in aging_detail_headers(); one outside 0 to 10 gives an empty text.
QString aging_detail_cell(const AgingDetailRow& row, int column)
{
    switch (column) {
    case 0:
        return row.item_code + QStringLiteral(" - ") + row.item_name;
    case 1:
        return row.wh_name;
    case 2:
        return row.loc_code;
    case 3:
        return row.lot;
    case 4:
        return format_quantity(row.qty);
    case 5:
        return format_quantity(row.unit_cost);
    case 6:
        return row.currency;
    case 7:
        // No currency is added here because column 6 shows it; the dead-stock list puts both in
        // one cell.
        return format_money(row.value());
    case 8:
        // Ten characters are the day of a date stored as year-month-day, with any time cut off; an
        // empty text stays empty.
        return row.date_in.left(10);
    case 9:
        return QString::number(row.days);
    case 10:
        return expiry_day(row.expiry_date);
    default:
        return QString();
    }
}

const QStringList& dead_stock_headers()
{
    static const QStringList names{
        QStringLiteral("Artikal"),         QStringLiteral("Skladište"),         QStringLiteral("Lokacija"),
        QStringLiteral("Količina"),        QStringLiteral("Vrednost"),          QStringLiteral("Poslednji ulaz"),
        QStringLiteral("Poslednji izlaz"), QStringLiteral("Dana bez kretanja"),
    };
    return names;
}

QString dead_stock_cell(const DeadStockRow& row, int column)
{
    switch (column) {
    case 0:
        return row.item_code + QStringLiteral(" - ") + row.item_name;
    case 1:
        return row.wh_name;
    case 2:
        return row.loc_code;
    case 3:
        return format_quantity(row.qty);
    case 4:
        return format_money(row.value) + QLatin1Char(' ') + row.currency;
    case 5:
        return row.last_date_in.left(10);
    case 6:
        // Empty for an item that was never issued from the warehouse, which leaves the cell blank.
        return row.last_issue.left(10);
    case 7:
        return QString::number(row.whole_days_idle());
    default:
        return QString();
    }
}

}  // namespace tarvo
