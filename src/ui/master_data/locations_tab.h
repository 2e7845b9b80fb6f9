#pragma once
// The locations tab of the master data view: the list of locations and its operations.

#include "ui/master_data/master_data_tab.h"

class LocationsTab : public MasterDataTab {
    Q_OBJECT
public:
    LocationsTab(tarvo::Database& db, tarvo::Localization& l10n, QWidget* parent = nullptr);

    void load_locations();
    void add_new_location();
    void edit_location(qint64 loc_id);
    void delete_location(qint64 loc_id);
};
