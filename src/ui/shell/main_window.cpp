/*
 * Builds the main window around one database and routes the views' requests to dialogs and bulk
 * operations. The constructor opens the file, builds the interface, applies the saved state and
 * settings, and then starts the automatic backup. After a restore rebuild_after_restore repeats
 * most of these steps, so the builders replace what an earlier run left. The views are given the
 * same database and localization objects each time, while the pointers to widgets, the scheduler
 * and the bulk operations change. Modal dialogs opened here go through run_dialog, and closing the
 * window saves the view state before the database is closed.
 */
#include "ui/shell/main_window.h"

#include "core/db/backup_restore.h"
#include "core/db/data_changes.h"
#include "core/db/database.h"
#include "core/db/remembered_database.h"
#include "ui/counts/inventory_count_widget.h"
#include "ui/documents/documents_view.h"
#include "ui/documents/posting_forms.h"
#include "ui/exchange/excel_import_export_dialog.h"
#include "ui/labels/label_printer_dialog.h"
#include "ui/master_data/items_tab.h"
#include "ui/master_data/locations_tab.h"
#include "ui/master_data/master_data_view.h"
#include "ui/master_data/warehouses_tab.h"
#include "ui/reports/aging_analysis_widget.h"
#include "ui/shell/about_dialog.h"
#include "ui/shell/auto_backup_scheduler.h"
#include "ui/shell/backup_dialog.h"
#include "ui/shell/bulk_changes.h"
#include "ui/shell/qt_translations.h"
#include "ui/shell/settings_view.h"
#include "ui/shell/sidebar.h"
#include "ui/shell/startup_check.h"
#include "ui/stock/stock_view.h"
#include "ui/widgets/view_state.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

using tarvo::Database;

namespace {

constexpr int FIRST_WIDTH = 1400;
constexpr int FIRST_HEIGHT = 900;
// How long a status-bar note stays.
constexpr int STATUS_MESSAGE_MS = 5000;

}  // namespace

// Forwards the sidebar's own table, so the navigation buttons and show_view cannot disagree about
// which index a key means.
const std::vector<std::pair<QString, int>>& MainWindow::view_indices()
{
    return Sidebar::view_indices();
}

// The database is opened in the initializer list, so a file that cannot be opened throws before
// init_ui builds any view.
MainWindow::MainWindow(const QString& db_path, QWidget* parent)
    : QMainWindow(parent), database_(std::make_unique<Database>(db_path)), localization_(QStringLiteral("sr")),
      own_file_(tarvo::DB_PATH()), choice_store_(tarvo::remembered_database_store())
{
    // Has to name the language localization_ was just constructed with; Qt's own texts are
    // switched to it before the first widgets are made.
    current_language_ = QStringLiteral("sr");
    apply_qt_language(current_language_);
    check_database_on_startup();
    init_ui();
    // Comes after init_ui because the saved state is applied to widgets that must already exist.
    view_state::restore(*database_, this);
    load_settings();
    setup_auto_backup();
    database_->change_events().watch_others();
}

// Defined here rather than in the header, where Database is only forward-declared: unique_ptr
// needs the complete type to delete it.
MainWindow::~MainWindow() = default;

void MainWindow::check_database_on_startup()
{
    // The checks read the whole file: they run on a copy in the background, so neither the
    // first window nor a posting waits for them; their warnings come when they finish.
    delete startup_check_;  // after a restore: a check of the replaced file is of no use
    startup_check_ = new StartupCheck(*database_, localization_, this);
    startup_check_->start_if_due();
}

