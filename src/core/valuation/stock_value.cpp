/*
 * Computes average cost and keeps sums of money apart by currency, with key() deciding under which
 * code an amount is stored or looked up.
 */
#include "core/valuation/stock_value.h"

namespace tarvo {

double average_cost(double value, double qty)
{
    // Zero or negative quantity gives 0, so nothing is divided by zero; 50 over 4 gives 12.5.
    return qty > 0 ? value / qty : 0.0;
}

MoneyByCurrency::MoneyByCurrency(QString system_currency) : system_currency_(std::move(system_currency))
{
}

QString MoneyByCurrency::key(const QString& currency) const
{
    const QString trimmed = currency.trimmed();
    return trimmed.isEmpty() ? system_currency_ : trimmed;
}

void MoneyByCurrency::add(const QString& currency, double amount)
{
    amounts_[key(currency)] += amount;
}

MoneyByCurrency& MoneyByCurrency::operator+=(const MoneyByCurrency& other)
{
    // The other side has already resolved its missing currencies, so they arrive under its system
    // currency, not this one's.
    for (const auto& [currency, amount] : other.amounts_) {
        add(currency, amount);
    }
    return *this;
}

double MoneyByCurrency::amount(const QString& currency) const
{
    // A lookup with find leaves no zero entry behind, which entries() would list.
    const auto it = amounts_.find(key(currency));
    return it == amounts_.end() ? 0.0 : it->second;
}

std::vector<std::pair<QString, double>> MoneyByCurrency::entries() const
{
    std::vector<std::pair<QString, double>> result;
    result.reserve(amounts_.size());
    const auto system = amounts_.find(system_currency_);
    if (system != amounts_.end()) {
        result.emplace_back(*system);
    }
    for (const auto& entry : amounts_) {
        if (entry.first != system_currency_) {
            result.emplace_back(entry);
        }
    }
    return result;
}

}  // namespace tarvo
