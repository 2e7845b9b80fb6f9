#pragma once
// Push buttons drawn inside one column of a table view (row actions such as edit and delete).
// Drawing them costs nothing per row, so lists of tens of thousands of rows stay quick; a
// click on a button emits clicked(row, button). Once attached to its view, the keyboard reaches
// them too: in the buttons' cell Tab or Right and Shift+Tab or Left move between the buttons,
// Space or Enter presses the one with the focus.

#include <QColor>
#include <QPersistentModelIndex>
#include <QStyledItemDelegate>
#include <QVector>
#include <utility>

class QAbstractItemView;

class RowButtonsDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    struct Button {
        Button(QString text = QString(), QString tooltip = QString(), bool danger = false, int max_width = 0,
               QColor background = QColor())
            : text(std::move(text)), tooltip(std::move(tooltip)), danger(danger), max_width(max_width),
              background(background)
        {
        }
        QString text;
        QString tooltip;
        bool danger;        // red background, white text
        int max_width;      // this button's own limit (0 = the delegate's)
        QColor background;  // when valid, this background with white text
    };

    // max_width: the widest a button may be (0 = as wide as its text needs).
    RowButtonsDelegate(QVector<Button> buttons, int max_width, QObject* parent = nullptr);

    // Draws the buttons in this column of the view and takes the view's key presses there.
    void attach(QAbstractItemView* view, int column);

    // Where button i lies within a cell.
    QRect button_rect(const QRect& cell, int i) const;
    const QVector<Button>& buttons() const { return buttons_; }
    // New texts for the same buttons (a language switch); the view repaints them.
    void set_buttons(QVector<Button> buttons);
    // The button that Space or Enter presses in the current row's cell.
    int focused_button() const { return focused_; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

signals:
    void clicked(int row, int button);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int button_width(int i) const;
    int button_at(const QRect& cell, const QPoint& pos) const;
    // Moves the focus by step within the current cell; false when it would leave the cell.
    bool move_focus(int step);

    QVector<Button> buttons_;
    int max_width_;
    QAbstractItemView* view_ = nullptr;
    int column_ = -1;
    int focused_ = 0;
    QPersistentModelIndex focused_cell_;  // the cell focused_ belongs to
};