// Runs at start and again after a restore. The second setCentralWidget hides the old central
// widget and schedules its deletion, which takes the old sidebar, top bar, views and details pane
// along; the members already point to the new ones by then.
void MainWindow::init_ui()
{
    setWindowTitle(tarvo::APP_NAME + QStringLiteral(" v") + tarvo::APP_VERSION);
    set_first_geometry();

    auto* central = new QWidget(this);
    auto* central_layout = new QHBoxLayout(central);
    central_layout->setContentsMargins(0, 0, 0, 0);
    auto* splitter = new QSplitter(Qt::Horizontal, central);
    splitter->setObjectName(QStringLiteral("main_splitter"));
    central_layout->addWidget(splitter);
    setCentralWidget(central);

    sidebar_ = new Sidebar(localization_, splitter);
    connect(sidebar_, &Sidebar::view_chosen, this, &MainWindow::show_view);
    connect(sidebar_, &Sidebar::about_requested, this, &MainWindow::open_about_dialog);
    splitter->addWidget(sidebar_);

    auto* content = new QWidget(splitter);
    auto* content_layout = new QVBoxLayout(content);
    content_layout->setContentsMargins(10, 10, 10, 10);
    content_layout->addWidget(create_top_bar());
    view_stack_ = new QStackedWidget(content);
    content_layout->addWidget(view_stack_);
    create_views();
    // Needs both the filled view stack and the sidebar, whose button it marks, so it cannot move
    // above create_views.
    show_view(QStringLiteral("stock"));

    splitter->addWidget(content);
    splitter->addWidget(create_details_pane());
    // Only the content, at index 1, takes up extra width when the window grows; the sidebar starts
    // at 200 and the details pane has a fixed width of 300.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({200, 1000, 300});
    // Nothing writes into the pane; on a laptop its width belongs to the views.
    details_pane_->hide();

    statusBar()->showMessage(localization_.get(QStringLiteral("shell_ready")));
    create_shortcuts();
    connect_welcome_panel();
    show_open_database();
}

QPushButton* MainWindow::navigation_button(const QString& view_key) const
{
    return sidebar_->button(view_key);
}

// Must run after create_views, which sets stock_view_. The connections end with the stock view
// that sends the signals, so connecting again after a rebuild does not make a request run twice.
void MainWindow::connect_welcome_panel()
{
    connect(stock_view_, &StockView::create_warehouse_requested, this, [this] {
        // The view and its tab are brought to the front first, so the new record is started over
        // the list it will belong to.
        show_view(QStringLiteral("master_data"));
        master_data_view_->tabs()->setCurrentWidget(master_data_view_->warehouses_tab());
        master_data_view_->warehouses_tab()->add_new_warehouse();
    });
    connect(stock_view_, &StockView::add_items_requested, this, [this] {
        show_view(QStringLiteral("master_data"));
        master_data_view_->tabs()->setCurrentWidget(master_data_view_->items_tab());
        master_data_view_->items_tab()->add_new_item();
    });
    connect(stock_view_, &StockView::import_items_requested, this,
            [this] { open_excel_dialog(QStringLiteral("items")); });
    connect(stock_view_, &StockView::first_entry_requested, this, [this] { open_entry_dialog(); });
    connect(stock_view_, &StockView::load_demo_requested, this, &MainWindow::load_demo_data);
}

void MainWindow::load_demo_data()
{
    // A failure has already been explained by BulkChanges, so only success is noted here.
    if (bulk_changes_->load_demo_data()) {
        statusBar()->showMessage(localization_.get(QStringLiteral("demo_loaded")), STATUS_MESSAGE_MS);
    }
}

void MainWindow::delete_all_data(const QString& table)
{
    bulk_changes_->delete_all_data(table);
}

void MainWindow::reset_all_data()
{
    bulk_changes_->reset_all_data();
}

void MainWindow::open_about_dialog()
{
    // The temporary manager is made only to ask for the backup folder; no backup or restore is
    // run.
    AboutDialog dialog(localization_, database_->path(),
                       tarvo::BackupRestoreManager(database_->path(), database_.get()).backup_dir(), this);
    run_dialog(dialog);
}

void MainWindow::set_first_geometry()
{
    // 1400 x 900 where the screen has room, otherwise nine tenths of it, centred.
    QSize size(FIRST_WIDTH, FIRST_HEIGHT);
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen != nullptr) {
        const QRect available = screen->availableGeometry();
        // boundedTo takes the smaller value of each dimension separately. An available area of
        // 1920 x 1040 allows 1728 x 936 and leaves 1400 x 900; one of 1366 x 728 gives 1229 x 655.
        size = size.boundedTo(QSize(available.width() * 9 / 10, available.height() * 9 / 10));
        resize(size);
        // The available area may not begin at 0,0, for example beside a taskbar, so the position
        // is worked out from its centre.
        move(available.center() - QPoint(size.width() / 2, size.height() / 2));
    } else {
        resize(size);
    }
}

