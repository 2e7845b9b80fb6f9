/*
 * Shows how old the stock is: a summary by age bucket, the detailed layers and the dead-stock
 * list, filtered by warehouse and, for dead stock, by bucket. Every trigger (a filter choice, the
 * refresh button, a show event, a database change) ends in load_data, which computes the summary,
 * gives the detail model a page source and then calls load_dead_stock. The two lists read their
 * rows in pages, so the export first reads them to the end and then writes from copies. Texts are
 * set apart from data by retranslate_ui, and hidden roles on the summary cells keep the
 * untranslated values. Row buttons in the dead-stock list only emit signals with the place's data.
 */
#include "ui/reports/aging_analysis_widget.h"

#include "core/reports/aging_analysis.h"
#include "core/reports/aging_export.h"
#include "core/reports/aging_table_texts.h"
#include "core/base/config.h"
#include "core/base/console.h"
#include "core/base/localization.h"
#include "core/db/database.h"
#include "core/db/settings.h"
#include "core/ledger/master_data.h"
#include "ui/reports/aging_analysis_models.h"
#include "ui/widgets/column_fit.h"
#include "ui/widgets/data_follower.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/prompts.h"
#include "ui/widgets/row_buttons_delegate.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QProgressDialog>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

using tarvo::Database;
using tarvo::DatabaseError;

namespace {

// Summary cells keep the text the workbook gets, whatever the language shown.
constexpr int WORKBOOK_TEXT_ROLE = Qt::UserRole;
// The first summary cell keeps the key of its bucket ("0-30"), for relabelling.
constexpr int BUCKET_KEY_ROLE = Qt::UserRole + 1;

// The order is that of the four summary columns: bucket, quantity, value, percentage.
QStringList summary_headers(const tarvo::Localization& l10n)
{
    return {l10n.get(QStringLiteral("aging")), l10n.get(QStringLiteral("quantity")), l10n.get(QStringLiteral("value")),
            l10n.get(QStringLiteral("report_percent"))};
}

// Warehouse names give way before the item column does.
constexpr int REPORT_COLUMN_WIDTH_CAP = 140;
// Rows read at a time into the detail and dead-stock lists; the next page comes as a list scrolls.
constexpr int REPORT_PAGE_SIZE = 500;

QTableView* make_table_view(QAbstractItemModel* model, QWidget* parent)
{
    auto* view = new QTableView(parent);
    view->setModel(model);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setAlternatingRowColors(true);
    view->verticalHeader()->setVisible(false);
    return view;
}

// Raises a flag for the length of a scope and lowers it on every way out, exceptions included. It
// is not reentrant: an inner one on the same flag would lower it too early, so callers test the
// flag first. Copying is off because a copy's destructor would do the same.
struct ScopedFlag {
    explicit ScopedFlag(bool& flag) : flag_(flag) { flag_ = true; }
    ~ScopedFlag() { flag_ = false; }
    ScopedFlag(const ScopedFlag&) = delete;
    ScopedFlag& operator=(const ScopedFlag&) = delete;
    bool& flag_;
};

}  // namespace

// The localization is held by reference, so one that is passed in must outlive the widget.
AgingAnalysisWidget::AgingAnalysisWidget(Database& db, const tarvo::Localization* l10n, QWidget* parent)
    : QWidget(parent), db_(db), l10n_(l10n != nullptr ? *l10n : tarvo::serbian_localization())
{
    init_ui();
    load_warehouses();
    // The first load waits 100 ms, so construction does not wait for the report queries. With the
    // widget as context object, the timer does nothing if the widget is gone by then.
    QTimer::singleShot(100, this, &AgingAnalysisWidget::load_data);
    new DataFollower(db.change_events(),
                     {tarvo::DataSubject::Stock, tarvo::DataSubject::Documents, tarvo::DataSubject::Items,
                      tarvo::DataSubject::Warehouses, tarvo::DataSubject::Locations},
                     this, [this](const tarvo::DataChange& change) {
                         // The combo box is refilled before the load, because load_data takes its
                         // filter from the combo box. The refill blocks the combo's signals, so
                         // the load below has to be called explicitly.
                         if (change.touches(tarvo::DataSubject::Warehouses)) {
                             load_warehouses();
                         }
                         load_data();
                     });
}

AgingAnalysisWidget::~AgingAnalysisWidget() = default;

