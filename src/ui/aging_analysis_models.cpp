/*
 * Feeds two report tables, one of stock by age and one of stock without movement, from rows handed
 * over whole through set_rows. A view asks rowCount and columnCount for the size, then data, which
 * passes display requests on to text, where the column picks the field and its format. Column
 * titles come from a fixed list in each model.
 */
#include "ui/aging_analysis_models.h"

#include "core/formatting.h"

using tarvo::format_money;
using tarvo::format_quantity;

AgingDetailModel::AgingDetailModel(QObject* parent) : QAbstractTableModel(parent) {}

void AgingDetailModel::set_rows(std::vector<tarvo::AgingDetailRow> rows)
{
    // The reset brackets the swap, so that attached views drop their old indexes and read the size
    // again; rows changed outside it would leave them with stale ones.
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

const QStringList& AgingDetailModel::headers()
{
    // Titles are found by position, so their order must match the column constants that text()
    // switches on, and there must be at least ColumnCount of them.
    static const QStringList names = {
        QStringLiteral("Artikal"),  QStringLiteral("Skladište"), QStringLiteral("Lokacija"),    QStringLiteral("Lot"),
        QStringLiteral("Količina"), QStringLiteral("Cena"),      QStringLiteral("Valuta"),      QStringLiteral("Vrednost"),
        QStringLiteral("Datum ulaza"), QStringLiteral("Dana staro"),
    };
    return names;
}

QString AgingDetailModel::text(int row, int column) const
{
    // The at() call throws for a row outside the list; a negative row turns into a huge index and
    // throws too.
    const tarvo::AgingDetailRow& r = rows_.at(static_cast<std::size_t>(row));
    switch (column) {
    case Item:
        return r.item_code + QStringLiteral(" - ") + r.item_name;
    case Warehouse:
        return r.wh_name;
    case Location:
        return r.loc_code;
    case Lot:
        return r.lot;
    case Quantity:
        return format_quantity(r.qty);
    case Cost:
        return format_quantity(r.unit_cost);
    case Currency:
        return r.currency;
    case Value:
        return format_money(r.value());
    case DateIn:
        // Keeps the first ten characters, the day of an ISO date: "2024-03-05 14:20:00" shows as
        // "2024-03-05". A shorter text stays whole.
        return r.date_in.left(10);
    case DaysOld:
        return QString::number(r.days);
    default:
        return QString();
    }
}

int AgingDetailModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells of a flat table have no children.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int AgingDetailModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant AgingDetailModel::data(const QModelIndex& index, int role) const
{
    // Other roles, such as alignment or colour, get an empty value, which leaves the view to its
    // defaults.
    if (!index.isValid() || role != Qt::DisplayRole) {
        return QVariant();
    }
    return text(index.row(), index.column());
}

QVariant AgingDetailModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and other roles fall through to Qt's own answer, which numbers the rows
    // from 1.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < ColumnCount) {
        return headers().at(section);
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

DeadStockModel::DeadStockModel(QObject* parent) : QAbstractTableModel(parent) {}

void DeadStockModel::set_rows(std::vector<tarvo::DeadStockRow> rows)
{
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

const QStringList& DeadStockModel::headers()
{
    // Same rule as in the other model: a title added or moved here needs the same change in the
    // column constants and in text().
    static const QStringList names = {
        QStringLiteral("Artikal"),  QStringLiteral("Skladište"),      QStringLiteral("Lokacija"),
        QStringLiteral("Količina"), QStringLiteral("Vrednost"),       QStringLiteral("Poslednji ulaz"),
        QStringLiteral("Dana bez kretanja"), QStringLiteral("Akcija"),
    };
    return names;
}

QString DeadStockModel::text(int row, int column) const
{
    const tarvo::DeadStockRow& r = rows_.at(static_cast<std::size_t>(row));
    switch (column) {
    case Item:
        return r.item_code + QStringLiteral(" - ") + r.item_name;
    case Warehouse:
        return r.wh_name;
    case Location:
        return r.loc_code;
    case Quantity:
        return format_quantity(r.qty);
    case Value:
        // This table has no currency column, so the code follows the amount in the same cell.
        return format_money(r.value()) + QLatin1Char(' ') + r.currency;
    case LastReceipt:
        return r.last_date_in.left(10);
    case DaysIdle:
        return QString::number(r.whole_days_idle());
    case Action:
        // The same label in every row; it depends on no field of the row.
        return QStringLiteral("Akcija");
    default:
        return QString();
    }
}

int DeadStockModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int DeadStockModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant DeadStockModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole) {
        return QVariant();
    }
    return text(index.row(), index.column());
}

QVariant DeadStockModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The range check comes before at(), which must not be given a section outside the list.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < ColumnCount) {
        return headers().at(section);
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}