// The labels are created without text and filled by retranslate_top_bar at the end, which keeps
// the wording in one place for the first build and for later language changes.
QWidget* MainWindow::create_top_bar()
{
    auto* bar = new QWidget(this);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);

    search_label_ = new QLabel(bar);
    search_label_->setObjectName(QStringLiteral("search_label"));
    layout->addWidget(search_label_);
    search_input_ = new QLineEdit(bar);
    search_input_->setObjectName(QStringLiteral("global_search"));
    search_input_->setMinimumWidth(400);
    connect(search_input_, &QLineEdit::textChanged, this, &MainWindow::on_global_search_changed);
    layout->addWidget(search_input_);

    language_label_ = new QLabel(bar);
    language_label_->setObjectName(QStringLiteral("language_label"));
    layout->addWidget(language_label_);
    language_combo_ = new QComboBox(bar);
    language_combo_->setObjectName(QStringLiteral("language_combo"));
    for (const tarvo::CodeName& language : tarvo::LANGUAGES) {
        // The item shows the language's name and carries its code as data, so the code can be read
        // without parsing the visible text.
        language_combo_->addItem(QString::fromUtf8(language.name), QString::fromLatin1(language.code));
    }
    // Connected only after filling, so that filling applies nothing.
    connect(language_combo_, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &MainWindow::on_language_changed);
    layout->addWidget(language_combo_);
    layout->addStretch();
    retranslate_top_bar();
    return bar;
}

void MainWindow::retranslate_top_bar()
{
    search_label_->setText(localization_.get(QStringLiteral("search")) + QLatin1Char(':'));
    search_input_->setPlaceholderText(localization_.get(QStringLiteral("search")) + QStringLiteral("..."));
    language_label_->setText(localization_.get(QStringLiteral("language")) + QLatin1Char(':'));
}

QWidget* MainWindow::create_details_pane()
{
    details_pane_ = new QWidget(this);
    details_pane_->setObjectName(QStringLiteral("details_pane"));
    details_pane_->setAttribute(Qt::WA_StyledBackground, true);
    details_pane_->setFixedWidth(300);
    // Selecting by object name keeps the grey on the pane itself; a bare background rule would
    // pass to the label and text field inside it.
    details_pane_->setStyleSheet(QStringLiteral("QWidget#details_pane { background-color: #ecf0f1; }"));
    auto* layout = new QVBoxLayout(details_pane_);
    details_title_ = new QLabel(localization_.get(QStringLiteral("details")), details_pane_);
    details_title_->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold; padding: 10px;"));
    layout->addWidget(details_title_);
    details_text_ = new QTextEdit(details_pane_);
    details_text_->setReadOnly(true);
    layout->addWidget(details_text_);
    return details_pane_;
}

// The order of the addWidget calls is what gives each view its index, and show_view trusts it to
// match view_indices. A view inserted in the middle shifts all those after it, so the sidebar's
// table must change with it.
void MainWindow::create_views()
{
    // Indices 0 to 5, in sidebar order.
    stock_view_ = new StockView(*database_, localization_, view_stack_);
    view_stack_->addWidget(stock_view_);
    documents_view_ = new DocumentsView(*database_, localization_, view_stack_);
    view_stack_->addWidget(documents_view_);
    inventory_view_ = new InventoryCountWidget(*database_, localization_, view_stack_);
    view_stack_->addWidget(inventory_view_);
    reports_view_ = new AgingAnalysisWidget(*database_, &localization_, view_stack_);
    view_stack_->addWidget(reports_view_);
    master_data_view_ = new MasterDataView(*database_, localization_, view_stack_);
    view_stack_->addWidget(master_data_view_);
    view_stack_->addWidget(create_settings_view());
    delete bulk_changes_;  // after a restore: asks over the new views
    // Created before connect_views, which uses it as the receiver of the delete and reset
    // requests.
    bulk_changes_ = new BulkChanges(*database_, localization_, this);
    connect_views();
}