void AgingAnalysisWidget::init_ui()
{
    auto* layout = new QVBoxLayout(this);

    // In a narrow window the filter and buttons continue under the title.
    auto* top = new FlowLayout();
    // The captions are set by retranslate_ui.
    title_label_ = new QLabel(this);
    title_label_->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: bold;"));
    top->addWidget(title_label_);
    warehouse_caption_ = new QLabel(this);
    top->addWidget(warehouse_caption_);
    warehouse_combo_ = new QComboBox(this);
    warehouse_combo_->setObjectName(QStringLiteral("aging_warehouse_filter"));
    // Entry 0 stands for all warehouses. Its invalid data is what selected_warehouse_id turns into
    // 0, and load_warehouses never removes it.
    warehouse_combo_->addItem(QString(), QVariant());
    // Long warehouse names must not widen the window past a laptop screen.
    warehouse_combo_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    warehouse_combo_->setMinimumContentsLength(16);
    top->addWidget(warehouse_combo_);
    refresh_button_ = new QPushButton(this);
    connect(refresh_button_, &QPushButton::clicked, this, &AgingAnalysisWidget::refresh_data);
    top->addWidget(refresh_button_);
    export_button_ = new QPushButton(this);
    connect(export_button_, &QPushButton::clicked, this, &AgingAnalysisWidget::export_to_excel);
    top->addWidget(export_button_);
    layout->addLayout(top);

    summary_group_ = new QGroupBox(this);
    auto* summary_layout = new QVBoxLayout(summary_group_);
    summary_table_ = new QTableWidget(0, 4, summary_group_);
    summary_table_->setHorizontalHeaderLabels(summary_headers(l10n_));
    summary_table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    summary_table_->verticalHeader()->setVisible(false);
    // The quantities of many units make a long text: that column takes what the others leave,
    // so the percentage stays in sight at a laptop's width (the whole text is the tooltip).
    summary_table_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    // Room for the five buckets and no more, so that the lists below get the space.
    summary_table_->verticalHeader()->setDefaultSectionSize(summary_table_->fontMetrics().height() + 10);
    // The height is the header, five rows and the frame at top and bottom. With a font 16 pixels
    // high a row is 26, so the rows take 130. The 5 is written out and does not follow
    // AGING_BUCKETS.
    summary_table_->setFixedHeight(summary_table_->horizontalHeader()->sizeHint().height()
                                   + 5 * summary_table_->verticalHeader()->defaultSectionSize()
                                   + 2 * summary_table_->frameWidth());
    summary_layout->addWidget(summary_table_);
    layout->addWidget(summary_group_);

    detail_caption_ = new QLabel(this);
    layout->addWidget(detail_caption_);
    detail_model_ = new AgingDetailModel(l10n_, this);
    detail_table_ = make_table_view(detail_model_, this);
    stretch_first_column(detail_table_);
    layout->addWidget(detail_table_, 2);

    dead_group_ = new QGroupBox(this);
    auto* dead_layout = new QVBoxLayout(dead_group_);
    auto* group_row = new QHBoxLayout();
    group_caption_ = new QLabel(dead_group_);
    group_row->addWidget(group_caption_);
    group_combo_ = new QComboBox(dead_group_);
    // Entry 0 means all groups and carries no key, so bucket i sits at entry i + 1. retranslate_ui
    // relies on that offset. The texts are empty until it runs.
    group_combo_->addItem(QString(), QVariant());
    for (std::size_t i = 0; i < tarvo::AGING_BUCKETS.size(); ++i) {
        group_combo_->addItem(QString(), tarvo::aging_bucket_key(static_cast<int>(i)));
    }
    group_row->addWidget(group_combo_);
    group_row->addStretch();
    dead_layout->addLayout(group_row);
    dead_stock_model_ = new DeadStockModel(l10n_, this);
    const auto report_fetch_failure = [](const QString& message) {
        tarvo::console_line(QStringLiteral("Error loading report rows: ") + message);
    };
    // Pages are also read later, while the user scrolls and outside the try blocks of the load
    // functions; a failure there arrives by this signal.
    connect(detail_model_, &AgingDetailModel::fetch_failed, this, report_fetch_failure);
    connect(dead_stock_model_, &DeadStockModel::fetch_failed, this, report_fetch_failure);
    dead_stock_table_ = make_table_view(dead_stock_model_, dead_group_);
    stretch_first_column(dead_stock_table_);
    // This call creates the delegate, so the table and its model must exist by now. The call made
    // from retranslate_ui then only replaces the captions.
    set_up_dead_stock_buttons();
    dead_layout->addWidget(dead_stock_table_);
    layout->addWidget(dead_group_, 2);
    retranslate_ui();

    // Connected last on purpose: filling an empty combo box changes its current index, which would
    // otherwise start loads while the form is still being built.
    connect(warehouse_combo_, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] { load_data(); });
    connect(group_combo_, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] { load_data(); });
}

