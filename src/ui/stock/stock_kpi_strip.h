#pragma once
// The four key figures above the stock table: total value, dead stock, items below their
// minimum (a click opens the reorder list) and the value expiring within 30 days. Money shows
// per currency, never added across currencies.

#include "core/reports/stock_kpi_cache.h"

#include <QWidget>

namespace tarvo {
class Database;
class Localization;
class MoneyByCurrency;
}  // namespace tarvo

class StockKpiStrip : public QWidget {
    Q_OBJECT
public:
    StockKpiStrip(tarvo::Database& db, const tarvo::Localization& l10n, QWidget* parent = nullptr);

    // A card: a frame "kpiCard" with the labels "kpiTitle", "kpiValue", "kpiUnit" and, shown
    // only for money in more than one currency, "kpiOther".
    static QWidget* create_card(const QString& title, const QString& value, const QString& unit,
                                QWidget* parent = nullptr);
    // Sets a card's value, and its unit when one is given.
    static void set_card(QWidget* card, const QString& value, const QString& unit = QString());
    // A money card: the system currency (or the first held) as the figure, "+ 12,300 EUR · 450 USD" below.
    void set_money_card(QWidget* card, const tarvo::MoneyByCurrency& money);

    void retranslate();
    // Shows the figures, read again only when the data changed (or after forget()).
    void load();
    // The next load reads the figures whatever changed.
    void forget() { cache_.invalidate(); }

    QWidget* total_value_card() const { return total_value_; }
    QWidget* dead_stock_card() const { return dead_stock_; }
    QWidget* below_min_card() const { return below_min_; }
    QWidget* expiring_card() const { return expiring_; }

signals:
    void reorder_list_requested();

private:
    tarvo::Database& db_;
    const tarvo::Localization& l10n_;
    tarvo::StockKpiCache cache_;
    QWidget* total_value_ = nullptr;
    QWidget* dead_stock_ = nullptr;
    QWidget* below_min_ = nullptr;
    QWidget* expiring_ = nullptr;
};