void MainWindow::connect_views()
{
    // Every posting started from a row goes through the documents view's opener of the forms.
    PostingForms* forms = documents_view_->posting_forms();
    connect(stock_view_, &StockView::posting_form_requested, forms, &PostingForms::open_requested);
    connect(stock_view_, &StockView::labels_requested, this, &MainWindow::open_label_dialog);
    // A dead-stock row opens its item's stock card in its warehouse.
    reports_view_->set_item_history_available(true);
    // The lambda passes on the two values of the signal and lets open_stock_card use its defaults,
    // every location and every lot; default arguments are not available when connecting to the
    // member function directly.
    connect(reports_view_, &AgingAnalysisWidget::item_history_requested, this,
            [this](qint64 item_id, qint64 wh_id) { open_stock_card(item_id, wh_id); });
    // The preset is passed by address, which is valid only for the duration of this call;
    // open_exit is modal and returns before it ends.
    connect(reports_view_, &AgingAnalysisWidget::exit_requested, forms,
            [forms](const posting_form::Preset& preset) { forms->open_exit(&preset); });
    connect(master_data_view_, &MasterDataView::excel_dialog_requested, this, &MainWindow::open_excel_dialog);
    connect(master_data_view_, &MasterDataView::delete_all_requested, bulk_changes_, &BulkChanges::delete_all_data);
    connect(settings_view_, &SettingsView::backup_dialog_requested, this, &MainWindow::open_backup_dialog);
    connect(settings_view_, &SettingsView::server_dialog_requested, this, &MainWindow::open_server_dialog);
    connect(settings_view_, &SettingsView::reset_requested, bulk_changes_, &BulkChanges::reset_all_data);
    connect_history();
}

SettingsView* MainWindow::create_settings_view()
{
    settings_view_ = new SettingsView(*database_, localization_, view_stack_);
    // The view's language combo mirrors the top bar's: a choice there is a choice here.
    connect(settings_view_->language_combo(), QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int index) { language_combo_->setCurrentIndex(index); });
    return settings_view_;
}

void MainWindow::show_view(const QString& view_key)
{
    int index = -1;
    for (const auto& entry : view_indices()) {
        if (entry.first == view_key) {
            index = entry.second;
        }
    }
    // An unknown key leaves the current view, its sidebar mark and the details pane as they were.
    if (index < 0) {
        return;
    }
    view_stack_->setCurrentIndex(index);
    sidebar_->mark_current(view_key);
    // Still null during the first init_ui, which shows the stock view before it creates the pane.
    if (details_pane_ != nullptr) {
        details_pane_->hide();
    }
}

// Mirrors the top bar's text into the stock view's search field and starts the search there. The
// field's signals are blocked during the change so that its own handlers do not react as well;
// schedule_search is then called once. The earlier blocking state is put back rather than simply
// switched off.
void MainWindow::on_global_search_changed(const QString& text)
{
    QLineEdit* field = stock_view_->search_field();
    if (text.trimmed().isEmpty()) {
        // Emptied: the stock shows unfiltered again (blanks alone change nothing).
        if (text.isEmpty() && !field->text().isEmpty()) {
            const bool blocked = field->blockSignals(true);
            field->clear();
            field->blockSignals(blocked);
            stock_view_->schedule_search();
        }
        return;
    }
    // Typing in any other view brings the stock to the front, since the results appear only there.
    if (view_stack_->currentWidget() != stock_view_) {
        show_view(QStringLiteral("stock"));
    }
    const bool blocked = field->blockSignals(true);
    field->setText(text);
    field->blockSignals(blocked);
    stock_view_->schedule_search();
}

void MainWindow::load_stock_data()
{
    stock_view_->load_stock_data();
}

void MainWindow::load_stock_kpis()
{
    stock_view_->load_stock_kpis();
}

void MainWindow::load_items()
{
    master_data_view_->items_tab()->load_items();
}

