#include "ui/stock/stock_view.h"
#include "ui/stock/stock_excel_export.h"

#include "core/history/stock_at_date.h"
#include "ui/history/stock_day_filter.h"
#include "core/base/config.h"
#include "core/base/console.h"
#include "core/db/database.h"
#include "core/demo/demo_data.h"
#include "core/base/formatting.h"
#include "core/base/localization.h"
#include "core/ledger/master_data.h"
#include "core/db/settings.h"
#include "core/reports/stock_details.h"
#include "core/reports/stock_kpis.h"
#include "core/reports/stock_table.h"
#include "ui/documents/posting_form.h"
#include "ui/widgets/click_filter.h"
#include "ui/widgets/data_follower.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/prompts.h"
#include "ui/widgets/search_pacer.h"
#include "ui/stock/stock_table_model.h"
#include "ui/reports/reorder_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace {

// Age filter entries: text key and the entry's data.
const std::pair<const char*, const char*> AGE_ENTRIES[] = {
    {"all_ages", nullptr},    {"age_0_30", "0-30"},       {"age_31_90", "31-90"},
    {"age_91_180", "91-180"}, {"age_181_365", "181-365"}, {"age_365_plus", "365+"},
};

// Expiry filter entries: text key and the entry's data.
const std::pair<const char*, const char*> EXPIRY_ENTRIES[] = {
    {"expiry_all", nullptr}, {"expiry_expired", "expired"}, {"expiry_within_30", "30"}, {"expiry_within_90", "90"}};

// Places read at a time: a screenful several times over; the next page comes as the table scrolls.
constexpr int STOCK_PAGE_SIZE = 500;
// The locations table shows a few rows; the stock table below gets the rest of the height.
constexpr int DETAILS_TABLE_MIN_HEIGHT = 60;
constexpr int COLUMN_WIDTH_CAP = 150;
constexpr int ITEM_COLUMN_MIN_WIDTH = 260;
constexpr int NARROW_COLUMN_WIDTH = 80;
constexpr int DETAILS_TABLE_MAX_HEIGHT = 100;

const char* const DETAILS_STYLE = R"(
QGroupBox#detailsBox {
    background-color: #ecf0f1; padding: 10px; border: 1px solid #bdc3c7; border-radius: 5px;
    font-size: 16px; font-weight: bold; color: #2c3e50; margin-top: 10px;
}
QGroupBox#detailsBox::title { subcontrol-origin: margin; left: 10px; padding: 0 5px 0 5px; }
)";

const char* const ACTION_PANEL_STYLE = R"(
QFrame#actionPanel {
    background-color: #ecf0f1; border: 1px solid #bdc3c7; border-radius: 5px;
}
)";

const char* const KPI_CARD_STYLE = R"(
QFrame#kpiCard { background-color: white; border: 1px solid #d9dee3; border-radius: 10px; }
QLabel#kpiTitle { font-size: 12px; color: #6b7785; }
QLabel#kpiValue { font-size: 26px; font-weight: 700; color: #1f2d3d; }
QLabel#kpiUnit { font-size: 12px; color: #6b7785; padding-left: 6px; }
QLabel#kpiOther { font-size: 12px; color: #6b7785; }
)";

// A filter combo wide enough for its entries, up to cap characters (warehouse names can be long).
void fit_combo(QComboBox* combo, int cap)
{
    int length = combo->count() > 0 ? combo->itemText(0).size() : 0;
    for (int i = 1; i < combo->count(); ++i) {
        length = std::max(length, std::min(cap, static_cast<int>(combo->itemText(i).size())));
    }
    combo->setMinimumContentsLength(length + 1);
}

QLabel* card_label(QWidget* card, const char* name)
{
    return card->findChild<QLabel*>(QLatin1String(name));
}

}  // namespace

StockView::StockView(tarvo::Database& db, tarvo::Localization& l10n, QWidget* parent)
    : QWidget(parent), db_(db), l10n_(l10n)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(create_filter_row());
    layout->addWidget(create_card_row());
    layout->addWidget(create_welcome_panel());
    // The details and the table share the height; the table takes every pixel the filters,
    // cards and details leave, and the user may move the border between them.
    auto* splitter = new QSplitter(Qt::Vertical, this);
    stock_splitter_ = splitter;
    splitter->setObjectName(QStringLiteral("stock_splitter"));
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(create_details_box());
    splitter->addWidget(create_table_area());
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter, 1);
    retranslate_ui();

    QTimer::singleShot(100, this, [this] { load_stock_data(); });
    // The rows and cards show stock with its items' and places' names, the key figures in the
    // system currency.
    new DataFollower(db.change_events(),
                     {tarvo::DataSubject::Stock, tarvo::DataSubject::Items, tarvo::DataSubject::Warehouses,
                      tarvo::DataSubject::Locations, tarvo::DataSubject::Settings},
                     this, [this](const tarvo::DataChange& change) {
                         if (change.touches(tarvo::DataSubject::Warehouses)) {
                             reset_warehouse_filter();
                         }
                         load_stock_data();
                     });
}

