#pragma once
// Opens the posting forms (entry, exit, transfer) modally, filled from a preset when one is
// given. One object serves every view that starts a posting; what a posting changed reaches
// the views by the database's change events, not through the opener.

#include "ui/documents/posting_form.h"

#include <QObject>
#include <functional>
#include <optional>

class QDialog;
class QWidget;

namespace tarvo {
class Database;
class Localization;
}  // namespace tarvo

class PostingForms : public QObject {
    Q_OBJECT
public:
    // The forms open over the window of `owner`, which also owns this object.
    PostingForms(tarvo::Database& db, tarvo::Localization& l10n, QWidget* owner);

    // True when the form posted its document.
    bool open_entry(const posting_form::Preset* preset = nullptr);
    bool open_exit(const posting_form::Preset* preset = nullptr);
    bool open_transfer(const posting_form::Preset* preset = nullptr);
    // The form of a document type ("ENTRY", "EXIT", "TRANSFER"); false for any other type.
    bool open(const QString& doc_type, const posting_form::Preset* preset = nullptr);
    // The same, as a view's request asks for it.
    void open_requested(const QString& doc_type, const std::optional<posting_form::Preset>& preset)
    {
        open(doc_type, preset ? &*preset : nullptr);
    }

    // Runs the forms; tests replace the modal exec().
    using DialogRunner = std::function<int(QDialog&)>;
    void set_dialog_runner(DialogRunner runner) { dialog_runner_ = std::move(runner); }

private:
    bool run(QDialog& form);

    tarvo::Database& db_;
    tarvo::Localization& l10n_;
    QWidget* owner_;
    DialogRunner dialog_runner_;
};
