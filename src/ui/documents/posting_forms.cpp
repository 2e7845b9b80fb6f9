/*
 * Builds the entry, exit or transfer dialog on the stack, fills it from a preset if there is one,
 * and runs it modally through run(). open() picks the form by document type. A dialog lives only
 * for the call, so the bool is all that comes back from it.
 */
#include "ui/documents/posting_forms.h"

#include "ui/documents/entry_dialog.h"
#include "ui/documents/exit_dialog.h"
#include "ui/documents/transfer_dialog.h"

#include <QWidget>

PostingForms::PostingForms(tarvo::Database& db, tarvo::Localization& l10n, QWidget* owner)
    : QObject(owner), db_(db), l10n_(l10n), owner_(owner)
{
}

bool PostingForms::run(QDialog& form)
{
    // The runner and exec() both give a dialog result code, so a cancelled form yields false.
    return (dialog_runner_ ? dialog_runner_(form) : form.exec()) == QDialog::Accepted;
}

bool PostingForms::open_entry(const posting_form::Preset* preset)
{
    EntryDialog dialog(db_, &l10n_, owner_->window());
    if (preset != nullptr) {
        // An entry takes only the place from the preset; the other two forms receive the preset
        // whole.
        posting_form::apply_place(dialog.warehouse_combo(), dialog.location_combo(), *preset);
    }
    return run(dialog);
}

bool PostingForms::open_exit(const posting_form::Preset* preset)
{
    ExitDialog dialog(db_, &l10n_, owner_->window());
    if (preset != nullptr) {
        dialog.apply_preset(*preset);
    }
    return run(dialog);
}

bool PostingForms::open_transfer(const posting_form::Preset* preset)
{
    TransferDialog dialog(db_, &l10n_, owner_->window());
    if (preset != nullptr) {
        dialog.apply_preset(*preset);
    }
    return run(dialog);
}

bool PostingForms::open(const QString& doc_type, const posting_form::Preset* preset)
{
    if (doc_type == QLatin1String("ENTRY")) {
        return open_entry(preset);
    }
    if (doc_type == QLatin1String("EXIT")) {
        return open_exit(preset);
    }
    if (doc_type == QLatin1String("TRANSFER")) {
        return open_transfer(preset);
    }
    return false;
}