QWidget* StockView::create_filter_row()
{
    // Groups: search, warehouse and type; the flags and the age; the expiry and the refresh button;
    // the day the stock is shown at. In a narrow window each group wraps on its own.
    auto* row = new QWidget(this);
    auto* rows = new FlowLayout(row, 12);
    auto* filter_group_first_ = new QWidget(row);
    auto* filter_group_second_ = new QWidget(row);
    auto* filter_group_third = new QWidget(row);
    rows->addWidget(filter_group_first_);
    rows->addWidget(filter_group_second_);
    rows->addWidget(filter_group_third);
    day_filter_ = new StockDayFilter(l10n_, row);
    rows->addWidget(day_filter_);
    connect(day_filter_, &StockDayFilter::changed, this, [this] { load_stock_data(); });
    auto* first = new QHBoxLayout(filter_group_first_);
    first->setContentsMargins(0, 0, 0, 0);
    auto* second = new QHBoxLayout(filter_group_second_);
    second->setContentsMargins(0, 0, 0, 0);
    auto* third = new QHBoxLayout(filter_group_third);
    third->setContentsMargins(0, 0, 0, 0);

    search_label_ = new QLabel(row);
    first->addWidget(search_label_);
    search_input_ = new QLineEdit(row);
    search_input_->setMinimumWidth(130);
    search_input_->setClearButtonEnabled(true);
    first->addWidget(search_input_, 2);

    warehouse_label_ = new QLabel(row);
    first->addWidget(warehouse_label_);
    warehouse_filter_ = new QComboBox(row);
    warehouse_filter_->addItem(l10n_.get(QStringLiteral("all_warehouses")), QVariant());
    load_warehouses_to_stock_filter();
    first->addWidget(warehouse_filter_);

    type_label_ = new QLabel(row);
    first->addWidget(type_label_);
    type_filter_ = new QComboBox(row);
    type_filter_->addItem(QString(), QVariant());
    for (const tarvo::CodeName& type : tarvo::ITEM_TYPES) {
        type_filter_->addItem(QString(), QString::fromLatin1(type.code));
    }
    first->addWidget(type_filter_);

    pallet_check_ = new QCheckBox(row);
    second->addWidget(pallet_check_);
    bulk_check_ = new QCheckBox(row);
    second->addWidget(bulk_check_);

    aging_label_ = new QLabel(row);
    second->addWidget(aging_label_);
    age_filter_ = new QComboBox(row);
    for (const auto& entry : AGE_ENTRIES) {
        age_filter_->addItem(QString(),
                             entry.second != nullptr ? QVariant(QString::fromLatin1(entry.second)) : QVariant());
    }
    second->addWidget(age_filter_);

    expiry_label_ = new QLabel(row);
    third->addWidget(expiry_label_);
    expiry_filter_ = new QComboBox(row);
    for (const auto& entry : EXPIRY_ENTRIES) {
        expiry_filter_->addItem(QString(),
                                entry.second != nullptr ? QVariant(QString::fromLatin1(entry.second)) : QVariant());
    }
    third->addWidget(expiry_filter_);

    // Long warehouse and type names must not widen the window; the first entries ("every
    // warehouse", ...) are sized in retranslate_ui so that they always show whole.
    for (QComboBox* combo : {warehouse_filter_, type_filter_, age_filter_, expiry_filter_}) {
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    }
    third->addSpacing(12);
    refresh_button_ = new QPushButton(row);
    third->addWidget(refresh_button_);

    // Every change of a filter reloads: the search at each keystroke while the table reads
    // quickly, else once the typing pauses; the other filters at once.
    search_pacer_ = new SearchPacer(
        search_input_, [this] { load_stock_data(); }, this);
    for (QComboBox* combo : {warehouse_filter_, type_filter_, age_filter_, expiry_filter_}) {
        connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] { load_stock_data(); });
    }
    for (QCheckBox* check : {pallet_check_, bulk_check_}) {
        connect(check, &QCheckBox::stateChanged, this, [this] { load_stock_data(); });
    }
    connect(refresh_button_, &QPushButton::clicked, this, [this] {
        kpi_cache_.invalidate();
        load_stock_data();
    });
    return row;
}

