#pragma once
// A read-only list of records for a QTableView: one id and the shown texts per row. The
// master-data lists fill it in one go; nothing is formatted while painting.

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
    qint64 id_at(int row) const { return records_.at(static_cast<std::size_t>(row)).id; }
    // The row of a record id, or -1.
    int row_of(qint64 id) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QStringList headers_;
    std::vector<Record> records_;
};
