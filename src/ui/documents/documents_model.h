#pragma once

#include "core/ledger/document_queries.h"

#include <QAbstractTableModel>
#include <vector>

// The rows of the documents list: number, type name, date, warehouses, note, and a column for
// the row's buttons. Each row keeps the document's id and stored type.
class DocumentsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { DOC_NO, TYPE, DATE, FROM_WAREHOUSE, TO_WAREHOUSE, NOTE, ACTIONS, COLUMN_COUNT };
    // Roles carrying the raw values beside the display text.
    enum Role { IdRole = Qt::UserRole, DocTypeRole };

    struct DocumentRow {
        qint64 id = 0;
        QString doc_type;
        QString cells[ACTIONS];
    };

    explicit DocumentsModel(QObject* parent = nullptr);

    void set_rows(std::vector<DocumentRow> rows);
    const DocumentRow& row_at(int row) const { return rows_.at(static_cast<std::size_t>(row)); }
    static DocumentRow from_list_entry(tarvo::DocumentListEntry entry);
    // "Ulaz", "Izlaz", "Transfer", "Korekcija", "Popis"; any other type as stored.
    static QString type_name(const QString& doc_type);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::vector<DocumentRow> rows_;
};
