#pragma once
// The key figures kept between reloads of the stock view: they do not depend on its filters,
// so typing a search must not compute them again. They are computed again when the data may
// have changed (see DataVersion) or on a new day, since dead stock ages with the calendar.

#include "core/db/data_version.h"
#include "core/reports/stock_kpis.h"

#include <QDate>
#include <functional>
#include <optional>

namespace tarvo {

class StockKpiCache {
public:
    // today: the day that decides when dead stock is looked at again (UTC, as SQLite's 'now').
    explicit StockKpiCache(std::function<QDate()> today = {});

    // The figures, computed again only when needed. Throws DatabaseError (the cache then stays
    // empty, so the next call tries again).
    const StockKpis& get(Database& db);
    void invalidate() { stamp_.reset(); }

private:
    struct Stamp {
        DataVersion version;
        QDate day;
    };

    std::function<QDate()> today_;
    std::optional<Stamp> stamp_;
    StockKpis kpis_;
};

}  // namespace tarvo
