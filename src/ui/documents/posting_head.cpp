#include "ui/documents/posting_head.h"

#include "core/base/localization.h"
#include "core/db/database.h"
#include "core/ledger/document_numbers.h"
#include "ui/documents/posting_form.h"
#include "ui/widgets/date_format.h"
#include "ui/widgets/prompts.h"

#include <QDate>
#include <QDateEdit>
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

Head add_head(QDialog* form, QVBoxLayout* layout, const QString& title, const QString& prefix, const QSize& size)
{
    form->setWindowTitle(title);
    form->setMinimumSize(700, 500);
    form->resize(size);
    form->setWindowFlags(form->windowFlags() | Qt::WindowMaximizeButtonHint);

    Head head;
    auto* group = new QGroupBox(QStringLiteral("Dokument"), form);
    auto* group_layout = new QFormLayout(group);
    head.number = new QLineEdit(tarvo::form_document_number(prefix), group);
    group_layout->addRow(QStringLiteral("Broj dokumenta:"), head.number);
    head.date = new QDateEdit(QDate::currentDate(), group);
    head.date->setDisplayFormat(DATE_EDIT_FORMAT);
    head.date->setCalendarPopup(true);
    group_layout->addRow(QStringLiteral("Datum:"), head.date);
    layout->addWidget(group);
    return head;
}

Foot add_foot(QDialog* form, QVBoxLayout* layout, const std::function<void()>& add_line,
              const std::function<void()>& save)
{
    auto* add_button = new QPushButton(QStringLiteral("Dodaj stavku"), form);
    add_button->setAutoDefault(false);
    QObject::connect(add_button, &QPushButton::clicked, form, add_line);
    layout->addWidget(add_button);

    Foot foot;
    layout->addWidget(new QLabel(QStringLiteral("Napomena:"), form));
    foot.note = new QPlainTextEdit(form);
    foot.note->setMaximumHeight(80);
    layout->addWidget(foot.note);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    foot.save = new QPushButton(QStringLiteral("Sačuvaj"), form);
    foot.save->setAutoDefault(false);
    QObject::connect(foot.save, &QPushButton::clicked, form, save);
    buttons->addWidget(foot.save);
    auto* cancel_button = new QPushButton(QStringLiteral("Otkaži"), form);
    cancel_button->setAutoDefault(false);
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
        const std::optional<QString> doc_no = settle_document_number(form, db, number, doc_type);
        if (!doc_no) {
            return false;
        }
        tarvo::TransactionGuard transaction(db);
        post(*doc_no);
        transaction.commit();
    } catch (const tarvo::DatabaseError& error) {
        // The guard has rolled everything back by now.
        prompts::critical(form, l10n.get(QStringLiteral("error")),
                          l10n.get(QStringLiteral("error_saving")) + QStringLiteral(": ") + error.message());
        return false;
    }
    prompts::information(form, l10n.get(QStringLiteral("success")),
                         l10n.get(document_key) + QStringLiteral(" je ")
                             + l10n.get(QStringLiteral("saved_successfully")) + QStringLiteral("!"));
    form->accept();
    return true;
}

}  // namespace posting_form
