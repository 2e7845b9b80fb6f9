/*
 * Builds a column of navigation buttons from one table and reports clicks as signals. The
 * constructor makes a button for each table row and files it in buttons_ under its view key, which
 * a click sends out through view_chosen. The click itself does not move the highlight: that
 * changes when mark_current is called with the key of the view shown. Labels are composed in one
 * place, so construction and a language switch give the same text.
 */
#include "ui/shell/sidebar.h"

#include "core/base/config.h"
#include "core/base/localization.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Sidebar order: view key, icon, text key of the label.
struct NavigationItem {
    const char* key;
    const char* icon;
    const char* text_key;
};
// A row's position is also its stack index, so moving or inserting a row renumbers the views after
// it.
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

constexpr int SIDEBAR_WIDTH = 200;

}  // namespace

const std::vector<std::pair<QString, int>>& Sidebar::view_indices()
{
    // Built on the first call and then kept, so the returned reference stays valid. The index
    // counts rows from 0: stock is 0, documents 1, and settings, the sixth row, 5.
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

Sidebar::Sidebar(const tarvo::Localization& l10n, QWidget* parent) : QWidget(parent), l10n_(l10n)
{
    setObjectName(QStringLiteral("sidebar"));
    // Without this attribute a QWidget subclass does not paint the background its style sheet
    // sets.
    setAttribute(Qt::WA_StyledBackground, true);
    setFixedWidth(SIDEBAR_WIDTH);
    setStyleSheet(QString::fromLatin1(SIDEBAR_STYLE));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* title = new QLabel(tarvo::APP_NAME, this);
    title->setObjectName(QStringLiteral("sidebar_title"));
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(
        QStringLiteral("color: white; font-size: 18px; font-weight: bold; padding: 20px; background-color: #1a252f;"));
    layout->addWidget(title);

    for (const NavigationItem& item : NAVIGATION_ITEMS) {
        const QString key = QString::fromLatin1(item.key);
        auto* button = new QPushButton(navigation_text(key), this);
        button->setObjectName(QStringLiteral("nav_") + key);
        connect(button, &QPushButton::clicked, this, [this, key] { emit view_chosen(key); });
        layout->addWidget(button);
        buttons_.insert(key, button);
    }
    layout->addStretch();
    about_ = new QPushButton(this);
    about_->setObjectName(QStringLiteral("about_button"));
    connect(about_, &QPushButton::clicked, this, &Sidebar::about_requested);
    layout->addWidget(about_);
    // Gives the About button its first text, so it must come after about_ is created.
    retranslate_ui();
}

QString Sidebar::navigation_text(const QString& view_key) const
{
    for (const NavigationItem& item : NAVIGATION_ITEMS) {
        if (view_key == QLatin1String(item.key)) {
            return QString::fromUtf8(item.icon) + QLatin1Char(' ') + l10n_.get(QString::fromLatin1(item.text_key));
        }
    }
    // A key outside the table is shown as it is.
    return view_key;
}

void Sidebar::mark_current(const QString& view_key)
{
    for (auto it = buttons_.cbegin(); it != buttons_.cend(); ++it) {
        // A button's own style sheet wins over the sidebar's for the background, while padding and
        // font still come from the sidebar's. An unknown key leaves all buttons in the plain
        // colour.
        it.value()->setStyleSheet(it.key() == view_key ? QStringLiteral("background-color: #3498db;")
                                                       : QStringLiteral("background-color: #34495e;"));
    }
}

void Sidebar::retranslate_ui()
{
    for (auto it = buttons_.cbegin(); it != buttons_.cend(); ++it) {
        it.value()->setText(navigation_text(it.key()));
    }
    about_->setText(QStringLiteral("ℹ️ ") + l10n_.get(QStringLiteral("about")));
}
