#pragma once
// A count's lines written to a workbook the user chooses, as the count view shows them.

#include <QtGlobal>

class CountLinesModel;
class QWidget;
namespace tarvo {
class Database;
class Localization;
}  // namespace tarvo

// Asks for the file over `parent`, writes it with progress and reports how it went.
void export_count_to_excel(tarvo::Database& db, const tarvo::Localization& l10n, qint64 count_id,
                           const CountLinesModel& lines, QWidget* parent);
