/*
 * Shows a row with a list of counts, a coloured status label and a display-only mode box, and
 * signals when another entry is chosen. set_counts fills the list silently; a choice by the user
 * or through choose emits chosen_changed, after which chosen gives the id or nothing. The status
 * and mode do not follow the list by themselves: the owner sets them with show_no_count,
 * show_status and show_mode. The raw parts of each entry and the key of the status are kept, so
 * retranslate can rebuild the texts without reading the counts again.
 */
#include "ui/counts/count_chooser.h"

#include "core/base/localization.h"
#include "ui/widgets/flow_layout.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <algorithm>

namespace {

// Backgrounds of the status label: grey without a count, green for an open one, red for a closed
// one.
const QString GREY = QStringLiteral("#95a5a6");
const QString GREEN = QStringLiteral("#27ae60");
const QString RED = QStringLiteral("#e74c3c");
// The parts of a list entry (number, status, start date), kept with it for relabelling.
constexpr int ENTRY_PARTS_ROLE = Qt::UserRole + 1;

}  // namespace

CountChooser::CountChooser(const tarvo::Localization& l10n, QWidget* parent) : QWidget(parent), l10n_(l10n)
{
    // In a narrow window the count's choice and buttons continue on the next line.
    auto* row = new FlowLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    title_ = new QLabel(this);
    title_->setStyleSheet(QStringLiteral("font-size: 24px; font-weight: bold; padding: 10px;"));
    row->addWidget(title_);
    caption_ = new QLabel(this);
    row->addWidget(caption_);

    combo_ = new QComboBox(this);
    combo_->setObjectName(QStringLiteral("count_list"));
    combo_->setMinimumWidth(200);
    // Long count names must not widen the window past a laptop screen.
    combo_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // With the size policy above, the width follows this number of characters instead of the
    // longest entry.
    combo_->setMinimumContentsLength(20);
    // The signal also fires when code changes the index, which is why set_counts and retranslate
    // block it and choose does not.
    connect(combo_, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &CountChooser::chosen_changed);
    row->addWidget(combo_);

    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("count_status"));
    set_status(QStringLiteral("count_no_active"), GREY);
    row->addWidget(status_);

    blind_ = new QCheckBox(this);
    // Clicks pass through the box and it takes no keyboard focus, so show_mode can enable it for
    // its normal look without letting the user change the mode.
    blind_->setAttribute(Qt::WA_TransparentForMouseEvents);
    blind_->setFocusPolicy(Qt::NoFocus);
    blind_->setEnabled(false);
    row->addWidget(blind_);

    new_count_ = new QPushButton(this);
    new_count_->setObjectName(QStringLiteral("new_count"));
    connect(new_count_, &QPushButton::clicked, this, &CountChooser::new_count_requested);
    row->addWidget(new_count_);
}

void CountChooser::retranslate()
{
    const auto text = [this](const char* key) { return l10n_.get(QLatin1String(key)); };
    title_->setText(QStringLiteral("📋 ") + text("inventory_count"));
    caption_->setText(text("inventory_count") + QLatin1Char(':'));
    {
        // Relabelling is not a choice of the user: it loads nothing.
        const QSignalBlocker blocker(combo_);
        // Before the first set_counts the list is empty and has no entry 0 to relabel.
        if (combo_->count() > 0) {
            combo_->setItemText(0, text("count_choose"));
        }
        // Starts at 1 because the first entry is the prompt and carries no parts.
        for (int i = 1; i < combo_->count(); ++i) {
            combo_->setItemText(i, entry_text(combo_->itemData(i, ENTRY_PARTS_ROLE).toStringList()));
        }
    }
    // Only the text depends on the language, so the colour set by set_status stays.
    if (!status_key_.isEmpty()) {
        status_->setText(l10n_.get(status_key_));
    }
    blind_->setText(text("blind_count"));
    new_count_->setText(text("new_count"));
}

void CountChooser::set_counts(const std::vector<tarvo::CountSummary>& counts)
{
    // Covers clearing, the first insertion (which makes that entry current) and the final reset.
    // No chosen_changed follows, so the caller must update whatever depends on the choice.
    const QSignalBlocker blocker(combo_);
    combo_->clear();
    // The invalid QVariant marks the entry that is not a count; chosen tests for exactly this.
    combo_->addItem(l10n_.get(QStringLiteral("count_choose")), QVariant());
    for (const tarvo::CountSummary& count : counts) {
        // The status is kept untranslated for later relabelling. The first ten characters of the
        // start are the date: "2024-05-01 08:30" becomes "2024-05-01".
        const QStringList parts{count.doc_no, count.status, count.date_start.left(10)};
        combo_->addItem(entry_text(parts), count.id);
        combo_->setItemData(combo_->count() - 1, parts, ENTRY_PARTS_ROLE);
    }
    combo_->setCurrentIndex(0);
}

void CountChooser::choose(qint64 count_id)
{
    // findData gives -1 for an id that is not listed, which max turns into entry 0. Choosing the
    // entry that is already current emits nothing.
    combo_->setCurrentIndex(std::max(0, combo_->findData(count_id)));
}

std::optional<qint64> CountChooser::chosen() const
{
    const QVariant chosen = combo_->currentData();
    if (!chosen.isValid()) {
        return std::nullopt;
    }
    return chosen.toLongLong();
}

void CountChooser::show_no_count()
{
    set_status(QStringLiteral("count_no_active"), GREY);
    blind_->setChecked(false);
    blind_->setEnabled(false);
}

void CountChooser::show_status(bool open)
{
    set_status(open ? QStringLiteral("open") : QStringLiteral("closed"), open ? GREEN : RED);
}

void CountChooser::show_mode(bool blind)
{
    blind_->setEnabled(true);
    blind_->setChecked(blind);
}

void CountChooser::set_status(const QString& key, const QString& color)
{
    status_key_ = key;
    status_->setText(l10n_.get(key));
    status_->setStyleSheet(
        QStringLiteral("padding: 5px 10px; background-color: %1; color: white; border-radius: 3px;").arg(color));
}

QString CountChooser::entry_text(const QStringList& parts) const
{
    // value() gives an empty string for a part that is not there, so a short list does not fail. A
    // status other than COUNT_OPEN reads as closed.
    const QString status =
        parts.value(1) == tarvo::COUNT_OPEN ? l10n_.get(QStringLiteral("open")) : l10n_.get(QStringLiteral("closed"));
    return parts.value(0) + QStringLiteral(" - ") + status + QStringLiteral(" (") + parts.value(2) + QLatin1Char(')');
}
