#pragma once
// The stock table's rows: one per item, warehouse, location and lot. Texts are formatted only
// for the rows being painted. Rows come page by page from a source: the first page when the
// source is set, the next ones as the view scrolls; sorted by a column, the table reads them all.

#include "core/reports/stock_table.h"
#include "ui/widgets/paged_table_model.h"
#include "ui/widgets/row_order.h"

#include <QStringList>

namespace tarvo {
class Localization;
}

class StockTableModel : public PagedTableModel<tarvo::StockRow, QString> {
    Q_OBJECT
public:
    enum Column { Item, Type, Warehouse, Location, Lot, Quantity, Value, Age, LastMovement, Expiry, ColumnCount };
    // Column 0 carries the row record under this role: [item id, warehouse id, location id or null].
    static constexpr int RecordRole = Qt::UserRole;
    // The raw value a column sorts by (numbers as numbers, dates as ISO texts).
    static constexpr int SortRole = Qt::UserRole + 1;

    StockTableModel(const tarvo::Localization& l10n, QObject* parent = nullptr);

    // A shown row (after sorting).
    const tarvo::StockRow& row_at(int row) const
    {
        return rows_.rows().at(static_cast<std::size_t>(order_.stored(row)));
    }
    void set_headers(const QStringList& headers);
    // The column headers in the current language.
    void retranslate_headers();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Kept across reloads: a reload shows the new rows in the chosen order. Sorted, the table
    // holds every row.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

signals:
    // A later page could not be read (the engine's message); the table keeps what it has.
    void fetch_failed(const QString& message);

protected:
    bool wants_every_row() const override { return order_.column() >= 0; }
    void rows_changed() override;
    void fetch_failed_with(const QString& message) override { emit fetch_failed(message); }

private:
    QString text(const tarvo::StockRow& row, int column) const;
    QVariant sort_key(const tarvo::StockRow& row, int column) const;

    const tarvo::Localization& l10n_;
    QStringList headers_;
    RowOrder order_;
};
