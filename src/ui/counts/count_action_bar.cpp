/*
 * Builds a wrapping row of eight push buttons and passes each click on as a signal of the bar, so
 * whoever connects to the bar decides what a click does. The constructor creates the buttons
 * without captions; retranslate writes them and can run again after a change of language.
 * show_state enables or disables six of the buttons and leaves delete and export as they are.
 */
#include "ui/counts/count_action_bar.h"

#include "core/base/localization.h"
#include "ui/widgets/flow_layout.h"

#include <QPushButton>

CountActionBar::CountActionBar(const tarvo::Localization& l10n, QWidget* parent) : QWidget(parent), l10n_(l10n)
{
    // The buttons continue on a second line in a narrow window.
    auto* row = new FlowLayout(this);
    // The captions are set by retranslate.
    const auto add = [&](QPushButton*& button, const QString& name, void (CountActionBar::*clicked)()) {
        // The parameter is a reference to the member pointer, so this fills the field itself.
        // retranslate and show_state use the fields without a null check and rely on each having
        // been added here.
        button = new QPushButton(this);
        button->setObjectName(name);
        // Connects signal to signal, with no slot between; the bool that clicked carries is
        // dropped.
        connect(button, &QPushButton::clicked, this, clicked);
        row->addWidget(button);
    };
    add(add_line_, QStringLiteral("add_line"), &CountActionBar::add_line_clicked);
    add(calculate_, QStringLiteral("calculate"), &CountActionBar::calculate_clicked);
    add(refresh_, QStringLiteral("refresh_system_qty"), &CountActionBar::refresh_clicked);
    add(close_, QStringLiteral("close_count"), &CountActionBar::close_clicked);
    add(correction_, QStringLiteral("create_correction"), &CountActionBar::correction_clicked);
    add(unlock_, QStringLiteral("unlock_count"), &CountActionBar::unlock_clicked);
    // The disabled colour needs its own rule: a plain background would look the same in both
    // states, and show_state does disable this button.
    unlock_->setStyleSheet(QStringLiteral("QPushButton { background-color: #f39c12; color: white; } "
                                          "QPushButton:disabled { background-color: #f8d49a; }"));
    add(delete_, QStringLiteral("delete_count"), &CountActionBar::delete_clicked);
    delete_->setStyleSheet(QStringLiteral("background-color: #e74c3c; color: white;"));
    add(export_, QStringLiteral("export"), &CountActionBar::export_clicked);
}

void CountActionBar::retranslate()
{
    const auto text = [this](const char* key) { return l10n_.get(QLatin1String(key)); };
    add_line_->setText(text("count_add_item"));
    calculate_->setText(text("calculate"));
    refresh_->setText(QStringLiteral("🔄 ") + text("count_refresh_system"));
    refresh_->setToolTip(text("count_refresh_system_tip"));
    close_->setText(text("close_count"));
    correction_->setText(text("create_correction"));
    unlock_->setText(QStringLiteral("🔓 ") + text("unlock_count"));
    delete_->setText(QStringLiteral("🗑️ ") + text("delete_count"));
    export_->setText(QStringLiteral("📊 ") + text("export"));
}

void CountActionBar::show_state(bool closed, bool has_count)
{
    // With closed and has_count both true, these five are off and unlock is on; with closed false
    // it is the other way round.
    for (QPushButton* button : {add_line_, calculate_, refresh_, close_, correction_}) {
        button->setEnabled(!closed);
    }
    unlock_->setEnabled(closed && has_count);
}
