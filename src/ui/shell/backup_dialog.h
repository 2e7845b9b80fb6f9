#pragma once
// Manual backup, the automatic backup (on or off, when and where the last one was taken, why the
// last one failed), and restore from a chosen backup file.

#include "core/base/localization.h"
#include "core/db/backup_restore.h"

#include <QDialog>

class QCheckBox;
class QPushButton;
class QLabel;
class QTextEdit;

namespace tarvo {
class Database;
}  // namespace tarvo

class BackupDialog : public QDialog {
    Q_OBJECT
public:
    // Works on the file of `db` and, for a restore, on its connection; texts in the language of
    // `l10n` (Serbian without one).
    BackupDialog(tarvo::Database& db, QWidget* parent = nullptr);
    BackupDialog(tarvo::Database& db, const tarvo::Localization& l10n, QWidget* parent = nullptr);

    void create_manual_backup();
    void save_backup_settings();
    void restore_from_backup();
    void refresh_backup_list();
    // Shows why the last automatic backup failed; an empty text hides the line.
    void set_auto_backup_error(const QString& error);

    // True once a backup was restored: whatever the program shows came from the old file.
    bool restored() const { return restored_; }

    const tarvo::BackupRestoreManager& manager() const { return manager_; }
    QPushButton* backup_button() const { return backup_button_; }
    QCheckBox* auto_backup_check() const { return auto_check_; }
    QLabel* auto_backup_rule_label() const { return auto_rule_label_; }
    QLabel* last_auto_backup_label() const { return last_auto_label_; }
    QLabel* auto_backup_error_label() const { return auto_error_label_; }
    QPushButton* save_settings_button() const { return save_settings_button_; }
    QPushButton* restore_button() const { return restore_button_; }
    QTextEdit* backup_list() const { return backup_list_; }
    QPushButton* refresh_button() const { return refresh_button_; }
    QPushButton* close_button() const { return close_button_; }

    // The list of backups as the dialog shows it, in the language of `l10n`.
    static QString backup_list_text(const std::vector<tarvo::BackupEntry>& entries,
                                    const tarvo::Localization& l10n = tarvo::Localization());

private:
    void load_backup_settings();

    void show_last_auto_backup();

    tarvo::Database& db_;
    const tarvo::Localization& l10n_;
    tarvo::BackupRestoreManager manager_;
    bool restored_ = false;
    QPushButton* backup_button_ = nullptr;
    QCheckBox* auto_check_ = nullptr;
    QLabel* auto_rule_label_ = nullptr;
    QLabel* last_auto_label_ = nullptr;
    QLabel* auto_error_label_ = nullptr;
    QPushButton* save_settings_button_ = nullptr;
    QPushButton* restore_button_ = nullptr;
    QTextEdit* backup_list_ = nullptr;
    QPushButton* refresh_button_ = nullptr;
    QPushButton* close_button_ = nullptr;
};
