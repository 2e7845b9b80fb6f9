/*
 * Moves whole tables between the database and XLSX workbooks, and writes the current stock to a
 * workbook. An export takes the column names from the database and writes the rows in order of id.
 * An import matches the sheet's headers to table columns, converts and checks each row, and
 * inserts or updates it behind a savepoint inside one transaction; refused rows are collected as
 * texts in ImportResult while the others go in. Table and column names become part of the SQL
 * text, so they come from EXCEL_TABLES and the table's own description, never from the sheet.
 * Errors caught on the way leave as DatabaseError with their kind kept.
 */
#include "core/exchange/excel_import_export.h"

#include "core/storage/storage_connection.h"

#include "core/audit/audit_records.h"
#include "core/base/formatting.h"
#include "core/db/database.h"
#include "core/ledger/lot.h"
#include "core/ledger/master_data.h"
#include "core/ledger/stock_queries.h"
#include "core/formats/xlsx_cells.h"
#include "core/formats/xlsx_reader.h"
#include "core/formats/xlsx_writer.h"
#include "core/exchange/import_constraints.h"
#include "core/exchange/import_values.h"

#include <QLocale>
#include <QRegularExpression>
#include <QDate>
#include <QTime>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <limits>
#include <xlsxwriter.h>
#include <zip.h>

