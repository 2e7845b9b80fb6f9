/*
 * Builds the main window and handles navigation, global search, language change and closing. The
 * constructor creates the database and localization members first, because init_ui hands both to
 * the stock view. One table of navigation entries drives the sidebar buttons, their texts and the
 * page numbers in the view stack, so a view key is enough to reach a page. Signals from the
 * sidebar, the search box and the language box end in show_view, the stock view and
 * refresh_ui_language.
 */
#include "ui/main_window.h"

#include "core/database.h"
#include "ui/aging_analysis_widget.h"
#include "ui/placeholder_view.h"
#include "ui/stock_view.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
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
// The position in this table is also the page number in the view stack: stock is 0, documents 1,
// inventory 2, reports 3, master_data 4 and settings 5. create_views adds its pages in the same
// order by hand, so an entry moved or added here needs the same change there, or buttons open the
// wrong page.
const NavigationItem NAVIGATION_ITEMS[] = {
    {"stock", "📦", "stock"},
    {"documents", "📄", "documents"},
    {"inventory", "📋", "inventory_count"},
    {"reports", "📊", "reports"},
    {"master_data", "📚", "master_data"},
    {"settings", "⚙️", "settings"},
};

// The rules match by object name, so they reach only the widget that create_sidebar names sidebar
// and the buttons inside it.
const char* const SIDEBAR_STYLE = R"(
QWidget#sidebar { background-color: #2c3e50; }
QWidget#sidebar QPushButton {
    background-color: #34495e; color: white; border: none; padding: 15px;
    text-align: left; font-size: 14px;
}
QWidget#sidebar QPushButton:hover { background-color: #3498db; }
QWidget#sidebar QPushButton:pressed { background-color: #2980b9; }
)";

}  // namespace

const std::vector<std::pair<QString, int>>& MainWindow::view_indices()
{
    // Built once, on the first call, and reused by later ones.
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
    check_database_on_startup();
    init_ui();
    load_settings();
    setup_auto_backup();
}

MainWindow::~MainWindow() = default;

void MainWindow::check_database_on_startup()
{
}

// Joins icon, space and label in the current language. A key that is not in the table comes back
// unchanged, so a mistyped one shows up as plain text.
QString MainWindow::navigation_text(const QString& view_key) const
{
    for (const NavigationItem& item : NAVIGATION_ITEMS) {
        if (view_key == QLatin1String(item.key)) {
            return QString::fromUtf8(item.icon) + QLatin1Char(' ') + localization_.get(QString::fromLatin1(item.text_key));
        }
    }
    return view_key;
}

void MainWindow::init_ui()
{
    setWindowTitle(tarvo::APP_NAME + QStringLiteral(" v") + tarvo::APP_VERSION);
    setGeometry(100, 100, 1400, 900);

    auto* central = new QWidget(this);
    auto* central_layout = new QHBoxLayout(central);
    central_layout->setContentsMargins(0, 0, 0, 0);
    auto* splitter = new QSplitter(Qt::Horizontal, central);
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
    // Has to follow create_sidebar, which fills nav_buttons_, and create_views, which fills the
    // stack; show_view uses both to select the page and colour its button.
    show_view(QStringLiteral("stock"));

    splitter->addWidget(content);
    splitter->addWidget(create_details_pane());
    // The sidebar and the details pane have fixed widths of 200 and 300, so the middle pane takes
    // what remains: just under 900 of the 1400-pixel window, not the 1000 given here.
    splitter->setSizes({200, 1000, 300});

    statusBar()->showMessage(QStringLiteral("Spremno"));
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
    title->setStyleSheet(QStringLiteral(
        "color: white; font-size: 18px; font-weight: bold; padding: 20px; background-color: #1a252f;"));
    layout->addWidget(title);

    for (const NavigationItem& item : NAVIGATION_ITEMS) {
        const QString key = QString::fromLatin1(item.key);
        auto* button = new QPushButton(navigation_text(key), sidebar);
        button->setObjectName(QStringLiteral("nav_") + key);
        connect(button, &QPushButton::clicked, this, [this, key] { show_view(key); });
        layout->addWidget(button);
        // Kept by view key so that show_view can colour the button and refresh_ui_language can
        // retitle it.
        nav_buttons_.insert(key, button);
    }
    layout->addStretch();
    return sidebar;
}

