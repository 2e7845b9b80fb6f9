#pragma once
// The column names and cell texts of the reports view's three tables (age summary, layer list,
// dead stock), kept here so that the view and every export of the report show the same words.

#include "core/reports/aging_analysis.h"

#include <QStringList>
#include <vector>

namespace tarvo {

// Column names: "Starost", "Količina", "Vrednost", "Procenat (po valuti)". Values and shares
// are given per currency ("1,000.00 RSD · 100.00 EUR"); a report in one currency shows its
// share as a bare percentage.
const QStringList& aging_summary_headers();
QStringList aging_summary_cells(const AgingSummaryRow& row);

// The eleven columns of the layer list, from "Artikal" to "Dana staro" and "Rok trajanja".
const QStringList& aging_detail_headers();
QString aging_detail_cell(const AgingDetailRow& row, int column);

// The eight data columns of the dead-stock list, from "Artikal" to "Dana bez kretanja"; the last
// receipt and the last issue are those of the item in the warehouse.
const QStringList& dead_stock_headers();
QString dead_stock_cell(const DeadStockRow& row, int column);

}  // namespace tarvo
