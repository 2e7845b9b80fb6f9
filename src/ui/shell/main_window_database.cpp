// The window's part in choosing the database: a server connected to from the settings, or the
// own file again, and the names of the open one in the title and the status bar.

#include "core/base/failure_words.h"
#include "core/db/data_changes.h"
#include "core/db/database.h"
#include "core/storage/server_location.h"
#include "core/storage/storage_connection.h"
#include "ui/shell/auto_backup_scheduler.h"
#include "ui/shell/main_window.h"
#include "ui/shell/server_connect_dialog.h"
#include "ui/widgets/prompts.h"
#include "ui/widgets/view_state.h"

#include <QLabel>
#include <QStatusBar>
#include <QTimer>

namespace {

// The database the window worked on before a switch: its views are deleted by the event loop,
// after this moment, so the connection they were built on stays until they are gone.
class RetiredDatabase : public QObject {
public:
    RetiredDatabase(std::unique_ptr<tarvo::Database> db, QObject* parent) : QObject(parent), db_(std::move(db)) {}
    ~RetiredDatabase() override { db_->close(); }

private:
    std::unique_ptr<tarvo::Database> db_;
};

}  // namespace

void MainWindow::set_database_choice(const QString& own_file, const QString& store)
{
    own_file_ = own_file;
    choice_store_ = store;
}

void MainWindow::open_server_dialog()
{
    ServerConnectDialog dialog(localization_, database_->path(), own_file_, choice_store_, this);
    if (run_dialog(dialog) != QDialog::Accepted || dialog.chosen_location() == database_->path()) {
        return;
    }
    switch_database(dialog.chosen_location());
}

bool MainWindow::switch_database(const QString& location)
{
    std::unique_ptr<tarvo::Database> opened;
    try {
        opened = std::make_unique<tarvo::Database>(location);
    } catch (const tarvo::DatabaseError& error) {
        prompts::critical(this, localization_.get(QStringLiteral("error")),
                          localization_.get(QStringLiteral("shell_database_open_failed"))
                              .arg(tarvo::shown_location(location), tarvo::failure_words(error, localization_)));
        return false;
    }
    auto_backup_->timer()->stop();
    if (database_->is_open()) {
        view_state::save(*database_, this);
    }
    auto* retired = new RetiredDatabase(std::move(database_), this);
    database_ = std::move(opened);
    rebuild_after_restore();
    view_state::restore(*database_, this);
    database_->change_events().watch_others();
    retired->deleteLater();
    return true;
}

void MainWindow::show_open_database()
{
    const QString shown = tarvo::shown_location(database_->path());
    const bool on_server = tarvo::is_server_location(database_->path());
    QString title = tarvo::APP_NAME + QStringLiteral(" v") + tarvo::APP_VERSION;
    if (on_server) {
        title += QStringLiteral(" — ") + shown;
    }
    setWindowTitle(title);
    if (database_status_ == nullptr) {
        database_status_ = new QLabel(statusBar());
        database_status_->setObjectName(QStringLiteral("database_status"));
        statusBar()->addPermanentWidget(database_status_);
    }
    database_status_->setText((on_server ? QStringLiteral("🌐 ") : QStringLiteral("🗄️ ")) + shown);
    database_status_->setToolTip(
        localization_.get(on_server ? QStringLiteral("server_open_server") : QStringLiteral("server_open_file"))
            .arg(shown));
}
