#include "ui/widgets/searchable_combo.h"

#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>

void make_searchable(QComboBox* combo)
{
    const int current = combo->currentIndex();
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    auto* completer = new QCompleter(combo->model(), combo);
    completer->setFilterMode(Qt::MatchContains);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    combo->setCompleter(completer);
    combo->setCurrentIndex(current);
    // A typed text that names no entry falls back to the chosen entry when the field is left.
    QObject::connect(combo->lineEdit(), &QLineEdit::editingFinished, combo, [combo] {
        if (combo->currentIndex() >= 0 && combo->findText(combo->currentText()) < 0) {
            combo->setEditText(combo->itemText(combo->currentIndex()));
        }
    });
}
