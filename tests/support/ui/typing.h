#pragma once
// Typing into a shown window as a clerk does: key by key into whatever has the focus.

#include <QApplication>
#include <QTest>
#include <QWidget>

namespace typing {

// Shows the window and makes it the active one, so that the focus moves as on a desktop.
inline void show_active(QWidget* window)
{
    window->show();
    QApplication::setActiveWindow(window);
    if (!QTest::qWaitForWindowActive(window)) {
        qWarning("the window did not become active");
    }
    QApplication::processEvents();
}

// Lets the work the keys queued (a selection on focus, a completer's choice) run.
inline void settle()
{
    for (int i = 0; i < 4; ++i) {
        QApplication::processEvents();
        QTest::qWait(2);
    }
}

// Where the keyboard goes: an open popup (a completer's list) takes it, as on a desktop.
inline QWidget* focus()
{
    if (QWidget* popup = QApplication::activePopupWidget()) {
        return popup;
    }
    return QApplication::focusWidget();
}

inline void keys(const QString& text)
{
    QTest::keyClicks(focus(), text);
    settle();
}

inline void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(focus(), key, modifiers);
    settle();
}

// What a scanner sends: the characters, then Enter.
inline void scan(const QString& text)
{
    keys(text);
    key(Qt::Key_Return);
}

}  // namespace typing
