#pragma once
// A read-only table model whose rows come page by page (see PagedRows): the first page when the
// source is set, the next ones as the view scrolls to the bottom. A model that must hold every
// row (one sorted by a column) says so, and then reads every page at once.

#include "core/db/database.h"
#include "ui/widgets/paged_rows.h"

#include <QAbstractTableModel>
#include <QString>
#include <utility>
#include <vector>

template <typename RowT, typename StartT>
class PagedTableModel : public QAbstractTableModel {
public:
    using Page = tarvo::Page<RowT, StartT>;
    using Source = typename PagedRows<RowT, StartT>::Source;

    using QAbstractTableModel::QAbstractTableModel;

    // Plain rows, with no source behind them.
    void set_rows(std::vector<RowT> rows)
    {
        beginResetModel();
        rows_.set(std::move(rows));
        rows_changed();
        endResetModel();
    }

    // Starts again from the source's first page. Throws what the source throws; the model then
    // keeps what it showed.
    void set_source(Source source)
    {
        PagedRows<RowT, StartT> read;
        read.reset(std::move(source), wants_every_row());
        beginResetModel();
        rows_ = std::move(read);
        rows_changed();
        endResetModel();
    }

    // Reads the pages not read yet (before an export of every row, say). Returns the engine's
    // message when one could not be read; the model then keeps what it has.
    QString read_all()
    {
        std::vector<RowT> rest;
        QString failure;
        try {
            rest = rows_.fetch_rest();
        } catch (const tarvo::DatabaseError& error) {
            failure = error.message();
        }
        if (!rest.empty()) {
            beginResetModel();
            rows_.take(std::move(rest));
            rows_changed();
            endResetModel();
        }
        return failure;
    }

    // False while pages remain to be read.
    bool complete() const { return rows_.complete(); }

    bool canFetchMore(const QModelIndex& parent) const override { return !parent.isValid() && rows_.can_fetch(); }

    void fetchMore(const QModelIndex& parent) override
    {
        if (!canFetchMore(parent)) {
            return;
        }
        std::vector<RowT> more;
        try {
            more = rows_.fetch();
        } catch (const tarvo::DatabaseError& error) {
            fetch_failed_with(error.message());
            return;
        }
        if (more.empty()) {
            return;
        }
        const int first = static_cast<int>(rows_.size());
        beginInsertRows(QModelIndex(), first, first + static_cast<int>(more.size()) - 1);
        rows_.take(std::move(more));
        rows_changed();
        endInsertRows();
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }

protected:
    // True for a model that shows its rows in an order of its own: it reads every page.
    virtual bool wants_every_row() const { return false; }
    // After the rows changed, inside the model's reset or insertion.
    virtual void rows_changed() {}
    // A later page could not be read; the model keeps what it has. Models report it by a signal.
    virtual void fetch_failed_with(const QString& message) = 0;

    PagedRows<RowT, StartT> rows_;
};
