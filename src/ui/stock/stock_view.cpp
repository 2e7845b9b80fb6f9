/*
 * Assembles the stock page from a filter bar, key-figure cards, a welcome panel, a details box and
 * the stock table, and carries signals between them. A filter change, a refresh and a change in
 * the followed data all lead to load_stock_data(), which reads the filters, refreshes the cards
 * and gives the table a new paged source. The selected row then feeds the details box, the presets
 * of the quick actions and the label texts. Posting forms, labels and stock cards are requested by
 * signal, while the reorder list is opened here as a dialog.
 */
#include "ui/stock/stock_view.h"

#include "core/base/console.h"
#include "core/base/rights.h"
#include "core/db/database.h"
#include "core/demo/demo_data.h"
#include "core/reports/stock_table.h"
#include "ui/reports/reorder_dialog.h"
#include "ui/stock/stock_details_box.h"
#include "ui/stock/stock_excel_export.h"
#include "ui/stock/stock_filter_bar.h"
#include "ui/stock/stock_kpi_strip.h"
#include "ui/stock/stock_table_model.h"
#include "ui/stock/stock_table_panel.h"
#include "ui/stock/stock_welcome_panel.h"
#include "ui/widgets/data_follower.h"
#include "ui/widgets/prompts.h"
#include "ui/widgets/search_pacer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Places read at a time: a screenful several times over; the next page comes as the table scrolls.
constexpr int STOCK_PAGE_SIZE = 500;

}  // namespace

// The view keeps references to the database and the localization and owns neither, so both must
// outlive it.
StockView::StockView(tarvo::Database& db, tarvo::Localization& l10n, QWidget* parent)
    : QWidget(parent), db_(db), l10n_(l10n)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    filters_ = new StockFilterBar(db_, l10n_, this);
    layout->addWidget(filters_);
    kpis_ = new StockKpiStrip(db_, l10n_, this);
    layout->addWidget(kpis_);
    welcome_ = new StockWelcomePanel(l10n_, this);
    layout->addWidget(welcome_);
    // The details and the table share the height; the table takes every pixel the filters,
    // cards and details leave, and the user may move the border between them.
    auto* splitter = new QSplitter(Qt::Vertical, this);
    stock_splitter_ = splitter;
    splitter->setObjectName(QStringLiteral("stock_splitter"));
    // Dragging the border cannot squeeze either part to nothing; only unchecking the details box
    // reduces it to its title.
    splitter->setChildrenCollapsible(false);
    details_ = new StockDetailsBox(db_, l10n_, this);
    splitter->addWidget(details_);
    table_ = new StockTablePanel(l10n_, this);
    splitter->addWidget(table_);
    // Index 0 is the details box and index 1 the table. on_details_toggled() reads and sets the
    // splitter sizes in this same order.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter, 1);
    // Needs all the parts in place, since it reaches into each of them, down to the table's model
    // and selection model.
    connect_parts();
    retranslate_ui();

    // The first load waits until the event loop runs, so the constructor returns without reading
    // the rows. With this as context the call is dropped if the view is destroyed within the 100
    // ms.
    QTimer::singleShot(100, this, [this] { load_stock_data(); });
    // The rows and cards show stock with its items' and places' names, the key figures in the
    // system currency.
    new DataFollower(db.change_events(),
                     {tarvo::DataSubject::Stock, tarvo::DataSubject::Items, tarvo::DataSubject::Warehouses,
                      tarvo::DataSubject::Locations, tarvo::DataSubject::Settings},
                     this, [this](const tarvo::DataChange& change) {
                         // The warehouse list is rebuilt before the reload, because
                         // load_stock_data() takes its filter from that list. The other way round,
                         // the rows would be read with the choice made in the old list.
                         if (change.touches(tarvo::DataSubject::Warehouses)) {
                             reset_warehouse_filter();
                         }
                         load_stock_data();
                     });
}

