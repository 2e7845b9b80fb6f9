#include "ui/documents/form_keys.h"

#include "core/base/localization.h"
#include "ui/widgets/prompts.h"

#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>

namespace {

bool is_enter(const QKeyEvent* key)
{
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier;
}

}  // namespace

FormKeys::FormKeys(QDialog* form, QTableWidget* lines, QPushButton* save, const tarvo::Localization& l10n,
                   std::function<bool()> typed)
    : QObject(form), form_(form), lines_(lines), save_(save), l10n_(l10n), typed_(std::move(typed))
{
    auto* shortcut = new QShortcut(QKeySequence::Save, form);
    connect(shortcut, &QShortcut::activated, save, &QPushButton::click);
    // Enter reaches the form (and its default button) from every field that does not use it
    // itself; the lines table keeps it.
    save->setDefault(true);
    form->installEventFilter(this);
    lines->installEventFilter(this);
}

bool FormKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress) {
        return QObject::eventFilter(watched, event);
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    if (watched == lines_ && is_enter(key)) {
        return true;  // an Enter in the lines (or one of their editors) never saves the form
    }
    if (watched == form_ && key->matches(QKeySequence::Save)) {
        save_->click();  // reached the form without the shortcut (no active window)
        return true;
    }
    if (watched == form_ && key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
        const bool typed = typed_ ? typed_() : lines_->rowCount() > 0;
        if (typed
            && !prompts::question(form_, l10n_.get(QStringLiteral("confirm")),
                                  l10n_.get(QStringLiteral("discard_lines_question")), false)) {
            return true;
        }
        form_->reject();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
