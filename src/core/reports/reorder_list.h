#pragma once
// What to reorder: every item with a minimum whose stock on hand over all warehouses is below
// it (an item with no stock at all included), with the quantity to order.

#include <QHash>
#include <QString>
#include <QVariantList>
#include <vector>

namespace tarvo {

class Database;

// True when an item with this minimum (> 0) holds less than it in all.
bool is_below_minimum(double on_hand, double min_qty);

// What brings the stock up to the maximum, or to the minimum when no maximum above it is set,
// rounded up to whole packages when a package size is given (> 0). Never negative.
double suggested_order_qty(double on_hand, double min_qty, double max_qty, double packaging);

// The package size a standard_packaging text gives: its leading number ("12", "12 kom", "0,5 l");
// 0 when it holds none.
double packaging_size(const QString& standard_packaging);

// Item id → min_qty of the items with a minimum above 0. Throws DatabaseError.
QHash<qint64, double> items_with_minimum(Database& db);

struct ReorderWarehouseQty {
    QString wh_code;
    QString wh_name;
    double qty = 0;
};

struct ReorderRow {
    qint64 item_id = 0;
    QString item_code;
    QString item_name;
    QString uom;
    double on_hand = 0;
    std::vector<ReorderWarehouseQty> per_warehouse;  // the warehouses holding some, by code
    double min_qty = 0;
    double max_qty = 0;
    double packaging = 0;  // 0: none
    double suggested = 0;

    // "WH1: 5.00, WH2: 2.00"; empty when nothing is held.
    QString per_warehouse_text() const;
};

// In item-code order. Throws DatabaseError.
std::vector<ReorderRow> load_reorder_list(Database& db);

// The column names of the list's workbook and printout, and a row's values for them (numbers
// as numbers).
const QStringList& reorder_headers();
QVariantList reorder_values(const ReorderRow& row);

// Writes the list to a workbook (one sheet). Throws XlsxError.
void write_reorder_workbook(const QString& path, const std::vector<ReorderRow>& rows);

}  // namespace tarvo
