/*
 * Paints push buttons into the cells of one column and reports presses through clicked(row,
 * button), without creating a widget for any of them. Painting, mouse clicks and tooltips all take
 * their geometry from button_rect, so what is drawn and what reacts stay in step. Keyboard use
 * needs attach, which makes the delegate an event filter on the view. focused_ is the button the
 * keyboard presses and counts only for the cell in focused_cell_; clicks and keys update the two
 * together.
 */
#include "ui/widgets/row_buttons_delegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QToolTip>

namespace {
constexpr int MARGIN = 2;
constexpr int SPACING = 2;
constexpr int TEXT_PADDING = 16;
}  // namespace

RowButtonsDelegate::RowButtonsDelegate(QVector<Button> buttons, int max_width, QObject* parent)
    : QStyledItemDelegate(parent), buttons_(std::move(buttons)), max_width_(max_width)
{
}

void RowButtonsDelegate::set_buttons(QVector<Button> buttons)
{
    buttons_ = std::move(buttons);
    if (view_ != nullptr) {
        // The view paints its cells on the viewport, so that is the widget to update.
        view_->viewport()->update();
    }
}

void RowButtonsDelegate::attach(QAbstractItemView* view, int column)
{
    view_ = view;
    column_ = column;
    // The view does not take ownership of the delegate, which must therefore be kept alive by its
    // parent or its creator.
    view->setItemDelegateForColumn(column, this);
    view->installEventFilter(this);
}

// The button's own limit goes before the delegate's, and 0 in both means no limit. A text 40
// pixels wide needs 40 + 16 = 56; with a limit of 50 the button gets 50.
int RowButtonsDelegate::button_width(int i) const
{
    const int needed = QApplication::fontMetrics().horizontalAdvance(buttons_.at(i).text) + TEXT_PADDING;
    const int limit = buttons_.at(i).max_width > 0 ? buttons_.at(i).max_width : max_width_;
    return limit > 0 ? std::min(needed, limit) : needed;
}

// Adds up the widths of the buttons to the left. In a cell starting at x = 100 with buttons 30 and
// 40 wide, the first starts at 102 and the second at 102 + 30 + 2 = 134.
QRect RowButtonsDelegate::button_rect(const QRect& cell, int i) const
{
    int x = cell.left() + MARGIN;
    for (int j = 0; j < i; ++j) {
        x += button_width(j) + SPACING;
    }
    return QRect(x, cell.top() + MARGIN, button_width(i), cell.height() - 2 * MARGIN);
}

// Gives -1 for the margins, the gaps between buttons and the space after the last one.
int RowButtonsDelegate::button_at(const QRect& cell, const QPoint& pos) const
{
    for (int i = 0; i < buttons_.size(); ++i) {
        if (button_rect(cell, i).contains(pos)) {
            return i;
        }
    }
    return -1;
}

void RowButtonsDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The base class draws the cell itself first, so that the buttons lie on top of it.
    QStyledItemDelegate::paint(painter, option, index);
    QStyle* style = option.widget != nullptr ? option.widget->style() : QApplication::style();
    // The focus frame marks the button that the keyboard presses, in the current cell only.
    const bool has_focus = (option.state & QStyle::State_HasFocus) && view_ != nullptr && view_->hasFocus()
                           && index == view_->currentIndex();
    // A cell just reached may not be in focused_cell_ yet; it shows the frame on button 0, which
    // is also where eventFilter starts at the next key.
    const int focused = has_focus && index == focused_cell_ ? focused_ : (has_focus ? 0 : -1);
    for (int i = 0; i < buttons_.size(); ++i) {
        const Button& b = buttons_.at(i);
        QStyleOptionButton button;
        button.rect = button_rect(option.rect, i);
        button.text = b.text;
        button.state = QStyle::State_Enabled | QStyle::State_Raised;
        if (i == focused) {
            button.state |= QStyle::State_HasFocus;
        }
        button.palette = option.palette;
        // A background of the button's own wins over the danger red; with neither, the colour
        // stays invalid and the view's palette is kept.
        const QColor background =
            b.background.isValid() ? b.background : (b.danger ? QColor(0xe7, 0x4c, 0x3c) : QColor());
        if (background.isValid()) {
            button.palette.setColor(QPalette::Button, background);
            button.palette.setColor(QPalette::ButtonText, Qt::white);
        }
        style->drawControl(QStyle::CE_PushButton, &button, painter, option.widget);
    }
}

QSize RowButtonsDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    int width = 2 * MARGIN;
    for (int i = 0; i < buttons_.size(); ++i) {
        // Uses the same margins and gaps as button_rect: buttons 30 and 40 wide need 4 + 30 + 2 +
        // 40 = 76 pixels.
        width += button_width(i) + (i > 0 ? SPACING : 0);
    }
    size.setWidth(std::max(size.width(), width));
    size.setHeight(std::max(size.height(), QApplication::fontMetrics().height() + 10));
    return size;
}

bool RowButtonsDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                     const QModelIndex& index)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const int button = mouse->button() == Qt::LeftButton ? button_at(option.rect, mouse->pos()) : -1;
        if (button >= 0) {
            // A click also moves the keyboard focus, so that Space afterwards presses the same
            // button. This is stored before the signal, whose receivers may change the model.
            focused_ = button;
            focused_cell_ = index;
            emit clicked(index.row(), button);
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

bool RowButtonsDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                   const QModelIndex& index)
{
    const int button = button_at(option.rect, event->pos());
    if (button >= 0 && !buttons_.at(button).tooltip.isEmpty()) {
        QToolTip::showText(event->globalPos(), buttons_.at(button).tooltip, view);
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

bool RowButtonsDelegate::move_focus(int step)
{
    const int next = focused_ + step;
    if (next < 0 || next >= buttons_.size()) {
        // At either end the key is left to the view, so Tab can go on to the next cell instead of
        // being caught here.
        return false;
    }
    focused_ = next;
    view_->update(view_->currentIndex());
    return true;
}

bool RowButtonsDelegate::eventFilter(QObject* watched, QEvent* event)
{
    // The base class handles the events of cell editors in its own filter, so anything but the
    // view's key presses goes there.
    if (watched != view_ || event->type() != QEvent::KeyPress) {
        return QStyledItemDelegate::eventFilter(watched, event);
    }
    const QModelIndex current = view_->currentIndex();
    if (!current.isValid() || current.column() != column_) {
        return false;
    }
    // A model reset makes the persistent index invalid, so the focus also starts again at the
    // first button after a list is reloaded.
    if (current != focused_cell_) {
        // A cell reached anew starts at its first button.
        focused_cell_ = current;
        focused_ = 0;
    }
    auto* key = static_cast<QKeyEvent*>(event);
    // Shift is left out on purpose of this mask because Shift+Tab arrives as Key_Backtab with
    // Shift held.
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        return false;
    }
    switch (key->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Right:
        return move_focus(1);
    case Qt::Key_Backtab:
    case Qt::Key_Left:
        return move_focus(-1);
    case Qt::Key_Space:
    case Qt::Key_Select:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        emit clicked(current.row(), focused_);
        // Returning true keeps the key from the view, which would otherwise act on it as well.
        return true;
    default:
        return false;
    }
}
