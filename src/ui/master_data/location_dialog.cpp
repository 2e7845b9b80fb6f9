/*
 * Lets the user enter a new location or change an existing one and writes it through the ledger
 * functions. The constructor builds the widgets, fills the warehouse list and, when it was given
 * an id, copies that record into the fields. Saving gathers the fields into a record, and only a
 * write that raised no error ends in accept(), so a caller can read QDialog::Accepted as a stored
 * location. Database errors are caught in the method that made the call and shown as a message.
 */
#include "ui/master_data/location_dialog.h"

#include "core/base/rights.h"
#include "core/db/database.h"
#include "core/ledger/master_data.h"
#include "ui/widgets/form_enter.h"
#include "ui/widgets/prompts.h"
#include "ui/widgets/status_note.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The id alone decides the mode: it picks the window title, whether the fields are prefilled, and
// which id save_location puts into the record. The texts are looked up once here, so an open form
// keeps the language it was built with.
LocationDialog::LocationDialog(tarvo::Database& db, std::optional<qint64> loc_id, tarvo::Localization* l10n,
                               QWidget* parent)
    : QDialog(parent), db_(db), loc_id_(loc_id), l10n_(l10n != nullptr ? *l10n : tarvo::serbian_localization())
{
    setWindowTitle(l10n_.get(loc_id_ ? QStringLiteral("edit_location") : QStringLiteral("new_location")));
    setMinimumSize(400, 350);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);

    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    warehouse_combo_ = new QComboBox(this);
    form->addRow(l10n_.get(QStringLiteral("warehouse")) + QLatin1Char(':'), warehouse_combo_);
    code_input_ = new QLineEdit(this);
    form->addRow(l10n_.get(QStringLiteral("md_location_code")) + QLatin1Char(':'), code_input_);
    zone_input_ = new QLineEdit(this);
    form->addRow(l10n_.get(QStringLiteral("md_zone")) + QLatin1Char(':'), zone_input_);
    row_input_ = new QLineEdit(this);
    form->addRow(l10n_.get(QStringLiteral("md_row")) + QLatin1Char(':'), row_input_);
    level_input_ = new QLineEdit(this);
    form->addRow(l10n_.get(QStringLiteral("md_level")) + QLatin1Char(':'), level_input_);
    bin_input_ = new QLineEdit(this);
    form->addRow(l10n_.get(QStringLiteral("md_bin")) + QLatin1Char(':'), bin_input_);
    layout->addLayout(form);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    save_button_ = new QPushButton(l10n_.get(QStringLiteral("save")), this);
    cancel_button_ = new QPushButton(l10n_.get(QStringLiteral("cancel")), this);
    buttons->addWidget(save_button_);
    buttons->addWidget(cancel_button_);
    layout->addLayout(buttons);
    connect(save_button_, &QPushButton::clicked, this, [this] { save_location(); });
    connect(cancel_button_, &QPushButton::clicked, this, &QDialog::reject);
    make_main_button(this, save_button_);

    // The warehouses come first because load_location finds the record's warehouse by searching
    // the filled list; in an empty list findData gives -1 and nothing would be selected.
    load_warehouses();
    if (loc_id_) {
        load_location();
    }
}

LocationDialog::~LocationDialog() = default;

void LocationDialog::load_warehouses()
{
    try {
        for (const tarvo::WarehouseRecord& warehouse : tarvo::list_warehouses(db_)) {
            // The id travels as the entry's data, apart from the visible text: a warehouse with
            // code 01 and name Main shows as "01 - Main", while currentData gives its id.
            warehouse_combo_->addItem(warehouse.code + QStringLiteral(" - ") + warehouse.name, *warehouse.id);
        }
    } catch (const tarvo::DatabaseError& error) {
        // Without warehouses the form refuses to save.
        prompts::warning(this, l10n_.get(QStringLiteral("error")),
                         l10n_.get(QStringLiteral("error_loading")) + QStringLiteral(": ")
                             + tarvo::refusal_text(error, tarvo::Right::Read, l10n_));
    }
}

void LocationDialog::load_location()
{
    try {
        const std::optional<tarvo::LocationRecord> location = tarvo::load_location(db_, *loc_id_);
        if (!location) {
            return;
        }
        const int index = warehouse_combo_->findData(location->wh_id);
        if (index >= 0) {
            warehouse_combo_->setCurrentIndex(index);
        }
        code_input_->setText(location->code);
        zone_input_->setText(location->zone);
        row_input_->setText(location->row);
        level_input_->setText(location->level);
        bin_input_->setText(location->bin);
    } catch (const tarvo::DatabaseError& error) {
        prompts::warning(this, l10n_.get(QStringLiteral("error")),
                         l10n_.get(QStringLiteral("error_loading")) + QStringLiteral(": ")
                             + tarvo::refusal_text(error, tarvo::Right::Read, l10n_));
    }
}

void LocationDialog::save_location()
{
    tarvo::LocationRecord location;
    location.id = loc_id_;
    // An empty list has no current entry and gives an invalid QVariant, which is how missing
    // warehouses are noticed below.
    const QVariant wh_id = warehouse_combo_->currentData();
    // Trimmed before the check, so a code of spaces counts as empty and is refused, while " A-01 "
    // is passed on as "A-01".
    location.code = code_input_->text().trimmed();
    if (!wh_id.isValid() || location.code.isEmpty()) {
        prompts::warning(this, l10n_.get(QStringLiteral("error")),
                         l10n_.get(QStringLiteral("md_location_code_required")));
        return;
    }
    location.wh_id = wh_id.toLongLong();
    // These four may stay empty; they are passed on as typed, spaces included.
    location.zone = zone_input_->text();
    location.row = row_input_->text();
    location.level = level_input_->text();
    location.bin = bin_input_->text();
    try {
        tarvo::save_location(db_, location);
    } catch (const tarvo::DatabaseError& error) {
        // A broken uniqueness rule is reported as a taken code, with the code filled into the
        // text; other failures get the refusal text for the master data right.
        prompts::critical(this, l10n_.get(QStringLiteral("error")),
                          l10n_.get(QStringLiteral("md_error_saving"))
                              .arg(error.kind() == tarvo::ErrorKind::Unique
                                       ? l10n_.get(QStringLiteral("md_location_code_taken")).arg(location.code)
                                       : tarvo::refusal_text(error, tarvo::Right::MasterData, l10n_)));
        // Leaving without accept() keeps the form open with the typed values, so the user can
        // correct them and save again.
        return;
    }
    status_note::show(this, l10n_.get(QStringLiteral("md_location_saved")));
    accept();
}
