#pragma once
// A count's lines as the count view shows them: the table with its model and delegate, and the
// bar above it (search, scan field, totals). Works the lines from the keyboard: the search
// hides lines, a header sorts them, Enter and Tab move down the counted column.

#include "core/counts/inventory_count.h"

#include <QObject>
#include <optional>
#include <vector>

class CountLineTools;
class CountLinesDelegate;
class CountLinesModel;
class QTableView;
class QWidget;
namespace tarvo {
class Localization;
}

class CountLinesTable : public QObject {
    Q_OBJECT
public:
    // The table and the bar are made as children of `parent`, which places them.
    CountLinesTable(const tarvo::Localization& l10n, QWidget* parent);

    void retranslate();
    void set_lines(std::vector<tarvo::CountLineRow> lines, bool blind, bool closed);
    void clear();
    // A closed count's lines take no typing: an open box is closed first.
    void set_closed(bool closed);
    void apply_filter();
    // The totals of the count's lines; none without a count.
    void show_totals(bool has_count);

    // Every row's line with the value its box shows.
    std::vector<tarvo::CountedLine> counted_lines() const;
    std::vector<qint64> selected_line_ids() const;
    // The selected row, -1 without one.
    int selected_row() const;
    std::optional<qint64> current_line_id() const;

    // The column and direction the user sorted by (-1: the stored order).
    struct Order {
        int column = -1;
        Qt::SortOrder direction = Qt::AscendingOrder;
    };
    Order order() const;
    // Sorts and filters again as before a reload.
    void restore(const Order& order);
    // Selects the line, showing it even when the search hid it.
    void reveal(qint64 line_id);

    QTableView* view() const { return view_; }
    CountLinesModel* model() const { return model_; }
    CountLineTools* tools() const { return tools_; }

signals:
    // The selection moved, or the selected line's box changed its value.
    void shown_line_changed();
    void counted_committed(int row, qint64 line_id);
    void edit_requested(qint64 line_id);
    void delete_requested(qint64 line_id);
    void scanned(const QString& text);

private:
    // Opens the counted box of the next shown line below `row`; a negative row asks for the
    // line above -row - 2.
    void move_to_next_counted(int row);

    const tarvo::Localization& l10n_;
    CountLinesModel* model_ = nullptr;
    CountLinesDelegate* delegate_ = nullptr;
    QTableView* view_ = nullptr;
    CountLineTools* tools_ = nullptr;
};
