/*
 * Feeds the stock table with rows, texts, sort values and headers. The view hands set_source_for()
 * a function, usually from pages_of(), that makes a page source for a given order; the model keeps
 * it, and sort() calls it again when the order changes. The base class holds the rows and asks the
 * source for further pages. One column numbering runs through the sort orders, headers, texts and
 * sort keys, so a new or moved column must be changed in all of them together.
 */
#include "ui/stock/stock_table_model.h"

#include "core/base/formatting.h"
#include "core/base/config.h"
#include "core/base/localization.h"
#include "core/history/stock_at_date.h"
#include "core/reports/expiry.h"
#include "ui/widgets/row_order.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <cmath>

StockTableModel::StockTableModel(const tarvo::Localization& l10n, QObject* parent)
    : PagedTableModel(parent), l10n_(l10n)
{
    retranslate_headers();
}

void StockTableModel::sort(int column, Qt::SortOrder order)
{
    // Indexed by Column, so the entries must stand in the order of that enum.
    static const tarvo::StockOrder ORDERS[ColumnCount] = {
        tarvo::StockOrder::Item,     tarvo::StockOrder::Type, tarvo::StockOrder::Warehouse,
        tarvo::StockOrder::Location, tarvo::StockOrder::Lot,  tarvo::StockOrder::Quantity,
        tarvo::StockOrder::Value,    tarvo::StockOrder::Age,  tarvo::StockOrder::LastMovement,
        tarvo::StockOrder::Expiry,
    };
    std::optional<tarvo::StockSort> wanted;
    // Any other column, such as the -1 of a cleared sort indicator, leaves the order empty, which
    // means the usual order.
    if (column >= 0 && column < ColumnCount) {
        tarvo::StockSort sort;
        sort.column = ORDERS[column];
        sort.descending = order == Qt::DescendingOrder;
        if (sort.column == tarvo::StockOrder::Type) {
            // By the names shown, in the current language.
            std::vector<std::pair<QString, QString>> types;
            for (const tarvo::CodeName& type : tarvo::ITEM_TYPES) {
                const QString code = QString::fromLatin1(type.code);
                types.emplace_back(l10n_.get_item_type(code), code);
            }
            std::stable_sort(types.begin(), types.end(), [](const auto& a, const auto& b) {
                return a.first.compare(b.first, Qt::CaseInsensitive) < 0;
            });
            // The codes are passed on in the order of their names: if code X is shown as "Paint"
            // and Y as "Glue", the list is Y, X. In another language the list can differ, so the
            // comparison below includes it and the same click then reads again.
            for (const auto& type : types) {
                sort.type_order << type.second;
            }
        }
        wanted = sort;
    }
    // The table view asks twice for one sortByColumn(): the rows are in that order already.
    const bool same = wanted.has_value() == sort_.has_value()
                      && (!wanted
                          || (wanted->column == sort_->column && wanted->descending == sort_->descending
                              && wanted->type_order == sort_->type_order));
    // Kept even when nothing is read now, because set_source_for() starts from this order.
    sort_ = wanted;
    if (!source_for_ || same) {
        return;  // the first load reads in this order
    }
    // Qt calls this from a header click, and exceptions must not travel through its event
    // handling, so a failed read goes out as a signal instead.
    try {
        set_source(source_for_(sort_));
    } catch (const tarvo::DatabaseError& error) {
        emit fetch_failed(error.message());
    }
}

// Works in two steps: the outer function is called once per order, the one it returns once per
// page. Filter, day and page size are copied into them, but the database is held by reference and
// must outlive them, as must this model, whose texts serve the sort of a past day.
StockTableModel::SourceFor StockTableModel::pages_of(tarvo::Database& db, const tarvo::StockFilter& filter,
                                                     const QString& day, int page_size) const
{
    return [this, &db, filter, day, page_size](const std::optional<tarvo::StockSort>& sort) -> Source {
        if (!day.isEmpty() && sort) {
            // The stock of a past day is read whole (it is not kept per place) and sorted here.
            return [this, &db, filter, day, sort](const std::optional<StockTableStart>&) {
                // The page gets no next start, so it is the whole result and page_size plays no
                // part.
                Page page;
                page.rows = tarvo::load_stock_rows_at(db, filter, day);
                // Uses the order's number as a column number, so both enums must number the
                // columns alike.
                const int column = static_cast<int>(sort->column);
                // Descending swaps the two rows instead of reversing the result, so rows with
                // equal keys keep the order they were loaded in either way.
                std::stable_sort(page.rows.begin(), page.rows.end(),
                                 [this, column, &sort](const tarvo::StockRow& a, const tarvo::StockRow& b) {
                                     return sort->descending ? sort_less(sort_key(b, column), sort_key(a, column))
                                                             : sort_less(sort_key(a, column), sort_key(b, column));
                                 });
                return page;
            };
        }
        // Serves today's stock in either order and a past day in the usual order; a sorted past
        // day was handled above, so the sorted read needs no day. An empty start asks for the
        // first page.
        return [&db, filter, day, sort, page_size](const std::optional<StockTableStart>& start) {
            Page page;
            if (sort) {
                tarvo::SortedStockPage sorted =
                    tarvo::load_sorted_stock_page(db, filter, *sort, start ? start->offset : 0, page_size);
                page.rows = std::move(sorted.rows);
                if (sorted.next) {
                    // Only the offset counts in a column's order, and only the item code in the
                    // usual one. A start made for one order means nothing in the other, which is
                    // why a new order needs a new source.
                    page.next = StockTableStart{QString(), *sorted.next};
                }
                return page;
            }
            const std::optional<QString> after = start ? std::optional<QString>(start->after_code) : std::nullopt;
            tarvo::StockPage usual = day.isEmpty() ? tarvo::load_stock_page(db, filter, after, page_size)
                                                   : tarvo::load_stock_page_at(db, filter, day, after, page_size);
            page.rows = std::move(usual.rows);
            if (usual.next) {
                page.next = StockTableStart{*usual.next, 0};
            }
            return page;
        };
    };
}

