#pragma once
// The settings view: the system currency, the company printed on delivery notes, whether saved
// PDFs are opened, the database open and the way to a server, the way to backup and restore, and
// the full reset.
// A language switch relabels it through retranslate_ui.

#include <QStringList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
namespace tarvo {
class Database;
class Localization;
}  // namespace tarvo

class SettingsView : public QWidget {
    Q_OBJECT
public:
    SettingsView(tarvo::Database& db, tarvo::Localization& l10n, QWidget* parent = nullptr);

    // The stored system currency, "RSD" when none is stored or it cannot be read.
    QString get_system_currency() const;
    void load_system_settings();
    void save_system_settings();
    void open_backup_dialog();
    // Texts built from text keys, in the current language.
    void retranslate_ui();

    QComboBox* currency_combo() const { return currency_combo_; }
    // Mirrors the language choice of the top bar.
    QComboBox* language_combo() const { return language_combo_; }
    QPushButton* save_button() const { return save_button_; }
    // The company printed on delivery notes, and whether saved PDFs are opened.
    QLineEdit* company_name_edit() const { return company_name_edit_; }
    QLineEdit* company_address_edit() const { return company_address_edit_; }
    QLineEdit* company_pib_edit() const { return company_pib_edit_; }
    QCheckBox* open_pdf_check() const { return open_pdf_check_; }
    QPushButton* backup_button() const { return backup_button_; }
    // Names the database open; the button asks for the dialog that connects to a server.
    QLabel* database_label() const { return database_label_; }
    QPushButton* server_button() const { return server_button_; }
    QPushButton* reset_button() const { return reset_button_; }

signals:
    // The system currency was saved; the key figures shown in it are out of date.
    void system_currency_saved();
    void backup_dialog_requested();
    void server_dialog_requested();
    // The reset button was pressed; the questions and the reset happen above the view.
    void reset_requested();

private:
    // The values of the fields, in a form to tell whether the user changed them since the load.
    QStringList shown_values() const;
    void follow_change();

    tarvo::Database& db_;
    tarvo::Localization& l10n_;
    QLabel* title_label_ = nullptr;
    QGroupBox* system_group_ = nullptr;
    QLabel* language_label_ = nullptr;
    QLabel* currency_label_ = nullptr;
    QLabel* company_name_label_ = nullptr;
    QLabel* company_address_label_ = nullptr;
    QLabel* company_pib_label_ = nullptr;
    QGroupBox* database_group_ = nullptr;
    QLabel* database_label_ = nullptr;
    QPushButton* server_button_ = nullptr;
    QGroupBox* backup_group_ = nullptr;
    QGroupBox* reset_group_ = nullptr;
    QLabel* reset_warning_label_ = nullptr;
    QComboBox* currency_combo_ = nullptr;
    QComboBox* language_combo_ = nullptr;
    QPushButton* save_button_ = nullptr;
    QLineEdit* company_name_edit_ = nullptr;
    QLineEdit* company_address_edit_ = nullptr;
    QLineEdit* company_pib_edit_ = nullptr;
    QCheckBox* open_pdf_check_ = nullptr;
    QPushButton* backup_button_ = nullptr;
    QPushButton* reset_button_ = nullptr;
    QStringList loaded_values_;
};
