/*
 * Lets the user pick a server database or return to the own file. Testing and connecting both take
 * the address from typed_server and try it with check_server_connection. A choice is first stored
 * through remember_database, then put in chosen_, then accepted, so a failure on the way leaves
 * the dialog open for another try. The window's database is not touched here: the caller reads
 * chosen_location after acceptance and switches.
 */
#include "ui/shell/server_connect_dialog.h"

#include "core/base/failure_words.h"
#include "core/base/localization.h"
#include "core/db/remembered_database.h"
#include "core/db/server_init.h"
#include "core/storage/server_location.h"
#include "core/storage/storage_connection.h"
#include "ui/widgets/prompts.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A server far away may take seconds to answer.
class WaitCursor {
public:
    // Qt stacks override cursors, so one set needs exactly one restore. The destructor gives it
    // even when the check throws.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    // A copy would restore the cursor a second time.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

// The localization is kept by reference and must outlive the dialog. The open location serves only
// to fill the widgets and is not kept.
ServerConnectDialog::ServerConnectDialog(const tarvo::Localization& l10n, const QString& open_location,
                                         const QString& own_file, const QString& store, QWidget* parent)
    : QDialog(parent), l10n_(l10n), own_file_(own_file), store_(store)
{
    const auto text = [this](const char* key) { return l10n_.get(QLatin1String(key)); };
    setWindowTitle(text("server_dialog_title"));
    auto* layout = new QVBoxLayout(this);
    const bool on_server = tarvo::is_server_location(open_location);
    auto* open_label = new QLabel(
        text(on_server ? "server_open_server" : "server_open_file").arg(tarvo::shown_location(open_location)), this);
    open_label->setWordWrap(true);
    layout->addWidget(open_label);

    layout->addWidget(new QLabel(text("server_uri_label"), this));
    uri_edit_ = new QLineEdit(this);
    uri_edit_->setObjectName(QStringLiteral("server_uri_edit"));
    uri_edit_->setPlaceholderText(text("server_uri_example"));
    // The address of an open server comes back without its password, so connecting with the field
    // unchanged sends none in the address. With the file open, the field offers the server
    // remembered for the next start, if there is one.
    uri_edit_->setText(on_server ? tarvo::location_without_password(open_location)
                                 : tarvo::remembered_database(store_));
    uri_edit_->setMinimumWidth(460);
    layout->addWidget(uri_edit_);
    auto* note = new QLabel(text("server_password_note"), this);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: #555;"));
    layout->addWidget(note);

    auto* buttons = new QHBoxLayout();
    test_button_ = new QPushButton(text("server_test_button"), this);
    connect_button_ = new QPushButton(text("server_connect"), this);
    connect_button_->setDefault(true);
    use_file_button_ = new QPushButton(text("server_use_file_button"), this);
    // Back to the file only from a server, or to forget a server remembered for the next start.
    use_file_button_->setEnabled(on_server || !tarvo::remembered_database(store_).isEmpty());
    auto* cancel_button = new QPushButton(text("cancel"), this);
    buttons->addWidget(test_button_);
    buttons->addWidget(connect_button_);
    buttons->addStretch();
    buttons->addWidget(use_file_button_);
    buttons->addWidget(cancel_button);
    layout->addLayout(buttons);

    connect(test_button_, &QPushButton::clicked, this, &ServerConnectDialog::test_connection);
    connect(connect_button_, &QPushButton::clicked, this, &ServerConnectDialog::connect_to_server);
    connect(use_file_button_, &QPushButton::clicked, this, &ServerConnectDialog::use_own_file);
    connect(cancel_button, &QPushButton::clicked, this, &QDialog::reject);
}

void ServerConnectDialog::report_unreachable(const tarvo::DatabaseError& error)
{
    // The server's own words (a refused password, a host not found) go under the program's.
    const QString words = tarvo::failure_words(error, l10n_);
    // When failure_words has nothing better than the error's own message, the detail stays empty,
    // so the same text is not shown twice.
    prompts::critical(this, l10n_.get(QStringLiteral("error")),
                      l10n_.get(QStringLiteral("server_test_failed")).arg(words),
                      words == error.message() ? QString() : error.message());
}

// The warning is shown here, so callers just stop on an empty result. Spaces around a pasted
// address are cut off before the check.
QString ServerConnectDialog::typed_server()
{
    const QString location = uri_edit_->text().trimmed();
    if (!tarvo::is_server_location(location)) {
        prompts::warning(this, l10n_.get(QStringLiteral("warning")), l10n_.get(QStringLiteral("server_uri_needed")));
        return QString();
    }
    return location;
}

void ServerConnectDialog::test_connection()
{
    const QString location = typed_server();
    if (location.isEmpty()) {
        return;
    }
    QString user;
    try {
        // The cursor lives only as long as the try block, so it is back to normal before either
        // prompt opens.
        const WaitCursor waiting;
        user = tarvo::check_server_connection(location);
    } catch (const tarvo::DatabaseError& error) {
        report_unreachable(error);
        return;
    }
    prompts::information(this, l10n_.get(QStringLiteral("success")),
                         l10n_.get(QStringLiteral("server_test_ok")).arg(user));
}

// The address is checked again even after a successful test, since the field may have been edited
// in between or the test skipped.
void ServerConnectDialog::connect_to_server()
{
    const QString location = typed_server();
    if (location.isEmpty()) {
        return;
    }
    try {
        const WaitCursor waiting;
        tarvo::check_server_connection(location);
    } catch (const tarvo::DatabaseError& error) {
        report_unreachable(error);
        return;
    }
    try {
        // Storing comes before accept(), so the window does not switch to a server that could not
        // be remembered.
        tarvo::remember_database(location, store_);
    } catch (const tarvo::DatabaseError& error) {
        prompts::critical(this, l10n_.get(QStringLiteral("error")), tarvo::failure_words(error, l10n_));
        return;
    }
    // The notice concerns the stored choice only: chosen_ below still carries the password as
    // typed, and this session connects with it.
    if (tarvo::location_has_password(location)) {
        prompts::information(this, l10n_.get(QStringLiteral("server_dialog_title")),
                             l10n_.get(QStringLiteral("server_password_dropped")),
                             l10n_.get(QStringLiteral("server_password_note")));
    }
    chosen_ = location;
    accept();
}

void ServerConnectDialog::use_own_file()
{
    try {
        // An empty location stands for no remembered server, which is also how the constructor
        // reads it when it enables this button.
        tarvo::remember_database(QString(), store_);
    } catch (const tarvo::DatabaseError& error) {
        prompts::critical(this, l10n_.get(QStringLiteral("error")), tarvo::failure_words(error, l10n_));
        return;
    }
    // If the window already has this file open, open_server_dialog sees the same path and does not
    // switch, so only the remembered server is dropped.
    chosen_ = own_file_;
    accept();
}
