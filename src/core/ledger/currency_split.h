#pragma once
// A place (item, warehouse, location, stored lot) whose open layers were bought in different
// currencies cannot be shown as one value: its money would be added across currencies. The
// grouped stock reads notice such a place by the lowest and highest currency text of its layers
// and split it here into one part per currency, so that every shown value has one currency.

#include <QString>
#include <QVariant>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

namespace tarvo {

class Database;

// The place as the grouped query stored it; an invalid QVariant stands for NULL.
struct PlaceKey {
    qint64 item_id = 0;
    qint64 wh_id = 0;
    QVariant loc_id;
    QVariant lot;
};

struct CurrencyPart {
    QString currency;  // a blank stored currency counts as the system currency
    double qty = 0;
    double value = 0;  // Σ remaining × unit cost of the part's layers
    QString first_date_in;
    QString last_date_in;
    std::optional<double> days_old;  // since first_date_in, by SQLite's clock; none when unreadable
};

// SQL columns for a grouped query over open layers (alias = its stock_layers alias): the lowest
// and highest stored currency (cur_lo, cur_hi), NULL read as ''.
#define TARVO_CURRENCY_RANGE(alias)                                                                                    \
    "MIN(COALESCE(" alias ".currency, '')) AS cur_lo, MAX(COALESCE(" alias ".currency, '')) AS cur_hi"

// True when a group whose currency texts range from lowest to highest may hold more than one
// currency and must be split.
inline bool may_mix_currencies(const QString& lowest, const QString& highest)
{
    return lowest != highest;
}

// The open layers of one place, one part per currency, the system currency first. Throws
// DatabaseError.
std::vector<CurrencyPart> split_place_by_currency(Database& db, const PlaceKey& place, const QString& system_currency);

// The system currency the parts fall back on (see settings).
QString split_system_currency(Database& db);

// A row of a grouped read that must be split, by its position in the read, and its place.
struct MixedRow {
    std::size_t position = 0;
    PlaceKey place;
};

// Replaces each listed row (positions ascending) by the rows make_part(row, part) gives for
// its parts; make_part returns std::optional<RowT>, nullopt to leave a part out.
template <typename RowT, typename MakePart>
std::vector<RowT> split_rows_by_currency(Database& db, std::vector<RowT> rows, const std::vector<MixedRow>& mixed,
                                         MakePart make_part)
{
    if (mixed.empty()) {
        return rows;
    }
    const QString system_currency = split_system_currency(db);
    std::vector<RowT> split;
    split.reserve(rows.size() + mixed.size());
    auto next = mixed.begin();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (next == mixed.end() || next->position != i) {
            split.push_back(std::move(rows[i]));
            continue;
        }
        for (const CurrencyPart& part : split_place_by_currency(db, next->place, system_currency)) {
            if (std::optional<RowT> row = make_part(rows[i], part)) {
                split.push_back(std::move(*row));
            }
        }
        ++next;
    }
    return split;
}

}  // namespace tarvo
