/*
 * Builds the settings page and saves the currency, the company fields and the PDF switch. Those
 * are read from the database by load_system_settings and written together by the save button. The
 * language list is only filled here and its choice is handled by the window, while the server,
 * backup and reset buttons just emit signals. loaded_values_ remembers the fields as last read,
 * which lets follow_change tell an untouched page from one being edited. Texts come from
 * retranslate_ui, so the widgets stay blank until the constructor calls it at its end.
 */
#include "ui/shell/settings_view.h"

#include "core/base/config.h"
#include "core/base/console.h"
#include "core/base/rights.h"
#include "core/db/database.h"
#include "core/base/localization.h"
#include "core/db/settings.h"
#include "core/storage/server_location.h"
#include "core/storage/storage_connection.h"
#include "ui/widgets/data_follower.h"
#include "ui/widgets/pdf_viewer.h"
#include "ui/widgets/prompts.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// The common minimum width lines up the fields of separate rows. The text is left to
// retranslate_ui.
QLabel* row_label(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setStyleSheet(QStringLiteral("font-weight: bold;"));
    label->setMinimumWidth(150);
    return label;
}

}  // namespace

SettingsView::SettingsView(tarvo::Database& db, tarvo::Localization& l10n, QWidget* parent)
    : QWidget(parent), db_(db), l10n_(l10n)
{
    // The page scrolls in a window lower than its groups, so the window still fits a laptop.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // The page takes the width of the view. With the horizontal bar off, a page keeping its own
    // size could be cut off at the side with no way to reach the rest.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);
    auto* page = new QWidget(scroll);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(15);

    // The groups and this title start as children of the view, but adding them to the layout of
    // the page makes them children of the page, so they scroll with it.
    title_label_ = new QLabel(this);
    title_label_->setStyleSheet(QStringLiteral("font-size: 24px; font-weight: bold; padding: 10px;"));
    layout->addWidget(title_label_);

    system_group_ = new QGroupBox(this);
    auto* system_layout = new QVBoxLayout(system_group_);
    system_layout->setSpacing(10);

    auto* language_row = new QHBoxLayout();
    language_label_ = row_label(system_group_);
    language_row->addWidget(language_label_);
    language_combo_ = new QComboBox(system_group_);
    language_combo_->setObjectName(QStringLiteral("settings_language_combo"));
    // The window sets this combo by the index chosen in the top bar, so both lists must hold the
    // languages in the same order. The code goes in as item data.
    for (const tarvo::CodeName& language : tarvo::LANGUAGES) {
        language_combo_->addItem(QString::fromUtf8(language.name), QString::fromLatin1(language.code));
    }
    language_row->addWidget(language_combo_);
    language_row->addStretch();
    system_layout->addLayout(language_row);

    auto* currency_row = new QHBoxLayout();
    currency_label_ = row_label(system_group_);
    currency_row->addWidget(currency_label_);
    currency_combo_ = new QComboBox(system_group_);
    currency_combo_->setObjectName(QStringLiteral("settings_currency_combo"));
    for (const tarvo::CodeName& currency : tarvo::CURRENCIES) {
        // The text stays empty because it depends on the language. retranslate_ui fills it in from
        // the code kept as item data, which is also what gets saved.
        currency_combo_->addItem(QString(), QString::fromLatin1(currency.code));
    }
    currency_row->addWidget(currency_combo_);
    currency_row->addStretch();
    system_layout->addLayout(currency_row);
    // The company printed at the top of delivery notes, and what happens to a saved PDF.
    auto* company_form = new QFormLayout();
    company_name_edit_ = new QLineEdit(system_group_);
    company_address_edit_ = new QLineEdit(system_group_);
    company_pib_edit_ = new QLineEdit(system_group_);
    company_name_label_ = row_label(system_group_);
    company_address_label_ = row_label(system_group_);
    company_pib_label_ = row_label(system_group_);
    company_form->addRow(company_name_label_, company_name_edit_);
    company_form->addRow(company_address_label_, company_address_edit_);
    company_form->addRow(company_pib_label_, company_pib_edit_);
    system_layout->addLayout(company_form);
    open_pdf_check_ = new QCheckBox(system_group_);
    system_layout->addWidget(open_pdf_check_);
    // A new choice takes effect only when saved.
    load_system_settings();
    // Made after the first load, so a change reported later is compared with fields that have
    // already been read.
    new DataFollower(db.change_events(), {tarvo::DataSubject::Settings}, this,
                     [this](const tarvo::DataChange&) { follow_change(); });

    save_button_ = new QPushButton(system_group_);
    save_button_->setStyleSheet(QStringLiteral("padding: 8px; font-size: 12px;"));
    connect(save_button_, &QPushButton::clicked, this, &SettingsView::save_system_settings);
    system_layout->addWidget(save_button_);
    layout->addWidget(system_group_);

    database_group_ = new QGroupBox(this);
    auto* database_layout = new QVBoxLayout(database_group_);
    database_label_ = new QLabel(database_group_);
    database_label_->setWordWrap(true);
    // Lets the user copy the shown location.
    database_label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    database_layout->addWidget(database_label_);
    server_button_ = new QPushButton(database_group_);
    server_button_->setObjectName(QStringLiteral("settings_server_button"));
    server_button_->setStyleSheet(QStringLiteral("padding: 10px; font-size: 14px;"));
    // The signal only asks. The window runs the dialog and switches the database, so this page
    // never changes the connection it works on.
    connect(server_button_, &QPushButton::clicked, this, [this] { emit server_dialog_requested(); });
    database_layout->addWidget(server_button_);
    layout->addWidget(database_group_);

    backup_group_ = new QGroupBox(this);
    auto* backup_layout = new QVBoxLayout(backup_group_);
    backup_button_ = new QPushButton(backup_group_);
    backup_button_->setStyleSheet(QStringLiteral("padding: 10px; font-size: 14px;"));
    connect(backup_button_, &QPushButton::clicked, this, &SettingsView::open_backup_dialog);
    backup_layout->addWidget(backup_button_);
    layout->addWidget(backup_group_);

    reset_group_ = new QGroupBox(this);
    auto* reset_layout = new QVBoxLayout(reset_group_);
    reset_warning_label_ = new QLabel(reset_group_);
    reset_warning_label_->setStyleSheet(QStringLiteral("color: #e74c3c; font-weight: bold; padding: 10px;"));
    reset_warning_label_->setWordWrap(true);
    reset_layout->addWidget(reset_warning_label_);
    reset_button_ = new QPushButton(reset_group_);
    reset_button_->setStyleSheet(QStringLiteral(
        "QPushButton { background-color: #e74c3c; color: white; padding: 10px; font-size: 14px; font-weight: bold;"
        " border-radius: 5px; }"
        "QPushButton:hover { background-color: #c0392b; }"));
    // Nothing is erased here: the click is passed on as a signal, and whoever receives it has to
    // do the confirming and the reset.
    connect(reset_button_, &QPushButton::clicked, this, [this] { emit reset_requested(); });
    reset_layout->addWidget(reset_button_);
    layout->addWidget(reset_group_);

    layout->addStretch();
    // QScrollArea wants the page to have its layout before it is handed over. From here on the
    // scroll area owns the page.
    scroll->setWidget(page);
    retranslate_ui();
}

