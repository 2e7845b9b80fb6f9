/*
 * Builds the lines table with its model, delegate and tool bar, and turns their row-based signals
 * into signals that carry line ids. Typed values go from the delegate's editor into the model
 * first and are announced afterwards, so listeners read them back from the model. The search hides
 * rows in the view and leaves the model alone, which is why totals and counted lines cover hidden
 * lines too. After new lines are set, the filter has to be applied again, and a chosen sort order
 * has to be restored.
 */
#include "ui/counts/count_lines_table.h"

#include "core/base/formatting.h"
#include "core/base/localization.h"
#include "ui/counts/count_line_tools.h"
#include "ui/counts/count_lines_model.h"
#include "ui/widgets/column_fit.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>

CountLinesTable::CountLinesTable(const tarvo::Localization& l10n, QWidget* parent) : QObject(parent), l10n_(l10n)
{
    // The view takes ownership of neither its model nor its delegate, so both get a parent here.
    model_ = new CountLinesModel(l10n_, parent);
    view_ = new QTableView(parent);
    view_->setObjectName(QStringLiteral("count_lines"));
    view_->setModel(model_);
    delegate_ = new CountLinesDelegate(l10n_, view_);
    view_->setItemDelegate(delegate_);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    // A click into the counted column opens its box at once.
    view_->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked
                           | QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                           | QAbstractItemView::AnyKeyPressed);
    stretch_first_column(view_);
    view_->verticalHeader()->setDefaultSectionSize(30);
    // The short columns follow their header and the rows in sight; the item takes the rest.
    for (int column = 1; column < model_->columnCount(); ++column) {
        view_->horizontalHeader()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    view_->setMouseTracking(true);
    tools_ = new CountLineTools(l10n_, parent);

    // setModel() gives the view a new selection model, so this connection has to come after it and
    // would be lost if another model were set.
    connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CountLinesTable::shown_line_changed);
    // The line id goes along because a row number only holds until the next sort or reload.
    connect(model_, &CountLinesModel::counted_committed, this,
            [this](int row) { emit counted_committed(row, model_->line_id(row)); });
    // The model must have the value before the signal goes out, as the details are filled from the
    // model.
    connect(delegate_, &CountLinesDelegate::box_value_changed, this, [this](int row, double value) {
        model_->set_box_value(row, value);
        emit shown_line_changed();
    });
    connect(delegate_, &CountLinesDelegate::edit_clicked, this,
            [this](int row) { emit edit_requested(model_->line_id(row)); });
    connect(delegate_, &CountLinesDelegate::delete_clicked, this,
            [this](int row) { emit delete_requested(model_->line_id(row)); });

    connect(tools_, &CountLineTools::search_changed, this, [this] { apply_filter(); });
    connect(tools_, &CountLineTools::scanned, this, &CountLinesTable::scanned);
    view_->setSortingEnabled(true);
    // Enabling sorting marks and sorts by a column at once, which moves nothing while the model is
    // empty. Clearing the mark makes order() give -1, so restore() keeps the stored order until a
    // header is clicked.
    view_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    // Enter or Tab in a counted box stores it and opens the next line's box, so counts are
    // typed one after another; Esc only leaves the box.
    connect(delegate_, &QAbstractItemDelegate::closeEditor, this,
            [this](QWidget*, QAbstractItemDelegate::EndEditHint hint) {
                // Leaving the box by a click or Esc moves nothing.
                if (hint != QAbstractItemDelegate::EditNextItem && hint != QAbstractItemDelegate::EditPreviousItem
                    && hint != QAbstractItemDelegate::SubmitModelCache) {
                    return;
                }
                const int row = view_->currentIndex().row();
                const bool back = hint == QAbstractItemDelegate::EditPreviousItem;
                // The row is taken now, but the move waits for the event loop, so the view has
                // finished closing this editor before the next one opens. Going back from row 3
                // passes -5, which is decoded as 5 - 2 = 3.
                QTimer::singleShot(0, this, [this, row, back] { move_to_next_counted(back ? -row - 2 : row); });
            });
}

void CountLinesTable::retranslate()
{
    tools_->retranslate();
    model_->retranslate();
}

void CountLinesTable::set_lines(std::vector<tarvo::CountLineRow> lines, bool blind, bool closed)
{
    model_->set_lines(std::move(lines), blind, closed);
}

void CountLinesTable::clear()
{
    model_->clear();
}

void CountLinesTable::set_closed(bool closed)
{
    if (closed) {
        // An open box would otherwise still store into a locked count.
        view_->closePersistentEditor(view_->currentIndex());
        view_->setCurrentIndex(QModelIndex());
    }
    model_->set_closed(closed);
}

