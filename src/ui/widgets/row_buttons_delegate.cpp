#include "ui/widgets/row_buttons_delegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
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

int RowButtonsDelegate::button_width(int i) const
{
    const int needed = QApplication::fontMetrics().horizontalAdvance(buttons_.at(i).text) + TEXT_PADDING;
    return max_width_ > 0 ? std::min(needed, max_width_) : needed;
}

QRect RowButtonsDelegate::button_rect(const QRect& cell, int i) const
{
    int x = cell.left() + MARGIN;
    for (int j = 0; j < i; ++j) {
        x += button_width(j) + SPACING;
    }
    return QRect(x, cell.top() + MARGIN, button_width(i), cell.height() - 2 * MARGIN);
}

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
    QStyledItemDelegate::paint(painter, option, index);
    QStyle* style = option.widget != nullptr ? option.widget->style() : QApplication::style();
    for (int i = 0; i < buttons_.size(); ++i) {
        QStyleOptionButton button;
        button.rect = button_rect(option.rect, i);
        button.text = buttons_.at(i).text;
        button.state = QStyle::State_Enabled | QStyle::State_Raised;
        button.palette = option.palette;
        if (buttons_.at(i).danger) {
            button.palette.setColor(QPalette::Button, QColor(0xe7, 0x4c, 0x3c));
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
