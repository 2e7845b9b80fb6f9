#pragma once
// A read-only list of records for a QTableView: one id and the shown texts per row. The
// master-data lists fill it in one go; nothing is formatted while painting.

#include "ui/widgets/row_order.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <vector>

class RecordListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Record {
        qint64 id = 0;
        QStringList cells;  // shorter than the header list: the remaining cells are empty
    };

    explicit RecordListModel(const QStringList& headers, QObject* parent = nullptr);

    void set_records(std::vector<Record> records);
    void set_headers(const QStringList& headers);
    const QStringList& headers() const { return headers_; }
    // Rows are the shown rows: those matching the search text, in the chosen order.
    qint64 id_at(int row) const { return records_.at(static_cast<std::size_t>(order_.stored(row))).id; }
    // The shown row of a record id, or -1.
    int row_of(qint64 id) const;
    // Shows only the records with a cell containing the text (ignoring case); empty shows all.
    void set_filter(const QString& text);
    const QString& filter() const { return filter_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // The raw value a column sorts by: numbers as numbers, other texts as texts.
    static constexpr int SortRole = Qt::UserRole + 1;

private:
    void rebuild_order();
    QString cell(int stored_row, int column) const;

    QStringList headers_;
    std::vector<Record> records_;
    QString filter_;
    RowOrder order_;
};
