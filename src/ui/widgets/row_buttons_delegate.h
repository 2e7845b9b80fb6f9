#pragma once
// Push buttons drawn inside one column of a table view (row actions such as edit and delete).
// Drawing them costs nothing per row, so lists of tens of thousands of rows stay quick; a
// click on a button emits clicked(row, button).

#include <QStyledItemDelegate>
#include <QVector>

class RowButtonsDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    struct Button {
        QString text;
        QString tooltip;
        bool danger = false;  // red background, white text
    };

    // max_width: the widest a button may be (0 = as wide as its text needs).
    RowButtonsDelegate(QVector<Button> buttons, int max_width, QObject* parent = nullptr);

    // Where button i lies within a cell.
    QRect button_rect(const QRect& cell, int i) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

signals:
    void clicked(int row, int button);

private:
    int button_width(int i) const;
    int button_at(const QRect& cell, const QPoint& pos) const;

    QVector<Button> buttons_;
    int max_width_;
};