void StockView::connect_parts()
{
    connect(filters_, &StockFilterBar::changed, this, [this] { load_stock_data(); });
    connect(filters_, &StockFilterBar::refresh_clicked, this, [this] {
        // The cards must forget their figures before the load. A filter change goes straight to
        // the load and skips this step.
        kpis_->forget();
        load_stock_data();
    });
    connect(kpis_, &StockKpiStrip::reorder_list_requested, this, [this] { open_reorder_list(); });
    connect(welcome_, &StockWelcomePanel::create_warehouse_requested, this, &StockView::create_warehouse_requested);
    connect(welcome_, &StockWelcomePanel::add_items_requested, this, &StockView::add_items_requested);
    connect(welcome_, &StockWelcomePanel::import_items_requested, this, &StockView::import_items_requested);
    connect(welcome_, &StockWelcomePanel::first_entry_requested, this, &StockView::first_entry_requested);
    connect(welcome_, &StockWelcomePanel::load_demo_requested, this, &StockView::load_demo_requested);
    connect(details_, &QGroupBox::toggled, this, &StockView::on_details_toggled);

    // Pages fetched while the table scrolls are read outside the try block of load_stock_data(),
    // so their errors arrive through this signal and get the same kind of warning.
    connect(table_->model(), &StockTableModel::fetch_failed, this, [this](const QString& message) {
        prompts::warning(this, l10n_.get(QStringLiteral("error")),
                         l10n_.get(QStringLiteral("stock_error_loading")).arg(message));
    });
    QTableView* table = table_->table();
    // This connection belongs to the present selection model. Setting another model on the table
    // view would create a new selection model, and this connection would have to be made again.
    connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { on_stock_row_selected(); });
    connect(table_, &StockTablePanel::export_clicked, this, [this] { export_stock_table_to_excel(); });
    // A double click shows the row's details, opening the details box when it was collapsed.
    connect(table, &QTableView::doubleClicked, this, [this] {
        // When the box was collapsed, this runs on_details_toggled() at once, so the content is
        // visible before it is filled. The call below is still needed, as a double click on a row
        // already selected changes no selection and sends no signal.
        details_->setChecked(true);
        on_stock_row_selected();
    });
    // Activation (Enter, or a double click) opens the row's stock card.
    connect(table, &QTableView::activated, this, [this](const QModelIndex& index) {
        // The view's row number serves directly as the model's, which holds only while no sorting
        // or filtering proxy sits between them.
        const tarvo::StockRow& row = table_->model()->row_at(index.row());
        emit stock_card_requested(row.item_id, row.wh_id, QVariant(row.loc_id.value_or(0)), QVariant(row.lot));
    });
    connect(table_, &StockTablePanel::entry_clicked, this, [this] { quick_entry_from_stock(); });
    connect(table_, &StockTablePanel::exit_clicked, this, [this] { quick_exit_from_stock(); });
    connect(table_, &StockTablePanel::transfer_clicked, this, [this] { quick_transfer_from_stock(); });
    connect(table_, &StockTablePanel::label_clicked, this, [this] { quick_label_from_stock(); });
}

// ---------------------------------------------------------------------------------------------
// The parts, as tests and the window reach them

QLineEdit* StockView::search_field() const
{
    // Here and in the accessors below the pointer is borrowed from one of the view's parts.
    // Callers must not delete it or keep it longer than the view.
    return filters_->search_field();
}

QTimer* StockView::search_timer() const
{
    return filters_->search_pacer()->timer();
}

SearchPacer* StockView::search_pacer() const
{
    return filters_->search_pacer();
}

QComboBox* StockView::warehouse_filter() const
{
    return filters_->warehouse_filter();
}

QComboBox* StockView::type_filter() const
{
    return filters_->type_filter();
}

QCheckBox* StockView::pallet_check() const
{
    return filters_->pallet_check();
}

QCheckBox* StockView::bulk_check() const
{
    return filters_->bulk_check();
}

QComboBox* StockView::age_filter() const
{
    return filters_->age_filter();
}

QComboBox* StockView::expiry_filter() const
{
    return filters_->expiry_filter();
}

QPushButton* StockView::refresh_button() const
{
    return filters_->refresh_button();
}

StockDayFilter* StockView::day_filter() const
{
    return filters_->day_filter();
}

QWidget* StockView::total_value_card() const
{
    return kpis_->total_value_card();
}

QWidget* StockView::dead_stock_card() const
{
    return kpis_->dead_stock_card();
}

QWidget* StockView::below_min_card() const
{
    return kpis_->below_min_card();
}

QWidget* StockView::expiring_card() const
{
    return kpis_->expiring_card();
}

QGroupBox* StockView::details_box() const
{
    return details_;
}

QWidget* StockView::details_content() const
{
    return details_->content();
}

