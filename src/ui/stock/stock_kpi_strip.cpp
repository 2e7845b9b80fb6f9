/*
 * Shows four stock key figures as cards in one row. The constructor builds the cards with zeros,
 * load() fills them from the cached figures, and retranslate() changes just the titles and the
 * hint on the below-minimum card. No label pointers are kept: a card's labels are looked up by
 * object name, so building, filling and styling must agree on those names. Units are written by
 * load(), so it has to run again after a language change for them to follow.
 */
#include "ui/stock/stock_kpi_strip.h"

#include "core/base/console.h"
#include "core/base/formatting.h"
#include "core/base/localization.h"
#include "core/db/database.h"
#include "core/db/settings.h"
#include "core/reports/stock_kpis.h"
#include "ui/widgets/click_filter.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The selectors match the object names set in create_card(); a label renamed there would lose its
// look here as well as its lookup through card_label().
const char* const KPI_CARD_STYLE = R"(
QFrame#kpiCard { background-color: white; border: 1px solid #d9dee3; border-radius: 10px; }
QLabel#kpiTitle { font-size: 12px; color: #6b7785; }
QLabel#kpiValue { font-size: 26px; font-weight: 700; color: #1f2d3d; }
QLabel#kpiUnit { font-size: 12px; color: #6b7785; padding-left: 6px; }
QLabel#kpiOther { font-size: 12px; color: #6b7785; }
)";

// Searches all levels below the card and gives null when no label has that name. The setters check
// for null; retranslate() uses the result directly, which holds because its cards come from
// create_card().
QLabel* card_label(QWidget* card, const char* name)
{
    return card->findChild<QLabel*>(QLatin1String(name));
}

}  // namespace

StockKpiStrip::StockKpiStrip(tarvo::Database& db, const tarvo::Localization& l10n, QWidget* parent)
    : QWidget(parent), db_(db), l10n_(l10n)
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(12);
    // Stands beside the zeros until the first load() writes the real figures and units.
    const QString currency = l10n_.get_currency_name(tarvo::get_system_currency(db_));
    total_value_ = create_card(l10n_.get(QStringLiteral("total_value")), QStringLiteral("0"), currency, this);
    dead_stock_ = create_card(l10n_.get(QStringLiteral("dead_stock")), QStringLiteral("0"), currency, this);
    below_min_ = create_card(l10n_.get(QStringLiteral("below_min")), QStringLiteral("0"),
                             l10n_.get(QStringLiteral("artikala")), this);
    expiring_ = create_card(l10n_.get(QStringLiteral("expiring_soon")), QStringLiteral("0"), currency, this);
    below_min_->setCursor(Qt::PointingHandCursor);
    // A plain widget has no click signal, so an event filter turns a click on the card into
    // reorder_list_requested().
    below_min_->installEventFilter(new ClickFilter(below_min_, [this] { emit reorder_list_requested(); }));
    int column = 0;
    // The order of this list is the order on screen, left to right; equal stretch shares the width
    // evenly.
    for (QWidget* card : {total_value_, dead_stock_, below_min_, expiring_}) {
        grid->addWidget(card, 0, column);
        grid->setColumnStretch(column, 1);
        ++column;
    }
}

QWidget* StockKpiStrip::create_card(const QString& title, const QString& value, const QString& unit, QWidget* parent)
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
    // A hidden label takes no room in the layout, so a card with one currency shows no gap below
    // its figure.
    other_label->setVisible(false);
    layout->addWidget(other_label);
    return card;
}

void StockKpiStrip::set_card(QWidget* card, const QString& value, const QString& unit)
{
    if (QLabel* value_label = card_label(card, "kpiValue")) {
        value_label->setText(value);
    }
    QLabel* unit_label = card_label(card, "kpiUnit");
    // An empty unit means "leave it": the unit set earlier stays beside the new value.
    if (unit_label != nullptr && !unit.isEmpty()) {
        unit_label->setText(unit);
    }
}

void StockKpiStrip::set_money_card(QWidget* card, const tarvo::MoneyByCurrency& money)
{
    // The first entry becomes the main figure and the rest go on the line below; with no entries
    // the card shows zero in the system currency.
    const auto entries = money.entries();
    if (entries.empty()) {
        set_card(card, tarvo::format_money_whole(0), l10n_.get_currency_name(money.system_currency()));
    } else {
        set_card(card, tarvo::format_money_whole(entries.front().second),
                 l10n_.get_currency_name(entries.front().first));
    }
    QStringList others;
    // Starts at 1 because entry 0 is already the main figure. With three entries, 1 and 2 are
    // joined here; with none or one the loop does not run and the line is hidden again.
    for (std::size_t i = 1; i < entries.size(); ++i) {
        others << tarvo::format_money_whole(entries[i].second) + QLatin1Char(' ') + entries[i].first;
    }
    if (QLabel* other_label = card_label(card, "kpiOther")) {
        other_label->setText(others.isEmpty() ? QString() : QStringLiteral("+ ") + others.join(QStringLiteral(" · ")));
        other_label->setVisible(!others.isEmpty());
    }
}

void StockKpiStrip::retranslate()
{
    const auto text = [this](const char* key) { return l10n_.get(QLatin1String(key)); };
    card_label(total_value_, "kpiTitle")->setText(text("total_value"));
    card_label(dead_stock_, "kpiTitle")->setText(text("dead_stock"));
    card_label(below_min_, "kpiTitle")->setText(text("below_min"));
    card_label(expiring_, "kpiTitle")->setText(text("expiring_soon"));
    below_min_->setToolTip(text("reorder_open_hint"));
}

void StockKpiStrip::load()
{
    try {
        // The figures are fetched before the first card is touched, so when the read throws, all
        // cards keep what they showed.
        const tarvo::StockKpis& kpis = cache_.get(db_);
        set_money_card(total_value_, kpis.total_value);
        set_money_card(dead_stock_, kpis.dead_stock_value);
        // The wording of the unit depends on the count, so it is set anew together with the
        // number.
        set_card(below_min_, QString::number(kpis.below_min_count),
                 tarvo::counted_form(l10n_, "stock_items", kpis.below_min_count));
        set_money_card(expiring_, kpis.expiring_soon_value);
    } catch (const tarvo::DatabaseError& error) {
        tarvo::console_line(QStringLiteral("Error loading stock KPIs: ") + error.message());
    }
}