// Can run again at any time after init_ui has built the widgets. It replaces texts only and starts
// no query.
void AgingAnalysisWidget::retranslate_ui()
{
    const auto text = [this](const char* key) { return l10n_.get(QLatin1String(key)); };
    title_label_->setText(text("report_title"));
    warehouse_caption_->setText(text("warehouse") + QLatin1Char(':'));
    refresh_button_->setText(text("report_refresh"));
    export_button_->setText(text("export"));
    summary_group_->setTitle(text("report_summary"));
    detail_caption_->setText(text("report_detail"));
    dead_group_->setTitle(text("report_dead_stock"));
    group_caption_->setText(text("report_show_group"));
    {
        // Relabelling is not a choice of the user: it starts no load.
        const QSignalBlocker warehouses(warehouse_combo_);
        const QSignalBlocker groups(group_combo_);
        warehouse_combo_->setItemText(0, text("all_warehouses"));
        group_combo_->setItemText(0, text("report_all_groups"));
        for (int i = 0; i < static_cast<int>(tarvo::AGING_BUCKETS.size()); ++i) {
            group_combo_->setItemText(i + 1, bucket_label(i));
        }
    }
    summary_table_->setHorizontalHeaderLabels(summary_headers(l10n_));
    // Runs on whatever rows the summary holds, and on none during construction.
    relabel_summary_buckets();
    detail_model_->retranslate();
    dead_stock_model_->retranslate();
    set_up_dead_stock_buttons();
}

void AgingAnalysisWidget::set_up_dead_stock_buttons()
{
    // Drawn, not built per row: the list may hold thousands of places.
    QVector<RowButtonsDelegate::Button> buttons{{l10n_.get(QStringLiteral("report_open_exit")), QString(), false, 110}};
    // The history button is always appended second, so button 0 stays the exit whether or not
    // history is offered.
    if (history_available_) {
        buttons.push_back({l10n_.get(QStringLiteral("report_open_history")), QString(), false, 120});
    }
    // The delegate is made and connected once. Later calls only swap its buttons; connecting again
    // would run each click twice.
    if (dead_stock_buttons_ != nullptr) {
        dead_stock_buttons_->set_buttons(std::move(buttons));
        return;
    }
    dead_stock_buttons_ = new RowButtonsDelegate(std::move(buttons), 0, dead_stock_table_);
    dead_stock_buttons_->attach(dead_stock_table_, DeadStockModel::Action);
    connect(dead_stock_buttons_, &RowButtonsDelegate::clicked, this, &AgingAnalysisWidget::run_dead_stock_action);
}

void AgingAnalysisWidget::set_item_history_available(bool available)
{
    history_available_ = available;
    set_up_dead_stock_buttons();
    if (available) {
        // Widens the column for two buttons but never narrows it: a column of 120 becomes 240, one
        // the user dragged to 300 stays. Turning history off leaves the width alone.
        dead_stock_table_->setColumnWidth(DeadStockModel::Action,
                                          std::max(dead_stock_table_->columnWidth(DeadStockModel::Action), 240));
    }
    // The buttons are painted by the delegate and no model data changed, so the repaint has to be
    // asked for.
    dead_stock_table_->viewport()->update();
}

// Turns a row of the dead-stock list into the values that prefill a posting form: place, item, lot
// and the row's quantity. Only rows already read can be found; any other number gives an empty
// result, which the caller must check.
std::optional<posting_form::Preset> AgingAnalysisWidget::preset_for_dead_stock_row(int row) const
{
    const std::vector<tarvo::DeadStockRow>& rows = dead_stock_model_->rows();
    if (row < 0 || row >= static_cast<int>(rows.size())) {
        return std::nullopt;
    }
    const tarvo::DeadStockRow& place = rows[static_cast<std::size_t>(row)];
    posting_form::Preset preset;
    preset.wh_id = place.wh_id;
    preset.loc_id = place.loc_id;
    preset.item_id = place.item_id;
    preset.item_text = place.item_code + QStringLiteral(" - ") + place.item_name;
    preset.lot = place.lot;
    preset.qty = place.qty;
    return preset;
}

