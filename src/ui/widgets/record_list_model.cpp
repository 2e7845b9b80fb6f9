#include "ui/widgets/record_list_model.h"

RecordListModel::RecordListModel(const QStringList& headers, QObject* parent)
    : QAbstractTableModel(parent), headers_(headers)
{
}

void RecordListModel::set_records(std::vector<Record> records)
{
    beginResetModel();
    records_ = std::move(records);
    endResetModel();
}

void RecordListModel::set_headers(const QStringList& headers)
{
    headers_ = headers;
    emit headerDataChanged(Qt::Horizontal, 0, headers_.size() - 1);
}

int RecordListModel::row_of(qint64 id) const
{
    for (std::size_t i = 0; i < records_.size(); ++i) {
        if (records_[i].id == id) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int RecordListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(records_.size());
}

int RecordListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : headers_.size();
}

QVariant RecordListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole) {
        return QVariant();
    }
    const Record& record = records_.at(static_cast<std::size_t>(index.row()));
    return index.column() < record.cells.size() ? record.cells.at(index.column()) : QString();
}

QVariant RecordListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < headers_.size()) {
        return headers_.at(section);
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}
