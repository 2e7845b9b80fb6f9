#pragma once
// A row of widgets that continues on the next line when the window is too narrow for all of
// them, so that a row of buttons never makes the window wider than a laptop screen.

#include <QLayout>
#include <QList>

class FlowLayout : public QLayout {
public:
    explicit FlowLayout(QWidget* parent = nullptr, int spacing = 6);
    ~FlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;

    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Lays the items out in rect (or only measures when test_only); returns the height used.
    int arrange(const QRect& rect, bool test_only) const;

    QList<QLayoutItem*> items_;
    int spacing_;
};
