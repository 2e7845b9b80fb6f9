/*
 * Shows the form for creating or editing an item and writes it to the database. The constructor
 * builds the fields first and fills them from the database only when an item id was given. While
 * the user types, the code and the chosen type produce a barcode proposal that lands in an
 * editable field. Saving checks the required fields, passes the record to the core layer and
 * closes the dialog as accepted only on success, which tells the caller that something was
 * written.
 */
#include "ui/master_data/item_dialog.h"

#include "core/base/rights.h"
#include "core/base/config.h"
#include "core/db/database.h"
#include "core/ledger/master_data.h"
#include "ui/widgets/form_enter.h"
#include "ui/widgets/prompts.h"
#include "ui/widgets/status_note.h"
#include "ui/widgets/decimal_spin_box.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QDoubleSpinBox* quantity_box(QWidget* parent)
{
    return new DecimalSpinBox(0, 999999, parent);
}

}  // namespace

ItemDialog::ItemDialog(tarvo::Database& db, std::optional<qint64> item_id, tarvo::Localization* l10n, QWidget* parent)
    : QDialog(parent), db_(db), item_id_(item_id), l10n_(l10n != nullptr ? *l10n : tarvo::serbian_localization())
{
    init_ui();
    // The widgets must exist before load_item, which writes straight into them.
    if (item_id_) {
        load_item();
    }
}

ItemDialog::~ItemDialog() = default;

void ItemDialog::init_ui()
{
    setWindowTitle(l10n_.get(item_id_ ? QStringLiteral("edit_item") : QStringLiteral("new_item")));
    setMinimumSize(500, 400);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);

    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;

    code_input_ = new QLineEdit(this);
    form->addRow(l10n_.get(QStringLiteral("code")) + QLatin1Char(':'), code_input_);
    name_input_ = new QLineEdit(this);
    form->addRow(l10n_.get(QStringLiteral("name")) + QLatin1Char(':'), name_input_);
    type_combo_ = new QComboBox(this);
    for (const tarvo::CodeName& type : tarvo::ITEM_TYPES) {
        const QString code = QString::fromLatin1(type.code);
        // The list shows the translated type but carries the code as data; loading, saving and the
        // barcode proposal work with the code, so they do not depend on the language.
        type_combo_->addItem(l10n_.get_item_type(code), code);
    }
    form->addRow(l10n_.get(QStringLiteral("type")) + QLatin1Char(':'), type_combo_);
    uom_input_ = new QLineEdit(QStringLiteral("kom"), this);
    form->addRow(l10n_.get(QStringLiteral("unit")) + QLatin1Char(':'), uom_input_);
    pallet_check_ = new QCheckBox(l10n_.get(QStringLiteral("pallet")), this);
    form->addRow(pallet_check_);
    bulk_check_ = new QCheckBox(l10n_.get(QStringLiteral("bulk")), this);
    form->addRow(bulk_check_);

    auto* barcode_row = new QHBoxLayout;
    barcode_input_ = new QLineEdit(this);
    barcode_row->addWidget(barcode_input_);
    auto_button_ = new QPushButton(l10n_.get(QStringLiteral("md_auto")), this);
    auto_button_->setToolTip(l10n_.get(QStringLiteral("md_auto_barcode")));
    auto_button_->setMaximumWidth(50);
    barcode_row->addWidget(auto_button_);
    form->addRow(l10n_.get(QStringLiteral("md_barcode")) + QLatin1Char(':'), barcode_row);

    auto* quantity_row = new QHBoxLayout;
    min_qty_input_ = quantity_box(this);
    max_qty_input_ = quantity_box(this);
    quantity_row->addWidget(min_qty_input_);
    quantity_row->addWidget(new QLabel(l10n_.get(QStringLiteral("md_max_qty")) + QLatin1Char(':'), this));
    quantity_row->addWidget(max_qty_input_);
    form->addRow(l10n_.get(QStringLiteral("md_min_qty")) + QLatin1Char(':'), quantity_row);

    packaging_input_ = new QLineEdit(this);
    form->addRow(l10n_.get(QStringLiteral("md_packaging")) + QLatin1Char(':'), packaging_input_);
    layout->addLayout(form);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    save_button_ = new QPushButton(l10n_.get(QStringLiteral("save")), this);
    cancel_button_ = new QPushButton(l10n_.get(QStringLiteral("cancel")), this);
    buttons->addWidget(save_button_);
    buttons->addWidget(cancel_button_);
    layout->addLayout(buttons);

    // Every edit of the code proposes the barcode again, a hand-typed one included.
    connect(code_input_, &QLineEdit::textChanged, this, [this] { auto_generate_barcode(); });
    // Needed as well as the signal of the code field, because a change of type alone does not
    // propose a new barcode.
    connect(auto_button_, &QPushButton::clicked, this, [this] { auto_generate_barcode(); });
    connect(save_button_, &QPushButton::clicked, this, [this] { save_item(); });
    connect(cancel_button_, &QPushButton::clicked, this, &QDialog::reject);
    // Enter (what a scanner sends after a barcode) saves; "Auto" only when it is clicked.
    make_main_button(this, save_button_);
    auto_button_->setFocusPolicy(Qt::ClickFocus);
}

