/*
 * Declares the table model that pages change log entries by their id and gives each one a row. The
 * paging base class keeps the rows read so far, load() decides what is read, and a failed fetch
 * leaves as a signal.
 */
#pragma once
// The change log's entries, newest first, page by page.

#include "core/audit/change_log.h"
#include "ui/widgets/paged_table_model.h"

namespace tarvo {
class Localization;
}

class ChangeLogModel : public PagedTableModel<tarvo::ChangeLogEntry, qint64> {
    Q_OBJECT
public:
    // ColumnCount stays last so that it equals the number of columns.
    enum Column { When, Who, Kind, What, Document, Items, ColumnCount };

    ChangeLogModel(const tarvo::Localization& l10n, QObject* parent = nullptr);

    // Throws DatabaseError.
    void load(tarvo::Database& db, const tarvo::ChangeLogFilter& filter);
    // The row must already be loaded; data() checks this first.
    const tarvo::ChangeLogEntry& entry(int row) const { return rows_.rows().at(static_cast<std::size_t>(row)); }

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
