#pragma once
// The stock table's rows: one per item, warehouse, location and lot. Texts are formatted only
// for the rows being painted, so a reload of tens of thousands of rows costs one query.

#include "core/reports/stock_table.h"
#include "ui/widgets/row_order.h"

#include <QAbstractTableModel>
#include <QStringList>

namespace tarvo {
class Localization;
}

class StockTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Item, Type, Warehouse, Location, Lot, Quantity, Value, Age, LastMovement, ColumnCount };
    // Column 0 carries the row record under this role: [item id, warehouse id, location id or null].
    static constexpr int RecordRole = Qt::UserRole;
    // The raw value a column sorts by (numbers as numbers, dates as ISO texts).
    static constexpr int SortRole = Qt::UserRole + 1;

    StockTableModel(const tarvo::Localization& l10n, QObject* parent = nullptr);

    void set_rows(std::vector<tarvo::StockRow> rows);
    // A shown row (after sorting).
    const tarvo::StockRow& row_at(int row) const { return rows_.at(static_cast<std::size_t>(order_.stored(row))); }
    void set_headers(const QStringList& headers);
    // The column headers in the current language.
    void retranslate_headers();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Kept across reloads: a reload shows the new rows in the chosen order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    QString text(const tarvo::StockRow& row, int column) const;
    QVariant sort_key(const tarvo::StockRow& row, int column) const;
    void rebuild_order();

    const tarvo::Localization& l10n_;
    QStringList headers_;
    std::vector<tarvo::StockRow> rows_;
    RowOrder order_;
};