QWidget* StockView::create_card_row()
{
    auto* row = new QWidget(this);
    auto* grid = new QGridLayout(row);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(12);
    const QString currency = currency_name(tarvo::get_system_currency(db_));
    total_value_card_ = create_kpi_card(l10n_.get(QStringLiteral("total_value")), QStringLiteral("0"), currency, row);
    dead_stock_card_ = create_kpi_card(l10n_.get(QStringLiteral("dead_stock")), QStringLiteral("0"), currency, row);
    below_min_card_ = create_kpi_card(l10n_.get(QStringLiteral("below_min")), QStringLiteral("0"),
                                      l10n_.get(QStringLiteral("artikala")), row);
    expiring_card_ =
        create_kpi_card(l10n_.get(QStringLiteral("expiring_soon")), QStringLiteral("0"), currency, row);
    below_min_card_->setCursor(Qt::PointingHandCursor);
    below_min_card_->installEventFilter(new ClickFilter(below_min_card_, [this] { open_reorder_list(); }));
    int column = 0;
    for (QWidget* card : {total_value_card_, dead_stock_card_, below_min_card_, expiring_card_}) {
        grid->addWidget(card, 0, column);
        grid->setColumnStretch(column, 1);
        ++column;
    }
    return row;
}

QWidget* StockView::create_kpi_card(const QString& title, const QString& value, const QString& unit, QWidget* parent)
{
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("kpiCard"));
    card->setMinimumHeight(88);
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    card->setStyleSheet(QString::fromLatin1(KPI_CARD_STYLE));

    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(6);
    auto* title_label = new QLabel(title, card);
    title_label->setObjectName(QStringLiteral("kpiTitle"));
    layout->addWidget(title_label);

    auto* value_row = new QHBoxLayout;
    value_row->setContentsMargins(0, 0, 0, 0);
    value_row->setSpacing(0);
    auto* value_label = new QLabel(value, card);
    value_label->setObjectName(QStringLiteral("kpiValue"));
    value_row->addWidget(value_label, 0, Qt::AlignLeft | Qt::AlignVCenter);
    auto* unit_label = new QLabel(unit, card);
    unit_label->setObjectName(QStringLiteral("kpiUnit"));
    value_row->addWidget(unit_label, 0, Qt::AlignLeft | Qt::AlignBottom);
    value_row->addStretch();
    layout->addLayout(value_row);
    // Money in further currencies goes on a line of its own, never added to the main figure.
    auto* other_label = new QLabel(card);
    other_label->setObjectName(QStringLiteral("kpiOther"));
    other_label->setVisible(false);
    layout->addWidget(other_label);
    return card;
}

void StockView::set_money_card(QWidget* card, const tarvo::MoneyByCurrency& money)
{
    const auto entries = money.entries();
    if (entries.empty()) {
        set_kpi_card(card, tarvo::format_money_whole(0), currency_name(money.system_currency()));
    } else {
        set_kpi_card(card, tarvo::format_money_whole(entries.front().second), currency_name(entries.front().first));
    }
    QStringList others;
    for (std::size_t i = 1; i < entries.size(); ++i) {
        others << tarvo::format_money_whole(entries[i].second) + QLatin1Char(' ') + entries[i].first;
    }
    if (QLabel* other_label = card_label(card, "kpiOther")) {
        other_label->setText(others.isEmpty() ? QString() : QStringLiteral("+ ") + others.join(QStringLiteral(" · ")));
        other_label->setVisible(!others.isEmpty());
    }
}

void StockView::set_kpi_card(QWidget* card, const QString& value, const QString& unit)
{
    if (QLabel* value_label = card_label(card, "kpiValue")) {
        value_label->setText(value);
    }
    QLabel* unit_label = card_label(card, "kpiUnit");
    if (unit_label != nullptr && !unit.isEmpty()) {
        unit_label->setText(unit);
    }
}

