#pragma once
// Read-only table models of the reports view: every open layer with its age, and the stock
// groups of the dead-stock list. Cells are formatted when asked for, so large lists stay cheap.
// The headers shown follow the language; headers() gives the workbook's fixed column names.

#include "core/reports/aging_analysis.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <vector>

namespace tarvo {
class Localization;
}

class AgingDetailModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Item, Warehouse, Location, Lot, Quantity, Cost, Currency, Value, DateIn, DaysOld, ColumnCount };

    // `l10n` must outlive the model.
    explicit AgingDetailModel(const tarvo::Localization& l10n, QObject* parent = nullptr);

    void set_rows(std::vector<tarvo::AgingDetailRow> rows);
    const std::vector<tarvo::AgingDetailRow>& rows() const { return rows_; }
    // Tells the views that the header texts changed with the language.
    void retranslate();

    // The column names of the exported workbook, the same in every language.
    static const QStringList& headers();
    QString text(int row, int column) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    const tarvo::Localization& l10n_;
    std::vector<tarvo::AgingDetailRow> rows_;
};

class DeadStockModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Item, Warehouse, Location, Quantity, Value, LastReceipt, DaysIdle, Action, ColumnCount };

    // `l10n` must outlive the model.
    explicit DeadStockModel(const tarvo::Localization& l10n, QObject* parent = nullptr);

    void set_rows(std::vector<tarvo::DeadStockRow> rows);
    const std::vector<tarvo::DeadStockRow>& rows() const { return rows_; }
    // Tells the views that the headers and the button captions changed with the language.
    void retranslate();

    // The column names of the exported workbook, the same in every language (the button column last).
    static const QStringList& headers();
    QString text(int row, int column) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    const tarvo::Localization& l10n_;
    std::vector<tarvo::DeadStockRow> rows_;
};