QLabel* StockView::details_age_label() const
{
    return details_->age_label();
}

QTableWidget* StockView::locations_table() const
{
    return details_->locations_table();
}

QPushButton* StockView::locations_export_button() const
{
    return details_->export_button();
}

QTableView* StockView::stock_table() const
{
    return table_->table();
}

StockTableModel* StockView::stock_model() const
{
    return table_->model();
}

QPushButton* StockView::entry_button() const
{
    return table_->entry_button();
}

QPushButton* StockView::exit_button() const
{
    return table_->exit_button();
}

QPushButton* StockView::transfer_button() const
{
    return table_->transfer_button();
}

QPushButton* StockView::label_button() const
{
    return table_->label_button();
}

QPushButton* StockView::export_button() const
{
    return table_->export_button();
}

QWidget* StockView::welcome_panel() const
{
    return welcome_;
}

// ---------------------------------------------------------------------------------------------
// Layout and language

void StockView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The item column lives on what the other columns leave, so its room is worked out again at
    // each new size.
    table_->make_room_for_item_column();
}

// Runs on every load, so the page switches between the welcome panel and the details at the first
// load after the database gets its first data or loses its last.
void StockView::update_welcome_panel()
{
    bool empty = false;
    try {
        empty = tarvo::database_is_empty(db_);
    } catch (const tarvo::DatabaseError& error) {
        // Unknown: the panel stays as it was.
        tarvo::console_line(QStringLiteral("Error reading whether the database is empty: ") + error.message());
        // No prompt is shown here, because load_stock_data() goes on to read the table and warns
        // the user if that read fails as well.
        return;
    }
    // The two are shown in turn, never together. The table stays in the splitter either way.
    welcome_->setVisible(empty);
    details_->setVisible(!empty);
}

void StockView::on_details_toggled(bool checked)
{
    // Collapsed, the box keeps only its title line and the splitter gives the rest to the table.
    const QList<int> sizes = stock_splitter_->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    // The height is saved only on collapsing, from sizes taken before the content is hidden. With
    // sizes of 300 and 500 and a title of 30, unchecking stores 300 and sets 30 and 770; checking
    // again brings back 300 and 500.
    if (!checked) {
        expanded_details_height_ = sizes.value(0);
    }
    details_->content()->setVisible(checked);
    // Measured after the content was shown or hidden, since the hint depends on it: collapsed, it
    // covers little more than the title line.
    const int collapsed = details_->minimumSizeHint().height();
    // The limit keeps the user from dragging a collapsed box open to an empty area.
    // QWIDGETSIZE_MAX lifts it again.
    details_->setMaximumHeight(checked ? QWIDGETSIZE_MAX : collapsed);
    // The saved height is still 0 if the box was never collapsed through here, so the minimum
    // height serves as the lower bound.
    const int details = checked ? std::max(expanded_details_height_, collapsed) : collapsed;
    // Without room for both parts, for instance before the splitter has a size, the table would
    // get zero or a negative height, so the sizes are left alone.
    if (total > details) {
        stock_splitter_->setSizes({details, total - details});
    }
}

// Replaces the texts of the parts without reading stock. Language-dependent texts inside the rows
// are renewed by the reload in retranslate_table_headers().
void StockView::retranslate_ui()
{
    filters_->retranslate();
    kpis_->retranslate();
    details_->retranslate();
    table_->retranslate();
    welcome_->retranslate();
}

void StockView::retranslate_table_headers()
{
    table_->model()->retranslate_headers();
    // Item types, currency names and units in the rows and the cards follow the language.
    load_stock_data();
}

// ---------------------------------------------------------------------------------------------
// Loading

void StockView::reset_warehouse_filter()
{
    filters_->reset_warehouses();
}

void StockView::load_stock_kpis()
{
    kpis_->load();
}

void StockView::schedule_search()
{
    filters_->search_pacer()->typed();
}