void AgingAnalysisWidget::run_dead_stock_action(int row, int button)
{
    const std::optional<posting_form::Preset> preset = preset_for_dead_stock_row(row);
    if (!preset) {
        return;
    }
    // Button numbers follow set_up_dead_stock_buttons. The exit gets the whole preset, the history
    // only the item and warehouse. Any other button counts as history and is ignored while history
    // is unavailable.
    if (button == 0) {
        emit exit_requested(*preset);
    } else if (history_available_) {
        emit item_history_requested(preset->item_id, preset->wh_id);
    }
}

// Builds the text key from the bucket's limits: from 0 to 30 gives age_0_30, and an open end gives
// "plus" in place of the second number. The second argument is put together from the bucket key
// and the word for days, such as "0-30" followed by that word. The index must lie within
// AGING_BUCKETS, or at() throws.
QString AgingAnalysisWidget::bucket_label(int bucket_index) const
{
    const tarvo::AgingBucket& bucket = tarvo::AGING_BUCKETS.at(static_cast<std::size_t>(bucket_index));
    // The texts are named after the bucket's days: age_0_30 ... age_365_plus.
    const QString key = QStringLiteral("age_") + QString::number(bucket.from) + QLatin1Char('_')
                        + (bucket.to == tarvo::NO_UPPER_BOUND ? QStringLiteral("plus") : QString::number(bucket.to));
    return l10n_.get(key, tarvo::aging_bucket_key(bucket_index) + QLatin1Char(' ') + l10n_.get(QStringLiteral("days")));
}

void AgingAnalysisWidget::relabel_summary_buckets()
{
    for (int r = 0; r < summary_table_->rowCount(); ++r) {
        QTableWidgetItem* item = summary_table_->item(r, 0);
        if (item == nullptr) {
            continue;
        }
        // The row is matched by its stored key and not by its position or text, since the text may
        // be in the previous language. A row whose key fits no bucket keeps its text. Only the
        // display text changes; the workbook text stays in its own role.
        const QString key = item->data(BUCKET_KEY_ROLE).toString();
        for (int i = 0; i < static_cast<int>(tarvo::AGING_BUCKETS.size()); ++i) {
            if (tarvo::aging_bucket_key(i) == key) {
                item->setText(bucket_label(i));
            }
        }
    }
}

void AgingAnalysisWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Refilled on each showing, and before load_data, so the report is computed for a warehouse
    // that is still in the list.
    load_warehouses();
    load_data();
}

// Gives the id of the chosen warehouse, or 0 when the entry for all warehouses is chosen.
qint64 AgingAnalysisWidget::selected_warehouse_id() const
{
    const QVariant id = warehouse_combo_->currentData();
    return id.isValid() ? id.toLongLong() : 0;
}

void AgingAnalysisWidget::load_warehouses()
{
    // A refill is not a choice of the user: it starts no load.
    const QSignalBlocker blocker(warehouse_combo_);
    // Must be read before the entries are removed, because removing the current one changes the
    // selection.
    const QVariant remembered = warehouse_combo_->currentData();
    try {
        // Read before anything is removed, so a failure leaves the old entries and the selection
        // in place.
        const std::vector<tarvo::WarehouseRecord> warehouses = tarvo::list_warehouses(db_);
        while (warehouse_combo_->count() > 1) {
            warehouse_combo_->removeItem(warehouse_combo_->count() - 1);
        }
        // Stays 0 when the remembered warehouse is no longer listed, so the filter falls back to
        // all warehouses.
        int current = 0;
        for (const tarvo::WarehouseRecord& warehouse : warehouses) {
            const qint64 id = *warehouse.id;
            warehouse_combo_->addItem(warehouse.code + QStringLiteral(" - ") + warehouse.name, id);
            if (remembered.isValid() && remembered.toLongLong() == id) {
                current = warehouse_combo_->count() - 1;
            }
        }
        warehouse_combo_->setCurrentIndex(current);
    } catch (const DatabaseError& error) {
        tarvo::console_line(QStringLiteral("Error loading warehouses: ") + error.message());
    }
}

// Empties all three tables together, so that after a failed load no part shows figures from an
// earlier filter.
void AgingAnalysisWidget::clear_tables()
{
    summary_table_->setRowCount(0);
    detail_model_->set_rows({});
    dead_stock_model_->set_rows({});
}

