/*
 * Lets the user enter a new warehouse or change an existing one and writes it through the ledger
 * functions. The constructor builds the fields and, when it was given an id, fills them from the
 * stored record. The save button checks code and name, stores the record and closes the form with
 * accept(); a refused input or a database error shows a message and leaves it open. The caller
 * learns the outcome from the dialog's result alone.
 */
#include "ui/master_data/warehouse_dialog.h"

#include "core/base/rights.h"
#include "core/db/database.h"
#include "core/ledger/master_data.h"
#include "ui/widgets/form_enter.h"
#include "ui/widgets/prompts.h"
#include "ui/widgets/status_note.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// A set id means editing: it chooses the title, makes the form load the record, and goes back into
// the record on saving. Without an id the fields start empty.
WarehouseDialog::WarehouseDialog(tarvo::Database& db, std::optional<qint64> wh_id, tarvo::Localization* l10n,
                                 QWidget* parent)
    : QDialog(parent), db_(db), wh_id_(wh_id), l10n_(l10n != nullptr ? *l10n : tarvo::serbian_localization())
{
    setWindowTitle(l10n_.get(wh_id_ ? QStringLiteral("edit_warehouse") : QStringLiteral("new_warehouse")));
    setMinimumSize(400, 300);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);

    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    code_input_ = new QLineEdit(this);
    form->addRow(l10n_.get(QStringLiteral("code")) + QLatin1Char(':'), code_input_);
    name_input_ = new QLineEdit(this);
    form->addRow(l10n_.get(QStringLiteral("name")) + QLatin1Char(':'), name_input_);
    address_input_ = new QPlainTextEdit(this);
    address_input_->setMaximumHeight(80);
    form->addRow(l10n_.get(QStringLiteral("md_address")) + QLatin1Char(':'), address_input_);
    layout->addLayout(form);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    save_button_ = new QPushButton(l10n_.get(QStringLiteral("save")), this);
    cancel_button_ = new QPushButton(l10n_.get(QStringLiteral("cancel")), this);
    buttons->addWidget(save_button_);
    buttons->addWidget(cancel_button_);
    layout->addLayout(buttons);
    connect(save_button_, &QPushButton::clicked, this, [this] { save_warehouse(); });
    connect(cancel_button_, &QPushButton::clicked, this, &QDialog::reject);
    make_main_button(this, save_button_);
    enter_presses(address_input_, save_button_);

    // Runs last, since load_warehouse writes into the input fields created above.
    if (wh_id_) {
        load_warehouse();
    }
}

WarehouseDialog::~WarehouseDialog() = default;

void WarehouseDialog::load_warehouse()
{
    try {
        const std::optional<tarvo::WarehouseRecord> warehouse = tarvo::load_warehouse(db_, *wh_id_);
        // A record that was not found is no error here: no message appears and the fields stay as
        // they are.
        if (warehouse) {
            code_input_->setText(warehouse->code);
            name_input_->setText(warehouse->name);
            address_input_->setPlainText(warehouse->address);
        }
    } catch (const tarvo::DatabaseError& error) {
        prompts::warning(this, l10n_.get(QStringLiteral("error")),
                         l10n_.get(QStringLiteral("error_loading")) + QStringLiteral(": ")
                             + tarvo::refusal_text(error, tarvo::Right::Read, l10n_));
    }
}

void WarehouseDialog::save_warehouse()
{
    tarvo::WarehouseRecord warehouse;
    // Empty for a new warehouse; otherwise it tells the save which record is meant.
    warehouse.id = wh_id_;
    // Code and name are trimmed before the check, so a name of spaces is refused just like an
    // empty one, and " W1 " is passed on as "W1".
    warehouse.code = code_input_->text().trimmed();
    warehouse.name = name_input_->text().trimmed();
    if (warehouse.code.isEmpty() || warehouse.name.isEmpty()) {
        prompts::warning(this, l10n_.get(QStringLiteral("error")),
                         l10n_.get(QStringLiteral("md_warehouse_code_required")));
        return;
    }
    // Optional and not trimmed; as plain text it may hold several lines.
    warehouse.address = address_input_->toPlainText();
    try {
        tarvo::save_warehouse(db_, warehouse);
    } catch (const tarvo::DatabaseError& error) {
        // A broken uniqueness rule is shown as a taken code that names the code, because the user
        // can cure it by typing another. Other failures get the refusal text for the master data
        // right.
        prompts::critical(this, l10n_.get(QStringLiteral("error")),
                          l10n_.get(QStringLiteral("error_saving")) + QStringLiteral(": ")
                              + (error.kind() == tarvo::ErrorKind::Unique
                                     ? l10n_.get(QStringLiteral("md_warehouse_code_taken")).arg(warehouse.code)
                                     : tarvo::refusal_text(error, tarvo::Right::MasterData, l10n_)));
        // No accept() here, so the typed values remain for another try.
        return;
    }
    // The note names the code as it was saved, after trimming: for " W1 " it ends in "(W1)".
    status_note::show(this, l10n_.get(QStringLiteral("md_warehouse_saved")) + QStringLiteral(" (") + warehouse.code
                                + QLatin1Char(')'));
    accept();
}
