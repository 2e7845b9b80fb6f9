/*
 * Places the three master data tabs under one title and stands between them and the rest of the
 * program. Each tab's signals are connected straight to the view's signals of the same name, so a
 * receiver connects once, to the view. The view and its tabs share one localization, and a
 * language switch becomes visible when retranslate_ui is called.
 */
#include "ui/master_data/master_data_view.h"

#include "core/base/localization.h"
#include "ui/master_data/items_tab.h"
#include "ui/master_data/locations_tab.h"
#include "ui/master_data/warehouses_tab.h"

#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

MasterDataView::MasterDataView(tarvo::Database& db, tarvo::Localization& l10n, QWidget* parent)
    : QWidget(parent), l10n_(l10n)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    title_ = new QLabel(this);
    title_->setStyleSheet(QStringLiteral("font-size: 24px; font-weight: bold; padding: 10px;"));
    layout->addWidget(title_);

    tabs_ = new QTabWidget(this);
    items_tab_ = new ItemsTab(db, l10n, tabs_);
    warehouses_tab_ = new WarehousesTab(db, l10n, tabs_);
    locations_tab_ = new LocationsTab(db, l10n, tabs_);
    // A tab left out of this list would still be shown, but its requests would not leave the view.
    for (MasterDataTab* tab : std::initializer_list<MasterDataTab*>{items_tab_, warehouses_tab_, locations_tab_}) {
        connect(tab, &MasterDataTab::stock_changed, this, &MasterDataView::stock_changed);
        connect(tab, &MasterDataTab::warehouses_changed, this, &MasterDataView::warehouses_changed);
        connect(tab, &MasterDataTab::excel_dialog_requested, this, &MasterDataView::excel_dialog_requested);
        connect(tab, &MasterDataTab::delete_all_requested, this, &MasterDataView::delete_all_requested);
    }
    // The order fixes the indexes 0, 1 and 2 used by setTabText here and in retranslate_ui. The
    // titles start empty and are set below.
    tabs_->addTab(items_tab_, QString());
    tabs_->addTab(warehouses_tab_, QString());
    tabs_->addTab(locations_tab_, QString());
    layout->addWidget(tabs_);
    title_->setText(QStringLiteral("📚 ") + l10n_.get(QStringLiteral("master_data")));
    tabs_->setTabText(0, l10n_.get(QStringLiteral("items")));
    tabs_->setTabText(1, l10n_.get(QStringLiteral("warehouses")));
    tabs_->setTabText(2, l10n_.get(QStringLiteral("locations")));
}

void MasterDataView::retranslate_ui()
{
    title_->setText(QStringLiteral("📚 ") + l10n_.get(QStringLiteral("master_data")));
    tabs_->setTabText(0, l10n_.get(QStringLiteral("items")));
    tabs_->setTabText(1, l10n_.get(QStringLiteral("warehouses")));
    tabs_->setTabText(2, l10n_.get(QStringLiteral("locations")));
    // Each tab renews its own title, headers and buttons; the view sets only the texts it owns.
    items_tab_->retranslate_ui();
    warehouses_tab_->retranslate_ui();
    locations_tab_->retranslate_ui();
}
