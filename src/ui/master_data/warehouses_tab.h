#pragma once
// The warehouses tab of the master data view: the list of warehouses and its operations.

#include "ui/master_data/master_data_tab.h"

class WarehousesTab : public MasterDataTab {
    Q_OBJECT
public:
    WarehousesTab(tarvo::Database& db, tarvo::Localization& l10n, QWidget* parent = nullptr);

    void load_warehouses();
    void add_new_warehouse();
    void edit_warehouse(qint64 wh_id);
    void delete_warehouse(qint64 wh_id);

private:
    // After a warehouse was added, edited or deleted: warehouses_changed (the lists follow by the
    // change events).
    void refresh_after_change();
};
