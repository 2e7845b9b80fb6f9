#pragma once
// Tables whose first column (the item, with its long name) takes what the other columns leave,
// so that a laptop screen needs no sideways scrolling: the others fit their contents and header
// up to a width, the first one elides what does not fit.

#include <initializer_list>

class QTableView;

// Once, when the view is set up.
void stretch_first_column(QTableView* view);

// After the rows change: every other column fits its header and the rows in sight; the columns
// of long names (capped_columns) at most max_width pixels wide, or as wide as their header when
// that is wider. Figures and dates are never cut.
void fit_other_columns(QTableView* view, int max_width, std::initializer_list<int> capped_columns);