void AgingAnalysisWidget::load_data()
{
    // A call that arrives while a load is still running ends here. This check also protects
    // ScopedFlag, whose inner copy would clear the flag for the outer load.
    if (loading_) {
        return;  // dropped, not queued
    }
    const ScopedFlag flag(loading_);
    const qint64 wh_id = selected_warehouse_id();

    tarvo::AgingReport report;
    try {
        report = tarvo::compute_aging_summary(db_, wh_id);
        tarvo::Database& db = db_;
        // The source is kept for later pages, so it captures the warehouse by value: a list that
        // was started for one warehouse goes on with it even if the combo box has changed since.
        // The database is captured by reference and must outlive the model.
        detail_model_->set_source([&db, wh_id](const std::optional<tarvo::AgingDetailStart>& after) {
            return tarvo::load_aging_detail_page(db, wh_id, after, REPORT_PAGE_SIZE);
        });
    } catch (const tarvo::DatabaseError& error) {
        tarvo::console_line(QStringLiteral("Error in load_data (getting aging data): ") + error.message());
        clear_tables();
        return;
    }

    try {
        const std::vector<tarvo::AgingSummaryRow> summary = report.summary();
        summary_table_->setRowCount(static_cast<int>(summary.size()));
        for (int r = 0; r < static_cast<int>(summary.size()); ++r) {
            const tarvo::AgingSummaryRow& row = summary[static_cast<std::size_t>(r)];
            const QStringList cells = tarvo::aging_summary_cells(row);
            for (int c = 0; c < cells.size(); ++c) {
                auto* item = new QTableWidgetItem(cells.at(c));
                // The same text goes into the cell three times: for display, for the export and as
                // the tooltip. Only the displayed text of the bucket column is translated
                // afterwards, so the export role must be set here, while the text is still the
                // original.
                item->setData(WORKBOOK_TEXT_ROLE, cells.at(c));
                item->setToolTip(cells.at(c));
                summary_table_->setItem(r, c, item);
            }
            if (QTableWidgetItem* bucket = summary_table_->item(r, 0)) {
                bucket->setData(BUCKET_KEY_ROLE, row.key);
            }
        }
        // Needs the keys set in the loop above. Until this call the first column shows the
        // untranslated bucket names.
        relabel_summary_buckets();
        // The header samples a bounded number of rows, so this stays quick on long lists.
        fit_other_columns(detail_table_, REPORT_COLUMN_WIDTH_CAP, {AgingDetailModel::Warehouse});
        summary_table_->resizeColumnsToContents();
    } catch (const tarvo::Error& error) {
        tarvo::console_line(QStringLiteral("Error in load_data (populating tables): ") + error.message());
        clear_tables();
        return;
    }

    // Comes last and is skipped when either step above failed, since clear_tables has then emptied
    // the dead-stock list too. It gets the id read at the start, so all three tables use the same
    // warehouse.
    load_dead_stock(wh_id);
}

void AgingAnalysisWidget::load_dead_stock(qint64 wh_id)
{
    std::optional<int> bucket;
    const QString key = group_combo_->currentData().toString();
    // The entry for all groups has no key, so the loop does not run and the bucket stays empty,
    // which means no limit to one bucket. Otherwise the key is turned back into its index: the
    // bucket listed first gives 0.
    for (std::size_t i = 0; i < tarvo::AGING_BUCKETS.size() && !key.isEmpty(); ++i) {
        if (tarvo::aging_bucket_key(static_cast<int>(i)) == key) {
            bucket = static_cast<int>(i);
        }
    }
    try {
        tarvo::Database& db = db_;
        // Ranked once: every page of this list is a slice of the same order.
        const auto ranking = std::make_shared<const tarvo::DeadStockRanking>(tarvo::rank_dead_stock(db, wh_id, bucket));
        // The source shares ownership of the ranking, which therefore lives as long as the model
        // may ask for pages, well after this function has returned. A missing offset means the
        // start of the list.
        dead_stock_model_->set_source([&db, ranking](const std::optional<int>& offset) {
            return tarvo::get_dead_stock_page(db, *ranking, offset.value_or(0), REPORT_PAGE_SIZE);
        });
        fit_other_columns(dead_stock_table_, REPORT_COLUMN_WIDTH_CAP, {DeadStockModel::Warehouse});
        // Fitting may have changed the button column, so its minimum is set afterwards: 240 with
        // the history button, 120 without. A wider column is kept.
        dead_stock_table_->setColumnWidth(
            DeadStockModel::Action,
            std::max(dead_stock_table_->columnWidth(DeadStockModel::Action), history_available_ ? 240 : 120));
    } catch (const DatabaseError& error) {
        tarvo::console_line(QStringLiteral("Error loading dead stock: ") + error.message());
    }
}

