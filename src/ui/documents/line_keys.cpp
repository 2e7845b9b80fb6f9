/*
 * Turns key presses inside the cell widgets of a lines table into moves between cells, and into
 * adding or removing lines through two callbacks. watch_row() installs the event filter on a row's
 * widgets, so it has to run after they are set; eventFilter() then finds the cell with cell_of()
 * and moves through focus_next(), focus_previous() and focus_cell(). Item cells deal with Enter,
 * and with the keys pressed while entries are offered, themselves, and report back through the
 * signals connected in watch_row(). Positions are looked up from the widget at each event, so they
 * stay right after rows are added or removed.
 */
#include "ui/documents/line_keys.h"

#include "ui/documents/item_cell.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableWidget>
#include <QTimer>
#include <QApplication>

LineKeys::LineKeys(QTableWidget* table, QWidget* after, std::function<void()> add_line,
                   std::function<void(int)> remove_line)
    : QObject(table), table_(table), after_(after), add_line_(std::move(add_line)), remove_line_(std::move(remove_line))
{
    // Tab is handled in eventFilter(); the table's own Tab navigation would compete with it.
    table_->setTabKeyNavigation(false);
}

void LineKeys::watch_row(int row)
{
    for (int column = 0; column < table_->columnCount(); ++column) {
        QWidget* cell = table_->cellWidget(row, column);
        if (cell == nullptr) {
            continue;
        }
        cell->installEventFilter(this);
        // A part of the cell, such as its line edit, can receive the keys itself, so the children
        // are watched as well. Children created after this call are not.
        for (QWidget* part : cell->findChildren<QWidget*>()) {
            part->installEventFilter(this);
        }
        if (auto* item = qobject_cast<ItemCell*>(cell)) {
            connect(item, &ItemCell::taken, this, [this, item] {
                int r = 0;
                int c = 0;
                if (cell_of(item, &r, &c)) {
                    // After the completer and the form have finished with the choice (a scan may
                    // have changed the place and refilled the lists).
                    QTimer::singleShot(0, this, [this, r, c] {
                        // The row may have been removed before the timer fires.
                        if (r < table_->rowCount()) {
                            focus_next(r, c);
                        }
                    });
                }
            });
            connect(item, &ItemCell::tabbed, this, [this, item](bool backwards) {
                int r = 0;
                int c = 0;
                // The typed text is settled before the position is looked up and the focus moves.
                // The result is ignored: Tab moves on even when no item was chosen.
                item->settle();
                if (!cell_of(item, &r, &c)) {
                    return;
                }
                if (backwards) {
                    if (!focus_previous(r, c) && before_ != nullptr) {
                        before_->setFocus(Qt::BacktabFocusReason);
                    }
                } else if (!focus_next(r, c) && after_ != nullptr) {
                    after_->setFocus(Qt::TabFocusReason);
                }
            });
        }
    }
}

bool LineKeys::cell_of(QObject* widget, int* row, int* column) const
{
    // Climbs from the widget through its parents until one of them is a cell widget, and gives up
    // at the table or at a parent that is not a widget. The outputs are written only on success.
    for (QObject* object = widget; object != nullptr; object = object->parent()) {
        auto* candidate = qobject_cast<QWidget*>(object);
        if (candidate == nullptr || candidate == table_) {
            return false;
        }
        for (int r = 0; r < table_->rowCount(); ++r) {
            for (int c = 0; c < table_->columnCount(); ++c) {
                if (table_->cellWidget(r, c) == candidate) {
                    *row = r;
                    *column = c;
                    return true;
                }
            }
        }
    }
    return false;
}

bool LineKeys::takes_focus(int row, int column) const
{
    QWidget* cell = table_->cellWidget(row, column);
    // The line's button is reached with the mouse or by its keys, not by Tab.
    return cell != nullptr && cell->isEnabled() && cell->focusPolicy() != Qt::NoFocus
           && qobject_cast<QAbstractButton*>(cell) == nullptr;
}

// In an issue line (item, quantity, lot, button) this gives 2, the lot, since takes_focus() turns
// buttons down. It gives -1 when no cell of the row takes the focus.
int LineKeys::last_column_with_focus(int row) const
{
    for (int column = table_->columnCount() - 1; column >= 0; --column) {
        if (takes_focus(row, column)) {
            return column;
        }
    }
    return -1;
}

