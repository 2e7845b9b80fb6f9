/*
 * Shows the locations in a table and runs adding, editing and deleting on them. The base class
 * supplies the table, the buttons and the dialog runner; this class gives them its text keys,
 * actions and records. The actions write to the database without touching the list, and a follower
 * of the change events reloads it. The stock_changed signal goes out only after an accepted dialog
 * or a completed deletion.
 */
#include "ui/master_data/locations_tab.h"

#include "core/base/console.h"
#include "core/base/rights.h"
#include "core/db/database.h"
#include "core/base/localization.h"
#include "core/ledger/master_data.h"
#include "ui/master_data/location_dialog.h"
#include "ui/widgets/data_follower.h"
#include "ui/widgets/prompts.h"
#include "ui/widgets/record_list_model.h"

// Seven headers stand against six texts per record: the last column, index 6, gets no text because
// set_row_buttons places the buttons there. A further data column belongs before "actions" here
// and at the same position in load_locations.
LocationsTab::LocationsTab(tarvo::Database& db, tarvo::Localization& l10n, QWidget* parent)
    : MasterDataTab(db, l10n, QStringLiteral("locations"),
                    {QStringLiteral("warehouse"), QStringLiteral("code"), QStringLiteral("md_zone"),
                     QStringLiteral("md_row"), QStringLiteral("md_level"), QStringLiteral("md_bin"),
                     QStringLiteral("actions")},
                    parent)
{
    add_header_button(QStringLiteral("new_location"), [this] { add_new_location(); });
    add_table_buttons(QStringLiteral("locations"), QStringLiteral("md_delete_all_locations"));
    add_header_button(
        QStringLiteral("refresh"), [this] { load_locations(); }, false, QStringLiteral("🔄 "));
    set_delete_action([this](qint64 id) { delete_location(id); });
    // The click handler receives a button's position in this list, 0 for the pencil and 1 for the
    // bin, so a new order here needs a new test below.
    set_row_buttons({{QStringLiteral("✏️"), QStringLiteral("md_edit_location"), false},
                     {QStringLiteral("🗑️"), QStringLiteral("md_delete_location"), true}},
                    30, [this](qint64 id, int button) {
                        if (button == 0) {
                            edit_location(id);
                        } else {
                            delete_location(id);
                        }
                    });
    load_locations();
    // The list names each location's warehouse.
    new DataFollower(db.change_events(), {tarvo::DataSubject::Locations, tarvo::DataSubject::Warehouses}, this,
                     [this](const tarvo::DataChange&) { load_locations(); });
}

void LocationsTab::load_locations()
{
    try {
        // The full list is collected before the table is touched, so a failed read shows the
        // message and leaves the earlier rows in place.
        std::vector<RecordListModel::Record> records;
        for (const tarvo::LocationListRow& row : tarvo::list_locations(db_)) {
            const tarvo::LocationRecord& l = row.location;
            records.push_back(
                {*l.id, {row.wh_code + QStringLiteral(" - ") + row.wh_name, l.code, l.zone, l.row, l.level, l.bin}});
        }
        show_records(std::move(records));
    } catch (const tarvo::DatabaseError& error) {
        prompts::warning(this, l10n_.get(QStringLiteral("error")),
                         l10n_.get(QStringLiteral("md_error_loading_locations"))
                             .arg(tarvo::refusal_text(error, tarvo::Right::Read, l10n_)));
    }
}

void LocationsTab::add_new_location()
{
    // The dialog lives for this one run. A new row reaches the table through the follower, so no
    // reload is asked for here.
    LocationDialog dialog(db_, std::nullopt, &l10n_, window());
    if (run_dialog(dialog) == QDialog::Accepted) {
        emit stock_changed();
    }
}

void LocationsTab::edit_location(qint64 loc_id)
{
    LocationDialog dialog(db_, loc_id, &l10n_, window());
    if (run_dialog(dialog) == QDialog::Accepted) {
        emit stock_changed();
    }
}

void LocationsTab::delete_location(qint64 loc_id)
{
    const QString question = l10n_.get(QStringLiteral("md_confirm_delete_location"));
    // Stays empty also when no such record is found; the question then gets an empty name.
    std::optional<tarvo::LocationRecord> location;
    try {
        location = tarvo::load_location(db_, loc_id);
    } catch (const tarvo::DatabaseError& error) {
        // The question then asks without the name; the deletion reports any failure.
        tarvo::console_line(QStringLiteral("Error reading location %1: %2").arg(loc_id).arg(error.message()));
    }
    if (!prompts::question(this, l10n_.get(QStringLiteral("confirm")), question, false,
                           location ? location->code : QString())) {
        return;
    }
    try {
        tarvo::delete_location(db_, loc_id);
    } catch (const tarvo::DatabaseError& error) {
        // The error was caught by reference and keeps its real type, which report_delete_failure
        // needs to tell a record in use from other failures.
        report_delete_failure(error);
        return;
    }
    prompts::information(this, l10n_.get(QStringLiteral("success")), l10n_.get(QStringLiteral("md_location_deleted")));
    emit stock_changed();
}
