/*
 * Directs Enter to one button by two routes: the dialog's own default button mechanism, and an
 * event filter for multi-line fields, which would otherwise use the key for a line break.
 */
#include "ui/widgets/form_enter.h"

#include <QDialog>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

class EnterPresses : public QObject {
public:
    // The field owns the filter; the button is only pointed to, so it must exist as long as the
    // field receives keys.
    EnterPresses(QPlainTextEdit* field, QPushButton* main) : QObject(field), main_(main) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            // Enter on the numeric keypad carries the keypad modifier and has to count as plain
            // Enter.
            const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
            if (enter && modifiers == Qt::NoModifier) {
                main_->click();
                // The key ends here, so no line break is typed; with Shift it passes on to the
                // field.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPushButton* main_;
};

}  // namespace

void make_main_button(QDialog* form, QPushButton* main)
{
    // A button that is not the main one takes Enter only while it has the focus.
    for (QPushButton* button : form->findChildren<QPushButton*>()) {
        if (button != main) {
            button->setAutoDefault(false);
        }
    }
    main->setAutoDefault(true);
    main->setDefault(true);
}

void enter_presses(QPlainTextEdit* field, QPushButton* main)
{
    field->setTabChangesFocus(true);
    field->installEventFilter(new EnterPresses(field, main));
}