void StockTableModel::set_source_for(SourceFor source_for)
{
    // Read first, store after: if the read throws, source_for_ still belongs to the rows on
    // screen, and a later header click sorts those.
    set_source(source_for(sort_));
    source_for_ = std::move(source_for);
}

// Gives raw values where the shown text would sort wrongly: as texts, "10" comes before "9". An
// unknown age gives an empty value, and the columns not named here sort by their text.
QVariant StockTableModel::sort_key(const tarvo::StockRow& row, int column) const
{
    switch (column) {
    case Quantity:
        return row.qty;
    case Value:
        return row.value;
    case Age:
        return row.days_old ? QVariant(*row.days_old) : QVariant();
    case LastMovement:
        return row.last_date_in;
    case Expiry:
        return tarvo::expiry_day(row.expiry_date);
    default:
        return text(row, column);
    }
}

void StockTableModel::retranslate_headers()
{
    QStringList headers;
    // These keys must follow the order of Column, since a header is found by its position.
    for (const char* key : {"item", "type", "warehouse", "location", "stock_lot", "quantity", "value", "aging",
                            "last_movement", "expiry_date"}) {
        headers << l10n_.get(QLatin1String(key));
    }
    set_headers(headers);
}

void StockTableModel::set_headers(const QStringList& headers)
{
    headers_ = headers;
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

int StockTableModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: a valid parent is a cell, and cells have no children. The count covers the
    // rows read so far and grows as pages arrive.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int StockTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString StockTableModel::text(const tarvo::StockRow& row, int column) const
{
    switch (column) {
    case Item:
        return row.item_code + QStringLiteral(" - ") + row.item_name;
    case Type:
        return l10n_.get_item_type(row.item_type);
    case Warehouse:
        return row.wh_name;
    case Location:
        return row.loc_code;
    case Lot:
        return row.lot;
    case Quantity:
        return tarvo::format_quantity(row.qty);
    case Value:
        // A row without a currency is shown as USD.
        return tarvo::format_money(row.value) + QLatin1Char(' ')
               + (row.currency.isEmpty() ? QStringLiteral("USD") : row.currency);
    case Age:
        // Whole days, the fraction cut off.
        return row.days_old ? QString::number(static_cast<long long>(std::trunc(*row.days_old))) + QLatin1Char(' ')
                                  + l10n_.get(QStringLiteral("days"))
                            : QString();
    case LastMovement:
        // Keeps the ten characters of YYYY-MM-DD; sort_key() uses the whole value.
        return row.last_date_in.left(10);
    case Expiry:
        return tarvo::expiry_day(row.expiry_date);
    default:
        return QString();
    }
}

QVariant StockTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) {
        return QVariant();
    }
    const tarvo::StockRow& row = row_at(index.row());
    if (role == Qt::DisplayRole) {
        return text(row, index.column());
    }
    // A narrow column still shows its whole text on hover.
    if (role == Qt::ToolTipRole
        && (index.column() == Item || index.column() == Type || index.column() == Warehouse
            || index.column() == Location)) {
        return text(row, index.column());
    }
    if (role == SortRole) {
        return sort_key(row, index.column());
    }
    if (role == RecordRole && index.column() == Item) {
        // The order of the three entries is fixed for whoever reads the record. A row without a
        // location carries a null in third place, not a 0 that could pass for an id.
        return QVariantList{row.item_id, row.wh_id, row.loc_id ? QVariant(*row.loc_id) : QVariant()};
    }
    return QVariant();
}

QVariant StockTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Sections beyond the headers set so far fall through to Qt's default, which numbers them.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < headers_.size()) {
        return headers_.at(section);
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}
