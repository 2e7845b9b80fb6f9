#include "ui/reports/aging_analysis_models.h"

#include "core/reports/aging_table_texts.h"

AgingDetailModel::AgingDetailModel(QObject* parent) : QAbstractTableModel(parent)
{
}

void AgingDetailModel::set_rows(std::vector<tarvo::AgingDetailRow> rows)
{
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

const QStringList& AgingDetailModel::headers()
{
    return tarvo::aging_detail_headers();
}

QString AgingDetailModel::text(int row, int column) const
{
    return tarvo::aging_detail_cell(rows_.at(static_cast<std::size_t>(row)), column);
}

int AgingDetailModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int AgingDetailModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant AgingDetailModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole) {
        return QVariant();
    }
    return text(index.row(), index.column());
}

QVariant AgingDetailModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < ColumnCount) {
        return headers().at(section);
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

DeadStockModel::DeadStockModel(QObject* parent) : QAbstractTableModel(parent)
{
}

void DeadStockModel::set_rows(std::vector<tarvo::DeadStockRow> rows)
{
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

const QStringList& DeadStockModel::headers()
{
    static const QStringList names = tarvo::dead_stock_headers() + QStringList{QStringLiteral("Akcija")};
    return names;
}

QString DeadStockModel::text(int row, int column) const
{
    if (column == Action) {
        return QStringLiteral("Akcija");
    }
    return tarvo::dead_stock_cell(rows_.at(static_cast<std::size_t>(row)), column);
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
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < ColumnCount) {
        return headers().at(section);
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}
