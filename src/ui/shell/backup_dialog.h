#pragma once
// Manual backup, the automatic backup settings, and restore from a chosen backup file.

#include "core/db/backup_restore.h"

#include <QDialog>

class QCheckBox;
class QPushButton;
class QSpinBox;
class QTextEdit;

namespace tarvo {
class Database;
}

class BackupDialog : public QDialog {
    Q_OBJECT
public:
    // Works on the file of `db` and, for a restore, on its connection.
    BackupDialog(QWidget* parent, tarvo::Database& db);

    void create_manual_backup();
    void save_backup_settings();
    void restore_from_backup();
    void refresh_backup_list();

    // True once a backup was restored: whatever the program shows came from the old file.
    bool restored() const { return restored_; }

    const tarvo::BackupRestoreManager& manager() const { return manager_; }
    QPushButton* backup_button() const { return backup_button_; }
    QCheckBox* auto_backup_check() const { return auto_check_; }
    QSpinBox* interval_spin() const { return interval_spin_; }
    QPushButton* save_settings_button() const { return save_settings_button_; }
    QPushButton* restore_button() const { return restore_button_; }
    QTextEdit* backup_list() const { return backup_list_; }
    QPushButton* refresh_button() const { return refresh_button_; }
    QPushButton* close_button() const { return close_button_; }

    static QString backup_list_text(const std::vector<tarvo::BackupEntry>& entries);

private:
    void load_backup_settings();

    tarvo::Database& db_;
    tarvo::BackupRestoreManager manager_;
    bool restored_ = false;
    QPushButton* backup_button_ = nullptr;
    QCheckBox* auto_check_ = nullptr;
    QSpinBox* interval_spin_ = nullptr;
    QPushButton* save_settings_button_ = nullptr;
    QPushButton* restore_button_ = nullptr;
    QTextEdit* backup_list_ = nullptr;
    QPushButton* refresh_button_ = nullptr;
    QPushButton* close_button_ = nullptr;
};
