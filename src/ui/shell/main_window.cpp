#include "ui/shell/main_window.h"

#include "core/base/failure_words.h"
#include "core/db/backup_restore.h"
#include "core/db/bulk_delete.h"
#include "core/base/console.h"
#include "core/db/database.h"
#include "core/db/record_usage.h"
#include "core/db/settings.h"
#include "ui/reports/aging_analysis_widget.h"
#include "ui/shell/auto_backup_scheduler.h"
#include "ui/shell/about_dialog.h"
#include "ui/shell/backup_dialog.h"
#include "core/demo/demo_data.h"
#include "ui/documents/documents_view.h"
#include "ui/exchange/excel_import_export_dialog.h"
#include "ui/labels/label_printer_dialog.h"
#include "ui/master_data/items_tab.h"
#include "ui/master_data/locations_tab.h"
#include "ui/master_data/master_data_view.h"
#include "ui/counts/inventory_count_widget.h"
#include "ui/widgets/prompts.h"
#include "ui/widgets/view_state.h"
#include "ui/shell/qt_translations.h"
#include "ui/shell/settings_view.h"
#include "ui/shell/startup_check.h"
#include "ui/stock/stock_view.h"
#include "ui/master_data/warehouses_tab.h"

#include <QCloseEvent>
#include <QSignalBlocker>
#include <QComboBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QTabWidget>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

using tarvo::Database;

namespace {

// Sidebar order: view key, icon, text key of the label.
struct NavigationItem {
    const char* key;
    const char* icon;
    const char* text_key;
};
const NavigationItem NAVIGATION_ITEMS[] = {
    {"stock", "📦", "stock"},     {"documents", "📄", "documents"},     {"inventory", "📋", "inventory_count"},
    {"reports", "📊", "reports"}, {"master_data", "📚", "master_data"}, {"settings", "⚙️", "settings"},
};

const char* const SIDEBAR_STYLE = R"(
QWidget#sidebar { background-color: #2c3e50; }
QWidget#sidebar QPushButton {
    background-color: #34495e; color: white; border: none; padding: 15px;
    text-align: left; font-size: 14px;
}
QWidget#sidebar QPushButton:hover { background-color: #3498db; }
QWidget#sidebar QPushButton:pressed { background-color: #2980b9; }
)";

constexpr int FIRST_WIDTH = 1400;
constexpr int FIRST_HEIGHT = 900;
// How long a status-bar note stays.
constexpr int STATUS_MESSAGE_MS = 5000;

}  // namespace

const std::vector<std::pair<QString, int>>& MainWindow::view_indices()
{
    static const std::vector<std::pair<QString, int>> indices = [] {
        std::vector<std::pair<QString, int>> result;
        int index = 0;
        for (const NavigationItem& item : NAVIGATION_ITEMS) {
            result.emplace_back(QString::fromLatin1(item.key), index++);
        }
        return result;
    }();
    return indices;
}

MainWindow::MainWindow(const QString& db_path, QWidget* parent)
    : QMainWindow(parent), database_(std::make_unique<Database>(db_path)), localization_(QStringLiteral("sr"))
{
    current_language_ = QStringLiteral("sr");
    apply_qt_language(current_language_);
    check_database_on_startup();
    init_ui();
    view_state::restore(*database_, this);
    load_settings();
    setup_auto_backup();
}

MainWindow::~MainWindow() = default;

void MainWindow::check_database_on_startup()
{
    // The checks read the whole file: they run on a copy in the background, so neither the
    // first window nor a posting waits for them; their warnings come when they finish.
    delete startup_check_;  // after a restore: a check of the replaced file is of no use
    startup_check_ = new StartupCheck(*database_, localization_, this);
    startup_check_->start_if_due();
}

QString MainWindow::navigation_text(const QString& view_key) const
{
    for (const NavigationItem& item : NAVIGATION_ITEMS) {
        if (view_key == QLatin1String(item.key)) {
            return QString::fromUtf8(item.icon) + QLatin1Char(' ')
                   + localization_.get(QString::fromLatin1(item.text_key));
        }
    }
    return view_key;
}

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

    splitter->addWidget(create_sidebar());

    auto* content = new QWidget(splitter);
    auto* content_layout = new QVBoxLayout(content);
    content_layout->setContentsMargins(10, 10, 10, 10);
    content_layout->addWidget(create_top_bar());
    view_stack_ = new QStackedWidget(content);
    content_layout->addWidget(view_stack_);
    create_views();
    show_view(QStringLiteral("stock"));

    splitter->addWidget(content);
    splitter->addWidget(create_details_pane());
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({200, 1000, 300});
    // Nothing writes into the pane; on a laptop its width belongs to the views.
    details_pane_->hide();

    statusBar()->showMessage(localization_.get(QStringLiteral("shell_ready")));
    create_shortcuts();
    connect_welcome_panel();
}