void LineKeys::focus_cell(int row, int column)
{
    QWidget* cell = table_->cellWidget(row, column);
    if (cell == nullptr) {
        return;
    }
    // A list still offered (refilled lists offer again) would keep the focus from moving.
    if (QWidget* popup = QApplication::activePopupWidget()) {
        popup->hide();
    }
    // A hidden list may not hand the activation back to the form by itself.
    QWidget* active = QApplication::activeWindow();
    if (active != table_->window() && table_->window()->isVisible()
        && (active == nullptr || active->windowType() == Qt::Popup)) {
        if (active != nullptr) {
            active->hide();
        }
        QApplication::setActiveWindow(table_->window());
    }
    table_->setCurrentCell(row, column);
    table_->scrollToItem(table_->item(row, column));
    cell->setFocus(Qt::TabFocusReason);
    // An item cell's text is selected at once. For other cells the selection waits for the event
    // loop, so that it comes after the editor's own handling of the focus; with the editor as
    // context, it is dropped if the editor is destroyed first.
    if (auto* item = qobject_cast<ItemCell*>(cell)) {
        item->lineEdit()->selectAll();
    } else if (auto* edit = cell->findChild<QLineEdit*>()) {
        QTimer::singleShot(0, edit, &QLineEdit::selectAll);
    }
}

bool LineKeys::focus_next(int row, int column)
{
    // Only the starting row begins after the given column; later rows begin at 0. In an issue
    // table, from the lot of row 0 (column 2) the button in column 3 is skipped and the item of
    // row 1 gets the focus. When nothing is found the focus stays where it is, and the caller
    // decides where it goes.
    for (int r = row; r < table_->rowCount(); ++r) {
        for (int c = r == row ? column + 1 : 0; c < table_->columnCount(); ++c) {
            if (takes_focus(r, c)) {
                focus_cell(r, c);
                return true;
            }
        }
    }
    return false;
}

bool LineKeys::focus_previous(int row, int column)
{
    // From column 0 the starting row has nothing left to try (column -1), so the search goes on
    // from the last column of the row above.
    for (int r = row; r >= 0; --r) {
        for (int c = r == row ? column - 1 : table_->columnCount() - 1; c >= 0; --c) {
            if (takes_focus(r, c)) {
                focus_cell(r, c);
                return true;
            }
        }
    }
    return false;
}

bool LineKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress) {
        return QObject::eventFilter(watched, event);
    }
    auto* key = static_cast<QKeyEvent*>(event);
    int row = 0;
    int column = 0;
    if (!cell_of(watched, &row, &column)) {
        return QObject::eventFilter(watched, event);
    }
    auto* item = qobject_cast<ItemCell*>(table_->cellWidget(row, column));
    if (item != nullptr && item->has_open_completion()) {
        return QObject::eventFilter(watched, event);  // the offered entries have these keys
    }
    // Enter and Delete on the numeric keypad carry the keypad modifier; without masking it they
    // would not count as plain keys.
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    switch (key->key()) {
    case Qt::Key_Tab:
        if (modifiers != Qt::NoModifier) {
            break;
        }
        if (item != nullptr) {
            item->settle();
        }
        if (!focus_next(row, column) && after_ != nullptr) {
            after_->setFocus(Qt::TabFocusReason);
        }
        return true;
    // Shift+Tab arrives as Backtab with Shift held, so the modifiers are not checked here as they
    // are for Tab.
    case Qt::Key_Backtab:
        if (item != nullptr) {
            item->settle();
        }
        if (!focus_previous(row, column) && before_ != nullptr) {
            before_->setFocus(Qt::BacktabFocusReason);
        }
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (modifiers != Qt::NoModifier) {
            break;
        }
        if (item != nullptr) {
            return false;  // the cell takes what was typed, then moves on itself
        }
        // The comparison is >=, so Enter on a button to the right of the last focusable cell also
        // adds a line. focus_next() then finds the new line, which has to be appended at the end
        // of the table.
        if (row == table_->rowCount() - 1 && column >= last_column_with_focus(row)) {
            add_line_();
            focus_next(row, column);
        } else {
            focus_next(row, column);
        }
        return true;
    case Qt::Key_Delete: {
        // Plain Delete removes the line only from an empty item cell or from the button; elsewhere
        // it must still reach the editor to delete text.
        const bool empty_item = item != nullptr && item->currentText().isEmpty();
        const bool button = qobject_cast<QAbstractButton*>(table_->cellWidget(row, column)) != nullptr;
        if (modifiers == Qt::ControlModifier || (modifiers == Qt::NoModifier && (empty_item || button))) {
            remove_line_(row);
            // The callback may have removed the very cell that received the key, so neither item
            // nor watched may be used from here on. The focus goes to the line that moved up, or
            // to the last one: after removing row 2 of three, qMin(2, 1) gives row 1.
            const int rows = table_->rowCount();
            if (rows > 0) {
                focus_cell(qMin(row, rows - 1), 0);
            } else if (after_ != nullptr) {
                after_->setFocus(Qt::OtherFocusReason);
            }
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
