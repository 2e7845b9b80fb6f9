// The count view's lines worked from the keyboard and the scanner: the search in the lines,
// sorting by a header, Enter and Tab down the counted column, scans, and the totals.

#include "ui/counts/inventory_count_widget.h"

#include "core/base/formatting.h"
#include "core/counts/count_scan.h"
#include "core/db/database.h"
#include "ui/counts/count_line_tools.h"
#include "ui/counts/count_lines_model.h"
#include "ui/widgets/status_note.h"

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>

void InventoryCountWidget::connect_line_tools()
{
    connect(tools_, &CountLineTools::search_changed, this, [this] { apply_line_filter(); });
    connect(tools_, &CountLineTools::scanned, this, &InventoryCountWidget::scan_into_count);
    lines_view_->setSortingEnabled(true);
    lines_view_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    // Enter or Tab in a counted box stores it and opens the next line's box, so counts are
    // typed one after another; Esc only leaves the box.
    connect(delegate_, &QAbstractItemDelegate::closeEditor, this,
            [this](QWidget*, QAbstractItemDelegate::EndEditHint hint) {
                // Leaving the box by a click or Esc moves nothing.
                if (hint != QAbstractItemDelegate::EditNextItem && hint != QAbstractItemDelegate::EditPreviousItem
                    && hint != QAbstractItemDelegate::SubmitModelCache) {
                    return;
                }
                const int row = lines_view_->currentIndex().row();
                const bool back = hint == QAbstractItemDelegate::EditPreviousItem;
                QTimer::singleShot(0, this, [this, row, back] { move_to_next_counted(back ? -row - 2 : row); });
            });
}

void InventoryCountWidget::move_to_next_counted(int row)
{
    // A negative row asks for the line above -row - 2.
    const bool back = row < 0;
    int next = back ? -row - 2 : row;
    do {
        next += back ? -1 : 1;
    } while (next >= 0 && next < model_->rowCount() && lines_view_->isRowHidden(next));
    if (next < 0 || next >= model_->rowCount()) {
        next = back ? -row - 2 : row;  // the first or last line keeps the focus
    }
    if (next < 0 || next >= model_->rowCount()) {
        return;
    }
    const QModelIndex box = model_->index(next, CountLinesModel::CountedQty);
    lines_view_->setCurrentIndex(box);
    if ((model_->flags(box) & Qt::ItemIsEditable) != 0) {
        lines_view_->edit(box);
    }
}

void InventoryCountWidget::apply_line_filter()
{
    const QString wanted = tools_->search_field()->text().trimmed();
    for (int row = 0; row < model_->rowCount(); ++row) {
        bool shown = wanted.isEmpty();
        for (int column = CountLinesModel::Item; !shown && column <= CountLinesModel::Lot; ++column) {
            shown = model_->cell_text(row, column).contains(wanted, Qt::CaseInsensitive);
        }
        lines_view_->setRowHidden(row, !shown);
    }
}

void InventoryCountWidget::show_count_totals()
{
    if (!current_count_id_) {
        tools_->show_totals(QString());
        return;
    }
    // The sums a closed count ends with; an open count shows them as they stand.
    const CountLinesModel::Totals totals = model_->totals();
    const bool hidden = model_->hidden();
    tools_->show_totals(l10n_.get(QStringLiteral("count_totals"))
                            .arg(tarvo::format_quantity(totals.counted),
                                 hidden ? QStringLiteral("***") : format_variance(tarvo::round_count_qty(totals.variance)),
                                 hidden ? QStringLiteral("***") : format_variance(totals.value)));
}

void InventoryCountWidget::scan_into_count(const QString& text)
{
    const auto refuse = [this](const QString& key, const QString& what) {
        QApplication::beep();
        status_note::show(this, l10n_.get(key).arg(what));
    };
    if (!current_count_id_) {
        refuse(QStringLiteral("kb_unknown_code"), text);
        return;
    }
    std::optional<qint64> hint;
    const QModelIndex current = lines_view_->currentIndex();
    if (current.isValid()) {
        hint = model_->line_id(current.row());
    }
    tarvo::CountScanResult result;
    try {
        result = tarvo::count_scan(db_, {*current_count_id_, text, tools_->label_quantity(), hint});
    } catch (const tarvo::DatabaseError& error) {
        refuse(QStringLiteral("kb_unknown_code"), error.message());
        return;
    }
    switch (result.outcome) {
    case tarvo::CountScanResult::Outcome::Counted:
        break;
    case tarvo::CountScanResult::Outcome::OtherWarehouse:
        refuse(QStringLiteral("count_scan_other_warehouse"), text);
        return;
    case tarvo::CountScanResult::Outcome::UnknownPlace:
        refuse(QStringLiteral("kb_label_unknown_place"), text);
        return;
    case tarvo::CountScanResult::Outcome::Closed:
        QApplication::beep();
        status_note::show(this, l10n_.get(QStringLiteral("count_locked")));
        return;
    case tarvo::CountScanResult::Outcome::Unknown:
        refuse(QStringLiteral("kb_unknown_code"), text);
        return;
    }
    // The lines as stored now, in the order and filter the user chose; the scanned one shown.
    const int sorted = lines_view_->horizontalHeader()->sortIndicatorSection();
    const Qt::SortOrder order = lines_view_->horizontalHeader()->sortIndicatorOrder();
    load_count_lines();
    if (sorted >= 0) {
        model_->sort(sorted, order);
        apply_line_filter();
    }
    const int row = model_->row_of(result.line_id);
    if (row >= 0) {
        lines_view_->setRowHidden(row, false);
        lines_view_->selectRow(row);
        lines_view_->scrollTo(model_->index(row, 0));
    }
    status_note::show(this, l10n_.get(QStringLiteral("count_scanned"))
                                .arg(result.item_code, tarvo::format_quantity(result.added),
                                     tarvo::format_quantity(result.counted)));
    tools_->scan_field()->setFocus(Qt::OtherFocusReason);
}
