#include "ui/documents/item_picker_dialog.h"
#include "ui/widgets/decimal_spin_box.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

ItemPickerDialog::ItemPickerDialog(QWidget* parent, const tarvo::Rows& stock, bool with_lot) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Izaberi artikal"));
    auto* layout = new QVBoxLayout(this);

    item_combo_ = new QComboBox(this);
    for (const tarvo::Row& row : stock) {
        item_combo_->addItem(row.text(QStringLiteral("item_code")) + QStringLiteral(" - ")
                                 + row.text(QStringLiteral("item_name")) + QStringLiteral(" (Dostupno: ")
                                 + QString::number(row.real(QStringLiteral("qty")), 'f', 2) + QLatin1Char(')'),
                             row.value(QStringLiteral("item_id")));
    }
    layout->addWidget(item_combo_);

    layout->addWidget(new QLabel(QStringLiteral("Količina:"), this));
    quantity_input_ = new DecimalSpinBox(0.01, 999999, this);
    layout->addWidget(quantity_input_);

    if (with_lot) {
        layout->addWidget(new QLabel(QStringLiteral("Lot:"), this));
        lot_input_ = new QLineEdit(this);
        layout->addWidget(lot_input_);
    }

    auto* buttons = new QHBoxLayout();
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(ok);
    auto* cancel = new QPushButton(QStringLiteral("Otkaži"), this);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
}

QString ItemPickerDialog::item_text() const
{
    const QString text = item_combo_->currentText();
    const int cut = text.indexOf(QStringLiteral(" ("));
    return cut < 0 ? text : text.left(cut);
}

qint64 ItemPickerDialog::item_id() const
{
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
