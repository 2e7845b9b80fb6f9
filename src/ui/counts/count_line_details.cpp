/*
 * Shows either a hint or the five texts of one line, by hiding one of two widgets and showing the
 * other. show_row copies the texts out of the model at the time of the call and keeps no link to
 * it, so it must be called again when the selection, the line or the language changes. The
 * visibility of the content widget is the only record of which side is showing; showing_line and
 * texts both read it.
 */
#include "ui/counts/count_line_details.h"

#include "core/base/localization.h"
#include "ui/counts/count_lines_model.h"

#include <QLabel>
#include <QVBoxLayout>

CountLineDetails::CountLineDetails(const tarvo::Localization& l10n, QWidget* parent) : QFrame(parent), l10n_(l10n)
{
    // The style below selects by this name. A bare QFrame rule would also style the labels inside,
    // because QLabel derives from QFrame.
    setObjectName(QStringLiteral("count_details"));
    setStyleSheet(QStringLiteral("QFrame#count_details { background-color: #f5f5f5; padding: 10px; }"));
    auto* layout = new QVBoxLayout(this);
    title_ = new QLabel(this);
    title_->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold;"));
    layout->addWidget(title_);

    placeholder_ = new QLabel(this);
    placeholder_->setAlignment(Qt::AlignCenter);
    placeholder_->setStyleSheet(QStringLiteral("color: #999; padding: 20px;"));
    layout->addWidget(placeholder_);

    content_ = new QWidget(this);
    auto* content = new QVBoxLayout(content_);
    content->setContentsMargins(0, 0, 0, 0);
    // Addresses of the member pointers, so the loop fills the fields themselves. Their order is
    // the order on screen and matches texts.
    for (QLabel** label : {&item_, &system_, &counted_, &variance_, &value_}) {
        *label = new QLabel(content_);
        (*label)->setWordWrap(true);
        content->addWidget(*label);
    }
    content_->hide();
    layout->addWidget(content_);
    layout->addStretch();
}

void CountLineDetails::retranslate()
{
    // Covers the fixed texts only; those of a shown line are rewritten by the next show_row.
    title_->setText(l10n_.get(QStringLiteral("count_line_details")));
    placeholder_->setText(l10n_.get(QStringLiteral("count_click_line")));
}

void CountLineDetails::show_row(const CountLinesModel& model, int row)
{
    // The labels keep the previous line's texts here; hiding them is enough, as texts checks for
    // that.
    if (row < 0) {
        placeholder_->show();
        content_->hide();
        return;
    }
    const double system_qty = model.system_qty(row);
    const QString colon = QStringLiteral(": ");
    item_->setText(l10n_.get(QStringLiteral("item")) + colon + model.cell_text(row, CountLinesModel::Item));
    // The number is written directly only when it is not zero and the model does not hide it.
    // Otherwise the table's own text is used, so a hidden quantity is not printed from the raw
    // value.
    system_->setText(l10n_.get(QStringLiteral("count_detail_system")) + colon
                     + (system_qty != 0.0 && !model.hidden() ? format_plain_decimal(system_qty)
                                                             : model.cell_text(row, CountLinesModel::SystemQty)));
    counted_->setText(l10n_.get(QStringLiteral("count_detail_counted")) + colon
                      + model.cell_text(row, CountLinesModel::CountedQty));
    variance_->setText(l10n_.get(QStringLiteral("variance")) + colon + model.cell_text(row, CountLinesModel::Variance));
    value_->setText(l10n_.get(QStringLiteral("count_variance_value")) + colon
                    + model.cell_text(row, CountLinesModel::VarianceValue));
    placeholder_->hide();
    content_->show();
}

bool CountLineDetails::showing_line() const
{
    // isHidden looks at the explicit hide alone, so the answer is right even while the window
    // itself is not on screen, where isVisible would be false.
    return !content_->isHidden();
}

QStringList CountLineDetails::texts() const
{
    if (content_->isHidden()) {
        return {};
    }
    return {item_->text(), system_->text(), counted_->text(), variance_->text(), value_->text()};
}