// The offset of 2 keeps "back from row 0", sent as -2, apart from a missing current row, sent as
// -1. That -1 decodes to -1 again and ends at the second range check without moving.
void CountLinesTable::move_to_next_counted(int row)
{
    const bool back = row < 0;
    int next = back ? -row - 2 : row;
    // Steps over rows the search has hidden. From row 3 with 4 and 5 hidden it stops at 6, or past
    // the end if there is no row 6.
    do {
        next += back ? -1 : 1;
    } while (next >= 0 && next < model_->rowCount() && view_->isRowHidden(next));
    if (next < 0 || next >= model_->rowCount()) {
        next = back ? -row - 2 : row;  // the first or last line keeps the focus
    }
    if (next < 0 || next >= model_->rowCount()) {
        return;
    }
    const QModelIndex box = model_->index(next, CountLinesModel::CountedQty);
    view_->setCurrentIndex(box);
    if ((model_->flags(box) & Qt::ItemIsEditable) != 0) {
        view_->edit(box);
    }
}

// Keeps a line when its item, location or lot text contains the trimmed search text, ignoring
// case: "a1" finds the lot "LA17". A blank search shows every row again.
void CountLinesTable::apply_filter()
{
    const QString wanted = tools_->search_field()->text().trimmed();
    for (int row = 0; row < model_->rowCount(); ++row) {
        bool shown = wanted.isEmpty();
        for (int column = CountLinesModel::Item; !shown && column <= CountLinesModel::Lot; ++column) {
            shown = model_->cell_text(row, column).contains(wanted, Qt::CaseInsensitive);
        }
        view_->setRowHidden(row, !shown);
    }
}

void CountLinesTable::show_totals(bool has_count)
{
    if (!has_count) {
        tools_->show_totals(QString());
        return;
    }
    // The sums a closed count ends with; an open count shows them as they stand.
    const CountLinesModel::Totals totals = model_->totals();
    // The counted sum stays readable in a blind count, but next to a variance it would give the
    // system quantity away, so both variance sums are masked.
    const bool hidden = model_->hidden();
    // format_variance() drops the sign only for an exact zero, so the summed variance is rounded
    // first. A remainder like 5.5e-17 from 0.1 + 0.2 - 0.3 would otherwise read +0.00.
    tools_->show_totals(
        l10n_.get(QStringLiteral("count_totals"))
            .arg(tarvo::format_quantity(totals.counted),
                 hidden ? QStringLiteral("***") : format_variance(tarvo::round_count_qty(totals.variance)),
                 hidden ? QStringLiteral("***") : format_variance(totals.value)));
}

// Entry i belongs to row i, hidden rows included, and calculate_variances() relies on that. A line
// not counted yet gives no value, because its box value of 0 would pass for a counted zero.
std::vector<tarvo::CountedLine> CountLinesTable::counted_lines() const
{
    std::vector<tarvo::CountedLine> lines;
    lines.reserve(static_cast<std::size_t>(model_->rowCount()));
    for (int row = 0; row < model_->rowCount(); ++row) {
        lines.push_back({model_->line_id(row),
                         model_->counted(row) ? std::optional<double>(model_->box_value(row)) : std::nullopt});
    }
    return lines;
}

std::vector<qint64> CountLinesTable::selected_line_ids() const
{
    std::vector<qint64> line_ids;
    for (const QModelIndex& index : view_->selectionModel()->selectedRows()) {
        line_ids.push_back(model_->line_id(index.row()));
    }
    return line_ids;
}

int CountLinesTable::selected_row() const
{
    const QModelIndexList selected = view_->selectionModel()->selectedRows();
    return selected.isEmpty() ? -1 : selected.front().row();
}

std::optional<qint64> CountLinesTable::current_line_id() const
{
    const QModelIndex current = view_->currentIndex();
    if (!current.isValid()) {
        return std::nullopt;
    }
    return model_->line_id(current.row());
}

CountLinesTable::Order CountLinesTable::order() const
{
    return {view_->horizontalHeader()->sortIndicatorSection(), view_->horizontalHeader()->sortIndicatorOrder()};
}

// Sorts before filtering because rows are hidden by number, and the sort puts lines into other
// rows.
void CountLinesTable::restore(const Order& order)
{
    if (order.column >= 0) {
        model_->sort(order.column, order.direction);
        apply_filter();
    }
}

// A line that is not in the model changes nothing. The row shown here is hidden again by the next
// apply_filter() if it does not match the search.
void CountLinesTable::reveal(qint64 line_id)
{
    const int row = model_->row_of(line_id);
    if (row >= 0) {
        view_->setRowHidden(row, false);
        view_->selectRow(row);
        view_->scrollTo(model_->index(row, 0));
    }
}
