/*
 * Shows a short message in a main window's status bar and also gives the text to a handler when
 * one is set. The load-failure variant only composes its text and then goes through show. Without
 * any main window the status bar step is skipped.
 */
#include "ui/widgets/status_note.h"

#include "core/base/rights.h"
#include "core/base/localization.h"

#include <QApplication>
#include <QMainWindow>
#include <QStatusBar>

namespace status_note {

namespace {

std::function<void(const QString&)>& handler()
{
    static std::function<void(const QString&)> current;
    return current;
}

// Prefers the window that contains origin; a null origin, or one outside a main window, falls back
// to the first main window among the top-level widgets.
QMainWindow* main_window_of(QWidget* origin)
{
    for (QWidget* widget = origin; widget != nullptr; widget = widget->parentWidget()) {
        if (auto* window = qobject_cast<QMainWindow*>(widget)) {
            return window;
        }
    }
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<QMainWindow*>(widget)) {
            return window;
        }
    }
    return nullptr;
}

}  // namespace

void show(QWidget* origin, const QString& text)
{
    // The handler does not replace the status bar: the message is still shown below.
    if (handler()) {
        handler()(text);
    }
    if (QMainWindow* window = main_window_of(origin)) {
        window->statusBar()->showMessage(text, SHOWN_MS);
    }
}

void show_load_failure(QWidget* origin, const tarvo::Localization& l10n, const tarvo::Error& failure)
{
    show(origin, l10n.get(QStringLiteral("error_loading")) + QStringLiteral(": ")
                     + tarvo::refusal_text(failure, tarvo::Right::Read, l10n));
}

void set_handler(std::function<void(const QString&)> handler_function)
{
    handler() = std::move(handler_function);
}

}  // namespace status_note