namespace tarvo {

namespace {

// Report progress every this many rows; each report may repaint the window.
constexpr int PROGRESS_EVERY = 200;

// table_columns refuses a name that is not in this list, so a new table must be added here before
// it can be exported or imported.
const QStringList EXCEL_TABLES = {
    QStringLiteral("items"),           QStringLiteral("warehouses"), QStringLiteral("locations"),
    QStringLiteral("documents"),       QStringLiteral("doc_lines"),  QStringLiteral("inventory_counts"),
    QStringLiteral("inventory_lines"), QStringLiteral("change_log"),
};

// The change log goes out to a workbook but never comes back in: rows written by hand would
// break its chain of hashes.
const QString CHANGE_LOG_TABLE = QStringLiteral("change_log");

// Makes an SQL identifier. A quote inside the name is doubled, so that it cannot end the
// identifier early.
QString quoted(const QString& name)
{
    QString escaped = name;
    escaped.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

// The first text of a converted row that is longer than its column allows.
QString first_length_problem(const std::vector<const Mapping*>& ordered, const Params& values)
{
    // ordered and values run in parallel: position i is the same column in both.
    for (std::size_t i = 0; i < ordered.size(); ++i) {
        const QVariant& value = values.at(static_cast<int>(i));
        if (value.type() == QVariant::String) {
            const QString problem = length_problem(ordered[i]->table_column, value.toString());
            if (!problem.isEmpty()) {
                return problem;
            }
        }
    }
    return QString();
}

// The refusals of an import that wrote nothing, each once, the first ten of them: the user then
// knows what to mend instead of only that nothing went in.
QString refusals_text(const QStringList& errors, const Localization& l10n)
{
    constexpr int SHOWN = 10;
    if (errors.isEmpty()) {
        return QString();
    }
    // Begins with a line break because the caller appends it to its own message. With 13 refusals
    // it shows ten and a line counting the other 3.
    QString text = QLatin1Char('\n') + errors.mid(0, SHOWN).join(QLatin1Char('\n'));
    if (errors.size() > SHOWN) {
        text += QLatin1Char('\n')
                + counted_form(l10n, "xlsx_more_errors", errors.size() - SHOWN).arg(errors.size() - SHOWN);
    }
    return text;
}

// The caller says what failed ("Error importing:"); the reason keeps the failure's kind, so
// that a busy or full database is worded as such.
[[noreturn]] void fail(const QString& reason, ErrorKind kind = ErrorKind::RuleRefused)
{
    throw DatabaseError(reason, kind);
}

// Turns another kind of Error into a DatabaseError, so that callers have one type to catch.
[[noreturn]] void fail(const Error& error)
{
    fail(error.message(), error.kind());
}

// The same in the user's language, where the failure knows its words.
[[noreturn]] void fail(const Error& error, const Localization& l10n)
{
    fail(error.words_in(l10n), error.kind());
}

}  // namespace

const QStringList& excel_tables()
{
    return EXCEL_TABLES;
}

// Names other than the four tested fall through to MasterData: items, warehouses and locations,
// but also change_log, which import_from_excel refuses anyway.
Right import_right(const QString& table)
{
    if (table == QLatin1String("documents") || table == QLatin1String("doc_lines")) {
        return Right::Post;
    }
    if (table == QLatin1String("inventory_counts")) {
        return Right::ManageCounts;
    }
    if (table == QLatin1String("inventory_lines")) {
        return Right::TypeCounts;
    }
    return Right::MasterData;
}

const SpreadsheetSupport& spreadsheet_support()
{
    // The lambda runs at the first call and its result is kept for the life of the program. Both
    // libraries must give a version text; if either does not, reading and writing are both
    // reported as unavailable.
    static const SpreadsheetSupport support = [] {
        SpreadsheetSupport s;
        const char* writer = lxw_version();
        const char* reader = zip_libzip_version();
        s.available = writer != nullptr && *writer != '\0' && reader != nullptr && *reader != '\0';
        if (!s.available) {
            s.reason = QStringLiteral("the XLSX libraries (libxlsxwriter, libzip) could not be loaded");
        }
        return s;
    }();
    return support;
}

QString missing_support_text(const QString& reason)
{
    return QStringLiteral("Rad sa Excel fajlovima nije dostupan: %1\n\n"
                          "Instalirajte biblioteke libxlsxwriter i libzip "
                          "(Debian: sudo apt-get install libxlsxwriter4 libzip4) i ponovo pokrenite program.")
        .arg(reason);
}

// Gives a finite number as text that reads back to the same double and shows by a point or an
// exponent that it is not an integer: 100 gives 100.0. The digits and the exponent are taken from
// the scientific form and then laid out plainly for exponents from -4 to 15, and with an exponent
// outside that range.
QString float_text(double value)
{
    if (std::isnan(value)) {
        return QStringLiteral("nan");
    }
    if (std::isinf(value)) {
        return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
    }
    // Shortest digits that read back exactly, as d.ddde±x.
    const QString sci = QString::number(std::fabs(value), 'e', QLocale::FloatingPointShortest);
    const int e = sci.indexOf(QLatin1Char('e'));
    QString digits = sci.left(e);
    digits.remove(QLatin1Char('.'));
    const int exponent = sci.mid(e + 1).toInt();
    QString text;
    if (exponent >= -4 && exponent < 16) {
        if (exponent >= 0) {
            // 1234.5 has the digits 12345 and exponent 3, so the first four digits are the whole
            // part and 5 is the fraction. 100 has the single digit 1 and exponent 2: it is padded
            // with zeros to 100, and the empty fraction becomes 0.
            QString whole = digits.left(exponent + 1);
            whole = whole.leftJustified(exponent + 1, QLatin1Char('0'));
            QString fraction = digits.mid(exponent + 1);
            text = whole + QLatin1Char('.') + (fraction.isEmpty() ? QStringLiteral("0") : fraction);
        } else {
            // 0.00012 has the digits 12 and exponent -4, so three zeros go between the point and
            // the digits.
            text = QStringLiteral("0.") + QString(-exponent - 1, QLatin1Char('0')) + digits;
        }
    } else {
        // A single digit gets no point, and the exponent has at least two digits: 1e+16, 1.5e-07.
        text = digits.left(1);
        if (digits.size() > 1) {
            text += QLatin1Char('.') + digits.mid(1);
        }
        text += QLatin1String(exponent < 0 ? "e-" : "e+")
                + QString::number(std::abs(exponent)).rightJustified(2, QLatin1Char('0'));
    }
    return (std::signbit(value) ? QStringLiteral("-") : QString()) + text;
}

ExcelImportExport::ExcelImportExport(Database& db) : db_(db)
{
}

// A column left out here may be absent from the sheet: the INSERT names only matched columns, so
// the database has to fill in the others itself.
QStringList ExcelImportExport::required_columns(const QStringList& table_columns)
{
    QStringList required;
    for (const QString& column : table_columns) {
        // Columns of the newer ledger form may be missing from workbooks of earlier versions.
        if (column != QLatin1String("id") && !column.contains(QLatin1String("created_at"))
            && !column.contains(QLatin1String("updated_at")) && column != QLatin1String("request_row")
            && column != QLatin1String("cost_method")) {
            required << column;
        }
    }
    return required;
}

// Throws for a name outside EXCEL_TABLES; export and import both call this before they put the
// name into a statement. The order is that of the database's description, and the import keeps it
// for its statements.
QStringList ExcelImportExport::table_columns(const QString& table)
{
    if (!EXCEL_TABLES.contains(table)) {
        throw DatabaseError(QStringLiteral("Unknown table: %1").arg(table));
    }
    QStringList columns;
    for (const TableColumn& column : db_.storage().table_columns(table)) {
        columns << column.name;
    }
    return columns;
}

QString ExcelImportExport::export_to_excel(const QString& table, const QString& path, const ExcelProgress& progress,
                                           qint64* rows_written)
{
    if (!spreadsheet_support().available) {
        fail(spreadsheet_support().reason);
    }
    try {
        const QStringList columns = table_columns(table);
        const Rows count = db_.execute_query(QStringLiteral("SELECT COUNT(*) FROM %1").arg(quoted(table)));
        // Serves only as the total for progress. The rows really written are counted in done.
        const qint64 total = count.empty() ? 0 : count.front().value(0).toLongLong();
        QStringList select;
        // Stands at the same positions as the selected columns, so each row needs no new look at
        // the column names.
        std::vector<bool> dates;
        for (const QString& column : columns) {
            select << quoted(column);
            const Conversion kind = conversion_for(column);
            dates.push_back(kind == Conversion::DayDate || kind == Conversion::Timestamp);
        }
        XlsxWriter writer(path);
        writer.add_sheet(DEFAULT_SHEET_NAME, columns);
        qint64 done = 0;
        db_.for_each_row(
            QStringLiteral("SELECT %1 FROM %2 ORDER BY id").arg(select.join(QStringLiteral(", ")), quoted(table)), {},
            [&](const Row& row) {
                // Dates as date cells in the shape of their stored text, which the import reads
                // back as the same text.
                QVector<QVariant> values = row.values();
                for (int c = 0; c < values.size() && c < static_cast<int>(dates.size()); ++c) {
                    if (dates[static_cast<std::size_t>(c)]) {
                        values[c] = stored_date_cell(values.at(c));
                    }
                }
                writer.add_row(values);
                ++done;
                if (progress && done % PROGRESS_EVERY == 0) {
                    progress(done, total);
                }
            });
        writer.finish();
        if (progress) {
            // Rows after the last full group of PROGRESS_EVERY are not reported in the loop: 450
            // rows report at 200 and 400, and then here.
            progress(total, total);
        }
        // Set only after the workbook is finished, so a failed export leaves the caller's variable
        // as it was.
        if (rows_written != nullptr) {
            *rows_written = done;
        }
        return path;
    } catch (const Error& e) {
        fail(e);
    }
}

// Returns normally as soon as one row went in, with the refused rows listed in errors, so the
// caller must look at errors to learn of a partial import. When no row went in it throws and the
// table stays as it was.
ImportResult ExcelImportExport::import_from_excel(const QString& table, const QString& path, bool update_existing,
                                                  const ExcelProgress& progress, const Localization& l10n)
{
    if (!spreadsheet_support().available) {
        fail(spreadsheet_support().reason);
    }
    if (table == CHANGE_LOG_TABLE) {
        fail(l10n.get(QStringLiteral("xlsx_change_log_not_importable")));
    }
    XlsxTable sheet;
    QStringList columns;
    try {
        sheet = read_xlsx(path, XlsxReadLimits(), [&](int rows) {
            if (progress) {
                // The total is 0 because the number of rows is not known until the sheet has been
                // read.
                progress(rows, 0);
            }
        });
        if (sheet.records.empty()) {
            throw DatabaseError(l10n.get(QStringLiteral("xlsx_file_empty")));
        }
        // Inside the try so that an unknown table is reported in the same way as an unreadable
        // workbook.
        columns = table_columns(table);
    } catch (const Error& e) {
        fail(e, l10n);
    }

    // Exact name first, then the first column equal ignoring case; a later sheet column that
    // lands on the same table column takes over.
    std::vector<Mapping> mappings;
    for (int i = 0; i < sheet.header.size(); ++i) {
        const QString& name = sheet.header.at(i);
        QString target;
        if (columns.contains(name)) {
            target = name;
        } else {
            for (const QString& column : columns) {
                if (column.compare(name, Qt::CaseInsensitive) == 0) {
                    target = column;
                    break;
                }
            }
        }
        if (target.isEmpty()) {
            continue;
        }
        // Drops the earlier header even if it was the exact match: with code and then Code in the
        // sheet, the cells under Code are used. This leaves at most one mapping for each table
        // column, still in sheet order.
        mappings.erase(std::remove_if(mappings.begin(), mappings.end(),
                                      [&](const Mapping& m) { return m.table_column == target; }),
                       mappings.end());
        mappings.push_back(Mapping{i, name, target, conversion_for(target)});
    }

    QStringList missing;
    // Checked before the transaction starts, and for updates as well: a sheet with only the code
    // and one changed column is refused if the table requires more.
    for (const QString& column : required_columns(columns)) {
        const bool mapped =
            std::any_of(mappings.begin(), mappings.end(), [&](const Mapping& m) { return m.table_column == column; });
        if (!mapped) {
            missing << column;
        }
    }
    if (!missing.isEmpty()) {
        fail(l10n.get(QStringLiteral("xlsx_missing_columns")).arg(missing.join(QStringLiteral(", "))));
    }

    // Statements in table column order; names from the table's own description only.
    std::vector<const Mapping*> ordered;
    for (const QString& column : columns) {
        for (const Mapping& m : mappings) {
            if (m.table_column == column) {
                ordered.push_back(&m);
            }
        }
    }
    QStringList insert_columns;
    QStringList placeholders;
    QStringList assignments;
    // The columns that find the row an update replaces: the code, and for a location also its
    // warehouse, since each warehouse numbers its own locations.
    std::vector<int> key_indexes;
    bool has_code = false;
    for (std::size_t i = 0; i < ordered.size(); ++i) {
        const QString& column = ordered[i]->table_column;
        insert_columns << quoted(column);
        placeholders << QStringLiteral("?");
        // An update leaves the id alone, so whatever refers to the row by id still finds it, even
        // when the sheet carries another id.
        if (column != QLatin1String("id")) {
            assignments << quoted(column) + QStringLiteral(" = ?");
        }
        if (column == QLatin1String("code")) {
            has_code = true;
            key_indexes.push_back(static_cast<int>(i));
        } else if (table == QLatin1String("locations") && column == QLatin1String("wh_id")) {
            key_indexes.push_back(static_cast<int>(i));
        }
    }
    QStringList key_terms;
    // IS matches NULL with NULL, which = does not. The terms follow key_indexes, and the row loop
    // collects the keys in that same order.
    for (const int at : key_indexes) {
        key_terms << quoted(ordered[static_cast<std::size_t>(at)]->table_column) + QStringLiteral(" IS ?");
    }
    const QString where = key_terms.join(QStringLiteral(" AND "));
    const QString insert_sql =
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(quoted(table), insert_columns.join(QStringLiteral(", ")), placeholders.join(QStringLiteral(", ")));
    const QString find_sql = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(quoted(table), where);
    // The SET values come first and the keys last, so the row loop has to bind them in that order.
    const QString update_sql =
        QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(quoted(table), assignments.join(QStringLiteral(", ")), where);
    // Without a code column the condition would be empty or name only the warehouse, so updating
    // is switched off and each row goes to the INSERT.
    const bool by_code = update_existing && has_code;

    ImportResult result;
    const qint64 total = static_cast<qint64>(sheet.records.size());
    const bool master_table =
        table == QLatin1String("items") || table == QLatin1String("warehouses") || table == QLatin1String("locations");
    try {
        // Read once for all rows. The same rules serve the check before the statement and the
        // wording of a refusal by the database.
        const TableRules rules = read_table_rules(db_, table);
        // One transaction for the whole sheet: an exception before the commit gives up the rows
        // already accepted as well.
        TransactionGuard transaction(db_);
        qint64 done = 0;
        for (const XlsxRecord& record : sheet.records) {
            if (progress && done % PROGRESS_EVERY == 0) {
                progress(done, total);
            }
            // Raised before the checks, so that refused rows move the progress on too.
            ++done;
            Params values;
            try {
                // Converted in sheet order, so the first bad cell of the row is the one reported.
                QVector<QVariant> converted(static_cast<int>(ordered.size()));
                for (const Mapping& m : mappings) {
                    // Finds the mapping's position in table order by its address, so that
                    // converted lines up with ordered although it is filled in sheet order.
                    const auto at = std::find(ordered.begin(), ordered.end(), &m) - ordered.begin();
                    converted[static_cast<int>(at)] =
                        convert_cell(m, table, record.cells.value(m.sheet_column), record.row_number, l10n);
                }
                for (const QVariant& v : converted) {
                    values << v;
                }
            } catch (const RowRejected& rejected) {
                // The first bad cell ends the conversion, so a row adds one text here and its
                // later cells are not looked at.
                result.errors << rejected.text;
                continue;
            }
            if (master_table) {
                const QString problem = first_length_problem(ordered, values);
                if (!problem.isEmpty()) {
                    result.errors << row_refusal(l10n, record.row_number, problem);
                    continue;
                }
            }
            // Breaches found here get their text before a savepoint is set. What only the database
            // notices comes back as a DatabaseError and is worded by database_refusal below.
            const QString problem = rules_problem(db_, rules, ordered, values, record.row_number, l10n);
            if (!problem.isEmpty()) {
                result.errors << problem;
                continue;
            }
            // Each row behind a savepoint: a refused row undoes only itself (a server would
            // otherwise refuse every statement after it until the transaction ends).
            const QString row_savepoint = QStringLiteral("import_row");
            try {
                // The name is the same for each row, so each way on to the next row releases it:
                // after an update, after an insert and after a refusal.
                db_.savepoint(row_savepoint);
                if (by_code) {
                    Params keys;
                    for (const int at : key_indexes) {
                        keys << values.at(at);
                    }
                    const Rows found = db_.execute_query(find_sql, keys);
                    // Without a match the row goes on to the INSERT, so an import with updates
                    // also adds new rows.
                    if (!found.empty() && found.front().value(0).toLongLong() > 0) {
                        Params update_values;
                        // Must skip the same column as assignments does, or the values would shift
                        // against their placeholders.
                        for (std::size_t i = 0; i < ordered.size(); ++i) {
                            if (ordered[i]->table_column != QLatin1String("id")) {
                                update_values << values.at(static_cast<int>(i));
                            }
                        }
                        update_values << keys;
                        db_.execute_query(update_sql, update_values);
                        db_.release_savepoint(row_savepoint);
                        ++result.updated;
                        continue;
                    }
                }
                db_.execute_query(insert_sql, values);
                db_.release_savepoint(row_savepoint);
                ++result.added;
            } catch (const DatabaseError& e) {
                // A refused row undoes only itself; a lost transaction ends the import, and so
                // does a right the server refuses, which no other row would have either.
                if (!db_.is_open() || !db_.storage().in_transaction() || e.kind() == ErrorKind::Permission) {
                    throw;
                }
                db_.rollback_to_savepoint(row_savepoint);
                // Rolling back to a savepoint undoes the work but keeps the savepoint itself, so
                // it still has to be released.
                db_.release_savepoint(row_savepoint);
                result.errors << database_refusal(db_, rules, e, ordered, values, record.row_number, l10n);
            }
        }
        if (result.added + result.updated == 0) {
            transaction.rollback();
            // Caught by the handler just below, which passes it on through fail like the
            // database's own errors.
            throw DatabaseError(l10n.get(QStringLiteral("xlsx_no_row_imported")) + refusals_text(result.errors, l10n));
        }
        // Written before the commit, so the record of the import and the rows it counts are kept
        // or lost together.
        record_import(db_, table, path, result.added, result.updated, static_cast<int>(result.errors.size()));
        transaction.commit();
    } catch (const DatabaseError& e) {
        fail(e, l10n);
    }
    if (progress) {
        progress(total, total);
    }
    return result;
}

// Gives the full number of row errors but at most ten texts: 14 errors give ten lines and a
// closing line for the other 4.
QString import_summary(const ImportResult& result, const Localization& l10n)
{
    constexpr int SHOWN_ERRORS = 10;
    QString text = l10n.get(QStringLiteral("xlsx_import_done")) + QLatin1Char('\n');
    text += counted_form(l10n, "xlsx_added_rows", result.added).arg(result.added) + QLatin1Char('\n');
    text += counted_form(l10n, "xlsx_updated_rows", result.updated).arg(result.updated) + QLatin1Char('\n');
    if (!result.errors.isEmpty()) {
        text += QLatin1Char('\n') + l10n.get(QStringLiteral("xlsx_row_errors")).arg(result.errors.size())
                + QLatin1Char('\n');
        text += result.errors.mid(0, SHOWN_ERRORS).join(QLatin1Char('\n'));
        if (result.errors.size() > SHOWN_ERRORS) {
            text += QLatin1Char('\n')
                    + counted_form(l10n, "xlsx_more_errors", result.errors.size() - SHOWN_ERRORS)
                          .arg(result.errors.size() - SHOWN_ERRORS);
        }
    }
    return text;
}

// Each name is both a heading in the sheet and the key by which the value is read from a stock
// row, so it must match a column of get_current_stock exactly.
const QStringList& current_stock_export_columns()
{
    static const QStringList columns = {
        QStringLiteral("item_id"),      QStringLiteral("item_code"),   QStringLiteral("item_name"),
        QStringLiteral("wh_id"),        QStringLiteral("wh_name"),     QStringLiteral("loc_id"),
        QStringLiteral("loc_code"),     QStringLiteral("lot"),         QStringLiteral("qty"),
        QStringLiteral("avg_cost"),     QStringLiteral("currency"),    QStringLiteral("first_date_in"),
        QStringLiteral("last_date_in"), QStringLiteral("expiry_date"),
    };
    return columns;
}

// Returns the number of stock rows written. With no stock it returns 0 before the writer is
// created, so no workbook is begun.
int export_current_stock(Database& db, const QString& path, const ExcelProgress& progress)
{
    if (progress) {
        progress(0, 0);
    }
    const Rows rows = get_current_stock(db, 0, 0, std::nullopt, StockGrouping::PlaceAndCurrency);
    if (rows.empty()) {
        return 0;
    }
    const QStringList& columns = current_stock_export_columns();
    XlsxWriter writer(path);
    writer.add_sheet(DEFAULT_SHEET_NAME, columns);
    const auto total = static_cast<qint64>(rows.size());
    qint64 done = 0;
    for (const Row& row : rows) {
        QVariantList values;
        for (const QString& column : columns) {
            // Quantities and costs as the stock view shows them, days as dates.
            const QVariant value = row.value(column);
            // A value that is not numeric, such as a missing cost, gets no number format and
            // passes unchanged through the last branch.
            const bool number = value.type() == QVariant::Double || value.type() == QVariant::LongLong;
            if (column == QLatin1String("qty") && number) {
                values << xlsx_number(value.toDouble(), XLSX_QUANTITY_FORMAT);
            } else if (column == QLatin1String("avg_cost") && number) {
                values << xlsx_number(value.toDouble(), XLSX_MONEY_FORMAT);
            } else if (column.endsWith(QLatin1String("date_in")) || column == QLatin1String("expiry_date")) {
                // The common ending date_in covers first_date_in and last_date_in; expiry_date is
                // tested by its full name.
                values << stored_date_cell(value);
            } else {
                values << value;
            }
        }
        writer.add_row(values);
        // done grows only when progress is set, as the test stops before it otherwise. The return
        // value therefore comes from rows, not from done.
        if (progress && ++done % PROGRESS_EVERY == 0) {
            progress(done, total);
        }
    }
    writer.finish();
    return static_cast<int>(rows.size());
}

}  // namespace tarvo
