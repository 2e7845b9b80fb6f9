/*
 * Wraps the label list widget in a window with a close button, and puts in a first line when an
 * item is given. The widget does the editing, preview and printing.
 */
#include "ui/labels/label_printer_dialog.h"

#include "core/base/localization.h"
#include "ui/labels/label_printer_widget.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

LabelPrinterDialog::LabelPrinterDialog(tarvo::Database& db, const std::optional<tarvo::LabelItem>& item,
                                       tarvo::Localization* l10n, QWidget* parent)
    : QDialog(parent)
{
    // Supplies only this window's own texts and ends with the constructor, so the widget is given
    // the l10n pointer, which may be null, and not this object.
    const tarvo::Localization serbian(QStringLiteral("sr"));
    const tarvo::Localization& texts = l10n != nullptr ? *l10n : serbian;
    setWindowTitle(texts.get(QStringLiteral("label_ui_title")));
    setMinimumSize(700, 500);
    auto* layout = new QVBoxLayout(this);
    widget_ = new LabelPrinterWidget(db, l10n, this);
    layout->addWidget(widget_);
    if (item) {
        widget_->add_line(*item);
    }
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    auto* close = new QPushButton(texts.get(QStringLiteral("close")), this);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(close);
    layout->addLayout(buttons);
}