QWidget* MainWindow::create_top_bar()
{
    auto* bar = new QWidget(this);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* search_label = new QLabel(localization_.get(QStringLiteral("search")) + QLatin1Char(':'), bar);
    search_label->setObjectName(QStringLiteral("search_label"));
    layout->addWidget(search_label);
    search_input_ = new QLineEdit(bar);
    search_input_->setObjectName(QStringLiteral("global_search"));
    search_input_->setPlaceholderText(localization_.get(QStringLiteral("search")) + QStringLiteral("..."));
    search_input_->setMinimumWidth(400);
    connect(search_input_, &QLineEdit::textChanged, this, &MainWindow::on_global_search_changed);
    layout->addWidget(search_input_);

    auto* language_label = new QLabel(localization_.get(QStringLiteral("language")) + QLatin1Char(':'), bar);
    language_label->setObjectName(QStringLiteral("language_label"));
    layout->addWidget(language_label);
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
    return bar;
}

QWidget* MainWindow::create_details_pane()
{
    details_pane_ = new QWidget(this);
    details_pane_->setObjectName(QStringLiteral("details_pane"));
    details_pane_->setAttribute(Qt::WA_StyledBackground, true);
    details_pane_->setFixedWidth(300);
    details_pane_->setStyleSheet(QStringLiteral("QWidget#details_pane { background-color: #ecf0f1; }"));
    auto* layout = new QVBoxLayout(details_pane_);
    auto* title = new QLabel(QStringLiteral("Detalji"), details_pane_);
    title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold; padding: 10px;"));
    layout->addWidget(title);
    details_text_ = new QTextEdit(details_pane_);
    details_text_->setReadOnly(true);
    layout->addWidget(details_text_);
    return details_pane_;
}

void MainWindow::create_views()
{
    // Indices 0 to 5, in sidebar order.
    stock_view_ = new StockView(this, *database_, localization_, view_stack_);
    view_stack_->addWidget(stock_view_);
    view_stack_->addWidget(new PlaceholderView(navigation_text(QStringLiteral("documents")), view_stack_));
    view_stack_->addWidget(new PlaceholderView(navigation_text(QStringLiteral("inventory")), view_stack_));
    reports_view_ = new AgingAnalysisWidget(database_.get(), view_stack_);
    view_stack_->addWidget(reports_view_);
    view_stack_->addWidget(new PlaceholderView(navigation_text(QStringLiteral("master_data")), view_stack_));
    view_stack_->addWidget(new PlaceholderView(navigation_text(QStringLiteral("settings")), view_stack_));
}

// Switches the stack to the page of the key, marks its button and hides the details pane. An
// unknown key changes nothing: index stays -1 and the method returns before touching the stack.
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
        // A button's own sheet outranks the sidebar's for the background, while text colour,
        // padding and font still come from SIDEBAR_STYLE. Every button is set again so that the
        // previously marked one returns to the dark colour.
        it.value()->setStyleSheet(it.key() == view_key ? QStringLiteral("background-color: #3498db;")
                                                       : QStringLiteral("background-color: #34495e;"));
    }
    // The first call comes from init_ui before create_details_pane has run, so there is no pane to
    // hide yet.
    if (details_pane_ != nullptr) {
        details_pane_->hide();
    }
}

// Copies the text into the stock view's own search field and reloads the list, switching to the
// stock page first if another is open. Blank text returns early and leaves page and field as they
// are.
void MainWindow::on_global_search_changed(const QString& text)
{
    if (text.trimmed().isEmpty()) {
        return;
    }
    if (view_stack_->currentWidget() != stock_view_) {
        show_view(QStringLiteral("stock"));
    }
    QLineEdit* field = stock_view_->search_field();
    // With signals blocked, setting the text cannot also trigger whatever listens to the field;
    // the explicit load below does the reload. The earlier blocking state is put back rather than
    // forced to off.
    const bool blocked = field->blockSignals(true);
    field->setText(text);
    field->blockSignals(blocked);
    stock_view_->load_stock_data();
}

void MainWindow::load_stock_data()
{
    stock_view_->load_stock_data();
}

void MainWindow::load_settings()
{
}

void MainWindow::setup_auto_backup()
{
}

void MainWindow::on_language_changed(int index)
{
    const QString code = language_combo_->itemData(index).toString();
    localization_.set_language(code);
    // Read back from the localization rather than copied from code, so the member matches the
    // language really in effect.
    current_language_ = localization_.language();
    refresh_ui_language();
}

void MainWindow::refresh_ui_language()
{
    for (auto it = nav_buttons_.cbegin(); it != nav_buttons_.cend(); ++it) {
        it.value()->setText(navigation_text(it.key()));
    }
}

// Stops the timer before closing the database, so that no tick can arrive at a closed one. The
// null test covers a window without a timer.
void MainWindow::closeEvent(QCloseEvent* event)
{
    if (auto_backup_timer_ != nullptr) {
        auto_backup_timer_->stop();
    }
    database_->close();
    event->accept();
}
