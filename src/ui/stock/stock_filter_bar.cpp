/*
 * Holds the filter controls above the stock table and turns their state into a StockFilter. Each
 * combo entry carries its filter value as item data, apart from its text, so retranslate can
 * rewrite the texts without touching the choice. Edits to the search, combos, check boxes and day
 * all end in the changed signal, which carries no values: a listener reads filter and day
 * afterwards. The constructor leaves the captions and most entry texts empty, so retranslate has
 * to run before the bar is shown.
 */
#include "ui/stock/stock_filter_bar.h"

#include "core/base/console.h"
#include "core/base/localization.h"
#include "core/db/database.h"
#include "core/ledger/master_data.h"
#include "ui/history/stock_day_filter.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/search_pacer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

namespace {

// Age filter entries: text key and the entry's data.
const std::pair<const char*, const char*> AGE_ENTRIES[] = {
    {"all_ages", nullptr},    {"age_0_30", "0-30"},       {"age_31_90", "31-90"},
    {"age_91_180", "91-180"}, {"age_181_365", "181-365"}, {"age_365_plus", "365+"},
};

// Expiry filter entries: text key and the entry's data.
const std::pair<const char*, const char*> EXPIRY_ENTRIES[] = {
    {"expiry_all", nullptr}, {"expiry_expired", "expired"}, {"expiry_within_30", "30"}, {"expiry_within_90", "90"}};

// A filter combo wide enough for its entries, up to cap characters (warehouse names can be long).
void fit_combo(QComboBox* combo, int cap)
{
    // The first entry counts at full length and the others only up to cap. With cap 10, a first
    // entry of 14 characters and a warehouse of 30 give max(14, 10) + 1 = 15; a first entry of 5
    // would give 11. An empty combo gets 1.
    int length = combo->count() > 0 ? combo->itemText(0).size() : 0;
    for (int i = 1; i < combo->count(); ++i) {
        length = std::max(length, std::min(cap, static_cast<int>(combo->itemText(i).size())));
    }
    combo->setMinimumContentsLength(length + 1);
}

}  // namespace

StockFilterBar::StockFilterBar(tarvo::Database& db, const tarvo::Localization& l10n, QWidget* parent)
    : QWidget(parent), db_(db), l10n_(l10n)
{
    // Groups: search, warehouse and type; the flags and the age; the expiry and the refresh button;
    // the day the stock is shown at. In a narrow window each group wraps on its own.
    auto* rows = new FlowLayout(this, 12);
    auto* filter_group_first = new QWidget(this);
    auto* filter_group_second = new QWidget(this);
    auto* filter_group_third = new QWidget(this);
    rows->addWidget(filter_group_first);
    rows->addWidget(filter_group_second);
    rows->addWidget(filter_group_third);
    day_filter_ = new StockDayFilter(l10n_, this);
    rows->addWidget(day_filter_);
    // The day filter's own signal is passed on as changed, so a listener needs one connection for
    // the whole bar.
    connect(day_filter_, &StockDayFilter::changed, this, &StockFilterBar::changed);
    auto* first = new QHBoxLayout(filter_group_first);
    first->setContentsMargins(0, 0, 0, 0);
    auto* second = new QHBoxLayout(filter_group_second);
    second->setContentsMargins(0, 0, 0, 0);
    auto* third = new QHBoxLayout(filter_group_third);
    third->setContentsMargins(0, 0, 0, 0);

    search_label_ = new QLabel(this);
    first->addWidget(search_label_);
    search_input_ = new QLineEdit(this);
    search_input_->setMinimumWidth(130);
    search_input_->setClearButtonEnabled(true);
    first->addWidget(search_input_, 2);

    warehouse_label_ = new QLabel(this);
    first->addWidget(warehouse_label_);
    warehouse_filter_ = new QComboBox(this);
    // The invalid QVariant marks "no restriction": filter reads it as id 0. This entry must stay
    // at index 0, where retranslate renames it and reset_warehouses selects it.
    warehouse_filter_->addItem(l10n_.get(QStringLiteral("all_warehouses")), QVariant());
    add_warehouses();
    first->addWidget(warehouse_filter_);

    type_label_ = new QLabel(this);
    first->addWidget(type_label_);
    type_filter_ = new QComboBox(this);
    // Entry 0 has no data and the rest carry their type code. The texts stay blank here because
    // retranslate looks each one up from its code.
    type_filter_->addItem(QString(), QVariant());
    for (const tarvo::CodeName& type : tarvo::ITEM_TYPES) {
        type_filter_->addItem(QString(), QString::fromLatin1(type.code));
    }
    first->addWidget(type_filter_);

    pallet_check_ = new QCheckBox(this);
    second->addWidget(pallet_check_);
    bulk_check_ = new QCheckBox(this);
    second->addWidget(bulk_check_);

    aging_label_ = new QLabel(this);
    second->addWidget(aging_label_);
    age_filter_ = new QComboBox(this);
    // Entries are added in table order with nothing in between, because retranslate finds the text
    // key of entry i in AGE_ENTRIES[i]. A null second value becomes an invalid QVariant, which
    // filter reads as an empty string.
    for (const auto& entry : AGE_ENTRIES) {
        age_filter_->addItem(QString(),
                             entry.second != nullptr ? QVariant(QString::fromLatin1(entry.second)) : QVariant());
    }
    second->addWidget(age_filter_);

    expiry_label_ = new QLabel(this);
    third->addWidget(expiry_label_);
    expiry_filter_ = new QComboBox(this);
    // The same rule holds here: combo index and EXPIRY_ENTRIES index must match.
    for (const auto& entry : EXPIRY_ENTRIES) {
        expiry_filter_->addItem(QString(),
                                entry.second != nullptr ? QVariant(QString::fromLatin1(entry.second)) : QVariant());
    }
    third->addWidget(expiry_filter_);

    // Long warehouse and type names must not widen the window; the first entries ("every
    // warehouse", ...) are sized in retranslate so that they always show whole.
    for (QComboBox* combo : {warehouse_filter_, type_filter_, age_filter_, expiry_filter_}) {
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    }
    third->addSpacing(12);
    refresh_button_ = new QPushButton(this);
    third->addWidget(refresh_button_);

    // Typing reaches changed through the pacer's callback and not through a direct connection to
    // the line edit.
    search_pacer_ = new SearchPacer(
        search_input_, [this] { emit changed(); }, this);
    // Connected only now, after the combos are filled: adding the first entry to an empty combo
    // moves its index from -1 to 0 and would already emit changed.
    for (QComboBox* combo : {warehouse_filter_, type_filter_, age_filter_, expiry_filter_}) {
        // The overload is named because in Qt 5 currentIndexChanged also exists with a QString
        // argument.
        connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &StockFilterBar::changed);
    }
    for (QCheckBox* check : {pallet_check_, bulk_check_}) {
        connect(check, &QCheckBox::stateChanged, this, &StockFilterBar::changed);
    }
    // The button has a signal of its own, so a listener can tell a requested refresh from a
    // changed filter.
    connect(refresh_button_, &QPushButton::clicked, this, &StockFilterBar::refresh_clicked);
}