// Builds the proposal from the type code and the untrimmed text of the code field. An empty result
// leaves the barcode field as it is instead of clearing it.
void ItemDialog::auto_generate_barcode()
{
    const QString barcode = tarvo::generate_barcode(type_combo_->currentData().toString(), code_input_->text());
    if (!barcode.isEmpty()) {
        barcode_input_->setText(barcode);
    }
}

// Needs item_id_ to be set, since it is dereferenced without a test; the constructor calls it only
// then. An id that is not found leaves the fields at their defaults.
void ItemDialog::load_item()
{
    try {
        // The tarvo:: prefix is required: inside this class the plain name means the member
        // method.
        const std::optional<tarvo::ItemRecord> item = tarvo::load_item(db_, *item_id_);
        if (!item) {
            return;
        }
        // Setting the code fires textChanged, and with it a barcode proposal made while the type
        // box still shows its first entry. That is why the barcode has to be set after this line
        // and not before it.
        code_input_->setText(item->code);
        name_input_->setText(item->name);
        // findData gives -1 for a type that is not in the list; the first entry is then selected.
        const int type_index = type_combo_->findData(item->type);
        type_combo_->setCurrentIndex(type_index >= 0 ? type_index : 0);
        uom_input_->setText(item->uom);
        pallet_check_->setChecked(item->pallet);
        bulk_check_->setChecked(item->bulk);
        // The stored barcode wins over the one the code just proposed.
        barcode_input_->setText(item->barcode);
        min_qty_input_->setValue(item->min_qty);
        max_qty_input_->setValue(item->max_qty);
        packaging_input_->setText(item->standard_packaging);
    } catch (const tarvo::DatabaseError& error) {
        prompts::warning(
            this, l10n_.get(QStringLiteral("error")),
            l10n_.get(QStringLiteral("md_error_loading")).arg(tarvo::refusal_text(error, tarvo::Right::Read, l10n_)));
    }
}

// Collects the fields into a record and stores it. A refusal, whether from the form or from the
// database, returns before accept, so the dialog stays open with the entries intact.
void ItemDialog::save_item()
{
    tarvo::ItemRecord item;
    item.id = item_id_;
    // Trimmed before the test, so a code of three spaces counts as missing. Unit, barcode and
    // packaging are passed on as typed.
    item.code = code_input_->text().trimmed();
    item.name = name_input_->text().trimmed();
    if (item.code.isEmpty() || item.name.isEmpty()) {
        prompts::warning(this, l10n_.get(QStringLiteral("error")), l10n_.get(QStringLiteral("md_code_name_required")));
        return;
    }
    item.type = type_combo_->currentData().toString();
    item.uom = uom_input_->text();
    item.pallet = pallet_check_->isChecked();
    item.bulk = bulk_check_->isChecked();
    item.barcode = barcode_input_->text();
    item.min_qty = min_qty_input_->value();
    item.max_qty = max_qty_input_->value();
    item.standard_packaging = packaging_input_->text();
    try {
        tarvo::save_item(db_, item);
    } catch (const tarvo::DatabaseError& error) {
        // A Unique error gets its own message naming the code; other errors go through
        // refusal_text with the MasterData right, where loading uses Read.
        prompts::critical(this, l10n_.get(QStringLiteral("error")),
                          l10n_.get(QStringLiteral("error_saving")) + QStringLiteral(": ")
                              + (error.kind() == tarvo::ErrorKind::Unique
                                     ? l10n_.get(QStringLiteral("md_item_code_taken")).arg(item.code)
                                     : tarvo::refusal_text(error, tarvo::Right::MasterData, l10n_)));
        return;
    }
    status_note::show(this,
                      l10n_.get(QStringLiteral("md_item_saved")) + QStringLiteral(" (") + item.code + QLatin1Char(')'));
    accept();
}
