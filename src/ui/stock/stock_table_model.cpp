#include "ui/stock/stock_table_model.h"

#include "core/base/formatting.h"
#include "core/base/localization.h"
#include "core/db/database.h"

#include <cmath>
#include <iterator>

StockTableModel::StockTableModel(const tarvo::Localization& l10n, QObject* parent)
    : QAbstractTableModel(parent), l10n_(l10n)
{
    retranslate_headers();
}

void StockTableModel::set_rows(std::vector<tarvo::StockRow> rows)
{
    beginResetModel();
    rows_ = std::move(rows);
    source_ = nullptr;
    next_after_.reset();
    rebuild_order();
    endResetModel();
}

void StockTableModel::set_source(PageSource source)
{
    // Read before anything changes: a failed read leaves the table as it was.
    tarvo::StockPage first = read_page(source, std::nullopt);
    if (order_.column() >= 0) {
        read_remaining_pages(source, first);
    }
    beginResetModel();
    rows_ = std::move(first.rows);
    next_after_ = std::move(first.next_after);
    source_ = std::move(source);
    rebuild_order();
    endResetModel();
}

tarvo::StockPage StockTableModel::read_page(const PageSource& source, const std::optional<QString>& after)
{
    // A page whose places were all left out (by the age of their currency parts) shows nothing:
    // the next one is read at once, so that the view never waits on an empty page.
    tarvo::StockPage page = source(after);
    while (page.rows.empty() && page.next_after) {
        page = source(page.next_after);
    }
    return page;
}

void StockTableModel::read_remaining_pages(const PageSource& source, tarvo::StockPage& into)
{
    while (into.next_after) {
        tarvo::StockPage page = read_page(source, into.next_after);
        into.rows.insert(into.rows.end(), std::make_move_iterator(page.rows.begin()),
                         std::make_move_iterator(page.rows.end()));
        into.next_after = std::move(page.next_after);
    }
}

void StockTableModel::sort(int column, Qt::SortOrder order)
{
    // A sorted table holds every row: the pages not read yet are read first.
    tarvo::StockPage rest{{}, column >= 0 && source_ ? next_after_ : std::nullopt};
    QString failure;
    try {
        read_remaining_pages(source_, rest);
    } catch (const tarvo::DatabaseError& error) {
        failure = error.message();
        rest.next_after.reset();
    }
    beginResetModel();
    rows_.insert(rows_.end(), std::make_move_iterator(rest.rows.begin()), std::make_move_iterator(rest.rows.end()));
    if (column >= 0) {
        next_after_ = std::move(rest.next_after);
    }
    order_.set_sort(column, order);
    rebuild_order();
    endResetModel();
    if (!failure.isEmpty()) {
        emit fetch_failed(failure);
    }
}

bool StockTableModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && next_after_.has_value() && source_;
}

void StockTableModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent)) {
        return;
    }
    tarvo::StockPage page;
    try {
        page = read_page(source_, next_after_);
    } catch (const tarvo::DatabaseError& error) {
        next_after_.reset();
        emit fetch_failed(error.message());
        return;
    }
    next_after_ = std::move(page.next_after);
    if (page.rows.empty()) {
        return;
    }
    // Unsorted (the only way pages are read as the view scrolls), the new rows go below.
    const int first = static_cast<int>(rows_.size());
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(page.rows.size()) - 1);
    rows_.insert(rows_.end(), std::make_move_iterator(page.rows.begin()), std::make_move_iterator(page.rows.end()));
    rebuild_order();
    endInsertRows();
}

void StockTableModel::rebuild_order()
{
    order_.rebuild(static_cast<int>(rows_.size()), nullptr,
                   [this](int row, int column) { return sort_key(rows_[static_cast<std::size_t>(row)], column); });
}

QVariant StockTableModel::sort_key(const tarvo::StockRow& row, int column) const
{
    switch (column) {
    case Quantity:
        return row.qty;
    case Value:
        return row.value;
    case Age:
        return row.days_old ? QVariant(*row.days_old) : QVariant();
    case LastMovement:
        return row.last_date_in;
    default:
        return text(row, column);
    }
}

void StockTableModel::retranslate_headers()
{
    QStringList headers;
    for (const char* key :
         {"item", "type", "warehouse", "location", "stock_lot", "quantity", "value", "aging", "last_movement"}) {
        headers << l10n_.get(QLatin1String(key));
    }
    set_headers(headers);
}

void StockTableModel::set_headers(const QStringList& headers)
{
    headers_ = headers;
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

int StockTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : order_.shown_count();
}

int StockTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString StockTableModel::text(const tarvo::StockRow& row, int column) const
{
    switch (column) {
    case Item:
        return row.item_code + QStringLiteral(" - ") + row.item_name;
    case Type:
        return l10n_.get_item_type(row.item_type);
    case Warehouse:
        return row.wh_name;
    case Location:
        return row.loc_code;
    case Lot:
        return row.lot;
    case Quantity:
        return tarvo::format_quantity(row.qty);
    case Value:
        return tarvo::format_money(row.value) + QLatin1Char(' ')
               + (row.currency.isEmpty() ? QStringLiteral("USD") : row.currency);
    case Age:
        // Whole days, the fraction cut off.
        return row.days_old ? QString::number(static_cast<long long>(std::trunc(*row.days_old))) + QLatin1Char(' ')
                                  + l10n_.get(QStringLiteral("days"))
                            : QString();
    case LastMovement:
        return row.last_date_in.left(10);
    default:
        return QString();
    }
}

QVariant StockTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) {
        return QVariant();
    }
    const tarvo::StockRow& row = row_at(index.row());
    if (role == Qt::DisplayRole) {
        return text(row, index.column());
    }
    // A narrow column still shows its whole text on hover.
    if (role == Qt::ToolTipRole && (index.column() == Item || index.column() == Type || index.column() == Warehouse)) {
        return text(row, index.column());
    }
    if (role == SortRole) {
        return sort_key(row, index.column());
    }
    if (role == RecordRole && index.column() == Item) {
        return QVariantList{row.item_id, row.wh_id, row.loc_id ? QVariant(*row.loc_id) : QVariant()};
    }
    return QVariant();
}

QVariant StockTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < headers_.size()) {
        return headers_.at(section);
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}
