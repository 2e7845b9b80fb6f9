/*
 * Supplies the stock card table with movements and their running figures, read in pages. load()
 * sets a source for the paging base class; each page continues from the position handed over by
 * the one before, so the balances run on without a break. data() only formats what a loaded
 * movement holds and calculates no balance itself.
 */
#include "ui/history/stock_card_model.h"

#include "core/base/formatting.h"
#include "core/base/localization.h"

namespace {

constexpr int PAGE_SIZE = 300;

}  // namespace

StockCardModel::StockCardModel(const tarvo::Localization& l10n, QObject* parent) : PagedTableModel(parent), l10n_(l10n)
{
}

void StockCardModel::load(tarvo::Database& db, const tarvo::StockCardFilter& filter)
{
    // Without a start position this is the first page, which begins from the opening figures of
    // the filter. Later pages must use the position they are given, or their balances would start
    // over. The filter is a copy, while db is a reference and has to outlive the paging.
    set_source([&db, filter](const std::optional<tarvo::StockCardPosition>& start) {
        return tarvo::load_stock_card_page(db, filter, start ? *start : tarvo::stock_card_opening(db, filter),
                                           PAGE_SIZE);
    });
}

int StockCardModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant StockCardModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount()) {
        return QVariant();
    }
    const tarvo::StockMovement& m = movement(index.row());
    if (role == Qt::TextAlignmentRole) {
        // Relies on the enum order: QtyIn and the columns after it hold numbers and align right.
        return index.column() >= QtyIn ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    }
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) {
        return QVariant();
    }
    // The leading blank belongs to the suffix, so an amount without a currency gets no trailing
    // space.
    const QString currency = m.currency.isEmpty() ? QString() : QLatin1Char(' ') + m.currency;
    switch (index.column()) {
    case Date:
        // Keeps the day of a longer time text: 2024-03-05T08:15:00 becomes 2024-03-05.
        return m.date.left(10);
    case Document:
        return m.doc_no;
    case Type:
        return m.doc_type.isEmpty() ? QString() : l10n_.get_doc_type(m.doc_type);
    case Warehouse:
        return m.wh_code;
    case Location:
        return m.loc_code;
    case Lot:
        return m.lot;
    case QtyIn:
        // A quantity of zero leaves the cell empty, so a pure receipt shows nothing under the
        // outgoing columns.
        return m.qty_in > 0 ? tarvo::format_quantity(m.qty_in) : QString();
    case QtyOut:
        return m.qty_out > 0 ? tarvo::format_quantity(m.qty_out) : QString();
    case Balance:
        return tarvo::format_quantity(m.running_qty);
    case UnitCost:
        return tarvo::format_money(m.unit_cost) + currency;
    case ValueIn:
        // Depends on the quantity, not the value: goods received at no cost still show a zero
        // amount.
        return m.qty_in > 0 ? tarvo::format_money(m.value_in) + currency : QString();
    case ValueOut:
        return m.qty_out > 0 ? tarvo::format_money(m.value_out) + currency : QString();
    case BalanceValue:
        // Unlike the other amounts, the running value is shown without the currency of the row.
        return tarvo::money_text(m.running_value);
    default:
        return QVariant();
    }
}

QVariant StockCardModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return QVariant();
    }
    // One key per column in enum order; a new column needs its key at the same place.
    static const char* const keys[] = {"date",
                                       "document",
                                       "type",
                                       "warehouse",
                                       "location",
                                       "lot",
                                       "hist_qty_in",
                                       "hist_qty_out",
                                       "hist_balance",
                                       "price",
                                       "hist_value_in",
                                       "hist_value_out",
                                       "hist_balance_value"};
    return section >= 0 && section < ColumnCount ? l10n_.get(QString::fromLatin1(keys[section])) : QVariant();
}
