#pragma once
// Tables of the database out to XLSX workbooks and back in. Import writes table rows only: it
// posts nothing and creates no stock layers.
//
// Table names come only from EXCEL_TABLES and column names only from SQLite's description of
// the table; no text from a sheet becomes part of a statement.

#include "core/base/localization.h"
#include "core/base/rights.h"
#include "core/db/row.h"

#include <QStringList>
#include <functional>

namespace tarvo {

class Database;

// The tables offered for export and import, in the order of the picker.
const QStringList& excel_tables();
// What importing into `table` writes, as the right a server may refuse: master data, documents,
// counts or their counted lines.
Right import_right(const QString& table);

// Whether workbooks can be read and written in this installation, settled once.
struct SpreadsheetSupport {
    bool available = false;
    QString reason;  // why not, when not
};
const SpreadsheetSupport& spreadsheet_support();

// What the user is told when workbooks cannot be handled here: the reason and how to mend it.
QString missing_support_text(const QString& reason);

struct ImportResult {
    int added = 0;
    int updated = 0;  // one per sheet record, however many rows its code matched
    QStringList errors;
};

// Called now and then during long work: units done and units in all (0 while unknown).
using ExcelProgress = std::function<void(qint64 done, qint64 total)>;

class ExcelImportExport {
public:
    explicit ExcelImportExport(Database& db);

    // Writes every row (ascending id) and column of the table, each value as stored (dates as their
    // texts, numbers to the last digit, an empty text apart from a missing one). An empty
    // table gives its header row alone, a template to fill for an import. Returns the path
    // written; rows_written, when given, receives the number of data rows. Throws DatabaseError
    // with the reason.
    QString export_to_excel(const QString& table, const QString& path, const ExcelProgress& progress = {},
                            qint64* rows_written = nullptr);

    // Adds (or, with update_existing, updates by code) the records of the workbook's first
    // sheet in one transaction. Rows the conversions or the database refuse are skipped and
    // reported in the result. Throws DatabaseError with the reason, in the language of l10n, and the kind of a failure of
    // the database itself (busy, full); when no row went
    // in, or the transaction itself failed, nothing is changed.
    // Refusals name the row, the column, the value and the reason, once each, in the language of
    // l10n. Codes from the program's lists (item types, currencies, document types, count states,
    // flags) must be one of them; numbers are read as the forms read them (12,5 is 12.5); a date
    // that cannot be read and a formula without a stored result are refusals. An update finds
    // its row by code, and a location by its warehouse and code.
    ImportResult import_from_excel(const QString& table, const QString& path, bool update_existing,
                                   const ExcelProgress& progress = {},
                                   const Localization& l10n = serbian_localization());

    // Columns a sheet must have to be imported into a table with these columns: all but id, the
    // ledger columns newer than some workbooks (request_row, cost_method) and
    // the created_at / updated_at stamps, in table order.
    static QStringList required_columns(const QStringList& table_columns);

private:
    QStringList table_columns(const QString& table);

    Database& db_;
};

// The summary an import shows, in the language of l10n: the counts, then the first ten error
// texts and how many more.
QString import_summary(const ImportResult& result, const Localization& l10n = serbian_localization());

// The fields of the stock export, in order.
const QStringList& current_stock_export_columns();

// The stock view's export: the current stock of every item, warehouse, location and lot,
// whatever the view filters. Returns the number of rows written; with no stock it writes
// nothing and returns 0. Throws DatabaseError (XlsxError when writing fails).
int export_current_stock(Database& db, const QString& path, const ExcelProgress& progress = {});

// A real number as the import's error texts show it: the shortest exact digits, always with a
// decimal point or an exponent (-3.0, 2.5, 1e-07, 1e+16).
QString float_text(double value);

}  // namespace tarvo
