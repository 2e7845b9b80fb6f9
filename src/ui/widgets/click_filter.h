#pragma once
// Makes a plain widget (a card, a label) clickable: a left click on it runs the action.

#include <QEvent>
#include <QMouseEvent>
#include <QObject>
#include <functional>
#include <utility>

class ClickFilter final : public QObject {
public:
    // Install on the widget; parent it to the widget so that it goes with it.
    ClickFilter(QObject* parent, std::function<void()> on_click) : QObject(parent), on_click_(std::move(on_click)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            on_click_();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> on_click_;
};
