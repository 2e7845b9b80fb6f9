/*
 * Asks for one stock entry, a quantity and, when the caller wants it, a lot. The constructor
 * copies the stock rows and fills the item list, with the item id as each entry's data; each
 * change of the selected entry runs offer_lots(), which refills the lot list from the copied rows.
 * The accessors hold no result of their own: they read the widgets at the time of the call, so the
 * dialog must still exist when they are used.
 */
#include "ui/documents/item_picker_dialog.h"
#include "ui/widgets/decimal_spin_box.h"

#include "core/base/formatting.h"
#include "core/base/localization.h"

#include "ui/widgets/searchable_combo.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

ItemPickerDialog::ItemPickerDialog(QWidget* parent, const tarvo::Rows& stock, bool with_lot,
                                   const tarvo::Localization& l10n)
    : QDialog(parent), stock_(stock)
{
    setWindowTitle(l10n.get(QStringLiteral("doc_pick_item")));
    // item_text() cuts the entry at its " (".
    const QString available = QStringLiteral(" (") + l10n.get(QStringLiteral("doc_available")) + QStringLiteral(": ");
    auto* layout = new QVBoxLayout(this);

    item_combo_ = new QComboBox(this);
    for (const tarvo::Row& row : stock) {
        item_combo_->addItem(row.text(QStringLiteral("item_code")) + QStringLiteral(" - ")
                                 + row.text(QStringLiteral("item_name")) + available
                                 + tarvo::format_quantity(row.real(QStringLiteral("qty"))) + QLatin1Char(')'),
                             row.value(QStringLiteral("item_id")));
    }
    make_searchable(item_combo_);
    layout->addWidget(item_combo_);

    layout->addWidget(new QLabel(l10n.get(QStringLiteral("quantity")) + QLatin1Char(':'), this));
    quantity_input_ = new DecimalSpinBox(0.01, 999999, this);
    layout->addWidget(quantity_input_);

    if (with_lot) {
        layout->addWidget(new QLabel(l10n.get(QStringLiteral("doc_lot")) + QLatin1Char(':'), this));
        // Typed freely, or picked from the lots of the chosen item in stock.
        lot_combo_ = new QComboBox(this);
        lot_combo_->setEditable(true);
        lot_combo_->setInsertPolicy(QComboBox::NoInsert);
        // The line edit exists only once the combo is editable, so it is fetched after
        // setEditable(true). The combo owns it.
        lot_input_ = lot_combo_->lineEdit();
        layout->addWidget(lot_combo_);
        // The first entry was selected while the list was filled, before the connection below
        // exists, so its lots are offered by hand here.
        offer_lots();
        connect(item_combo_, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] { offer_lots(); });
    }

    auto* buttons = new QHBoxLayout();
    auto* ok = new QPushButton(l10n.get(QStringLiteral("doc_ok")), this);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(ok);
    auto* cancel = new QPushButton(l10n.get(QStringLiteral("cancel")), this);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
}

void ItemPickerDialog::offer_lots()
{
    // clear() also empties the edit field of an editable combo, so the text is saved here and put
    // back last.
    const QString typed = lot_input_->text();
    lot_combo_->clear();
    const qint64 item = item_id();
    for (const tarvo::Row& row : stock_) {
        // Rows repeat an item per location, so a lot is added once. For rows of the chosen item
        // with the lots "L1", " L1 ", "none" and "", the list ends up with just "L1".
        const QString lot = row.text(QStringLiteral("lot")).trimmed();
        // No lot ("None" included) is not offered: an empty field means no lot.
        if (row.value(QStringLiteral("item_id")).toLongLong() == item && !lot.isEmpty()
            && lot.compare(QStringLiteral("None"), Qt::CaseInsensitive) != 0 && lot_combo_->findText(lot) < 0) {
            lot_combo_->addItem(lot);
        }
    }
    // Adding to an empty combo selects its first entry. Without this reset and the text restored
    // after it, the first lot would appear chosen though the user picked none.
    lot_combo_->setCurrentIndex(-1);
    lot_input_->setText(typed);
}

QString ItemPickerDialog::item_text() const
{
    // With nothing selected the index is -1 and the text empty, so the result is empty too. "A1 -
    // Bolt (Available: 5)" gives "A1 - Bolt".
    const QString text = item_combo_->itemText(item_combo_->currentIndex());
    const int cut = text.indexOf(QStringLiteral(" ("));
    return cut < 0 ? text : text.left(cut);
}

qint64 ItemPickerDialog::item_id() const
{
    // Gives 0 when no entry is selected, because an invalid QVariant converts to 0.
    return item_combo_->currentData().toLongLong();
}

double ItemPickerDialog::quantity() const
{
    return quantity_input_->value();
}

QString ItemPickerDialog::lot() const
{
    return lot_input_ != nullptr ? lot_input_->text().trimmed() : QString();
}
