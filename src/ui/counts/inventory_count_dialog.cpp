/*
 * Asks for the number, warehouse, date and options of a new count and stores it. The constructor
 * builds the form and fills the warehouse list, and the save button runs create_count(). That
 * closes the dialog only after the count is stored, so a refusal leaves the input in place for
 * another try. The caller reads the new id from created_count() after acceptance.
 */
#include "ui/counts/inventory_count_dialog.h"

#include "core/db/database.h"
#include "core/counts/inventory_count.h"
#include "core/ledger/master_data.h"
#include "core/base/localization.h"
#include "core/base/rights.h"
#include "ui/counts/count_failure_text.h"
#include "ui/widgets/date_field.h"
#include "ui/widgets/form_enter.h"
#include "ui/widgets/prompts.h"
#include "ui/widgets/status_note.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

InventoryCountDialog::InventoryCountDialog(tarvo::Database& db, tarvo::Localization& l10n, QWidget* parent)
    : QDialog(parent), db_(db), l10n_(l10n)
{
    setWindowTitle(l10n_.get(QStringLiteral("new_count")));
    setMinimumWidth(400);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;

    // The proposal carries the time down to the second, so counts opened one after another seldom
    // propose the same number. The user can overwrite it.
    number_edit_ = new QLineEdit(
        QStringLiteral("POP-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")), this);
    form->addRow(l10n_.get(QStringLiteral("document_no")) + QLatin1Char(':'), number_edit_);

    warehouse_combo_ = new QComboBox(this);
    form->addRow(l10n_.get(QStringLiteral("warehouse")) + QLatin1Char(':'), warehouse_combo_);

    date_edit_ = new DateField(this);
    date_edit_->set_language(l10n_.language());
    form->addRow(l10n_.get(QStringLiteral("date")) + QLatin1Char(':'), date_edit_);

    blind_check_ = new QCheckBox(l10n_.get(QStringLiteral("blind_count")), this);
    form->addRow(blind_check_);
    load_stock_check_ = new QCheckBox(l10n_.get(QStringLiteral("count_load_stock")), this);
    load_stock_check_->setToolTip(l10n_.get(QStringLiteral("count_load_stock_tip")));
    load_stock_check_->setChecked(true);
    form->addRow(load_stock_check_);
    layout->addLayout(form);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    save_button_ = new QPushButton(l10n_.get(QStringLiteral("save")), this);
    auto* cancel = new QPushButton(l10n_.get(QStringLiteral("cancel")), this);
    buttons->addWidget(save_button_);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(save_button_, &QPushButton::clicked, this, &InventoryCountDialog::create_count);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    make_main_button(this, save_button_);

    // Comes last because it fills the combo made above and may show a warning over the dialog.
    load_warehouses();
}

// Clears the list first, so a repeated call does not list the warehouses twice.
void InventoryCountDialog::load_warehouses()
{
    warehouse_combo_->clear();
    try {
        for (const tarvo::WarehouseRecord& warehouse : tarvo::list_warehouses(db_)) {
            // The id travels as the item's data and is what create_count() reads back; the text is
            // for display only.
            warehouse_combo_->addItem(warehouse.code + QStringLiteral(" - ") + warehouse.name, *warehouse.id);
        }
    } catch (const tarvo::DatabaseError& error) {
        // An empty list is refused when saving.
        warehouse_combo_->clear();
        prompts::warning(this, l10n_.get(QStringLiteral("error")),
                         l10n_.get(QStringLiteral("error_loading")) + QStringLiteral(": ")
                             + tarvo::refusal_text(error, tarvo::Right::Read, l10n_));
    }
}

void InventoryCountDialog::create_count()
{
    const QString number = number_edit_->text().trimmed();
    const QVariant wh_id = warehouse_combo_->currentData();
    // An empty combo has no current data, so a failed or empty warehouse list is refused here
    // together with a number of nothing but spaces.
    if (number.isEmpty() || !wh_id.isValid()) {
        prompts::warning(this, l10n_.get(QStringLiteral("error")), l10n_.get(QStringLiteral("count_fill_all_fields")));
        return;
    }
    try {
        // The id is assigned only when the call returns, so after an exception created_count() is
        // still empty.
        created_count_ = tarvo::create_count(db_, {number, wh_id.toLongLong(), date_edit_->date(),
                                                   blind_check_->isChecked(), load_stock_check_->isChecked()});
    } catch (const tarvo::CountNumberTakenError& taken) {
        // Handled apart from the other database errors because this refusal can name the number
        // already taken, which the user can then change in the open dialog.
        prompts::critical(this, l10n_.get(QStringLiteral("error")),
                          l10n_.get(QStringLiteral("error")) + QStringLiteral(": ")
                              + l10n_.get(QStringLiteral("count_number_exists")).arg(taken.doc_no()));
        return;
    } catch (const tarvo::DatabaseError& error) {
        const QString reason = count_failure_text(error, tarvo::Right::ManageCounts, l10n_);
        prompts::critical(this, l10n_.get(QStringLiteral("error")),
                          l10n_.get(QStringLiteral("error")) + QStringLiteral(": ") + reason);
        return;
    }
    status_note::show(this,
                      l10n_.get(QStringLiteral("count_created")) + QStringLiteral(" (") + number + QLatin1Char(')'));
    accept();
}
