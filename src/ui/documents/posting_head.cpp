/*
 * Supplies the parts a posting form is put together from: add_head and add_foot build the widgets
 * above and below the lines and hand back pointers to those the form needs later. On saving,
 * passes_checks turns a problem text into a warning and a bool, and post_document does the writing
 * and closes the form. The widgets belong to the form through their Qt parents, so the returned
 * pointers are valid only while it lives.
 */
#include "ui/documents/posting_head.h"

#include "core/base/rights.h"
#include "core/base/localization.h"
#include "core/db/database.h"
#include "core/ledger/document_numbers.h"
#include "ui/documents/posting_form.h"
#include "ui/widgets/date_field.h"
#include "ui/widgets/status_note.h"
#include "ui/widgets/prompts.h"

#include <QDate>

#include <QDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace posting_form {

Head add_head(QDialog* form, QVBoxLayout* layout, const QString& title, const QString& prefix, const QSize& size,
              const tarvo::Localization& l10n)
{
    form->setWindowTitle(title);
    form->setMinimumSize(700, 500);
    // The minimum is already set, so a smaller size is raised to it: 600 x 400 opens as 700 x 500.
    form->resize(size);
    form->setWindowFlags(form->windowFlags() | Qt::WindowMaximizeButtonHint);

    Head head;
    auto* group = new QGroupBox(l10n.get(QStringLiteral("document")), form);
    auto* group_layout = new QFormLayout(group);
    head.number = new QLineEdit(tarvo::form_document_number(prefix), group);
    group_layout->addRow(l10n.get(QStringLiteral("document_no")) + QLatin1Char(':'), head.number);
    head.date = new DateField(group);
    head.date->set_language(l10n.language());
    group_layout->addRow(l10n.get(QStringLiteral("date")) + QLatin1Char(':'), head.date);
    layout->addWidget(group);
    return head;
}

Foot add_foot(QDialog* form, QVBoxLayout* layout, const std::function<void()>& add_line,
              const std::function<void()>& save, const tarvo::Localization& l10n)
{
    Foot foot;
    auto* add_button = new QPushButton(l10n.get(QStringLiteral("add_line")), form);
    // Enter on a button with the focus presses that button; elsewhere it saves.
    add_button->setAutoDefault(true);
    // The connection keeps its own copy of the callback and ends with the form, so whatever the
    // callback captures by reference must live as long as the form.
    QObject::connect(add_button, &QPushButton::clicked, form, add_line);
    layout->addWidget(add_button);
    foot.add = add_button;

    layout->addWidget(new QLabel(l10n.get(QStringLiteral("note")) + QLatin1Char(':'), form));
    foot.note = new QPlainTextEdit(form);
    foot.note->setMaximumHeight(80);
    foot.note->setTabChangesFocus(true);
    layout->addWidget(foot.note);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    foot.save = new QPushButton(l10n.get(QStringLiteral("save")), form);
    foot.save->setAutoDefault(true);
    QObject::connect(foot.save, &QPushButton::clicked, form, save);
    buttons->addWidget(foot.save);
    auto* cancel_button = new QPushButton(l10n.get(QStringLiteral("cancel")), form);
    cancel_button->setAutoDefault(true);
    QObject::connect(cancel_button, &QPushButton::clicked, form, &QDialog::reject);
    buttons->addWidget(cancel_button);
    layout->addLayout(buttons);
    return foot;
}

bool passes_checks(QWidget* form, const QString& title, const QString& problem)
{
    if (problem.isEmpty()) {
        return true;
    }
    prompts::warning(form, title, problem);
    return false;
}

bool post_document(QDialog* form, tarvo::Database& db, const tarvo::Localization& l10n, QLineEdit* number,
                   const QString& doc_type, const QString& document_key,
                   const std::function<void(const QString& doc_no)>& post)
{
    try {
        // No number means the posting was called off: the form stays open and nothing has been
        // started in the database. The call sits inside the try so that its database errors are
        // reported like those of the posting.
        const std::optional<QString> doc_no = settle_document_number(form, db, number, doc_type, l10n);
        if (!doc_no) {
            return false;
        }
        // The guard lives inside the try block, so it is destroyed before the handler shows its
        // message, and no transaction stays open while the user reads. commit() is inside too, so
        // a failing commit is reported as a failed save.
        tarvo::TransactionGuard transaction(db);
        post(*doc_no);
        transaction.commit();
    } catch (const tarvo::DatabaseError& error) {
        // The guard has rolled everything back by now.
        prompts::critical(form, l10n.get(QStringLiteral("error")),
                          l10n.get(QStringLiteral("error_saving")) + QStringLiteral(": ")
                              + (error.kind() == tarvo::ErrorKind::ForeignKey
                                     ? l10n.get(QStringLiteral("doc_refs_gone"))
                                     : tarvo::refusal_text(error, tarvo::Right::Post, l10n)));
        return false;
    }
    // The number says which document it was: the form is gone once this shows.
    status_note::show(form, l10n.get(QStringLiteral("doc_saved_message")).arg(l10n.get(document_key))
                                + QStringLiteral(" (") + number->text().trimmed() + QLatin1Char(')'));
    // Accepting comes last and only after the commit; PostingForms::run reads the accepted result
    // as a posted document.
    form->accept();
    return true;
}

}  // namespace posting_form
