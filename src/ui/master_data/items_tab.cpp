/*
 * Fills a master data tab with the list of items and offers adding, editing, deleting and a stock
 * card. The base class supplies the table and the buttons, while this code supplies the rows and
 * the actions, which work by item id. Loading goes from the database through translated cell texts
 * into the record model. Successful changes emit stock_changed, and a follower reloads the list
 * when item data changes.
 */
#include "ui/master_data/items_tab.h"

#include "core/base/console.h"
#include "core/base/rights.h"
#include "core/db/database.h"
#include "core/base/localization.h"
#include "core/ledger/master_data.h"
#include "ui/history/stock_card_dialog.h"
#include "ui/master_data/item_dialog.h"
#include "ui/widgets/data_follower.h"
#include "ui/widgets/prompts.h"
#include "ui/widgets/record_list_model.h"

#include <QCursor>
#include <QMenu>
#include <QTableView>

namespace {

QString yes_no(const tarvo::Localization& l10n, bool flag)
{
    return l10n.get(flag ? QStringLiteral("md_yes") : QStringLiteral("md_no"));
}

}  // namespace

// Eight headings are given but load_items fills seven cells per row; the eighth, actions, belongs
// to the row button set up below.
ItemsTab::ItemsTab(tarvo::Database& db, tarvo::Localization& l10n, QWidget* parent)
    : MasterDataTab(db, l10n, QStringLiteral("items"),
                    {QStringLiteral("code"), QStringLiteral("name"), QStringLiteral("type"),
                     QStringLiteral("md_uom_short"), QStringLiteral("pallet"), QStringLiteral("bulk"),
                     QStringLiteral("md_barcode"), QStringLiteral("actions")},
                    parent)
{
    add_header_button(QStringLiteral("new_item"), [this] { add_new_item(); });
    add_table_buttons(QStringLiteral("items"), QStringLiteral("md_delete_all_items"));
    add_header_button(
        QStringLiteral("refresh"), [this] { load_items(); }, false, QStringLiteral("🔄 "));
    set_delete_action([this](qint64 id) { delete_item(id); });
    set_row_buttons({{QStringLiteral("actions"), QString(), false}}, 0,
                    [this](qint64 id, int) { show_item_actions(id); });
    // The id is looked up from the row at the moment of the double click, so it stays right after
    // a reload.
    connect(table(), &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid()) {
            edit_item(model()->id_at(index.row()));
        }
    });
    load_items();
    // Adding, editing and deleting do not call load_items themselves; the table catches up through
    // this follower when an Items change is reported.
    new DataFollower(db.change_events(), {tarvo::DataSubject::Items}, this,
                     [this](const tarvo::DataChange&) { load_items(); });
}

void ItemsTab::load_items()
{
    try {
        std::vector<RecordListModel::Record> records;
        for (const tarvo::ItemRecord& item : tarvo::list_items(db_)) {
            // Cells follow the order of the headings in the constructor. The id is dereferenced,
            // so every listed item must have one.
            records.push_back({*item.id,
                               {item.code, item.name, l10n_.get_item_type(item.type), item.uom,
                                yes_no(l10n_, item.pallet), yes_no(l10n_, item.bulk), item.barcode}});
        }
        // Reached only when the whole list was read; after a database error the table keeps its
        // previous rows.
        show_records(std::move(records));
    } catch (const tarvo::DatabaseError& error) {
        prompts::warning(this, l10n_.get(QStringLiteral("error")),
                         l10n_.get(QStringLiteral("md_error_loading_items"))
                             .arg(tarvo::refusal_text(error, tarvo::Right::Read, l10n_)));
    }
}

void ItemsTab::add_new_item()
{
    ItemDialog dialog(db_, std::nullopt, &l10n_, window());
    // ItemDialog accepts only after a successful save, so a cancelled dialog sends no signal.
    if (run_dialog(dialog) == QDialog::Accepted) {
        emit stock_changed();
    }
}

void ItemsTab::edit_item(qint64 item_id)
{
    ItemDialog dialog(db_, item_id, &l10n_, window());
    if (run_dialog(dialog) == QDialog::Accepted) {
        emit stock_changed();
    }
}

void ItemsTab::delete_item(qint64 item_id)
{
    // The question names the item and defaults to No: Enter must not delete.
    std::optional<tarvo::ItemRecord> item;
    try {
        item = tarvo::load_item(db_, item_id);
    } catch (const tarvo::DatabaseError& error) {
        // The question then asks without the name; the deletion reports any failure.
        tarvo::console_line(QStringLiteral("Error reading item %1: %2").arg(item_id).arg(error.message()));
    }
    if (!prompts::question(this, l10n_.get(QStringLiteral("md_confirm_delete_title")),
                           l10n_.get(QStringLiteral("md_confirm_delete_item")), false,
                           item ? item->code + QStringLiteral(" - ") + item->name : QString())) {
        return;
    }
    try {
        tarvo::delete_item(db_, item_id);
    } catch (const tarvo::DatabaseError& error) {
        // A failed deletion ends here, without the success message or stock_changed.
        report_delete_failure(error);
        return;
    }
    prompts::information(this, l10n_.get(QStringLiteral("success")), l10n_.get(QStringLiteral("md_item_deleted")));
    emit stock_changed();
}

void ItemsTab::show_item_actions(qint64 item_id)
{
    QMenu menu(this);
    QAction* edit = menu.addAction(l10n_.get(QStringLiteral("md_edit_action")));
    QAction* remove = menu.addAction(l10n_.get(QStringLiteral("delete")));
    QAction* card = menu.addAction(l10n_.get(QStringLiteral("hist_stock_card")));
    // menu_runner_, when set, takes the place of the real popup. A popup closed without a choice
    // returns null, which matches none of the actions, so nothing happens.
    QAction* chosen = menu_runner_ ? menu_runner_(menu) : menu.exec(QCursor::pos());
    if (chosen == card) {
        tarvo::StockCardFilter filter;
        filter.item_id = item_id;
        StockCardDialog dialog(db_, l10n_, filter, window());
        run_dialog(dialog);
    } else if (chosen == edit) {
        edit_item(item_id);
    } else if (chosen == remove) {
        delete_item(item_id);
    }
}

// The records hold finished text, not keys, so new words appear only after the rows are built
// again.
void ItemsTab::retranslate_ui()
{
    MasterDataTab::retranslate_ui();
    load_items();  // item types and the yes/no columns are words too
}