QWidget* StockView::create_welcome_panel()
{
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("welcomePanel"));
    panel->setStyleSheet(QStringLiteral("QFrame#welcomePanel { background-color: #eaf4fb; border: 1px solid #3498db; "
                                        "border-radius: 8px; }"));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(16, 12, 16, 12);
    welcome_title_ = new QLabel(panel);
    welcome_title_->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold; color: #2c3e50;"));
    layout->addWidget(welcome_title_);
    welcome_text_ = new QLabel(panel);
    welcome_text_->setWordWrap(true);
    layout->addWidget(welcome_text_);
    // In a narrow window the buttons continue on the next line.
    auto* buttons = new FlowLayout();
    const std::pair<const char*, void (StockView::*)()> actions[] = {
        {"welcome_warehouse", &StockView::create_warehouse_requested},
        {"welcome_items", &StockView::add_items_requested},
        {"import", &StockView::import_items_requested},
        {"welcome_entry", &StockView::first_entry_requested},
        {"load_demo_data", &StockView::load_demo_requested},
    };
    int index = 0;
    for (const auto& action : actions) {
        auto* button = new QPushButton(panel);
        button->setObjectName(QLatin1String(action.first));
        const auto signal = action.second;
        connect(button, &QPushButton::clicked, this, [this, signal] { emit(this->*signal)(); });
        buttons->addWidget(button);
        welcome_buttons_[index++] = button;
    }
    welcome_buttons_[4]->setStyleSheet(QStringLiteral("font-weight: bold;"));
    layout->addLayout(buttons);
    welcome_panel_ = panel;
    panel->hide();
    return panel;
}

void StockView::fit_columns_once()
{
    // The first rows decide the starting widths (a restored layout keeps the user's own);
    // long names are capped so that the item column keeps its room.
    if (columns_fitted_ || stock_model_->rowCount() == 0) {
        return;
    }
    columns_fitted_ = true;
    if (stock_table_->property("restored").toBool()) {
        return;
    }
    QHeaderView* header = stock_table_->horizontalHeader();
    for (int column = StockTableModel::Type; column < StockTableModel::ColumnCount; ++column) {
        stock_table_->resizeColumnToContents(column);
        header->resizeSection(column, std::min(header->sectionSize(column), COLUMN_WIDTH_CAP));
    }
    make_room_for_item_column();
}

void StockView::make_room_for_item_column()
{
    // The item column keeps room for a code and a name: the long texts of warehouse and type
    // give way first (their whole text stays in the tooltip).
    // Widths the user chose in an earlier session stay as they are.
    if (!columns_fitted_ || stock_table_->property("restored").toBool()) {
        return;
    }
    QHeaderView* header = stock_table_->horizontalHeader();
    int others = 0;
    for (int column = StockTableModel::Type; column < StockTableModel::ColumnCount; ++column) {
        others += header->sectionSize(column);
    }
    int missing = ITEM_COLUMN_MIN_WIDTH - (stock_table_->viewport()->width() - others);
    const QFontMetrics metrics(header->font());
    for (int column : {int(StockTableModel::Warehouse), int(StockTableModel::Type)}) {
        // Never narrower than the longest word of its title, which cannot wrap.
        int narrowest = NARROW_COLUMN_WIDTH;
        for (const QString& word : stock_model_->headerData(column, Qt::Horizontal, Qt::DisplayRole)
                                       .toString()
                                       .split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            narrowest = std::max(narrowest, metrics.horizontalAdvance(word) + 12);
        }
        const int spare = header->sectionSize(column) - narrowest;
        if (missing > 0 && spare > 0) {
            const int taken = std::min(spare, missing);
            header->resizeSection(column, header->sectionSize(column) - taken);
            missing -= taken;
        }
    }
    fit_header_height();
}

void StockView::fit_header_height()
{
    // Two lines when a title is wider than its column, so that the wrapped title shows whole.
    QHeaderView* header = stock_table_->horizontalHeader();
    const QFontMetrics metrics(header->font());
    bool wrapped = false;
    for (int column = 0; column < StockTableModel::ColumnCount; ++column) {
        const QString title = stock_model_->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        wrapped = wrapped || metrics.horizontalAdvance(title) + 12 > header->sectionSize(column);
    }
    header->setFixedHeight(metrics.height() * (wrapped ? 2 : 1) + 10);
}

void StockView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    make_room_for_item_column();
}

void StockView::update_welcome_panel()
{
    bool empty = false;
    try {
        empty = tarvo::database_is_empty(db_);
    } catch (const tarvo::DatabaseError& error) {
        // Unknown: the panel stays as it was.
        tarvo::console_line(QStringLiteral("Error checking for an empty database: ") + error.message());
        return;
    }
    welcome_panel_->setVisible(empty);
    details_box_->setVisible(!empty);
}