void AgingAnalysisWidget::refresh_data()
{
    load_warehouses();
    load_data();
}

void AgingAnalysisWidget::export_to_excel()
{
    // The proposal lies in the current directory, and its time stamp goes down to the second so
    // that successive exports get different names.
    const QString proposed = QDir::current().filePath(
        QStringLiteral("izvestaji_") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"))
        + QStringLiteral(".xlsx"));
    const QString path = prompts::save_file_name(this, l10n_.get(QStringLiteral("export")), proposed,
                                                 l10n_.get(QStringLiteral("count_excel_filter")));
    if (path.isEmpty()) {
        return;
    }

    // The workbook holds every row, not only the pages read so far.
    for (const QString& failure : {detail_model_->read_all(), dead_stock_model_->read_all()}) {
        // Both lists have been read by the time the first result is checked. An empty text means
        // success; the first failure stops the export before a file is written, so no workbook
        // with missing rows is made.
        if (!failure.isEmpty()) {
            prompts::critical(this, l10n_.get(QStringLiteral("error")),
                              l10n_.get(QStringLiteral("count_error_exporting")).arg(failure));
            return;
        }
    }
    // The workbook keeps its own column names and bucket names, whatever the language shown.
    tarvo::ShownTable summary;
    summary.header = tarvo::aging_summary_headers();
    summary.row_count = summary_table_->rowCount();
    // Takes the stored workbook text, because the displayed one may be translated. A cell without
    // an item gives an empty text.
    summary.cell = [this](int row, int column) {
        const QTableWidgetItem* item = summary_table_->item(row, column);
        return item != nullptr ? item->data(WORKBOOK_TEXT_ROLE).toString() : QString();
    };
    // The rows as they are now: the progress lets events through, and a reload meanwhile must not
    // change what is being written.
    const std::vector<tarvo::AgingDetailRow> detail_rows = detail_model_->rows();
    const std::vector<tarvo::DeadStockRow> dead_rows = dead_stock_model_->rows();
    // Cells are formatted from the copy and not through the model's text(), which would read the
    // live rows. The lambda refers to the local vector, so the table must not be used after this
    // function returns.
    tarvo::ShownTable detail{AgingDetailModel::headers(), static_cast<int>(detail_rows.size()),
                             [&detail_rows](int row, int column) {
                                 return tarvo::aging_detail_cell(detail_rows[static_cast<std::size_t>(row)], column);
                             }};
    // The button column is not data.
    tarvo::ShownTable dead{DeadStockModel::headers().mid(0, DeadStockModel::Action), static_cast<int>(dead_rows.size()),
                           [&dead_rows](int row, int column) {
                               // Never asked for the button column: the header is cut to the
                               // columns before Action, 0 to 7, and this function formats just
                               // those.
                               return tarvo::dead_stock_cell(dead_rows[static_cast<std::size_t>(row)], column);
                           }};

    // Given no cancel text, the dialog has no cancel button. It appears only if the work is
    // expected to take more than half a second.
    QProgressDialog progress(l10n_.get(QStringLiteral("count_exporting")), QString(), 0, 100, this);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    try {
        tarvo::write_aging_workbook(path, summary, detail, dead, tarvo::get_system_currency(db_),
                                    [&progress](int done, int total) {
                                        // The progress is in whole percent: 50 of 200 gives 25. A
                                        // total of 0 counts as finished, which also avoids
                                        // dividing by zero.
                                        progress.setValue(total > 0 ? done * 100 / total : 100);
                                        // Lets the dialog repaint during the long write. Clicks
                                        // and keys are held back until later, but timers and
                                        // change events still run, which is why the list rows were
                                        // copied above.
                                        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                                    });
        progress.reset();
        prompts::information(this, l10n_.get(QStringLiteral("success")),
                             l10n_.get(QStringLiteral("count_exported_to")).arg(path));
    } catch (const tarvo::Error& error) {
        // The window-modal progress is closed before the message appears, as on success, so that
        // it does not stay in front of the error.
        progress.reset();
        prompts::critical(this, l10n_.get(QStringLiteral("error")),
                          l10n_.get(QStringLiteral("count_error_exporting")).arg(error.message()));
    }
}
