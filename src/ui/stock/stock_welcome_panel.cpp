/*
 * Builds the welcome frame with a title, a text and a row of buttons, each of which passes its
 * click on as one of the panel's signals. The panel does no work itself and has no texts until
 * retranslate() is called.
 */
#include "ui/stock/stock_welcome_panel.h"

#include "core/base/localization.h"
#include "ui/widgets/flow_layout.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

StockWelcomePanel::StockWelcomePanel(const tarvo::Localization& l10n, QWidget* parent) : QFrame(parent), l10n_(l10n)
{
    // The name limits the style to this frame. QLabel is a QFrame too, so a plain QFrame rule
    // would also put borders around the labels.
    setObjectName(QStringLiteral("welcomePanel"));
    setStyleSheet(QStringLiteral("QFrame#welcomePanel { background-color: #eaf4fb; border: 1px solid #3498db; "
                                 "border-radius: 8px; }"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    title_ = new QLabel(this);
    title_->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold; color: #2c3e50;"));
    layout->addWidget(title_);
    text_ = new QLabel(this);
    text_->setWordWrap(true);
    layout->addWidget(text_);
    // In a narrow window the buttons continue on the next line.
    auto* buttons = new FlowLayout();
    // Each name is both the button's object name and its text key. The number of entries must fit
    // buttons_, and the demo entry must stay at index 4, which is made bold below.
    const std::pair<const char*, void (StockWelcomePanel::*)()> actions[] = {
        {"welcome_warehouse", &StockWelcomePanel::create_warehouse_requested},
        {"welcome_items", &StockWelcomePanel::add_items_requested},
        {"import", &StockWelcomePanel::import_items_requested},
        {"welcome_entry", &StockWelcomePanel::first_entry_requested},
        {"load_demo_data", &StockWelcomePanel::load_demo_requested},
    };
    int index = 0;
    for (const auto& action : actions) {
        auto* button = new QPushButton(this);
        button->setObjectName(QLatin1String(action.first));
        connect(button, &QPushButton::clicked, this, action.second);
        buttons->addWidget(button);
        buttons_[index++] = button;
    }
    buttons_[4]->setStyleSheet(QStringLiteral("font-weight: bold;"));
    layout->addLayout(buttons);
    // Stays hidden until StockView finds the database empty.
    hide();
}

void StockWelcomePanel::retranslate()
{
    title_->setText(l10n_.get(QStringLiteral("welcome_title")));
    text_->setText(l10n_.get(QStringLiteral("welcome_text")));
    for (QPushButton* button : buttons_) {
        button->setText(l10n_.get(button->objectName()));
    }
}