QGroupBox* StockView::create_details_box()
{
    details_box_ = new QGroupBox(this);
    details_box_->setObjectName(QStringLiteral("detailsBox"));
    details_box_->setCheckable(true);
    details_box_->setChecked(true);
    details_box_->setStyleSheet(QString::fromLatin1(DETAILS_STYLE));
    auto* box_layout = new QVBoxLayout(details_box_);
    box_layout->setContentsMargins(6, 6, 6, 6);
    // Everything under the title sits in one widget, so that unchecking the box hides it and
    // the stock table below gets the height.
    details_content_ = new QWidget(details_box_);
    box_layout->addWidget(details_content_);
    auto* layout = new QVBoxLayout(details_content_);
    layout->setContentsMargins(0, 0, 0, 0);

    // The age and the table's title share one line, so the stock table below keeps the height.
    auto* header = new QHBoxLayout;
    details_age_label_ = new QLabel(details_box_);
    header->addWidget(details_age_label_);
    header->addSpacing(24);
    stock_by_location_label_ = new QLabel(details_box_);
    stock_by_location_label_->setStyleSheet(QStringLiteral("font-weight: bold;"));
    header->addWidget(stock_by_location_label_);
    header->addStretch();
    locations_export_button_ = new QPushButton(QStringLiteral("📊"), details_box_);
    locations_export_button_->setFixedWidth(30);
    header->addWidget(locations_export_button_);
    layout->addLayout(header);

    locations_table_ = new QTableWidget(0, 3, details_box_);
    locations_table_->horizontalHeader()->setStretchLastSection(true);
    locations_table_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    locations_table_->setMinimumHeight(DETAILS_TABLE_MIN_HEIGHT);
    locations_table_->setMaximumHeight(DETAILS_TABLE_MAX_HEIGHT);
    locations_table_->verticalHeader()->setVisible(false);
    locations_table_->setAlternatingRowColors(true);
    locations_table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(locations_table_);

    connect(details_box_, &QGroupBox::toggled, this, &StockView::on_details_toggled);
    connect(locations_export_button_, &QPushButton::clicked, this, [this] { export_locations_to_excel(); });
    return details_box_;
}

void StockView::on_details_toggled(bool checked)
{
    // Collapsed, the box keeps only its title line and the splitter gives the rest to the table.
    const QList<int> sizes = stock_splitter_->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    if (!checked) {
        expanded_details_height_ = sizes.value(0);
    }
    details_content_->setVisible(checked);
    const int collapsed = details_box_->minimumSizeHint().height();
    details_box_->setMaximumHeight(checked ? QWIDGETSIZE_MAX : collapsed);
    const int details = checked ? std::max(expanded_details_height_, collapsed) : collapsed;
    if (total > details) {
        stock_splitter_->setSizes({details, total - details});
    }
}

QWidget* StockView::create_table_area()
{
    auto* area = new QWidget(this);
    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    // The quick actions sit on the table's title line, so the table keeps the whole width.
    auto* header = new QHBoxLayout;
    items_label_ = new QLabel(area);
    header->addWidget(items_label_);
    header->addStretch();
    header->addWidget(create_action_panel());
    export_button_ = new QPushButton(area);
    header->addWidget(export_button_);
    layout->addLayout(header);

    stock_model_ = new StockTableModel(l10n_, this);
    connect(stock_model_, &StockTableModel::fetch_failed, this, [this](const QString& message) {
        prompts::warning(this, l10n_.get(QStringLiteral("error")),
                         l10n_.get(QStringLiteral("stock_error_loading")).arg(message));
    });
    stock_table_ = new QTableView(area);
    stock_table_->setObjectName(QStringLiteral("stock_table"));
    stock_table_->setModel(stock_model_);
    stock_table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    stock_table_->setSelectionMode(QAbstractItemView::SingleSelection);
    stock_table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows as tall as the text needs: a laptop screen shows more of them.
    stock_table_->verticalHeader()->setVisible(false);
    stock_table_->verticalHeader()->setDefaultSectionSize(stock_table_->fontMetrics().height() + 8);
    // The item column takes what the others leave, so a laptop screen needs no sideways
    // scrolling; the others start at widths that hold their usual contents.
    QHeaderView* header_view = stock_table_->horizontalHeader();
    header_view->setStretchLastSection(false);
    header_view->setMinimumSectionSize(40);
    // A title longer than its column (some languages' words are long) wraps onto a second line
    // instead of being cut.
    header_view->setDefaultAlignment(Qt::AlignCenter | Qt::Alignment(Qt::TextWordWrap));
    const int widths[StockTableModel::ColumnCount] = {0, 90, 110, 75, 75, 80, 120, 70, 90, 90};
    for (int column = 1; column < StockTableModel::ColumnCount; ++column) {
        stock_table_->setColumnWidth(column, widths[column]);
    }
    header_view->setSectionResizeMode(StockTableModel::Item, QHeaderView::Stretch);
    // A click on a header sorts by that column; until then the rows keep the query's order.
    header_view->setSortIndicator(-1, Qt::AscendingOrder);
    stock_table_->setSortingEnabled(true);
    layout->addWidget(stock_table_);

    connect(stock_table_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { on_stock_row_selected(); });
    connect(export_button_, &QPushButton::clicked, this, [this] { export_stock_table_to_excel(); });
    // A double click shows the row's details, opening the details box when it was collapsed.
    connect(stock_table_, &QTableView::doubleClicked, this, [this] {
        details_box_->setChecked(true);
        on_stock_row_selected();
    });
    // Activation (Enter, or a double click) opens the row's stock card.
    connect(stock_table_, &QTableView::activated, this, [this](const QModelIndex& index) {
        const tarvo::StockRow& row = stock_model_->row_at(index.row());
        emit stock_card_requested(row.item_id, row.wh_id, QVariant(row.loc_id.value_or(0)), QVariant(row.lot));
    });
    return area;
}

