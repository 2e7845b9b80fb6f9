#pragma once
// Read-only table models of the reports view: every open layer with its age, and the stock
// groups of the dead-stock list. Rows come a page at a time as the view scrolls, and cells are
// formatted when asked for, so large lists stay cheap.
// The headers shown follow the language; headers() gives the workbook's fixed column names.

#include "core/reports/aging_analysis.h"
#include "ui/widgets/paged_table_model.h"

#include <QStringList>
#include <vector>

namespace tarvo {
class Localization;
}

class AgingDetailModel : public PagedTableModel<tarvo::AgingDetailRow, tarvo::AgingDetailStart> {
    Q_OBJECT
public:
    enum Column {
        Item,
        Warehouse,
        Location,
        Lot,
        Quantity,
        Cost,
        Currency,
        Value,
        DateIn,
        DaysOld,
        Expiry,
        ColumnCount
    };

    // `l10n` must outlive the model.
    explicit AgingDetailModel(const tarvo::Localization& l10n, QObject* parent = nullptr);

    const std::vector<tarvo::AgingDetailRow>& rows() const { return rows_.rows(); }
    // Tells the views that the header texts changed with the language.
    void retranslate();

    // The column names of the exported workbook, the same in every language.
    static const QStringList& headers();
    QString text(int row, int column) const;

    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    // A later page could not be read (the engine's message); the list keeps what it has.
    void fetch_failed(const QString& message);

protected:
    void fetch_failed_with(const QString& message) override { emit fetch_failed(message); }

private:
    const tarvo::Localization& l10n_;
};

class DeadStockModel : public PagedTableModel<tarvo::DeadStockRow, int> {
    Q_OBJECT
public:
    enum Column { Item, Warehouse, Location, Quantity, Value, LastReceipt, LastIssue, DaysIdle, Action, ColumnCount };

    // `l10n` must outlive the model.
    explicit DeadStockModel(const tarvo::Localization& l10n, QObject* parent = nullptr);

    const std::vector<tarvo::DeadStockRow>& rows() const { return rows_.rows(); }
    // Tells the views that the headers and the button captions changed with the language.
    void retranslate();

    // The column names of the exported workbook, the same in every language (the button column last).
    static const QStringList& headers();
    QString text(int row, int column) const;

    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    // A later page could not be read (the engine's message); the list keeps what it has.
    void fetch_failed(const QString& message);

protected:
    void fetch_failed_with(const QString& message) override { emit fetch_failed(message); }

private:
    const tarvo::Localization& l10n_;
};
