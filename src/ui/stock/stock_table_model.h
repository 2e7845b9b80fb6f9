#pragma once
// The stock table's rows: one per item, warehouse, location and lot. Texts are formatted only
// for the rows being painted. Rows come page by page from a source: the first page when the
// source is set, the next ones as the view scrolls; sorted by a column, the table reads them all.

#include "core/reports/stock_table.h"
#include "ui/widgets/row_order.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <functional>
#include <optional>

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

    // The page after the item with this code (the first page without one); may throw.
    using PageSource = std::function<tarvo::StockPage(const std::optional<QString>& after)>;

    StockTableModel(const tarvo::Localization& l10n, QObject* parent = nullptr);

    void set_rows(std::vector<tarvo::StockRow> rows);
    // Starts again from the source's first page (all pages when sorted by a column). Throws what
    // the source throws; the model is then empty and fetches nothing more.
    void set_source(PageSource source);
    // False while pages remain to be read as the view scrolls.
    bool complete() const { return !next_after_.has_value(); }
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
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

signals:
    // A later page could not be read (the engine's message); the table keeps what it has.
    void fetch_failed(const QString& message);

private:
    QString text(const tarvo::StockRow& row, int column) const;
    QVariant sort_key(const tarvo::StockRow& row, int column) const;
    void rebuild_order();
    // The source's page after `after`, or the first later one that shows anything.
    static tarvo::StockPage read_page(const PageSource& source, const std::optional<QString>& after);
    // Appends the pages after `into` to it (a sorted table needs every row).
    static void read_remaining_pages(const PageSource& source, tarvo::StockPage& into);

    const tarvo::Localization& l10n_;
    QStringList headers_;
    std::vector<tarvo::StockRow> rows_;
    RowOrder order_;
    PageSource source_;
    std::optional<QString> next_after_;  // where the next page starts; none when all are read
};