QWidget* StockView::create_action_panel()
{
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("actionPanel"));
    panel->setStyleSheet(QString::fromLatin1(ACTION_PANEL_STYLE));
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(6, 2, 6, 2);
    actions_label_ = new QLabel(panel);
    actions_label_->setStyleSheet(QStringLiteral("font-weight: bold; color: #2c3e50;"));
    layout->addWidget(actions_label_);

    entry_button_ = new QPushButton(panel);
    exit_button_ = new QPushButton(panel);
    transfer_button_ = new QPushButton(panel);
    label_button_ = new QPushButton(panel);
    for (QPushButton* button : {entry_button_, exit_button_, transfer_button_, label_button_}) {
        layout->addWidget(button);
    }

    connect(entry_button_, &QPushButton::clicked, this, [this] { quick_entry_from_stock(); });
    connect(exit_button_, &QPushButton::clicked, this, [this] { quick_exit_from_stock(); });
    connect(transfer_button_, &QPushButton::clicked, this, [this] { quick_transfer_from_stock(); });
    connect(label_button_, &QPushButton::clicked, this, [this] { quick_label_from_stock(); });
    return panel;
}

void StockView::retranslate_ui()
{
    const auto text = [this](const char* key) { return l10n_.get(QLatin1String(key)); };
    search_label_->setText(text("search") + QLatin1Char(':'));
    day_filter_->retranslate_ui();
    search_input_->setPlaceholderText(text("search") + QStringLiteral("..."));
    warehouse_label_->setText(text("warehouse") + QLatin1Char(':'));
    warehouse_filter_->setItemText(0, text("all_warehouses"));
    type_label_->setText(text("type") + QLatin1Char(':'));
    type_filter_->setItemText(0, text("all_types"));
    for (int i = 1; i < type_filter_->count(); ++i) {
        type_filter_->setItemText(i, l10n_.get_item_type(type_filter_->itemData(i).toString()));
    }
    pallet_check_->setText(text("pallet"));
    bulk_check_->setText(text("bulk"));
    aging_label_->setText(text("aging") + QLatin1Char(':'));
    for (int i = 0; i < age_filter_->count(); ++i) {
        age_filter_->setItemText(i, l10n_.get(QLatin1String(AGE_ENTRIES[i].first)));
    }
    fit_combo(warehouse_filter_, 10);
    fit_combo(type_filter_, 10);
    fit_combo(age_filter_, 10);
    refresh_button_->setText(QStringLiteral("🔄 ") + text("refresh"));
    card_label(total_value_card_, "kpiTitle")->setText(text("total_value"));
    card_label(dead_stock_card_, "kpiTitle")->setText(text("dead_stock"));
    card_label(below_min_card_, "kpiTitle")->setText(text("below_min"));
    card_label(expiring_card_, "kpiTitle")->setText(text("expiring_soon"));
    below_min_card_->setToolTip(text("reorder_open_hint"));
    expiry_label_->setText(text("expiry_date") + QLatin1Char(':'));
    for (int i = 0; i < expiry_filter_->count(); ++i) {
        expiry_filter_->setItemText(i, l10n_.get(QLatin1String(EXPIRY_ENTRIES[i].first)));
    }
    fit_combo(expiry_filter_, 10);
    details_box_->setTitle(QStringLiteral("📊 ") + text("realtime_overview"));
    // A shown age stays; only the "nothing selected" text follows the language.
    if (details_age_label_->text().isEmpty() || details_age_label_->text().contains(QStringLiteral(": -"))) {
        details_age_label_->setText(text("aging") + QStringLiteral(": -"));
    }
    stock_by_location_label_->setText(text("stock_by_location") + QLatin1Char(':'));
    locations_export_button_->setToolTip(text("export"));
    locations_table_->setHorizontalHeaderLabels({text("location"), text("quantity"), text("value")});
    items_label_->setText(text("items") + QLatin1Char(':'));
    export_button_->setText(QStringLiteral("📊 ") + text("export"));
    actions_label_->setText(text("actions"));
    entry_button_->setText(QStringLiteral("📥 ") + text("entry"));
    exit_button_->setText(QStringLiteral("📤 ") + text("exit"));
    transfer_button_->setText(QStringLiteral("🔄 ") + text("transfer"));
    label_button_->setText(QStringLiteral("🏷️ ") + text("labels"));
    welcome_title_->setText(text("welcome_title"));
    welcome_text_->setText(text("welcome_text"));
    for (QPushButton* button : welcome_buttons_) {
        button->setText(l10n_.get(button->objectName()));
    }
}

