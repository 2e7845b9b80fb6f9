#pragma once
// The one rule that values stock. A group of layers is worth the sum of each layer's remaining
// quantity times its unit cost; its average cost is that value divided by its quantity, so a
// stray crumb at cost 0 moves the average by its weight and no more. Money in different
// currencies is never added up: totals are kept per currency.

#include <QString>
#include <map>
#include <utility>
#include <vector>

// SQL aggregates of the rule over the layers of one group, for the queries that group layers
// (alias = the stock_layers alias of the query). Both count what the group's rows still hold,
// so the query should keep to open layers. The average is 0 for a group that holds nothing.
#define TARVO_REMAINING_SUM(alias) "SUM(" alias ".qty_in - " alias ".qty_out)"
#define TARVO_STOCK_VALUE(alias) "SUM((" alias ".qty_in - " alias ".qty_out) * " alias ".unit_cost)"
#define TARVO_AVERAGE_COST(alias)                                                                                      \
    "COALESCE(" TARVO_STOCK_VALUE(alias) " / NULLIF(" TARVO_REMAINING_SUM(alias) ", 0), 0)"

namespace tarvo {

// Value ÷ quantity; 0 when nothing is held.
double average_cost(double value, double qty);

// Quantity and value of a group, built layer by layer.
struct StockValue {
    double qty = 0;
    double value = 0;

    void add_layer(double remaining, double unit_cost)
    {
        qty += remaining;
        value += remaining * unit_cost;
    }
    double average_cost() const { return tarvo::average_cost(value, qty); }
};

// Amounts kept apart by currency. A missing currency counts as the system currency, which is
// listed first; the others follow in code order.
class MoneyByCurrency {
public:
    explicit MoneyByCurrency(QString system_currency = QStringLiteral("RSD"));

    void add(const QString& currency, double amount);
    MoneyByCurrency& operator+=(const MoneyByCurrency& other);

    bool empty() const { return amounts_.empty(); }
    const QString& system_currency() const { return system_currency_; }
    // 0 for a currency that was never added.
    double amount(const QString& currency) const;
    // (currency, amount), the system currency first.
    std::vector<std::pair<QString, double>> entries() const;

private:
    QString key(const QString& currency) const;

    QString system_currency_;
    std::map<QString, double> amounts_;
};

}  // namespace tarvo
