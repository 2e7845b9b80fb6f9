/*
 * Lists the current stock and lets the user pick one line as the item for a label. load_stock()
 * writes each stock row into table cells as text, and select_item() builds the label item back
 * from those cells. The cells are thus the only link between the two, and what they hold at that
 * moment is what gets chosen. The caller runs the dialog and then asks get_selected_item() for the
 * result.
 */
#include "ui/labels/item_selection_dialog.h"

#include "core/db/database.h"
#include "core/base/localization.h"
#include "core/ledger/stock_queries.h"
#include "ui/widgets/prompts.h"
#include "ui/widgets/status_note.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>

namespace {
// The first five follow the order of the texts filled in by load_stock(); ACTION has a heading but
// gets no cell.
enum Column { ITEM, WAREHOUSE, LOCATION, LOT, QUANTITY, ACTION, COLUMN_COUNT };
// The lot cell keeps the stock's expiry day under this role: it goes on the label, not in the table.
constexpr int EXPIRY_ROLE = Qt::UserRole + 1;
}  // namespace

ItemSelectionDialog::ItemSelectionDialog(tarvo::Database& db, tarvo::Localization& l10n, QWidget* parent)
    : QDialog(parent), db_(db), l10n_(l10n)
{
    setWindowTitle(l10n.get(QStringLiteral("label_ui_choose_item")));
    setMinimumWidth(600);

    auto* layout = new QVBoxLayout(this);
    table_ = new QTableWidget(0, COLUMN_COUNT, this);
    QStringList headers;
    for (const char* key : {"item", "warehouse", "location", "stock_lot", "quantity", "label_ui_action"}) {
        headers << l10n.get(QLatin1String(key));
    }
    table_->setHorizontalHeaderLabels(headers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table_->horizontalHeader()->setSectionResizeMode(ITEM, QHeaderView::Stretch);
    layout->addWidget(table_);
    resize(760, 420);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    auto* choose = new QPushButton(l10n.get(QStringLiteral("label_ui_choose")), this);
    auto* cancel = new QPushButton(l10n.get(QStringLiteral("cancel")), this);
    buttons->addWidget(choose);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    connect(choose, &QPushButton::clicked, this, &ItemSelectionDialog::select_item);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Fills the table once, while the dialog is being built.
    load_stock();
}

void ItemSelectionDialog::load_stock()
{
    tarvo::Rows rows;
    try {
        rows = tarvo::get_current_stock(db_);
    } catch (const tarvo::DatabaseError& error) {
        // The list stays empty; the status bar says why, without a box before the picker.
        status_note::show_load_failure(this, l10n_, error);
        return;
    }
    // The rows must exist first, since setItem() does not take an item for a row outside the
    // table.
    table_->setRowCount(static_cast<int>(rows.size()));
    int r = 0;
    for (const tarvo::Row& row : rows) {
        // The same conversion as for a printed label line, so the picker shows the texts the label
        // list will show.
        const tarvo::LabelLine line = tarvo::label_line_from_item(tarvo::label_item_from_stock_row(row));
        const QString texts[] = {line.item, line.warehouse, line.location, line.lot, line.quantity};
        for (int c = 0; c < 5; ++c) {
            table_->setItem(r, c, new QTableWidgetItem(texts[c]));
        }
        // Needs the lot cell created by the loop above.
        table_->item(r, LOT)->setData(EXPIRY_ROLE, line.expiry);
        ++r;
    }
}

// Leaves the dialog open when no row is current or the quantity cannot be read; otherwise it
// stores the item and accepts.
void ItemSelectionDialog::select_item()
{
    const int row = table_->currentRow();
    if (row < 0) {
        return;
    }
    const auto cell = [this, row](int column) {
        const QTableWidgetItem* item = table_->item(row, column);
        return item != nullptr ? item->text() : QString();
    };
    const QString quantity_text = cell(QUANTITY);
    // A decimal comma reads as a point, as in the stock view.
    bool ok = false;
    // 12,5 is read as 12.5, but 1.250,5 turns into 1.250.5 and is refused.
    const double quantity = QString(quantity_text).replace(QLatin1Char(','), QLatin1Char('.')).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(quantity)) {
        prompts::warning(this, l10n_.get(QStringLiteral("warning")),
                         l10n_.get(QStringLiteral("label_ui_bad_quantity")).arg(quantity_text));
        return;
    }
    tarvo::LabelItem item;
    const QString item_text = cell(ITEM);
    // Splits at the first separator: "A1 - Bolt" has it at position 2, so the code is "A1" and the
    // name starts at 2 + 3 with "Bolt". Text without a separator serves as both code and name.
    const int separator = item_text.indexOf(QStringLiteral(" - "));
    item.code = separator < 0 ? item_text : item_text.left(separator);
    item.name = separator < 0 ? item_text : item_text.mid(separator + 3);
    item.warehouse = cell(WAREHOUSE);
    item.location = cell(LOCATION);
    item.lot = cell(LOT);
    item.quantity = quantity;
    item.expiry = table_->item(row, LOT) != nullptr ? table_->item(row, LOT)->data(EXPIRY_ROLE).toString() : QString();
    // Stored before accept(), so the choice is ready when exec() returns to the caller.
    selected_ = item;
    accept();
}

std::optional<tarvo::LabelItem> ItemSelectionDialog::get_selected_item() const
{
    // Checks the result as well, so a choice from an earlier accepted run is not returned after a
    // cancelled one.
    return result() == QDialog::Accepted ? selected_ : std::nullopt;
}