void StockView::retranslate_table_headers()
{
    stock_model_->retranslate_headers();
    // Item types, currency names and units in the rows and the cards follow the language.
    load_stock_data();
}

QString StockView::currency_name(const QString& code) const
{
    return l10n_.get_currency_name(code);
}

void StockView::load_warehouses_to_stock_filter()
{
    try {
        for (const tarvo::WarehouseRecord& warehouse : tarvo::list_warehouses(db_)) {
            warehouse_filter_->addItem(warehouse.code + QStringLiteral(" - ") + warehouse.name, *warehouse.id);
        }
    } catch (const tarvo::DatabaseError& error) {
        // The filter then offers only "every warehouse".
        tarvo::console_line(QStringLiteral("Error loading warehouses: ") + error.message());
    }
}

void StockView::reset_warehouse_filter()
{
    const bool blocked = warehouse_filter_->blockSignals(true);
    warehouse_filter_->clear();
    warehouse_filter_->addItem(l10n_.get(QStringLiteral("all_warehouses")), QVariant());
    load_warehouses_to_stock_filter();
    warehouse_filter_->setCurrentIndex(0);
    warehouse_filter_->blockSignals(blocked);
}

void StockView::load_stock_kpis()
{
    try {
        const tarvo::StockKpis& kpis = kpi_cache_.get(db_);
        set_money_card(total_value_card_, kpis.total_value);
        set_money_card(dead_stock_card_, kpis.dead_stock_value);
        set_kpi_card(below_min_card_, QString::number(kpis.below_min_count), l10n_.get(QStringLiteral("artikala")));
        set_money_card(expiring_card_, kpis.expiring_soon_value);
    } catch (const tarvo::DatabaseError& error) {
        tarvo::console_line(QStringLiteral("Error loading stock KPIs: ") + error.message());
    }
}

void StockView::schedule_search()
{
    search_pacer_->typed();
}

QTimer* StockView::search_timer() const
{
    return search_pacer_->timer();
}

void StockView::load_stock_data()
{
    // A reload for any reason covers a search still waiting to run.
    search_pacer_->cancel();
    load_stock_kpis();
    update_welcome_panel();
    tarvo::StockFilter filter;
    filter.search = search_input_->text();
    filter.wh_id = warehouse_filter_->currentData().toLongLong();
    filter.item_type = type_filter_->currentData().toString();
    filter.pallet_only = pallet_check_->isChecked();
    filter.bulk_only = bulk_check_->isChecked();
    filter.age_class = age_filter_->currentData().toString();
    filter.expiry_class = expiry_filter_->currentData().toString();
    try {
        const bool had_selection = stock_table_->selectionModel()->hasSelection();
        // The cards are kept while the user types; the table's read decides how the next
        // keystroke waits.
        QElapsedTimer took;
        took.start();
        stock_model_->set_source_for(stock_model_->pages_of(db_, filter, day_filter_->day(), STOCK_PAGE_SIZE));
        search_pacer_->read_took(took.elapsed());
        fit_columns_once();
        if (had_selection) {
            on_stock_row_selected();
        }
    } catch (const tarvo::DatabaseError& error) {
        prompts::warning(this, l10n_.get(QStringLiteral("error")),
                         l10n_.get(QStringLiteral("stock_error_loading")).arg(error.message()));
    }
}

void StockView::on_stock_row_selected()
{
    const QModelIndexList selected = stock_table_->selectionModel()->selectedRows();
    if (selected.isEmpty()) {
        details_age_label_->setText(l10n_.get(QStringLiteral("aging")) + QStringLiteral(": -"));
        locations_table_->setRowCount(0);
        return;
    }
    const QVariantList record = selected.first().data(StockTableModel::RecordRole).toList();
    if (record.size() < 2 || record.at(0).toLongLong() == 0) {
        return;
    }
    load_stock_details(record.at(0).toLongLong(), record.at(1).toLongLong());
}

