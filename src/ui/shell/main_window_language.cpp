// The window's part in the language: the choice of the top bar, kept for the next start, and
// every view relabelled in it.

#include "core/base/console.h"
#include "core/base/error.h"
#include "core/db/database.h"
#include "core/db/settings.h"
#include "ui/counts/inventory_count_widget.h"
#include "ui/documents/documents_view.h"
#include "ui/master_data/master_data_view.h"
#include "ui/reports/aging_analysis_widget.h"
#include "ui/shell/main_window.h"
#include "ui/shell/qt_translations.h"
#include "ui/shell/settings_view.h"
#include "ui/shell/sidebar.h"
#include "ui/stock/stock_view.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QStatusBar>

void MainWindow::load_settings()
{
    try {
        const QHash<QString, QString> settings = tarvo::get_all_settings(*database_);
        const auto language = settings.constFind(tarvo::SETTING_LANGUAGE);
        if (language != settings.constEnd()) {
            const int index = language_combo_->findData(language.value());
            if (index >= 0) {
                {
                    const QSignalBlocker blocker(language_combo_);
                    language_combo_->setCurrentIndex(index);
                }
                on_language_changed(index);
            }
        }
    } catch (const tarvo::DatabaseError& error) {
        // Without readable settings the window stays in Serbian.
        tarvo::console_line(QStringLiteral("Error reading the language setting: ") + error.message());
    }
}

void MainWindow::on_language_changed(int index)
{
    const QString code = language_combo_->itemData(index).toString();
    if (code.isEmpty()) {
        return;
    }
    // The idle note of the status bar follows the language; a passing note runs out by itself.
    const bool ready_shown = statusBar()->currentMessage() == localization_.get(QStringLiteral("shell_ready"));
    current_language_ = code;
    localization_.set_language(code);
    apply_qt_language(code);
    if (settings_view_ != nullptr) {
        const QSignalBlocker blocker(settings_view_->language_combo());
        settings_view_->language_combo()->setCurrentIndex(index);
    }
    // The choice is kept for the next start.
    try {
        if (tarvo::get_setting(*database_, tarvo::SETTING_LANGUAGE) != std::optional<QString>(code)) {
            tarvo::set_setting(*database_, tarvo::SETTING_LANGUAGE, code);
        }
    } catch (const tarvo::DatabaseError& error) {
        tarvo::console_line(QStringLiteral("Error saving language setting: ") + error.message());
    }
    retranslate_ui();
    if (ready_shown) {
        statusBar()->showMessage(localization_.get(QStringLiteral("shell_ready")));
    }
}

void MainWindow::retranslate_ui()
{
    // A failure stops the relabelling at that widget; the language itself stays switched.
    try {
        stock_view_->retranslate_ui();
        stock_view_->retranslate_table_headers();
        documents_view_->refresh_language();
        master_data_view_->retranslate_ui();
        settings_view_->retranslate_ui();
        inventory_view_->retranslate_ui();
        reports_view_->retranslate_ui();
        retranslate_top_bar();
        details_title_->setText(localization_.get(QStringLiteral("details")));
        sidebar_->retranslate_ui();
        show_open_database();
    } catch (const tarvo::Error& error) {
        tarvo::console_line(QStringLiteral("Error refreshing UI language: ") + error.message());
    }
}