void MainWindow::connect_welcome_panel()
{
    connect(stock_view_, &StockView::create_warehouse_requested, this, [this] {
        show_view(QStringLiteral("master_data"));
        master_data_view_->tabs()->setCurrentWidget(master_data_view_->warehouses_tab());
        master_data_view_->warehouses_tab()->add_new_warehouse();
        refresh_stock_warehouse_filter();
    });
    connect(stock_view_, &StockView::add_items_requested, this, [this] {
        show_view(QStringLiteral("master_data"));
        master_data_view_->tabs()->setCurrentWidget(master_data_view_->items_tab());
        master_data_view_->items_tab()->add_new_item();
    });
    connect(stock_view_, &StockView::import_items_requested, this,
            [this] { open_excel_dialog(QStringLiteral("items")); });
    connect(stock_view_, &StockView::first_entry_requested, this, [this] {
        if (open_entry_dialog()) {
            load_stock_data();
        }
    });
    connect(stock_view_, &StockView::load_demo_requested, this, &MainWindow::load_demo_data);
}

void MainWindow::load_demo_data()
{
    try {
        tarvo::load_demo_data(*database_);
    } catch (const tarvo::DatabaseError& error) {
        prompts::critical(this, localization_.get(QStringLiteral("error")), error.message());
        return;
    }
    load_items();
    load_warehouses();
    load_locations();
    refresh_stock_warehouse_filter();
    load_all_documents();
    inventory_view_->load_counts();
    reports_view_->load_data();
    statusBar()->showMessage(localization_.get(QStringLiteral("demo_loaded")), STATUS_MESSAGE_MS);
}

void MainWindow::refresh_current_view()
{
    QWidget* current = view_stack_->currentWidget();
    if (current == stock_view_) {
        load_stock_data();
    } else if (current == documents_view_) {
        load_all_documents();
    } else if (current == inventory_view_) {
        inventory_view_->load_counts();
    } else if (current == reports_view_) {
        reports_view_->load_data();
    } else if (current == master_data_view_) {
        load_items();
        load_warehouses();
        load_locations();
    }
}

void MainWindow::open_about_dialog()
{
    AboutDialog dialog(this, localization_, database_->path(),
                       tarvo::BackupRestoreManager(database_->path(), database_.get()).backup_dir());
    run_dialog(dialog);
}

void MainWindow::set_first_geometry()
{
    // 1400 x 900 where the screen has room, otherwise nine tenths of it, centred.
    QSize size(FIRST_WIDTH, FIRST_HEIGHT);
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen != nullptr) {
        const QRect available = screen->availableGeometry();
        size = size.boundedTo(QSize(available.width() * 9 / 10, available.height() * 9 / 10));
        resize(size);
        move(available.center() - QPoint(size.width() / 2, size.height() / 2));
    } else {
        resize(size);
    }
}

