#include "core/reports/stock_kpi_cache.h"

#include <QDateTime>

namespace tarvo {

StockKpiCache::StockKpiCache(std::function<QDate()> today) : today_(std::move(today))
{
    if (!today_) {
        today_ = [] { return QDateTime::currentDateTimeUtc().date(); };
    }
}

const StockKpis& StockKpiCache::get(Database& db)
{
    const Stamp now{current_data_version(db), today_()};
    if (stamp_ && stamp_->version == now.version && stamp_->day == now.day) {
        return kpis_;
    }
    stamp_.reset();
    kpis_ = load_stock_kpis(db);
    // Reading the figures writes nothing, so the stamp taken before them still holds.
    stamp_ = now;
    return kpis_;
}

}  // namespace tarvo
