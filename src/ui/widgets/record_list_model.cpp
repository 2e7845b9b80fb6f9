/*
 * Keeps the records as loaded and shows them through order_, a list of stored row numbers that
 * match the filter, in sorted order. Changing the records, the filter or the sort rebuilds that
 * list inside a model reset. Row numbers from a view are shown rows and must go through
 * order_.stored before they index records_.
 */
#include "ui/widgets/record_list_model.h"

RecordListModel::RecordListModel(const QStringList& headers, QObject* parent)
    : QAbstractTableModel(parent), headers_(headers)
{
}

void RecordListModel::set_records(std::vector<Record> records)
{
    beginResetModel();
    records_ = std::move(records);
    rebuild_order();
    endResetModel();
}

void RecordListModel::set_filter(const QString& text)
{
    // A reset makes the views drop their selection and current index; to keep a record selected,
    // note its id before and look it up with row_of afterwards.
    beginResetModel();
    // Trimmed, so a search text of blanks only shows all records.
    filter_ = text.trimmed();
    rebuild_order();
    endResetModel();
}

void RecordListModel::sort(int column, Qt::SortOrder order)
{
    beginResetModel();
    order_.set_sort(column, order);
    rebuild_order();
    endResetModel();
}

QString RecordListModel::cell(int stored_row, int column) const
{
    const QStringList& cells = records_[static_cast<std::size_t>(stored_row)].cells;
    // A record may have fewer cells than there are headers; the missing ones read as empty.
    return column < cells.size() ? cells.at(column) : QString();
}

void RecordListModel::rebuild_order()
{
    RowOrder::Match match;
    // With no filter, match stays an empty function, which RowOrder takes as "every row matches".
    if (!filter_.isEmpty()) {
        match = [this](int row) {
            for (const QString& text : records_[static_cast<std::size_t>(row)].cells) {
                if (text.contains(filter_, Qt::CaseInsensitive)) {
                    return true;
                }
            }
            return false;
        };
    }
    order_.rebuild(static_cast<int>(records_.size()), match,
                   [this](int row, int column) { return sort_key_of_text(cell(row, column)); });
}

void RecordListModel::set_headers(const QStringList& headers)
{
    headers_ = headers;
    // Announces new header texts only, not a new number of columns, so the list should keep its
    // length.
    emit headerDataChanged(Qt::Horizontal, 0, headers_.size() - 1);
}

int RecordListModel::row_of(qint64 id) const
{
    for (int row = 0; row < order_.shown_count(); ++row) {
        if (id_at(row) == id) {
            return row;
        }
    }
    return -1;
}

int RecordListModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells of a table have no children.
    return parent.isValid() ? 0 : order_.shown_count();
}

int RecordListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : headers_.size();
}

QVariant RecordListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != SortRole)) {
        return QVariant();
    }
    const QString text = cell(order_.stored(index.row()), index.column());
    return role == SortRole ? sort_key_of_text(text) : QVariant(text);
}

QVariant RecordListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < headers_.size()) {
        return headers_.at(section);
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}
