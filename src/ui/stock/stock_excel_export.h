#pragma once
// The stock view's two exports: the whole current stock, and the stock-by-location table as
// it is shown.

#include "core/base/localization.h"

class QAbstractItemModel;
class QWidget;

namespace tarvo {
class Database;
}

// The questions and notes speak the language of `l10n` (Serbian without one).

// Every item, warehouse, location and lot in stock, whatever the view's filters; with a day
// (YYYY-MM-DD), the stock as it stood at the end of that day.
void export_stock_table_to_excel(QWidget* parent, tarvo::Database& db,
                                 const tarvo::Localization& l10n = tarvo::Localization(),
                                 const QString& day = QString());

// The first three columns of the model (Lokacija, Količina, Vrednost) as their shown texts.
void export_locations_to_excel(QWidget* parent, const QAbstractItemModel* model,
                               const tarvo::Localization& l10n = tarvo::Localization());
