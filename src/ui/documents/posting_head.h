#pragma once
// The head the entry, exit and transfer forms share: the window, the "Dokument" group with the
// number and date, refusing what the core checks find, and posting under a settled number.

#include <QString>
#include <functional>

class DateField;
class QDialog;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSize;
class QVBoxLayout;
class QWidget;

namespace tarvo {
class Database;
class Localization;
}  // namespace tarvo

namespace posting_form {

struct Head {
    QLineEdit* number = nullptr;
    DateField* date = nullptr;
};

// Titles the form, opens it at `size` (never smaller than 700 x 500) with a maximize button, and
// adds the "Dokument" group: the number proposed as `prefix` and the current date and time, and
// today's date.
Head add_head(QDialog* form, QVBoxLayout* layout, const QString& title, const QString& prefix, const QSize& size,
              const tarvo::Localization& l10n);

struct Foot {
    QPlainTextEdit* note = nullptr;
    QPushButton* save = nullptr;
    QPushButton* add = nullptr;  // "Dodaj stavku"
};

// Adds what follows the lines table in every form: the "Dodaj stavku" button, the note, and the
// "Sačuvaj" / "Otkaži" row. Enter in a line never saves (the lines table keeps it); elsewhere it
// does what "Sačuvaj" does. Tab leaves the note.
Foot add_foot(QDialog* form, QVBoxLayout* layout, const std::function<void()>& add_line,
              const std::function<void()>& save, const tarvo::Localization& l10n);

// Shows the problem the core checks found as a warning; true when there is none.
bool passes_checks(QWidget* form, const QString& title, const QString& problem);

// Settles the number, runs `post` with it in one transaction and reports the outcome: a failure as
// `error_saving` with the message (everything rolled back), success as doc_saved_message with
// the text of `document_key` in the status bar, after which the form is accepted. True when posted.
bool post_document(QDialog* form, tarvo::Database& db, const tarvo::Localization& l10n, QLineEdit* number,
                   const QString& doc_type, const QString& document_key,
                   const std::function<void(const QString& doc_no)>& post);

}  // namespace posting_form