// Only texts are set, never field values or the selected items, so unsaved edits survive a change
// of language. A new widget with a text needs a line here, or it stays blank.
void SettingsView::retranslate_ui()
{
    const auto text = [this](const char* key) { return l10n_.get(QLatin1String(key)); };
    title_label_->setText(QStringLiteral("⚙️ ") + text("settings"));
    system_group_->setTitle(QStringLiteral("⚙️ ") + text("system_settings"));
    language_label_->setText(text("language") + QLatin1Char(':'));
    currency_label_->setText(text("currency") + QLatin1Char(':'));
    company_name_label_->setText(text("shell_company_name") + QLatin1Char(':'));
    company_address_label_->setText(text("shell_company_address") + QLatin1Char(':'));
    company_pib_label_->setText(text("shell_company_tax_id") + QLatin1Char(':'));
    open_pdf_check_->setText(text("shell_open_pdf_after_saving"));
    save_button_->setText(QStringLiteral("💾 ") + text("shell_save_settings"));
    database_group_->setTitle(QStringLiteral("🗄️ ") + text("server_database_group"));
    // The path is read on each call instead of being kept, so the label follows what the database
    // reports at that moment.
    const bool on_server = tarvo::is_server_location(db_.path());
    database_label_->setText(
        text(on_server ? "server_open_server" : "server_open_file").arg(tarvo::shown_location(db_.path())));
    server_button_->setText(QStringLiteral("🌐 ") + text("server_connect_button"));
    backup_group_->setTitle(QStringLiteral("💾 ") + text("shell_backup_restore"));
    backup_button_->setText(text("shell_backup_restore"));
    reset_group_->setTitle(QStringLiteral("⚠️ ") + text("shell_reset_group"));
    reset_warning_label_->setText(text("shell_reset_warning_text"));
    reset_button_->setText(QStringLiteral("🗑️ ") + text("shell_reset_button"));
    // The items are renamed in place and keep their data and the selection. The code EUR gives
    // "EUR - " followed by the currency's name in the current language.
    for (int i = 0; i < currency_combo_->count(); ++i) {
        const QString code = currency_combo_->itemData(i).toString();
        currency_combo_->setItemText(i, code + QStringLiteral(" - ") + l10n_.get_currency_name(code));
    }
}

