#pragma once
// The rows of the stock card, page by page: each page starts from the running figures the page
// before it ended on.

#include "core/history/stock_card.h"
#include "ui/widgets/paged_table_model.h"

namespace tarvo {
class Localization;
}

class StockCardModel : public PagedTableModel<tarvo::StockMovement, tarvo::StockCardPosition> {
    Q_OBJECT
public:
    enum Column {
        Date,
        Document,
        Type,
        Warehouse,
        Location,
        Lot,
        QtyIn,
        QtyOut,
        Balance,
        UnitCost,
        ValueIn,
        ValueOut,
        BalanceValue,
        ColumnCount
    };

    StockCardModel(const tarvo::Localization& l10n, QObject* parent = nullptr);

    // Reads the card of the selection from its first page. Throws DatabaseError.
    void load(tarvo::Database& db, const tarvo::StockCardFilter& filter);
    const tarvo::StockMovement& movement(int row) const { return rows_.rows().at(static_cast<std::size_t>(row)); }

    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    void fetch_failed(const QString& message);

protected:
    void fetch_failed_with(const QString& message) override { emit fetch_failed(message); }

private:
    const tarvo::Localization& l10n_;
};
