/*
 * Lets the user take a backup by hand, switch the automatic one on or off, and restore the
 * database from a file. Copying, restoring and listing go through manager_, which is built from
 * the path and the open database, while the switch is a stored setting read and written through
 * db_. The constructor builds the widgets, then fills the list and the check box. Copy and restore
 * report their progress through a callback, and database errors end in a message box with the
 * dialog still open.
 */
#include "ui/shell/backup_dialog.h"
#include "core/base/console.h"
#include "core/base/failure_words.h"
#include "core/base/rights.h"

#include "core/base/localization.h"
#include "core/db/auto_backup.h"
#include "core/db/database.h"
#include "core/db/settings.h"
#include "core/storage/server_location.h"
#include "core/storage/storage_connection.h"
#include "ui/widgets/prompts.h"
#include "ui/widgets/work_progress.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// Built on first use and kept until the program ends, so the reference stays valid for every
// dialog opened without a localization of its own.
const tarvo::Localization& serbian()
{
    static const tarvo::Localization texts(QStringLiteral("sr"));
    return texts;
}

}  // namespace

BackupDialog::BackupDialog(tarvo::Database& db, QWidget* parent) : BackupDialog(db, serbian(), parent)
{
}

BackupDialog::BackupDialog(tarvo::Database& db, const tarvo::Localization& l10n, QWidget* parent)
    : QDialog(parent), db_(db), l10n_(l10n), manager_(db.path(), &db)
{
    const auto text = [this](const char* key) { return l10n_.get(QLatin1String(key)); };
    setWindowTitle(text("shell_backup_restore"));
    setMinimumWidth(600);
    setModal(true);
    auto* layout = new QVBoxLayout(this);

    auto* create_group = new QGroupBox(text("shell_backup_create_group"), this);
    auto* create_layout = new QVBoxLayout(create_group);
    backup_button_ = new QPushButton(text("shell_backup_manual"), create_group);
    connect(backup_button_, &QPushButton::clicked, this, &BackupDialog::create_manual_backup);
    create_layout->addWidget(backup_button_);
    auto* auto_row = new QHBoxLayout();
    auto_row->addWidget(new QLabel(text("shell_backup_auto") + QLatin1Char(':'), create_group));
    auto_check_ = new QCheckBox(text("shell_backup_auto_enable"), create_group);
    auto_row->addWidget(auto_check_);
    auto_row->addStretch();
    create_layout->addLayout(auto_row);
    // Set before load_backup_settings runs: if the setting was never stored or cannot be read, the
    // box stays ticked.
    auto_check_->setChecked(true);  // on unless switched off
    auto_rule_label_ = new QLabel(
        l10n_.get(QStringLiteral("auto_backup_rule")).arg(tarvo::AUTO_BACKUP_AGE_HOURS).arg(tarvo::AUTO_BACKUPS_KEPT),
        create_group);
    auto_rule_label_->setWordWrap(true);
    create_layout->addWidget(auto_rule_label_);
    last_auto_label_ = new QLabel(create_group);
    last_auto_label_->setWordWrap(true);
    last_auto_label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    create_layout->addWidget(last_auto_label_);
    auto_error_label_ = new QLabel(create_group);
    auto_error_label_->setWordWrap(true);
    auto_error_label_->setStyleSheet(QStringLiteral("color: #c0392b;"));
    auto_error_label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Takes no room until set_auto_backup_error brings a text.
    auto_error_label_->hide();
    create_layout->addWidget(auto_error_label_);
    save_settings_button_ = new QPushButton(text("shell_save_settings"), create_group);
    connect(save_settings_button_, &QPushButton::clicked, this, &BackupDialog::save_backup_settings);
    create_layout->addWidget(save_settings_button_);
    layout->addWidget(create_group);

    auto* restore_group = new QGroupBox(text("shell_backup_restore_group"), this);
    auto* restore_layout = new QVBoxLayout(restore_group);
    restore_button_ = new QPushButton(text("shell_backup_load"), restore_group);
    connect(restore_button_, &QPushButton::clicked, this, &BackupDialog::restore_from_backup);
    restore_layout->addWidget(restore_button_);
    restore_layout->addWidget(new QLabel(text("shell_backups_available") + QLatin1Char(':'), restore_group));
    backup_list_ = new QTextEdit(restore_group);
    backup_list_->setReadOnly(true);
    backup_list_->setMaximumHeight(150);
    restore_layout->addWidget(backup_list_);
    refresh_button_ = new QPushButton(text("shell_refresh_list"), restore_group);
    connect(refresh_button_, &QPushButton::clicked, this, &BackupDialog::refresh_backup_list);
    restore_layout->addWidget(refresh_button_);
    layout->addWidget(restore_group);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    close_button_ = new QPushButton(text("close"), this);
    connect(close_button_, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(close_button_);
    layout->addLayout(buttons);

    // Both calls write to widgets created above, so they stay at the end of the constructor.
    refresh_backup_list();
    load_backup_settings();
}

// Works from its arguments alone and touches no widget. Each entry becomes a name line, two
// indented lines with creation time and size, and a blank line; an empty list gives a single
// sentence instead of the heading.
QString BackupDialog::backup_list_text(const std::vector<tarvo::BackupEntry>& entries, const tarvo::Localization& l10n)
{
    if (entries.empty()) {
        return l10n.get(QStringLiteral("shell_no_backups"));
    }
    QString text = l10n.get(QStringLiteral("shell_backups_available")) + QStringLiteral(":\n\n");
    for (const tarvo::BackupEntry& entry : entries) {
        text += entry.name + QLatin1Char('\n');
        text += QStringLiteral("  ")
                + l10n.get(QStringLiteral("shell_backup_created_on"))
                      .arg(entry.created.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                + QLatin1Char('\n');
        // Bytes are divided by 1048576 and shown with two decimals: 1572864 bytes read 1.50, and a
        // file of 1000 bytes reads 0.00.
        text += QStringLiteral("  ")
                + l10n.get(QStringLiteral("shell_backup_size"))
                      .arg(QString::number(static_cast<double>(entry.size) / 1048576.0, 'f', 2))
                + QStringLiteral("\n\n");
    }
    return text;
}

// Updates the automatic-backup line together with the list, so the two do not drift apart after a
// manual backup or a click on refresh.
void BackupDialog::refresh_backup_list()
{
    backup_list_->setPlainText(backup_list_text(manager_.list_backups(), l10n_));
    show_last_auto_backup();
}

void BackupDialog::show_last_auto_backup()
{
    const std::vector<tarvo::AutoBackupFile> automatic =
        tarvo::list_auto_backups(manager_.backup_dir(), tarvo::auto_backup_file_prefix(manager_.db_path()));
    // front() on an empty vector is undefined, so this case has to return first.
    if (automatic.empty()) {
        last_auto_label_->setText(l10n_.get(QStringLiteral("no_auto_backup")));
        return;
    }
    // Takes the first entry as the latest, which relies on list_auto_backups returning the newest
    // first.
    const tarvo::AutoBackupFile& last = automatic.front();
    // Time and path go into one arg() call, so a percent sequence in the path, such as "%1", is
    // not taken for a placeholder.
    last_auto_label_->setText(
        l10n_.get(QStringLiteral("last_auto_backup"))
            .arg(last.taken.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), QDir::toNativeSeparators(last.path)));
}

// An empty error, as AutoBackupScheduler::last_error holds after a successful backup, clears the
// label and hides it; any other text is put into the failure sentence and shown.
void BackupDialog::set_auto_backup_error(const QString& error)
{
    auto_error_label_->setText(error.isEmpty() ? QString()
                                               : l10n_.get(QStringLiteral("auto_backup_failed")).arg(error));
    auto_error_label_->setVisible(!error.isEmpty());
}

void BackupDialog::load_backup_settings()
{
    try {
        const QHash<QString, QString> settings = tarvo::get_all_settings(db_);
        for (auto it = settings.cbegin(); it != settings.cend(); ++it) {
            // Keys without this prefix never reach the comparison below, so a setting to be read
            // here must have a name that begins with it.
            if (!it.key().startsWith(QLatin1String("backup_"))) {
                continue;
            }
            if (it.key() == tarvo::SETTING_BACKUP_AUTO_ENABLED) {
                // Only the exact text "0" switches the box off; "1", an empty value or anything
                // else leaves it on. save_backup_settings writes "1" or "0".
                auto_check_->setChecked(it.value() != QLatin1String("0"));
            }
        }
    } catch (const tarvo::DatabaseError& error) {
        // Unreadable settings leave the box as it starts: on.
        tarvo::console_line(QStringLiteral("Error reading the backup settings: ") + error.message());
    }
}

void BackupDialog::create_manual_backup()
{
    // A database on a server has no local file to look for, so the existence check applies only to
    // file locations.
    if (!tarvo::is_server_location(manager_.db_path()) && !QFileInfo::exists(manager_.db_path())) {
        prompts::warning(this, l10n_.get(QStringLiteral("warning")),
                         l10n_.get(QStringLiteral("shell_backup_no_database")));
        return;
    }
    try {
        QString path;
        {
            // The inner block ends the progress display before a message box opens, both on
            // success and when create_backup throws. The path is declared outside it because the
            // success message needs it.
            WorkProgress progress(this, l10n_.get(QStringLiteral("shell_backup_creating")));
            path = manager_.create_backup(QString(), [&](qint64 done, qint64 total) { progress.update(done, total); });
        }
        prompts::information(this, l10n_.get(QStringLiteral("success")),
                             l10n_.get(QStringLiteral("shell_backup_created")).arg(path));
        // Brings the new backup into the list.
        refresh_backup_list();
    } catch (const tarvo::DatabaseError& e) {
        prompts::critical(this, l10n_.get(QStringLiteral("error")),
                          l10n_.get(QStringLiteral("shell_backup_create_failed"))
                              .arg(tarvo::failure_words(e, l10n_), tarvo::shown_location(manager_.db_path())));
    }
}

// The check box has no effect on the stored setting until this runs; closing the dialog without
// saving drops the change. The setting is what counts for later checks, not the state of the box.
void BackupDialog::save_backup_settings()
{
    try {
        tarvo::TransactionGuard transaction(db_);
        tarvo::set_setting(db_, tarvo::SETTING_BACKUP_AUTO_ENABLED,
                           auto_check_->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
        // Committed before the message box, so the transaction is not held open while the user
        // reads it, and a commit that throws goes to the error branch without reporting success.
        transaction.commit();
        prompts::information(this, l10n_.get(QStringLiteral("success")),
                             l10n_.get(QStringLiteral("shell_settings_saved")));
    } catch (const tarvo::DatabaseError& e) {
        prompts::critical(this, l10n_.get(QStringLiteral("error")),
                          l10n_.get(QStringLiteral("error_saving")) + QStringLiteral(":\n")
                              + tarvo::refusal_text(e, tarvo::Right::Administer, l10n_));
    }
}

// Nothing is touched until a file has been chosen and the question confirmed; leaving at either
// step returns silently. The file dialog starts in the backup folder, but a file from elsewhere
// can be picked.
void BackupDialog::restore_from_backup()
{
    const QString path =
        prompts::open_file_name(this, l10n_.get(QStringLiteral("shell_choose_backup_file")), manager_.backup_dir(),
                                l10n_.get(QStringLiteral("shell_database_files")) + QStringLiteral(" (*.db);;")
                                    + l10n_.get(QStringLiteral("shell_all_files")) + QStringLiteral(" (*.*)"));
    if (path.isEmpty()) {
        return;
    }
    const bool confirmed = prompts::question(this, l10n_.get(QStringLiteral("confirm")),
                                             l10n_.get(QStringLiteral("shell_restore_question")), false);
    if (!confirmed) {
        return;
    }
    try {
        {
            WorkProgress progress(this, l10n_.get(QStringLiteral("shell_restoring")));
            manager_.restore_backup(path, [&](qint64 done, qint64 total) { progress.update(done, total); });
        }
        // Set only once restore_backup has returned without throwing. The dialog's result cannot
        // tell a restore from a plain close, because the Close button ends in accept() too; this
        // flag can.
        restored_ = true;
        prompts::information(this, l10n_.get(QStringLiteral("success")),
                             l10n_.get(QStringLiteral("shell_restore_done")));
        // Closes the dialog after a restore; after a failure it stays open, so another file can be
        // tried.
        accept();
    } catch (const tarvo::DatabaseError& e) {
        prompts::critical(this, l10n_.get(QStringLiteral("error")),
                          l10n_.get(QStringLiteral("shell_restore_failed"))
                              .arg(tarvo::refusal_text(e, tarvo::Right::Administer, l10n_)));
    }
}
