// The count view's scan field: a scan of a code, a barcode or one of the program's labels adds
// to the matching line of the shown count.

#include "ui/counts/inventory_count_widget.h"

#include "core/base/formatting.h"
#include "core/base/rights.h"
#include "core/counts/count_scan.h"
#include "core/db/database.h"
#include "ui/counts/count_line_tools.h"
#include "ui/counts/count_lines_table.h"
#include "ui/widgets/status_note.h"

#include <QApplication>
#include <QLineEdit>

void InventoryCountWidget::scan_into_count(const QString& text)
{
    const auto refuse = [this](const QString& key, const QString& what) {
        QApplication::beep();
        status_note::show(this, l10n_.get(key).arg(what));
    };
    if (!current_count_id_) {
        refuse(QStringLiteral("kb_unknown_code"), text);
        return;
    }
    const std::optional<qint64> hint = lines_->current_line_id();
    tarvo::CountScanResult result;
    try {
        result = tarvo::count_scan(db_, {*current_count_id_, text, lines_->tools()->label_quantity(), hint});
    } catch (const tarvo::DatabaseError& error) {
        // A failed write is no unknown code: the note says why the scan did not count.
        QApplication::beep();
        status_note::show(this, tarvo::refusal_text(error, tarvo::Right::TypeCounts, l10n_));
        return;
    }
    switch (result.outcome) {
    case tarvo::CountScanResult::Outcome::Counted:
        break;
    case tarvo::CountScanResult::Outcome::OtherWarehouse:
        refuse(QStringLiteral("count_scan_other_warehouse"), text);
        return;
    case tarvo::CountScanResult::Outcome::UnknownPlace:
        refuse(QStringLiteral("kb_label_unknown_place"), text);
        return;
    case tarvo::CountScanResult::Outcome::Closed:
        QApplication::beep();
        status_note::show(this, l10n_.get(QStringLiteral("count_locked")));
        return;
    case tarvo::CountScanResult::Outcome::Unknown:
        refuse(QStringLiteral("kb_unknown_code"), text);
        return;
    }
    // The lines as stored now, in the order and filter the user chose; the scanned one shown.
    const CountLinesTable::Order order = lines_->order();
    load_count_lines();
    lines_->restore(order);
    lines_->reveal(result.line_id);
    status_note::show(
        this, l10n_.get(QStringLiteral("count_scanned"))
                  .arg(result.item_code, tarvo::format_quantity(result.added), tarvo::format_quantity(result.counted)));
    lines_->tools()->scan_field()->setFocus(Qt::OtherFocusReason);
}