void StockView::load_stock_details(qint64 item_id, qint64 wh_id)
{
    try {
        const tarvo::StockDetails details = tarvo::load_stock_by_location(db_, item_id, wh_id);
        if (details.age_days) {
            details_age_label_->setText(l10n_.get(QStringLiteral("aging")) + QStringLiteral(": ")
                                        + QString::number(*details.age_days) + QLatin1Char(' ')
                                        + l10n_.get(QStringLiteral("days")));
        }
        locations_table_->setRowCount(static_cast<int>(details.locations.size()));
        int row = 0;
        for (const tarvo::LocationStock& place : details.locations) {
            const QString currency = place.currency.isEmpty() ? QStringLiteral("USD") : place.currency;
            locations_table_->setItem(row, 0,
                                      new QTableWidgetItem(place.loc_code.isEmpty()
                                                               ? l10n_.get(QStringLiteral("stock_no_location"))
                                                               : place.loc_code));
            locations_table_->setItem(row, 1, new QTableWidgetItem(tarvo::format_quantity(place.qty)));
            locations_table_->setItem(
                row, 2, new QTableWidgetItem(tarvo::format_money(place.value) + QLatin1Char(' ') + currency));
            ++row;
        }
    } catch (const tarvo::DatabaseError& error) {
        tarvo::console_line(QStringLiteral("Error loading stock details: ") + error.message());
    }
}

std::optional<posting_form::Preset> StockView::preset_for_selection() const
{
    const QModelIndexList selected = stock_table_->selectionModel()->selectedRows();
    if (selected.isEmpty()) {
        return std::nullopt;
    }
    const tarvo::StockRow& row = stock_model_->row_at(selected.first().row());
    posting_form::Preset preset;
    preset.wh_id = row.wh_id;
    preset.loc_id = row.loc_id;
    preset.item_id = row.item_id;
    preset.item_text = row.item_code + QStringLiteral(" - ") + row.item_name;
    preset.lot = row.lot;
    preset.qty = row.qty;
    return preset;
}

void StockView::quick_entry_from_stock()
{
    emit posting_form_requested(QStringLiteral("ENTRY"), preset_for_selection());
}

void StockView::quick_exit_from_stock()
{
    emit posting_form_requested(QStringLiteral("EXIT"), preset_for_selection());
}

void StockView::quick_transfer_from_stock()
{
    emit posting_form_requested(QStringLiteral("TRANSFER"), preset_for_selection());
}

void StockView::quick_label_from_stock()
{
    if (!stock_table_->selectionModel()->hasSelection()) {
        prompts::warning(this, l10n_.get(QStringLiteral("warning")),
                         l10n_.get(QStringLiteral("stock_select_item_for_label")));
        return;
    }
    if (const std::optional<StockLabelChoice> choice = label_choice_for_selection()) {
        emit labels_requested(*choice);
    }
}

std::optional<StockLabelChoice> StockView::label_choice_for_selection() const
{
    const QModelIndexList selected = stock_table_->selectionModel()->selectedRows();
    if (selected.isEmpty()) {
        return std::nullopt;
    }
    const int row = selected.first().row();
    const auto shown = [this, row](int column) {
        return stock_model_->index(row, column).data(Qt::DisplayRole).toString();
    };
    const QString item = shown(StockTableModel::Item);
    if (item.isEmpty()) {
        return std::nullopt;
    }
    StockLabelChoice choice;
    const int separator = item.indexOf(QStringLiteral(" - "));
    choice.code = separator >= 0 ? item.left(separator) : item;
    choice.name = separator >= 0 ? item.mid(separator + 3) : item;
    choice.warehouse = shown(StockTableModel::Warehouse);
    choice.location = shown(StockTableModel::Location);
    choice.lot = shown(StockTableModel::Lot);
    choice.expiry = shown(StockTableModel::Expiry);
    QString quantity = shown(StockTableModel::Quantity);
    quantity.replace(QLatin1Char(','), QLatin1Char('.'));
    choice.quantity = quantity.isEmpty() ? 0.0 : quantity.toDouble();
    return choice;
}

void StockView::export_stock_table_to_excel()
{
    ::export_stock_table_to_excel(this, db_, l10n_, day_filter_->day());
}

void StockView::export_locations_to_excel()
{
    ::export_locations_to_excel(this, locations_table_->model(), l10n_);
}

void StockView::open_reorder_list()
{
    ReorderDialog dialog(db_, l10n_, this);
    dialog.exec();
}
