/*
 * Divides a table's width among its columns through the horizontal header. Column 0 stretches over
 * whatever remains, while the columns from 1 on get explicit widths measured from their contents.
 */
#include "ui/widgets/column_fit.h"

#include <QHeaderView>
#include <QTableView>
#include <algorithm>

void stretch_first_column(QTableView* view)
{
    QHeaderView* header = view->horizontalHeader();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    view->setTextElideMode(Qt::ElideRight);
}

void fit_other_columns(QTableView* view, int max_width, std::initializer_list<int> capped_columns)
{
    QHeaderView* header = view->horizontalHeader();
    // A view without a model counts as zero columns, so the loop does nothing.
    const int columns = view->model() != nullptr ? view->model()->columnCount() : 0;
    for (int column = 1; column < columns; ++column) {
        // The header itself is never cut; long names are.
        const int title = header->sectionSizeHint(column);
        view->resizeColumnToContents(column);
        const int contents = std::max(header->sectionSize(column), title);
        const bool capped = std::find(capped_columns.begin(), capped_columns.end(), column) != capped_columns.end();
        // With max_width 120 and contents 300, a capped column gets 120 under a title of 90 but
        // 150 under a title of 150; uncapped it gets 300.
        header->resizeSection(column, capped ? std::min(contents, std::max(max_width, title)) : contents);
    }
}
