/*
 * Builds the bar above the count lines and turns typing into signals: each change of the search
 * text is passed on at once, while a scan is sent only on Enter. What a scan does is left to the
 * receiver, which can ask label_quantity how much it should add.
 */
#include "ui/counts/count_line_tools.h"

#include "core/base/localization.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

CountLineTools::CountLineTools(const tarvo::Localization& l10n, QWidget* parent) : QWidget(parent), l10n_(l10n)
{
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout();
    rows->addLayout(row);
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("count_search"));
    search_->setClearButtonEnabled(true);
    // The stretch factors share the spare width one to two, in favour of the scan field.
    row->addWidget(search_, 1);
    scan_label_ = new QLabel(this);
    row->addWidget(scan_label_);
    scan_ = new QLineEdit(this);
    scan_->setObjectName(QStringLiteral("count_scan"));
    scan_->setMinimumWidth(220);
    row->addWidget(scan_, 2);
    per_scan_label_ = new QLabel(this);
    row->addWidget(per_scan_label_);
    per_scan_ = new QComboBox(this);
    // The entries start without text because retranslate names them by index: 0 must stay the true
    // entry and 1 the false one.
    per_scan_->addItem(QString(), true);
    per_scan_->addItem(QString(), false);
    row->addWidget(per_scan_);
    totals_ = new QLabel(this);
    totals_->setObjectName(QStringLiteral("count_totals"));
    totals_->setStyleSheet(QStringLiteral("font-weight: bold;"));
    // On a line of its own: long figures must not widen the window.
    totals_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    rows->addWidget(totals_);
    retranslate();

    connect(search_, &QLineEdit::textChanged, this, &CountLineTools::search_changed);
    // Enter ends a scan; the field is emptied for the next one.
    connect(scan_, &QLineEdit::returnPressed, this, [this] {
        // The text is copied before the field is cleared, and the field is empty again before any
        // receiver of scanned runs. Enter on blanks alone clears it and sends nothing.
        const QString text = scan_->text().trimmed();
        scan_->clear();
        if (!text.isEmpty()) {
            emit scanned(text);
        }
    });
}

void CountLineTools::retranslate()
{
    search_->setPlaceholderText(l10n_.get(QStringLiteral("count_lines_search")));
    scan_label_->setText(l10n_.get(QStringLiteral("count_scan")) + QLatin1Char(':'));
    scan_->setPlaceholderText(l10n_.get(QStringLiteral("count_scan_placeholder")));
    per_scan_label_->setText(l10n_.get(QStringLiteral("count_scan_adds")) + QLatin1Char(':'));
    per_scan_->setItemText(0, l10n_.get(QStringLiteral("count_scan_label_qty")));
    per_scan_->setItemText(1, l10n_.get(QStringLiteral("count_scan_one")));
}

void CountLineTools::show_totals(const QString& text)
{
    totals_->setText(text);
    totals_->setVisible(!text.isEmpty());
}

// Reads the entry's data, not its text, so the answer does not depend on the language.
bool CountLineTools::label_quantity() const
{
    return per_scan_->currentData().toBool();
}
