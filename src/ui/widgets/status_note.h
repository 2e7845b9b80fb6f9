#pragma once
// Short news of the program ("Ulaz je uspešno sačuvan!", "Nepoznat kod: …") go to the main
// window's status bar instead of a box to dismiss. Tests install a handler to read them.

#include <QString>
#include <functional>

class QWidget;

namespace tarvo {
class Error;
class Localization;
}  // namespace tarvo

namespace status_note {

constexpr int SHOWN_MS = 8000;

// Shown in the status bar of the main window that `origin` belongs to (or of the first main
// window there is); without a window only the handler hears it.
void show(QWidget* origin, const QString& text);

// A look-up behind a form that failed (a pick list, a hint): "Greška pri učitavanju: " and the
// failure in words the user can act on, in the status bar. The user learns why the form offers
// less while it carries on with what it has, without a box to dismiss at every keystroke.
void show_load_failure(QWidget* origin, const tarvo::Localization& l10n, const tarvo::Error& failure);

// nullptr restores the plain status bar. The handler hears every note.
void set_handler(std::function<void(const QString&)> handler);

}  // namespace status_note
