/*
 * Shows the warehouses as a table and lets the user add, edit or delete them through header, table
 * and row buttons. Adding and editing run a modal form, while deleting asks first and then calls
 * the database directly. None of these operations refills the table itself: load_warehouses does
 * that at construction, on the refresh button and whenever the database's change events report
 * warehouses. A completed operation ends with warehouses_changed, which tells listeners outside
 * the tab.
 */
#include "ui/master_data/warehouses_tab.h"

#include "core/base/console.h"
#include "core/base/rights.h"
#include "core/db/database.h"
#include "core/base/localization.h"
#include "core/ledger/master_data.h"
#include "ui/widgets/data_follower.h"
#include "ui/widgets/prompts.h"
#include "ui/widgets/record_list_model.h"
#include "ui/master_data/warehouse_dialog.h"

WarehousesTab::WarehousesTab(tarvo::Database& db, tarvo::Localization& l10n, QWidget* parent)
    : MasterDataTab(
        db, l10n, QStringLiteral("warehouses"),
        {QStringLiteral("code"), QStringLiteral("name"), QStringLiteral("md_address"), QStringLiteral("actions")},
        parent)
{
    add_header_button(QStringLiteral("new_warehouse"), [this] { add_new_warehouse(); });
    add_table_buttons(QStringLiteral("warehouses"), QStringLiteral("md_delete_all_warehouses"));
    add_header_button(
        QStringLiteral("refresh"), [this] { load_warehouses(); }, false, QStringLiteral("🔄 "));
    set_delete_action([this](qint64 id) { delete_warehouse(id); });
    // The callback receives the position of the button in this list: 0 is the pencil and edits,
    // every other number deletes. A button added here needs its own branch below, or it would
    // delete the row.
    set_row_buttons({{QStringLiteral("✏️"), QStringLiteral("md_edit_warehouse"), false},
                     {QStringLiteral("🗑️"), QStringLiteral("md_delete_warehouse"), true}},
                    30, [this](qint64 id, int button) {
                        if (button == 0) {
                            edit_warehouse(id);
                        } else {
                            delete_warehouse(id);
                        }
                    });
    load_warehouses();
    // This subscription is what brings the table up to date after an add, edit or delete, because
    // refresh_after_change only emits a signal.
    new DataFollower(db.change_events(), {tarvo::DataSubject::Warehouses}, this,
                     [this](const tarvo::DataChange&) { load_warehouses(); });
}

void WarehousesTab::load_warehouses()
{
    try {
        std::vector<RecordListModel::Record> records;
        for (const tarvo::WarehouseRecord& warehouse : tarvo::list_warehouses(db_)) {
            // The id must be set, since it is dereferenced unchecked. The texts follow the order
            // of the column keys given in the constructor; the actions column gets none.
            records.push_back({*warehouse.id, {warehouse.code, warehouse.name, warehouse.address}});
        }
        // Reached only when the whole list was read, so a failed read leaves the table showing
        // what it had.
        show_records(std::move(records));
    } catch (const tarvo::DatabaseError& error) {
        prompts::warning(this, l10n_.get(QStringLiteral("error")),
                         l10n_.get(QStringLiteral("md_error_loading_warehouses"))
                             .arg(tarvo::refusal_text(error, tarvo::Right::Read, l10n_)));
    }
}

void WarehousesTab::add_new_warehouse()
{
    WarehouseDialog dialog(db_, std::nullopt, &l10n_, window());
    if (run_dialog(dialog) == QDialog::Accepted) {
        refresh_after_change();
    }
}

void WarehousesTab::edit_warehouse(qint64 wh_id)
{
    WarehouseDialog dialog(db_, wh_id, &l10n_, window());
    if (run_dialog(dialog) == QDialog::Accepted) {
        refresh_after_change();
    }
}

void WarehousesTab::delete_warehouse(qint64 wh_id)
{
    const QString question = l10n_.get(QStringLiteral("md_confirm_delete_warehouse"));
    std::optional<tarvo::WarehouseRecord> warehouse;
    try {
        warehouse = tarvo::load_warehouse(db_, wh_id);
    } catch (const tarvo::DatabaseError& error) {
        // The question then asks without the name; the deletion reports any failure.
        tarvo::console_line(QStringLiteral("Error reading warehouse %1: %2").arg(wh_id).arg(error.message()));
    }
    if (!prompts::question(this, l10n_.get(QStringLiteral("confirm")), question, false,
                           warehouse ? warehouse->code + QStringLiteral(" - ") + warehouse->name : QString())) {
        return;
    }
    try {
        tarvo::delete_warehouse(db_, wh_id);
    } catch (const tarvo::DatabaseError& error) {
        // Returning here keeps the success message and warehouses_changed from following a refused
        // deletion.
        report_delete_failure(error);
        return;
    }
    prompts::information(this, l10n_.get(QStringLiteral("success")), l10n_.get(QStringLiteral("md_warehouse_deleted")));
    refresh_after_change();
}

void WarehousesTab::refresh_after_change()
{
    emit warehouses_changed();
}
