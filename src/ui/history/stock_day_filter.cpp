/*
 * Combines a check box and a date field into one optional day. day() derives the answer from the
 * two controls, so there is no separate copy to keep in step. Changes by the user and by set_day()
 * both reach the owner through changed(), which carries no value; the receiver asks day() for it.
 */
#include "ui/history/stock_day_filter.h"

#include "core/base/localization.h"
#include "ui/widgets/date_format.h"

#include <QCheckBox>
#include <QDate>
#include <QDateEdit>
#include <QHBoxLayout>

StockDayFilter::StockDayFilter(const tarvo::Localization& l10n, QWidget* parent) : QWidget(parent), l10n_(l10n)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    check_ = new QCheckBox(this);
    // Starts on yesterday, with the choice off.
    date_edit_ = new QDateEdit(QDate::currentDate().addDays(-1), this);
    date_edit_->setDisplayFormat(DATE_EDIT_FORMAT);
    date_edit_->setCalendarPopup(true);
    date_edit_->setEnabled(false);
    layout->addWidget(check_);
    layout->addWidget(date_edit_);
    connect(check_, &QCheckBox::toggled, this, [this](bool on) {
        date_edit_->setEnabled(on);
        emit changed();
    });
    connect(date_edit_, &QDateEdit::dateChanged, this, [this] {
        // While the box is off the date has no effect on day(), so changing it is not reported.
        if (check_->isChecked()) {
            emit changed();
        }
    });
    retranslate_ui();
}

QString StockDayFilter::day() const
{
    return check_->isChecked() ? date_edit_->date().toString(Qt::ISODate) : QString();
}

void StockDayFilter::set_day(const QString& day)
{
    // One change signal however many of the two parts change.
    const QString before = this->day();
    const QDate date = QDate::fromString(day, Qt::ISODate);
    // Blocking also silences the toggled handler, which is why the date field is enabled by hand
    // below.
    const bool blocked_date = date_edit_->blockSignals(true);
    const bool blocked_check = check_->blockSignals(true);
    // Empty or unreadable text switches the choice off but keeps the date last shown.
    if (date.isValid()) {
        date_edit_->setDate(date);
    }
    check_->setChecked(date.isValid());
    date_edit_->setEnabled(date.isValid());
    date_edit_->blockSignals(blocked_date);
    check_->blockSignals(blocked_check);
    // Compared by result: going from off to off stays silent even though both controls were set.
    if (this->day() != before) {
        emit changed();
    }
}

void StockDayFilter::retranslate_ui()
{
    check_->setText(l10n_.get(QStringLiteral("hist_at_day")) + QLatin1Char(':'));
}