void MainWindow::load_warehouses()
{
    master_data_view_->warehouses_tab()->load_warehouses();
}

void MainWindow::load_locations()
{
    master_data_view_->locations_tab()->load_locations();
}

void MainWindow::load_all_documents()
{
    documents_view_->load_all_documents();
}

bool MainWindow::open_entry_dialog(const posting_form::Preset* preset)
{
    // Fetched at each call instead of being kept in a member, because a rebuild replaces the
    // documents view that provides the forms.
    return documents_view_->posting_forms()->open_entry(preset);
}

bool MainWindow::open_exit_dialog(const posting_form::Preset* preset)
{
    return documents_view_->posting_forms()->open_exit(preset);
}

bool MainWindow::open_transfer_dialog(const posting_form::Preset* preset)
{
    return documents_view_->posting_forms()->open_transfer(preset);
}

bool MainWindow::open_posting_form(const QString& doc_type, const posting_form::Preset* preset)
{
    return documents_view_->posting_forms()->open(doc_type, preset);
}

void MainWindow::open_label_dialog(const StockLabelChoice& choice)
{
    // Filled by position, so the order of these values must follow the order of LabelItem's
    // fields; two swapped texts would still compile.
    const tarvo::LabelItem item{choice.code, choice.name,     choice.warehouse, choice.location,
                                choice.lot,  choice.quantity, choice.expiry};
    LabelPrinterDialog dialog(*database_, item, &localization_, this);
    run_dialog(dialog);
}

void MainWindow::open_excel_dialog(const QString& table_name)
{
    ExcelImportExportDialog dialog(*database_, table_name, &localization_, this);
    run_dialog(dialog);
}

void MainWindow::setup_auto_backup()
{
    delete auto_backup_;  // after a restore: waits for a copy of the replaced file to stop
    auto_backup_ = new AutoBackupScheduler(*database_, localization_, this);
    // Connected before the first check, so that a message sent during that check already reaches
    // the status bar.
    connect(auto_backup_, &AutoBackupScheduler::status_message, statusBar(), &QStatusBar::showMessage);
    auto_backup_->check();
}

void MainWindow::check_auto_backup()
{
    auto_backup_->check();
}

QTimer* MainWindow::auto_backup_timer() const
{
    // Null until setup_auto_backup has run for the first time.
    return auto_backup_ != nullptr ? auto_backup_->timer() : nullptr;
}

int MainWindow::run_dialog(QDialog& dialog)
{
    // The runner replaces exec() completely, including its result, so it must leave the dialog in
    // the state a user would; open_backup_dialog, for one, reads restored() afterwards.
    return dialog_runner_ ? dialog_runner_(dialog) : dialog.exec();
}

void MainWindow::open_backup_dialog()
{
    BackupDialog dialog(*database_, localization_, this);
    // The last failure is kept by the scheduler, not by the dialog, which is new each time and has
    // to be told.
    dialog.set_auto_backup_error(auto_backup_->last_error());
    run_dialog(dialog);
    // The call is tied to this window, so it is dropped if the window is destroyed before the
    // event loop gets to it.
    if (dialog.restored()) {
        // Every view still keeps ids from the replaced file. Build them again from the restored
        // one once the button that opened the dialog has returned.
        QTimer::singleShot(0, this, &MainWindow::rebuild_after_restore);
    }
}

void MainWindow::rebuild_after_restore()
{
    // The start sequence again, on the connection the restore reopened; the window stays where
    // the user put it.
    const QByteArray geometry = saveGeometry();
    check_database_on_startup();
    init_ui();
    // init_ui has just resized and centred the window as on a first start, so the saved geometry
    // can only be put back after it.
    restoreGeometry(geometry);
    load_settings();
    setup_auto_backup();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Stopped first, so the hourly check cannot fire once the database is being closed.
    auto_backup_->timer()->stop();
    // The view state is stored in the database, so it must be saved before close(), and is skipped
    // when the connection is already closed.
    if (database_->is_open()) {
        view_state::save(*database_, this);
    }
    database_->close();
    event->accept();
}
