#pragma once
// What a count's difference is worth: the cost of a surplus layer and the value of a line's
// variance, by the same rules the correction posting uses, so the value shown while counting is
// the value posted.
//
// Costs are weighted by what the layers still hold and never mixed across currencies. Many
// places are valued together in a few statements whatever their number; one place is the
// same work for a list of one.

#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

namespace tarvo {

class Database;

struct CountCost {
    double unit_cost = 0;
    QString currency;
};

struct CountValue {
    double value = 0;
    QString currency;
};

// A place of a warehouse: item, location (none: without one) and lot (NULL or empty: without
// one; any other text is compared as given).
struct CostPlace {
    qint64 item_id = 0;
    std::optional<qint64> loc_id;
    QVariant lot;
};

struct PlaceVariance {
    CostPlace place;
    double variance = 0;
};

// A surplus layer's cost: the weighted cost of the open layers at the place (item, warehouse,
// location, lot as the strict stock lookup compares them), else of the item's open layers in
// the warehouse, else the item's last receipt price, else 0 in the system currency. Where the
// layers hold more than one currency, the currency of the oldest of them is taken and only its
// layers are weighed. Results in the order of the places.
std::vector<CountCost> count_surplus_costs(Database& db, qint64 wh_id, const std::vector<CostPlace>& places);
CountCost count_surplus_cost(Database& db, qint64 item_id, qint64 wh_id, std::optional<qint64> loc_id,
                             const QVariant& lot);

// The value of a variance at the place: a surplus at the surplus cost, a shortage at the
// weighted cost of exactly the layers it would consume first in first out (what the stock
// cannot cover at the surplus cost). Negative for a shortage. Each variance is valued against
// the stock as it is, not as the ones before it would leave it. Results in the given order.
std::vector<CountValue> count_variance_values(Database& db, qint64 wh_id, const std::vector<PlaceVariance>& variances);
CountValue count_variance_value(Database& db, qint64 item_id, qint64 wh_id, std::optional<qint64> loc_id,
                                const QVariant& lot, double variance);

}  // namespace tarvo