QWidget* MainWindow::create_sidebar()
{
    auto* sidebar = new QWidget(this);
    sidebar->setObjectName(QStringLiteral("sidebar"));
    sidebar->setAttribute(Qt::WA_StyledBackground, true);
    sidebar->setFixedWidth(200);
    sidebar->setStyleSheet(QString::fromLatin1(SIDEBAR_STYLE));
    auto* layout = new QVBoxLayout(sidebar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* title = new QLabel(tarvo::APP_NAME, sidebar);
    title->setObjectName(QStringLiteral("sidebar_title"));
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(
        QStringLiteral("color: white; font-size: 18px; font-weight: bold; padding: 20px; background-color: #1a252f;"));
    layout->addWidget(title);

    for (const NavigationItem& item : NAVIGATION_ITEMS) {
        const QString key = QString::fromLatin1(item.key);
        auto* button = new QPushButton(navigation_text(key), sidebar);
        button->setObjectName(QStringLiteral("nav_") + key);
        connect(button, &QPushButton::clicked, this, [this, key] { show_view(key); });
        layout->addWidget(button);
        nav_buttons_.insert(key, button);
    }
    layout->addStretch();
    auto* about = new QPushButton(QStringLiteral("ℹ️ ") + localization_.get(QStringLiteral("about")), sidebar);
    about->setObjectName(QStringLiteral("about_button"));
    connect(about, &QPushButton::clicked, this, &MainWindow::open_about_dialog);
    layout->addWidget(about);
    return sidebar;
}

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

void MainWindow::create_views()
{
    // Indices 0 to 5, in sidebar order.
    stock_view_ = new StockView(*database_, localization_, view_stack_);
    view_stack_->addWidget(stock_view_);
    documents_view_ = new DocumentsView(*database_, localization_, view_stack_);
    view_stack_->addWidget(documents_view_);
    inventory_view_ = new InventoryCountWidget(*database_, localization_, this);
    // A count's corrections post documents and move stock.
    connect(inventory_view_, &InventoryCountWidget::stock_changed, this, [this] {
        load_all_documents();
        load_stock_data();
    });
    view_stack_->addWidget(inventory_view_);
    reports_view_ = new AgingAnalysisWidget(database_.get(), view_stack_, &localization_);
    view_stack_->addWidget(reports_view_);
    master_data_view_ = new MasterDataView(*database_, localization_, view_stack_);
    view_stack_->addWidget(master_data_view_);
    view_stack_->addWidget(create_settings_view());
    connect_views();
}

void MainWindow::connect_views()
{
    connect(stock_view_, &StockView::posting_form_requested, this,
            [this](const QString& doc_type, const std::optional<posting_form::Preset>& preset) {
                if (open_posting_form(doc_type, preset ? &*preset : nullptr)) {
                    load_stock_data();
                }
            });
    connect(stock_view_, &StockView::labels_requested, this, &MainWindow::open_label_dialog);
    // A dead-stock row opens its item's stock card in its warehouse.
    reports_view_->set_item_history_available(true);
    connect(reports_view_, &AgingAnalysisWidget::item_history_requested, this,
            [this](qint64 item_id, qint64 wh_id) { open_stock_card(item_id, wh_id); });
    connect(reports_view_, &AgingAnalysisWidget::exit_requested, this, [this](const posting_form::Preset& preset) {
        if (open_posting_form(QStringLiteral("EXIT"), &preset)) {
            load_stock_data();
            reports_view_->load_data();
        }
    });
    connect(documents_view_, &DocumentsView::stock_changed, this, &MainWindow::load_stock_data);
    connect(master_data_view_, &MasterDataView::stock_changed, this, &MainWindow::load_stock_data);
    connect(master_data_view_, &MasterDataView::warehouses_changed, this, [this] {
        refresh_stock_warehouse_filter();
        load_locations();
    });
    connect(master_data_view_, &MasterDataView::excel_dialog_requested, this, &MainWindow::open_excel_dialog);
    connect(master_data_view_, &MasterDataView::delete_all_requested, this, &MainWindow::delete_all_data);
    connect(settings_view_, &SettingsView::system_currency_saved, this, &MainWindow::load_stock_kpis);
    connect(settings_view_, &SettingsView::backup_dialog_requested, this, &MainWindow::open_backup_dialog);
    connect(settings_view_, &SettingsView::reset_requested, this, &MainWindow::reset_all_data);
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
    if (index < 0) {
        return;
    }
    view_stack_->setCurrentIndex(index);
    for (auto it = nav_buttons_.cbegin(); it != nav_buttons_.cend(); ++it) {
        it.value()->setStyleSheet(it.key() == view_key ? QStringLiteral("background-color: #3498db;")
                                                       : QStringLiteral("background-color: #34495e;"));
    }
    if (details_pane_ != nullptr) {
        details_pane_->hide();
    }
}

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

void MainWindow::refresh_stock_warehouse_filter()
{
    stock_view_->reset_warehouse_filter();
    stock_view_->load_stock_data();
}

void MainWindow::load_all_documents()
{
    documents_view_->load_all_documents();
}

bool MainWindow::open_entry_dialog(const posting_form::Preset* preset)
{
    return documents_view_->open_entry_dialog(preset);
}

bool MainWindow::open_exit_dialog(const posting_form::Preset* preset)
{
    return documents_view_->open_exit_dialog(preset);
}

bool MainWindow::open_transfer_dialog(const posting_form::Preset* preset)
{
    return documents_view_->open_transfer_dialog(preset);
}

bool MainWindow::open_posting_form(const QString& doc_type, const posting_form::Preset* preset)
{
    if (doc_type == QLatin1String("ENTRY")) {
        return open_entry_dialog(preset);
    }
    if (doc_type == QLatin1String("EXIT")) {
        return open_exit_dialog(preset);
    }
    if (doc_type == QLatin1String("TRANSFER")) {
        return open_transfer_dialog(preset);
    }
    return false;
}

void MainWindow::open_label_dialog(const StockLabelChoice& choice)
{
    const tarvo::LabelItem item{choice.code, choice.name,     choice.warehouse, choice.location,
                                choice.lot,  choice.quantity, choice.expiry};
    LabelPrinterDialog dialog(this, *database_, item, &localization_);
    run_dialog(dialog);
}

void MainWindow::open_excel_dialog(const QString& table_name)
{
    ExcelImportExportDialog dialog(this, *database_, table_name, &localization_);
    run_dialog(dialog);
    // An import may have added or changed master data and stock.
    load_items();
    load_warehouses();
    load_locations();
    load_stock_data();
}

void MainWindow::load_settings()
{
    try {
        const QHash<QString, QString> settings = tarvo::get_all_settings(*database_);
        const auto language = settings.constFind(tarvo::SETTING_LANGUAGE);
        if (language != settings.constEnd()) {
            const int index = language_combo_->findData(language.value());
            if (index >= 0) {
                {
                    const QSignalBlocker blocker(language_combo_);
                    language_combo_->setCurrentIndex(index);
                }
                on_language_changed(index);
            }
        }
    } catch (const tarvo::DatabaseError& error) {
        // Without readable settings the window stays in Serbian.
        tarvo::console_line(QStringLiteral("Error reading the language setting: ") + error.message());
    }
}

void MainWindow::setup_auto_backup()
{
    delete auto_backup_;  // after a restore: waits for a copy of the replaced file to stop
    auto_backup_ = new AutoBackupScheduler(*database_, localization_, this);
    connect(auto_backup_, &AutoBackupScheduler::status_message, statusBar(), &QStatusBar::showMessage);
    auto_backup_->check();
}

void MainWindow::check_auto_backup()
{
    auto_backup_->check();
}

QTimer* MainWindow::auto_backup_timer() const
{
    return auto_backup_ != nullptr ? auto_backup_->timer() : nullptr;
}

int MainWindow::run_dialog(QDialog& dialog)
{
    return dialog_runner_ ? dialog_runner_(dialog) : dialog.exec();
}

void MainWindow::open_backup_dialog()
{
    BackupDialog dialog(this, *database_, localization_);
    dialog.set_auto_backup_error(auto_backup_->last_error());
    run_dialog(dialog);
    if (dialog.restored()) {
        // Every view still shows (and keeps ids from) the replaced file. Build them again from
        // the restored one once the button that opened the dialog has returned.
        QTimer::singleShot(0, this, &MainWindow::reload_after_restore);
    }
}

void MainWindow::reload_after_restore()
{
    // The start sequence again, on the connection the restore reopened; the window stays where
    // the user put it.
    const QByteArray geometry = saveGeometry();
    check_database_on_startup();
    init_ui();
    restoreGeometry(geometry);
    load_settings();
    setup_auto_backup();
}

void MainWindow::on_language_changed(int index)
{
    const QString code = language_combo_->itemData(index).toString();
    if (code.isEmpty()) {
        return;
    }
    // The idle note of the status bar follows the language; a passing note runs out by itself.
    const bool ready_shown = statusBar()->currentMessage() == localization_.get(QStringLiteral("shell_ready"));
    current_language_ = code;
    localization_.set_language(code);
    apply_qt_language(code);
    if (settings_view_ != nullptr) {
        const QSignalBlocker blocker(settings_view_->language_combo());
        settings_view_->language_combo()->setCurrentIndex(index);
    }
    // The choice is kept for the next start.
    try {
        if (tarvo::get_setting(*database_, tarvo::SETTING_LANGUAGE) != std::optional<QString>(code)) {
            tarvo::set_setting(*database_, tarvo::SETTING_LANGUAGE, code);
        }
    } catch (const tarvo::DatabaseError& error) {
        tarvo::console_line(QStringLiteral("Error saving language setting: ") + error.message());
    }
    refresh_ui_language();
    if (ready_shown) {
        statusBar()->showMessage(localization_.get(QStringLiteral("shell_ready")));
    }
}

void MainWindow::refresh_ui_language()
{
    // A failure stops the relabelling at that widget; the language itself stays switched.
    try {
        stock_view_->retranslate_ui();
        stock_view_->retranslate_table_headers();
        documents_view_->refresh_language();
        master_data_view_->retranslate_ui();
        settings_view_->retranslate_ui();
        inventory_view_->retranslate_ui();
        reports_view_->retranslate_ui();
        retranslate_top_bar();
        details_title_->setText(localization_.get(QStringLiteral("details")));
        for (auto it = nav_buttons_.cbegin(); it != nav_buttons_.cend(); ++it) {
            it.value()->setText(navigation_text(it.key()));
        }
        if (auto* about = findChild<QPushButton*>(QStringLiteral("about_button"))) {
            about->setText(QStringLiteral("ℹ️ ") + localization_.get(QStringLiteral("about")));
        }
        // Item types, currency names and units in the table and the cards follow the language.
        stock_view_->load_stock_data();
    } catch (const tarvo::Error& error) {
        tarvo::console_line(QStringLiteral("Error refreshing UI language: ") + error.message());
    }
}

namespace {

// The texts of emptying a master table: the question and the note when done.
struct DeleteAllTexts {
    const char* table;
    const char* question_key;
    const char* done_key;
};
const DeleteAllTexts DELETE_ALL_TEXTS[] = {
    {"items", "shell_delete_all_items_question", "shell_all_items_deleted"},
    {"warehouses", "shell_delete_all_warehouses_question", "shell_all_warehouses_deleted"},
    {"locations", "shell_delete_all_locations_question", "shell_all_locations_deleted"},
};

const DeleteAllTexts* delete_all_texts(const QString& table)
{
    for (const DeleteAllTexts& texts : DELETE_ALL_TEXTS) {
        if (table == QLatin1String(texts.table)) {
            return &texts;
        }
    }
    return nullptr;
}

}  // namespace

void MainWindow::delete_all_data(const QString& table)
{
    const DeleteAllTexts* texts = delete_all_texts(table);
    if (texts == nullptr) {
        return;
    }
    if (!prompts::question(this, localization_.get(QStringLiteral("shell_confirm_delete_title")),
                           localization_.get(QLatin1String(texts->question_key)), false)) {
        return;
    }
    try {
        tarvo::delete_all_rows(*database_, table);
        prompts::information(this, localization_.get(QStringLiteral("success")),
                             localization_.get(QLatin1String(texts->done_key)));
        reload_after_bulk_change();
    } catch (const tarvo::RecordInUseError& refusal) {
        prompts::warning(this, localization_.get(QStringLiteral("md_delete_refused")),
                         tarvo::record_in_use_text(localization_, refusal.kind(), true, refusal.usage()));
    } catch (const tarvo::Error& error) {
        prompts::critical(this, localization_.get(QStringLiteral("error")),
                          localization_.get(QStringLiteral("error_deleting")) + QStringLiteral(":\n")
                              + tarvo::failure_words(error, localization_));
    }
}

void MainWindow::reset_all_data()
{
    const QString title = QStringLiteral("⚠️ ") + localization_.get(QStringLiteral("confirm"));
    const QString first =
        QStringList{localization_.get(QStringLiteral("confirm_reset")),
                    localization_.get(QStringLiteral("reset_warning")), localization_.get(QStringLiteral("reset_note")),
                    localization_.get(QStringLiteral("reset_irreversible")),
                    localization_.get(QStringLiteral("reset_backup_note"))}
            .join(QStringLiteral("\n\n"));
    if (!prompts::question(this, title, first, false)) {
        return;
    }
    const QString second = localization_.get(QStringLiteral("confirm_reset")) + QStringLiteral("\n\n")
                           + localization_.get(QStringLiteral("reset_irreversible"));
    if (!prompts::question(this, title, second, false)) {
        return;
    }
    try {
        tarvo::reset_all_rows(*database_);
        prompts::information(this, localization_.get(QStringLiteral("success")),
                             localization_.get(QStringLiteral("shell_reset_done")));
        reload_after_bulk_change();
    } catch (const tarvo::Error& error) {
        prompts::critical(this, localization_.get(QStringLiteral("error")),
                          localization_.get(QStringLiteral("shell_error_deleting_data"))
                              .arg(tarvo::failure_words(error, localization_)));
    }
}

void MainWindow::reload_after_bulk_change()
{
    // A bulk change reaches every table: each view reads the database again, filters included.
    reload_master_list(QStringLiteral("items"));
    reload_master_list(QStringLiteral("warehouses"));
    reload_master_list(QStringLiteral("locations"));
    load_all_documents();
    stock_view_->reset_warehouse_filter();
    load_stock_data();
    inventory_view_->load_counts();
    reports_view_->load_warehouses();
    reports_view_->load_data();
}

void MainWindow::reload_master_list(const QString& table)
{
    if (table == QLatin1String("items")) {
        load_items();
    } else if (table == QLatin1String("warehouses")) {
        load_warehouses();
    } else if (table == QLatin1String("locations")) {
        load_locations();
    }
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    auto_backup_->timer()->stop();
    if (database_->is_open()) {
        view_state::save(*database_, this);
    }
    database_->close();
    event->accept();
}
