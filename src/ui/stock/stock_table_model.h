#pragma once
// The stock table's rows: one per item, warehouse, location and lot. Texts are formatted only
// for the rows being painted. Rows come page by page from a source: the first page when the
// source is set, the next ones as the view scrolls; sorted by a column, still page by page, in
// the order the database gives them.

#include "core/reports/stock_table.h"
#include "ui/widgets/paged_table_model.h"

#include <QStringList>
#include <functional>
#include <optional>

namespace tarvo {
class Localization;
}

// Where the next page of the table starts: after an item's code in the usual order, or after a
// number of rows in a column's order.
struct StockTableStart {
    QString after_code;
    int offset = 0;
};

class StockTableModel : public PagedTableModel<tarvo::StockRow, StockTableStart> {
    Q_OBJECT
public:
    enum Column { Item, Type, Warehouse, Location, Lot, Quantity, Value, Age, LastMovement, Expiry, ColumnCount };
    // Column 0 carries the row record under this role: [item id, warehouse id, location id or null].
    static constexpr int RecordRole = Qt::UserRole;
    // The raw value a column sorts by (numbers as numbers, dates as ISO texts).
    static constexpr int SortRole = Qt::UserRole + 1;

    StockTableModel(const tarvo::Localization& l10n, QObject* parent = nullptr);

    // The page source for a filter and the order the table shows: the view hands one over, and
    // a click on a header reads the first page again in the new order.
    using SourceFor = std::function<Source(const std::optional<tarvo::StockSort>& sort)>;

    // The pages of the stock with this filter, `page_size` places each, in the usual order or
    // the one asked for; the stock at the end of `day` when one is given (YYYY-MM-DD), whose
    // rows, when sorted, are read whole and sorted here.
    SourceFor pages_of(tarvo::Database& db, const tarvo::StockFilter& filter, const QString& day, int page_size) const;

    // A shown row.
    const tarvo::StockRow& row_at(int row) const { return rows_.rows().at(static_cast<std::size_t>(row)); }
    // Reads the first page from the source for the current order. Throws what the source throws;
    // the table then keeps what it showed.
    void set_source_for(SourceFor source_for);
    // The order the rows come in: none (the usual order) until a header is clicked.
    const std::optional<tarvo::StockSort>& current_sort() const { return sort_; }
    void set_headers(const QStringList& headers);
    // The column headers in the current language.
    void retranslate_headers();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Kept across reloads: a reload shows the new rows in the chosen order. The database sorts,
    // page by page, so a sorted table reads no more than an unsorted one.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

signals:
    // A later page could not be read (the engine's message); the table keeps what it has.
    void fetch_failed(const QString& message);

protected:
    void fetch_failed_with(const QString& message) override { emit fetch_failed(message); }

private:
    QString text(const tarvo::StockRow& row, int column) const;
    QVariant sort_key(const tarvo::StockRow& row, int column) const;

    const tarvo::Localization& l10n_;
    QStringList headers_;
    std::optional<tarvo::StockSort> sort_;
    SourceFor source_for_;
};