void StockView::load_stock_data()
{
    // A reload for any reason covers a search still waiting to run.
    SearchPacer* pacer = filters_->search_pacer();
    pacer->cancel();
    load_stock_kpis();
    update_welcome_panel();
    const tarvo::StockFilter filter = filters_->filter();
    StockTableModel* model = table_->model();
    try {
        // Noted before the source is replaced, because the selection may not survive that.
        const bool had_selection = table_->table()->selectionModel()->hasSelection();
        // The cards are kept while the user types; the table's read decides how the next
        // keystroke waits.
        QElapsedTimer took;
        took.start();
        // The filter and the day are fixed in the source at this point, so a later change of
        // either needs a new load to show in the table.
        model->set_source_for(model->pages_of(db_, filter, filters_->day(), STOCK_PAGE_SIZE));
        // Reached only after a successful read, so the time of a failed one never influences the
        // pacing of the search.
        pacer->read_took(took.elapsed());
        // Comes after the new source is set, because the starting widths are taken from the first
        // rows.
        table_->fit_columns_once();
        if (had_selection) {
            // Brings the details in line with the new rows: a selection that is still there is
            // read again, and one that is gone clears the box.
            on_stock_row_selected();
        }
    } catch (const tarvo::DatabaseError& error) {
        prompts::warning(this, l10n_.get(QStringLiteral("error")),
                         l10n_.get(QStringLiteral("stock_error_loading"))
                             .arg(tarvo::refusal_text(error, tarvo::Right::Read, l10n_)));
    }
}

void StockView::on_stock_row_selected()
{
    const QModelIndexList selected = table_->table()->selectionModel()->selectedRows();
    if (selected.isEmpty()) {
        details_->show_nothing();
        return;
    }
    // The record starts with the item id and the warehouse id, in that order.
    const QVariantList record = selected.first().data(StockTableModel::RecordRole).toList();
    // A row without a usable record leaves the details as they are. A record starting with 0 and 3
    // is skipped, while 42 and 3 shows item 42 in warehouse 3.
    if (record.size() < 2 || record.at(0).toLongLong() == 0) {
        return;
    }
    load_stock_details(record.at(0).toLongLong(), record.at(1).toLongLong());
}

// Takes neither location nor lot, so rows of the same item in the same warehouse lead to the same
// details.
void StockView::load_stock_details(qint64 item_id, qint64 wh_id)
{
    details_->show_place(item_id, wh_id);
}

std::optional<posting_form::Preset> StockView::preset_for_selection() const
{
    const QModelIndexList selected = table_->table()->selectionModel()->selectedRows();
    if (selected.isEmpty()) {
        return std::nullopt;
    }
    // The row is only referenced here; its values are copied into the preset, which therefore
    // stays valid when the table is reloaded.
    const tarvo::StockRow& row = table_->model()->row_at(selected.first().row());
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
    // Without a selection the request still goes out, with no preset, so an entry can be started
    // from an empty table. Exit and transfer work the same way.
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
    // Unlike the posting actions, a label needs a row, so the user is told to select one.
    if (!table_->table()->selectionModel()->hasSelection()) {
        prompts::warning(this, l10n_.get(QStringLiteral("warning")),
                         l10n_.get(QStringLiteral("stock_select_item_for_label")));
        return;
    }
    if (const std::optional<StockLabelChoice> choice = label_choice_for_selection()) {
        emit labels_requested(*choice);
    }
}

// Works from the texts the table displays, not from the row's stored values, so the label reads as
// the table does.
std::optional<StockLabelChoice> StockView::label_choice_for_selection() const
{
    const QModelIndexList selected = table_->table()->selectionModel()->selectedRows();
    if (selected.isEmpty()) {
        return std::nullopt;
    }
    const int row = selected.first().row();
    const auto shown = [this, row](int column) {
        return table_->model()->index(row, column).data(Qt::DisplayRole).toString();
    };
    const QString item = shown(StockTableModel::Item);
    if (item.isEmpty()) {
        return std::nullopt;
    }
    StockLabelChoice choice;
    // The first separator divides code and name, so a name may contain another. "A-100 - Bolt -
    // M8" has it at position 5, which gives the code "A-100" and, from position 8 on, the name
    // "Bolt - M8". Without a separator the whole text serves as both.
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

// The free function of the same name does the work. The leading :: is required, as the member
// would otherwise hide it.
void StockView::export_stock_table_to_excel()
{
    ::export_stock_table_to_excel(this, db_, l10n_, filters_->day());
}

void StockView::export_locations_to_excel()
{
    details_->export_locations();
}

void StockView::open_reorder_list()
{
    ReorderDialog dialog(db_, l10n_, this);
    // Blocks until the dialog is closed, while events are still handled, so the view can reload
    // behind it. The dialog is destroyed on return, before its parent.
    dialog.exec();
}
