#pragma once
// The aging report workbook: the three tables of the reports view as they are shown, each on
// its own sheet; figures and days are numbers and dates formatted to look as shown, and money
// stands in one column per currency so that every column can be summed.

#include <QString>
#include <QStringList>
#include <functional>

namespace tarvo {

class Database;

// One shown table: its column names and a reader of the cell texts.
struct ShownTable {
    QStringList header;
    int row_count = 0;
    std::function<QString(int row, int column)> cell;
};

inline const QString AGING_SUMMARY_SHEET = QStringLiteral("Pregled po starosti");
inline const QString AGING_DETAIL_SHEET = QStringLiteral("Detaljna analiza");
inline const QString AGING_DEAD_STOCK_SHEET = QStringLiteral("Dead Stock");

// Writes the sheets "Pregled po starosti", "Detaljna analiza" and "Dead Stock", in this order,
// each only when its table has rows. Empty texts stay empty cells; the texts of the figure
// columns become numbers, those of the day columns dates. The "Vrednost" and "Procenat" columns
// become one column per currency ("Vrednost RSD", "Vrednost EUR"), system currency first, the
// others alphabetical; a currency a summary bucket lacks is 0 there, a list row fills only its
// own currency's column. progress(rows written, rows in all) is called now and then. Throws
// XlsxError (also when no table has rows).
void write_aging_workbook(const QString& path, const ShownTable& summary, const ShownTable& detail,
                          const ShownTable& dead_stock, const QString& system_currency,
                          const std::function<void(int, int)>& progress = {});

// The workbook of one warehouse (0: all) read afresh, as the reports view shows it with every
// group of dead stock ("Sve grupe"). Throws DatabaseError or XlsxError.
void write_aging_report(Database& db, qint64 wh_id, const QString& path);

}  // namespace tarvo
