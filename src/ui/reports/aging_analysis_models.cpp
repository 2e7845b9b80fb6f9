/*
 * Supplies the texts of the two lists in the aging report: cells come from shared formatting
 * functions, and shown headers are looked up in the current language on each request. Nothing
 * translated is stored, so after a language change retranslate only has to make the views ask
 * again. Rows live in the paged base class; a cell is formatted from its row when the view paints
 * it.
 */
#include "ui/reports/aging_analysis_models.h"

#include "core/base/localization.h"
#include "core/reports/aging_table_texts.h"

namespace {

// The shown header of each column, as text keys.
constexpr const char* DETAIL_HEADER_KEYS[AgingDetailModel::ColumnCount] = {
    "item",     "warehouse", "location",       "count_lot",       "quantity",   "price",
    "currency", "value",     "report_date_in", "report_days_old", "expiry_date"};
// The order must match the Column enum, because headerData indexes this array by section. The size
// is fixed by ColumnCount: an extra key does not compile, but a forgotten one leaves a null
// pointer at the end.
constexpr const char* DEAD_STOCK_HEADER_KEYS[DeadStockModel::ColumnCount] = {
    "item",         "warehouse",           "location",          "quantity",
    "value",        "report_last_receipt", "report_last_issue", "report_days_idle",
    "report_action"};

}  // namespace

AgingDetailModel::AgingDetailModel(const tarvo::Localization& l10n, QObject* parent)
    : PagedTableModel(parent), l10n_(l10n)
{
}

void AgingDetailModel::retranslate()
{
    // Headers are enough here, as the cells are formatted without the localization. The last
    // section is inclusive: 11 columns give 0 to 10.
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

const QStringList& AgingDetailModel::headers()
{
    return tarvo::aging_detail_headers();
}

QString AgingDetailModel::text(int row, int column) const
{
    // The row must be among those already read; at() throws for any other, including a negative
    // one, which becomes a huge index.
    return tarvo::aging_detail_cell(rows_.rows().at(static_cast<std::size_t>(row)), column);
}

int AgingDetailModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant AgingDetailModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole) {
        return QVariant();
    }
    return text(index.row(), index.column());
}

QVariant AgingDetailModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < ColumnCount) {
        return l10n_.get(QLatin1String(DETAIL_HEADER_KEYS[section]));
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

DeadStockModel::DeadStockModel(const tarvo::Localization& l10n, QObject* parent) : PagedTableModel(parent), l10n_(l10n)
{
}

void DeadStockModel::retranslate()
{
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
    // The button caption is the one translated cell text, so only that column is announced. With
    // no rows the last index would be row -1, hence the check.
    if (!rows_.rows().empty()) {
        emit dataChanged(index(0, Action), index(rowCount() - 1, Action));
    }
}

const QStringList& DeadStockModel::headers()
{
    // Built once, on the first call, which is why the button column's name is a fixed word and not
    // a translated one.
    static const QStringList names = tarvo::dead_stock_headers() + QStringList{QStringLiteral("Akcija")};
    return names;
}

QString DeadStockModel::text(int row, int column) const
{
    // Handled before the row is looked up, as the caption is the same for every row and no field
    // of the row holds it.
    if (column == Action) {
        return l10n_.get(QStringLiteral("report_action"));
    }
    return tarvo::dead_stock_cell(rows_.rows().at(static_cast<std::size_t>(row)), column);
}

int DeadStockModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant DeadStockModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole) {
        return QVariant();
    }
    return text(index.row(), index.column());
}

QVariant DeadStockModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < ColumnCount) {
        return l10n_.get(QLatin1String(DEAD_STOCK_HEADER_KEYS[section]));
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}