// Answers from the database, not from the combo, so a currency picked but not yet saved does not
// count.
QString SettingsView::get_system_currency() const
{
    return tarvo::get_system_currency(db_);
}

// Replaces whatever the fields show, so follow_change calls it only when nothing would be lost. A
// database error goes to the console and the page stays usable.
void SettingsView::load_system_settings()
{
    // One check stands for all the fields, because the constructor creates them all before its
    // first load.
    if (currency_combo_ == nullptr) {
        return;
    }
    try {
        const std::optional<QString> stored = tarvo::get_setting(db_, tarvo::SETTING_SYSTEM_CURRENCY);
        // A missing setting and one stored as empty both fall back to the default currency.
        const QString code = stored && !stored->isEmpty() ? *stored : tarvo::DEFAULT_SYSTEM_CURRENCY;
        // A code the list does not hold leaves the combo where it is.
        const int index = currency_combo_->findData(code);
        if (index >= 0) {
            currency_combo_->setCurrentIndex(index);
        }
        // A company value never saved shows as a blank field and is not an error.
        company_name_edit_->setText(tarvo::get_setting(db_, tarvo::SETTING_COMPANY_NAME).value_or(QString()));
        company_address_edit_->setText(tarvo::get_setting(db_, tarvo::SETTING_COMPANY_ADDRESS).value_or(QString()));
        company_pib_edit_->setText(tarvo::get_setting(db_, tarvo::SETTING_COMPANY_PIB).value_or(QString()));
        open_pdf_check_->setChecked(pdf_viewer::open_after_saving(db_));
        // The snapshot is taken from the widgets, not from the database. If the stored currency is
        // not in the list, the combo shows another one, and comparing with the stored code would
        // make an untouched page look edited.
        loaded_values_ = shown_values();
    } catch (const tarvo::DatabaseError& error) {
        tarvo::console_line(QStringLiteral("Error loading system settings: ") + error.message());
    }
}

// Both sides of the comparison in follow_change come from here, so they agree in order and form. A
// new saved field has to be added, or an edit to it goes unnoticed and a reload overwrites it.
QStringList SettingsView::shown_values() const
{
    return {currency_combo_->currentData().toString(), company_name_edit_->text(), company_address_edit_->text(),
            company_pib_edit_->text(), open_pdf_check_->isChecked() ? QStringLiteral("1") : QStringLiteral("0")};
}

void SettingsView::follow_change()
{
    // What the user is typing is not overwritten by another program's change.
    if (shown_values() == loaded_values_) {
        load_system_settings();
    }
}

void SettingsView::save_system_settings()
{
    if (currency_combo_ == nullptr) {
        return;
    }
    const QString code = currency_combo_->currentData().toString();
    // With no currency selected nothing at all is written, the company fields included.
    if (code.isEmpty()) {
        return;
    }
    try {
        // The five settings share one transaction. If the third write throws, control goes to the
        // catch without reaching commit(), so half a set is never committed.
        tarvo::TransactionGuard guard(db_);
        tarvo::set_setting(db_, tarvo::SETTING_SYSTEM_CURRENCY, code);
        // Outer spaces are dropped from the stored text only; the field keeps them as typed.
        tarvo::set_setting(db_, tarvo::SETTING_COMPANY_NAME, company_name_edit_->text().trimmed());
        tarvo::set_setting(db_, tarvo::SETTING_COMPANY_ADDRESS, company_address_edit_->text().trimmed());
        tarvo::set_setting(db_, tarvo::SETTING_COMPANY_PIB, company_pib_edit_->text().trimmed());
        pdf_viewer::set_open_after_saving(db_, open_pdf_check_->isChecked());
        // The commit comes before the prompt, so the transaction does not stay open while the user
        // reads it, and success is reported only once the commit has gone through.
        guard.commit();
        prompts::information(this, l10n_.get(QStringLiteral("success")),
                             l10n_.get(QStringLiteral("shell_settings_saved")));
        // Sent after the commit, so a receiver that asks for the system currency gets the new one.
        // It goes out on every successful save, even when only a company field changed.
        emit system_currency_saved();
    } catch (const tarvo::DatabaseError& error) {
        prompts::critical(this, l10n_.get(QStringLiteral("error")),
                          l10n_.get(QStringLiteral("shell_settings_save_failed")) + QStringLiteral(": ")
                              + tarvo::refusal_text(error, tarvo::Right::Administer, l10n_));
    }
}

void SettingsView::open_backup_dialog()
{
    emit backup_dialog_requested();
}
