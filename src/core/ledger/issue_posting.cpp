#include "core/ledger/issue_posting.h"

#include "core/db/database.h"
#include "core/ledger/lot.h"
#include "core/ledger/stock_consumption.h"
#include "core/valuation/stock_value.h"

namespace tarvo {

namespace {

QVariant optional_id(const std::optional<qint64>& id)
{
    return id ? QVariant(*id) : QVariant();
}

// The part of a line taken in one currency.
struct CurrencyPart {
    QVariant currency;  // as the layers store it
    std::vector<LayerTake> takes;
    double qty = 0;
    double value = 0;
};

QString currency_key(const QVariant& currency)
{
    return is_sql_null(currency) ? QString() : currency.toString();
}

CurrencyPart& part_for(std::vector<CurrencyPart>& parts, const QVariant& currency)
{
    for (CurrencyPart& part : parts) {
        if (currency_key(part.currency) == currency_key(currency)) {
            return part;
        }
    }
    parts.push_back({currency, {}, 0, 0});
    return parts.back();
}

// The average cost method prices a part at what all candidate layers of its currency hold.
double held_average_cost(const std::vector<OpenLayer>& layers, const QVariant& currency)
{
    StockValue held;
    for (const OpenLayer& layer : layers) {
        if (currency_key(layer.currency) == currency_key(currency)) {
            held.add_layer(layer.remaining, layer.unit_cost);
        }
    }
    return held.average_cost();
}

}  // namespace

IssueLineResult post_issue_line(Database& db, const IssueDocument& document, int row, const IssueLine& line,
                                const std::vector<qint64>& reuse)
{
    if (!(line.qty > 0)) {
        // The forms never send it; other callers get a refusal instead of a line priced 0/0.
        throw DatabaseError(QStringLiteral("Količina mora biti veća od 0 u redu %1").arg(row));
    }
    const QVariant lot = normalize_lot(line.lot);
    const std::optional<qint64> loc_from = line.place ? line.place->loc_id : document.loc_from;
    // Taken again after a deletion, a line sees only what was there when it was first posted.
    const std::vector<OpenLayer> layers =
        select_fifo_layers(db, line.item_id, document.wh_from, loc_from, lot, document.doc_id);
    const double available = available_quantity(layers);
    if (!line.uncovered && line.qty > available + QTY_EPSILON) {
        throw StockShortageError(row, available, line.qty);
    }
    const ConsumptionPlan plan = plan_fifo_consumption(layers, line.qty);

    std::vector<CurrencyPart> parts;
    for (const LayerTake& take : plan.takes) {
        CurrencyPart& part = part_for(parts, take.currency);
        part.takes.push_back(take);
        part.qty += take.qty;
        part.value += take.qty * take.unit_cost;
    }
    CurrencyPart* uncovered_part = nullptr;
    if (plan.unfilled > 0 && line.uncovered) {
        uncovered_part = &part_for(parts, line.uncovered->currency);
        uncovered_part->qty += plan.unfilled;
        uncovered_part->value += plan.unfilled * line.uncovered->unit_cost;
    }

    IssueLineResult result;
    result.unfilled = plan.unfilled;
    const QVariant loc_to = document.transfer ? optional_id(document.loc_to) : QVariant();
    for (CurrencyPart& part : parts) {
        const double unit_price = document.cost_method == CostMethod::Average && uncovered_part != &part
                                      ? held_average_cost(layers, part.currency)
                                      : average_cost(part.value, part.qty);
        const Params values{document.doc_id, line.item_id, optional_id(loc_from), loc_to, lot, part.qty, unit_price,
                            part.currency, row};
        qint64 line_id = 0;
        if (result.line_ids.size() < reuse.size()) {
            line_id = reuse[result.line_ids.size()];
            db.execute_query(QStringLiteral("UPDATE doc_lines SET doc_id = ?, item_id = ?, loc_from = ?, loc_to = ?, "
                                            "lot = ?, qty = ?, unit_price = ?, currency = ?, request_row = ? "
                                            "WHERE id = ?"),
                             Params(values) << line_id);
        } else {
            line_id = db.execute_insert(
                QStringLiteral("INSERT INTO doc_lines (doc_id, item_id, loc_from, loc_to, lot, qty, unit_price, "
                               "currency, request_row) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                values);
        }
        result.line_ids.push_back(line_id);
        for (const LayerTake& take : part.takes) {
            apply_take(db, line_id, take);
            if (document.transfer) {
                db.execute_insert(
                    QStringLiteral("INSERT INTO stock_layers (item_id, wh_id, loc_id, lot, qty_in, unit_cost, "
                                   "currency, date_in, expiry_date, source_doc_id, source_line_id) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {line.item_id, document.wh_to, loc_to, lot, take.qty, take.unit_cost, take.currency, take.date_in,
                     take.expiry_date, document.doc_id, line_id});
            }
        }
        if (&part == uncovered_part) {
            record_unfilled(db, line_id, plan.unfilled);
        }
    }
    return result;
}

QVariant cost_method_code(CostMethod method)
{
    return method == CostMethod::Average ? QVariant(QStringLiteral("AVG")) : QVariant();
}

CostMethod cost_method_from_code(const QVariant& code)
{
    return !is_sql_null(code) && code.toString() == QLatin1String("AVG") ? CostMethod::Average : CostMethod::Fifo;
}

}  // namespace tarvo
