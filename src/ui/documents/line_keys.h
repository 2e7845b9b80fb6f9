#pragma once
// The keys of a form's lines table: Tab and Shift+Tab walk the cells of the lines and Tab on
// the last cell leaves the table; Enter moves on to the next cell, and on the last cell of the
// last line it adds a line with the focus in its item; Ctrl+Delete (or Delete on an empty
// item cell or on the line's "Obriši" button) removes the line.

#include <QObject>
#include <functional>

class QTableWidget;
class QWidget;

class LineKeys : public QObject {
    Q_OBJECT
public:
    // `after` takes the focus when Tab leaves the last cell; `add_line` appends a line;
    // `remove_line` removes a row. Lives as the table's child.
    LineKeys(QTableWidget* table, QWidget* after, std::function<void()> add_line, std::function<void(int)> remove_line);
    // Takes the focus when Shift+Tab leaves the first cell.
    void set_before(QWidget* before) { before_ = before; }

    // Watches the cell widgets of a row just made; their order of columns is the order of Tab.
    void watch_row(int row);
    // Gives the focus to a cell's widget (its editor selects its content).
    void focus_cell(int row, int column);
    // The first cell after (row, column) that takes the focus; false past the last line.
    bool focus_next(int row, int column);
    bool focus_previous(int row, int column);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The row and column of the cell holding `widget` (or one of its parts).
    bool cell_of(QObject* widget, int* row, int* column) const;
    bool takes_focus(int row, int column) const;
    int last_column_with_focus(int row) const;

    QTableWidget* table_;
    QWidget* after_;
    QWidget* before_ = nullptr;
    std::function<void()> add_line_;
    std::function<void(int)> remove_line_;
};