void StockFilterBar::retranslate()
{
    const auto text = [this](const char* key) { return l10n_.get(QLatin1String(key)); };
    search_label_->setText(text("search") + QLatin1Char(':'));
    day_filter_->retranslate_ui();
    search_input_->setPlaceholderText(text("search") + QStringLiteral("..."));
    warehouse_label_->setText(text("warehouse") + QLatin1Char(':'));
    // Only the first entry is translated. The others are built from warehouse code and name, which
    // do not depend on the language.
    warehouse_filter_->setItemText(0, text("all_warehouses"));
    type_label_->setText(text("type") + QLatin1Char(':'));
    type_filter_->setItemText(0, text("all_types"));
    for (int i = 1; i < type_filter_->count(); ++i) {
        // The stored code is the key for the new text, so the order of the types does not matter
        // here.
        type_filter_->setItemText(i, l10n_.get_item_type(type_filter_->itemData(i).toString()));
    }
    pallet_check_->setText(text("pallet"));
    bulk_check_->setText(text("bulk"));
    aging_label_->setText(text("aging") + QLatin1Char(':'));
    for (int i = 0; i < age_filter_->count(); ++i) {
        age_filter_->setItemText(i, l10n_.get(QLatin1String(AGE_ENTRIES[i].first)));
    }
    // Widths are measured from the entry texts, so each fit_combo call has to follow the
    // setItemText calls for its combo.
    fit_combo(warehouse_filter_, 10);
    fit_combo(type_filter_, 10);
    fit_combo(age_filter_, 10);
    refresh_button_->setText(QStringLiteral("🔄 ") + text("refresh"));
    expiry_label_->setText(text("expiry_date") + QLatin1Char(':'));
    for (int i = 0; i < expiry_filter_->count(); ++i) {
        expiry_filter_->setItemText(i, l10n_.get(QLatin1String(EXPIRY_ENTRIES[i].first)));
    }
    fit_combo(expiry_filter_, 10);
}

tarvo::StockFilter StockFilterBar::filter() const
{
    tarvo::StockFilter filter;
    filter.search = search_input_->text();
    // The first entry has no data and converts to 0, which stands for all warehouses; the others
    // give the warehouse id.
    filter.wh_id = warehouse_filter_->currentData().toLongLong();
    filter.item_type = type_filter_->currentData().toString();
    filter.pallet_only = pallet_check_->isChecked();
    filter.bulk_only = bulk_check_->isChecked();
    // The class goes out as the code from the table, such as "31-90", and is empty for the first
    // entry. The expiry class works the same way, with "30" for goods expiring within 30 days.
    filter.age_class = age_filter_->currentData().toString();
    filter.expiry_class = expiry_filter_->currentData().toString();
    return filter;
}

QString StockFilterBar::day() const
{
    // The day is not part of StockFilter, so a caller that wants the full state of the bar reads
    // both.
    return day_filter_->day();
}

void StockFilterBar::add_warehouses()
{
    try {
        for (const tarvo::WarehouseRecord& warehouse : tarvo::list_warehouses(db_)) {
            // Entries are appended, so the "all warehouses" entry must already be in place. The id
            // is the data and the text is for display only.
            warehouse_filter_->addItem(warehouse.code + QStringLiteral(" - ") + warehouse.name, *warehouse.id);
        }
    } catch (const tarvo::DatabaseError& error) {
        // The filter then offers only "every warehouse".
        tarvo::console_line(QStringLiteral("Error loading warehouses: ") + error.message());
    }
}

void StockFilterBar::reset_warehouses()
{
    // Clearing and refilling would emit changed for each move of the index. With signals blocked
    // nobody is told that the choice fell back to all warehouses, so the caller has to reload the
    // table itself if it needs to.
    const bool blocked = warehouse_filter_->blockSignals(true);
    warehouse_filter_->clear();
    warehouse_filter_->addItem(l10n_.get(QStringLiteral("all_warehouses")), QVariant());
    add_warehouses();
    warehouse_filter_->setCurrentIndex(0);
    // Restores the earlier state instead of plain false, so a block set by the caller stays in
    // force.
    warehouse_filter_->blockSignals(blocked);
}
