#include "core/exchange/excel_import_export.h"

#include "core/base/formatting.h"
#include "core/db/database.h"
#include "core/ledger/master_data.h"
#include "core/ledger/stock_queries.h"
#include "core/formats/xlsx_cells.h"
#include "core/formats/xlsx_reader.h"
#include "core/formats/xlsx_writer.h"

#include <QLocale>
#include <QRegularExpression>
#include <QDate>
#include <QTime>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <limits>
#include <sqlite3.h>
#include <xlsxwriter.h>
#include <zip.h>

namespace tarvo {

namespace {

// Report progress every this many rows; each report may repaint the window.
constexpr int PROGRESS_EVERY = 200;

const QStringList EXCEL_TABLES = {
    QStringLiteral("items"),           QStringLiteral("warehouses"), QStringLiteral("locations"),
    QStringLiteral("documents"),       QStringLiteral("doc_lines"),  QStringLiteral("inventory_counts"),
    QStringLiteral("inventory_lines"),
};

enum class Conversion { AsRead, Real, SignedReal, Flag, Integer, DayDate, Timestamp };

Conversion conversion_for(const QString& column)
{
    static const QSet<QString> reals = {
        QStringLiteral("qty"),     QStringLiteral("unit_price"), QStringLiteral("unit_cost"),
        QStringLiteral("min_qty"), QStringLiteral("max_qty"),    QStringLiteral("qty_in"),
        QStringLiteral("qty_out"), QStringLiteral("system_qty"), QStringLiteral("counted_qty"),
    };
    static const QSet<QString> signed_reals = {QStringLiteral("variance_qty"), QStringLiteral("variance_value")};
    static const QSet<QString> flags = {QStringLiteral("pallet_flag"), QStringLiteral("bulk_flag"),
                                        QStringLiteral("mode_blind"), QStringLiteral("active")};
    static const QSet<QString> integers = {
        QStringLiteral("id"),     QStringLiteral("item_id"),  QStringLiteral("wh_id"),    QStringLiteral("loc_id"),
        QStringLiteral("doc_id"), QStringLiteral("count_id"), QStringLiteral("group_id"), QStringLiteral("wh_from"),
        QStringLiteral("wh_to"),  QStringLiteral("loc_from"), QStringLiteral("loc_to"),
    };
    if (reals.contains(column)) {
        return Conversion::Real;
    }
    if (signed_reals.contains(column)) {
        return Conversion::SignedReal;
    }
    if (flags.contains(column)) {
        return Conversion::Flag;
    }
    // Dates are stored in the text form the program itself writes for the column: days chosen in
    // the forms at midnight with a "T", moments stamped by the database with a blank.
    static const QSet<QString> days = {QStringLiteral("date"), QStringLiteral("date_in"), QStringLiteral("expiry_date"),
                                       QStringLiteral("date_start")};
    static const QSet<QString> timestamps = {QStringLiteral("created_at"), QStringLiteral("updated_at"),
                                             QStringLiteral("date_close")};
    if (integers.contains(column)) {
        return Conversion::Integer;
    }
    if (days.contains(column)) {
        return Conversion::DayDate;
    }
    if (timestamps.contains(column)) {
        return Conversion::Timestamp;
    }
    return Conversion::AsRead;
}

// How a cell read from a sheet is shown in an error text.
QString shown(const QVariant& value)
{
    if (value.type() == QVariant::Double) {
        return float_text(value.toDouble());
    }
    if (value.type() == QVariant::Bool) {
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    }
    return value.toString();
}

bool to_real(const QVariant& value, double& out)
{
    switch (static_cast<QMetaType::Type>(value.type())) {
    case QMetaType::Bool:
        out = value.toBool() ? 1.0 : 0.0;
        return true;
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Double:
        out = value.toDouble();
        return std::isfinite(out);
    case QMetaType::QString: {
        bool ok = false;
        out = value.toString().trimmed().toDouble(&ok);
        return ok && std::isfinite(out);
    }
    default:
        return false;
    }
}

bool to_integer(const QVariant& value, qlonglong& out)
{
    switch (static_cast<QMetaType::Type>(value.type())) {
    case QMetaType::Bool:
        out = value.toBool() ? 1 : 0;
        return true;
    case QMetaType::LongLong:
    case QMetaType::Int:
        out = value.toLongLong();
        return true;
    case QMetaType::Double: {
        const double d = std::trunc(value.toDouble());
        // 2^63 is the first value outside the range; every double below it converts exactly.
        if (!std::isfinite(d) || d >= 9223372036854775808.0 || d < -9223372036854775808.0) {
            return false;
        }
        out = static_cast<qlonglong>(d);
        return true;
    }
    case QMetaType::QString: {
        const QString text = value.toString().trimmed();
        int i = 0;
        if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
            ++i;
        }
        if (i == text.size()) {
            return false;
        }
        for (int j = i; j < text.size(); ++j) {
            if (text.at(j) < QLatin1Char('0') || text.at(j) > QLatin1Char('9')) {
                return false;
            }
        }
        bool ok = false;
        out = text.toLongLong(&ok);
        return ok;
    }
    default:
        return false;
    }
}

QVariant to_flag(const QVariant& value)
{
    switch (static_cast<QMetaType::Type>(value.type())) {
    case QMetaType::Bool:
        return qlonglong(value.toBool() ? 1 : 0);
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Double:
        return qlonglong(value.toDouble() != 0.0 ? 1 : 0);
    case QMetaType::QString: {
        const QString text = value.toString().toLower();
        const bool yes = text == QLatin1String("true") || text == QLatin1String("1") || text == QLatin1String("yes")
                         || text == QLatin1String("da");
        return qlonglong(yes ? 1 : 0);
    }
    default:
        return qlonglong(0);
    }
}

QString quoted(const QString& name)
{
    QString escaped = name;
    escaped.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

// One sheet column that supplies a table column.
struct Mapping {
    int sheet_column;
    QString sheet_name;
    QString table_column;
    Conversion conversion;
};

// A date read from a sheet (a date cell reads as "YYYY-MM-DD" or "YYYY-MM-DD HH:MM:SS") in the
// stored form of its column; any other value is kept as read.
QVariant stored_date_text(const QVariant& value, bool day_form)
{
    if (value.type() != QVariant::String) {
        return value;
    }
    const QString text = value.toString().trimmed();
    // Read without a time zone, so that no daylight-saving gap can reject a valid moment.
    const QDate day = fixed_layout_date(text.left(10), "yyyy-MM-dd");
    QTime time(0, 0);
    if (text.size() == 19 && (text.at(10) == QLatin1Char(' ') || text.at(10) == QLatin1Char('T'))) {
        time = fixed_layout_time(text.mid(11), "HH:mm:ss");
    } else if (text.size() != 10) {
        return value;
    }
    if (!day.isValid() || !time.isValid()) {
        return value;
    }
    return day.toString(Qt::ISODate) + (day_form ? QLatin1Char('T') : QLatin1Char(' ')) + time.toString(Qt::ISODate);
}

// A record's mapped value failed its conversion; carries the two error texts.
struct RowRejected {
    QStringList texts;
};

// The first text of a converted row that is longer than its column allows.
QString first_length_problem(const std::vector<const Mapping*>& ordered, const Params& values)
{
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

// When every row failed for the same reason, that reason on a line of its own (a read-only
// file, a full disk): the user then knows what to mend instead of only that nothing went in.
QString common_cause(const QStringList& errors)
{
    static const QRegularExpression row_prefix(QStringLiteral("^Row \\d+: "));
    QString cause;
    for (const QString& error : errors) {
        QString reason = error;
        reason.remove(row_prefix);
        if (cause.isNull()) {
            cause = reason;
        } else if (reason != cause) {
            return QString();
        }
    }
    return cause.isEmpty() ? QString() : QStringLiteral("\nEvery row: ") + cause;
}

QVariant convert(const Mapping& m, const QVariant& value, int row)
{
    if (!value.isValid()) {
        return QVariant();  // an empty cell is NULL in every column, before any conversion
    }
    const auto reject = [&](const char* what, const QString& offending) {
        const QString base =
            QStringLiteral("Row %1: Invalid %2 value in %3").arg(row).arg(QLatin1String(what), m.sheet_name);
        throw RowRejected{{base + QStringLiteral(" (") + offending + QLatin1Char(')'), base}};
    };
    switch (m.conversion) {
    case Conversion::Real:
    case Conversion::SignedReal: {
        double number = 0;
        if (!to_real(value, number)) {
            reject("numeric", shown(value));
        }
        if (m.conversion == Conversion::Real && number < 0) {
            reject("numeric", float_text(number));
        }
        return number;
    }
    case Conversion::Integer: {
        qlonglong number = 0;
        if (!to_integer(value, number)) {
            reject("integer", shown(value));
        }
        return number;
    }
    case Conversion::Flag:
        return to_flag(value);
    case Conversion::DayDate:
    case Conversion::Timestamp:
        return stored_date_text(value, m.conversion == Conversion::DayDate);
    case Conversion::AsRead:
        break;
    }
    return value;
}

[[noreturn]] void fail(const QString& prefix, const QString& reason)
{
    throw DatabaseError(prefix + reason);
}

const QString EXPORT_FAILED = QStringLiteral("Export failed: ");
const QString IMPORT_FAILED = QStringLiteral("Import failed: ");
const QString TRANSACTION_FAILED = QStringLiteral("Import failed: Import transaction failed: ");

}  // namespace

const QStringList& excel_tables()
{
    return EXCEL_TABLES;
}

const SpreadsheetSupport& spreadsheet_support()
{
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
            QString whole = digits.left(exponent + 1);
            whole = whole.leftJustified(exponent + 1, QLatin1Char('0'));
            QString fraction = digits.mid(exponent + 1);
            text = whole + QLatin1Char('.') + (fraction.isEmpty() ? QStringLiteral("0") : fraction);
        } else {
            text = QStringLiteral("0.") + QString(-exponent - 1, QLatin1Char('0')) + digits;
        }
    } else {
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

QStringList ExcelImportExport::table_columns(const QString& table)
{
    if (!EXCEL_TABLES.contains(table)) {
        throw DatabaseError(QStringLiteral("Unknown table: %1").arg(table));
    }
    QStringList columns;
    // The name comes from the fixed list above.
    for (const Row& row : db_.execute_query(QStringLiteral("PRAGMA table_info(%1)").arg(quoted(table)))) {
        columns << row.text(QStringLiteral("name"));
    }
    return columns;
}

QString ExcelImportExport::export_to_excel(const QString& table, const QString& path, const ExcelProgress& progress,
                                           qint64* rows_written)
{
    if (!spreadsheet_support().available) {
        fail(EXPORT_FAILED, spreadsheet_support().reason);
    }
    try {
        const QStringList columns = table_columns(table);
        const Rows count = db_.execute_query(QStringLiteral("SELECT COUNT(*) FROM %1").arg(quoted(table)));
        const qint64 total = count.empty() ? 0 : count.front().value(0).toLongLong();
        QStringList select;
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
            progress(total, total);
        }
        if (rows_written != nullptr) {
            *rows_written = done;
        }
        return path;
    } catch (const Error& e) {
        fail(EXPORT_FAILED, e.message());
    }
}

namespace {

// Every location under the code that would change warehouse must be free to do so.
void refuse_location_moves(Database& db, const QVariant& code, qint64 wh_id)
{
    const Rows found = db.execute_query(QStringLiteral("SELECT id FROM locations WHERE code = ?"), {code});
    for (const Row& row : found) {
        const QString problem = location_move_problem(db, row.integer(QStringLiteral("id")), wh_id);
        if (!problem.isEmpty()) {
            throw DatabaseError(problem);
        }
    }
}

}  // namespace

ImportResult ExcelImportExport::import_from_excel(const QString& table, const QString& path, bool update_existing,
                                                  const ExcelProgress& progress)
{
    if (!spreadsheet_support().available) {
        fail(IMPORT_FAILED, spreadsheet_support().reason);
    }
    XlsxTable sheet;
    QStringList columns;
    try {
        sheet = read_xlsx(path, XlsxReadLimits(), [&](int rows) {
            if (progress) {
                progress(rows, 0);
            }
        });
        if (sheet.records.empty()) {
            throw DatabaseError(QStringLiteral("Excel file is empty"));
        }
        columns = table_columns(table);
    } catch (const Error& e) {
        fail(IMPORT_FAILED, e.message());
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
        mappings.erase(std::remove_if(mappings.begin(), mappings.end(),
                                      [&](const Mapping& m) { return m.table_column == target; }),
                       mappings.end());
        mappings.push_back(Mapping{i, name, target, conversion_for(target)});
    }

    QStringList missing;
    for (const QString& column : required_columns(columns)) {
        const bool mapped =
            std::any_of(mappings.begin(), mappings.end(), [&](const Mapping& m) { return m.table_column == column; });
        if (!mapped) {
            missing << column;
        }
    }
    if (!missing.isEmpty()) {
        fail(IMPORT_FAILED, QStringLiteral("Missing required columns: ") + missing.join(QStringLiteral(", ")));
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
    int code_index = -1;
    int moved_wh_index = -1;  // a location row's warehouse: moving it is checked like the dialog's
    for (std::size_t i = 0; i < ordered.size(); ++i) {
        insert_columns << quoted(ordered[i]->table_column);
        placeholders << QStringLiteral("?");
        if (ordered[i]->table_column != QLatin1String("id")) {
            assignments << quoted(ordered[i]->table_column) + QStringLiteral(" = ?");
        }
        if (ordered[i]->table_column == QLatin1String("code")) {
            code_index = static_cast<int>(i);
        }
        if (table == QLatin1String("locations") && ordered[i]->table_column == QLatin1String("wh_id")) {
            moved_wh_index = static_cast<int>(i);
        }
    }
    const QString insert_sql =
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(quoted(table), insert_columns.join(QStringLiteral(", ")), placeholders.join(QStringLiteral(", ")));
    const QString find_sql = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE code = ?").arg(quoted(table));
    const QString update_sql =
        QStringLiteral("UPDATE %1 SET %2 WHERE code = ?").arg(quoted(table), assignments.join(QStringLiteral(", ")));
    const bool by_code = update_existing && code_index >= 0;

    ImportResult result;
    const qint64 total = static_cast<qint64>(sheet.records.size());
    const bool master_table =
        table == QLatin1String("items") || table == QLatin1String("warehouses") || table == QLatin1String("locations");
    try {
        TransactionGuard transaction(db_);
        qint64 done = 0;
        for (const XlsxRecord& record : sheet.records) {
            if (progress && done % PROGRESS_EVERY == 0) {
                progress(done, total);
            }
            ++done;
            Params values;
            try {
                // Converted in sheet order, so the first bad cell of the row is the one reported.
                QVector<QVariant> converted(static_cast<int>(ordered.size()));
                for (const Mapping& m : mappings) {
                    const auto at = std::find(ordered.begin(), ordered.end(), &m) - ordered.begin();
                    converted[static_cast<int>(at)] = convert(m, record.cells.value(m.sheet_column), record.row_number);
                }
                for (const QVariant& v : converted) {
                    values << v;
                }
            } catch (const RowRejected& rejected) {
                result.errors << rejected.texts;
                continue;
            }
            if (master_table) {
                const QString problem = first_length_problem(ordered, values);
                if (!problem.isEmpty()) {
                    result.errors << QStringLiteral("Row %1: %2").arg(record.row_number).arg(problem);
                    continue;
                }
            }
            try {
                if (by_code) {
                    const QVariant code = values.at(code_index);
                    const Rows found = db_.execute_query(find_sql, {code});
                    if (!found.empty() && found.front().value(0).toLongLong() > 0) {
                        if (moved_wh_index >= 0) {
                            refuse_location_moves(db_, code, values.at(moved_wh_index).toLongLong());
                        }
                        Params update_values;
                        for (std::size_t i = 0; i < ordered.size(); ++i) {
                            if (ordered[i]->table_column != QLatin1String("id")) {
                                update_values << values.at(static_cast<int>(i));
                            }
                        }
                        update_values << code;
                        db_.execute_query(update_sql, update_values);
                        ++result.updated;
                        continue;
                    }
                }
                db_.execute_query(insert_sql, values);
                ++result.added;
            } catch (const DatabaseError& e) {
                // A refused statement undoes only itself; a lost transaction ends the import.
                if (db_.connection() == nullptr || sqlite3_get_autocommit(db_.connection()) != 0) {
                    throw;
                }
                result.errors << QStringLiteral("Row %1: %2").arg(record.row_number).arg(e.message());
            }
        }
        if (result.added + result.updated == 0) {
            transaction.rollback();
            throw DatabaseError(QStringLiteral("All rows failed to import. Transaction rolled back.")
                                + common_cause(result.errors));
        }
        transaction.commit();
    } catch (const DatabaseError& e) {
        fail(TRANSACTION_FAILED, e.message());
    }
    if (progress) {
        progress(total, total);
    }
    return result;
}

QString import_summary(const ImportResult& result, const Localization& l10n)
{
    constexpr int SHOWN_ERRORS = 10;
    QString text = l10n.get(QStringLiteral("xlsx_import_done")) + QLatin1Char('\n');
    text += l10n.get(QStringLiteral("xlsx_added_rows")).arg(result.added) + QLatin1Char('\n');
    text += l10n.get(QStringLiteral("xlsx_updated_rows")).arg(result.updated) + QLatin1Char('\n');
    if (!result.errors.isEmpty()) {
        text += QLatin1Char('\n') + l10n.get(QStringLiteral("xlsx_row_errors")).arg(result.errors.size())
                + QLatin1Char('\n');
        text += result.errors.mid(0, SHOWN_ERRORS).join(QLatin1Char('\n'));
        if (result.errors.size() > SHOWN_ERRORS) {
            text += QLatin1Char('\n')
                    + l10n.get(QStringLiteral("xlsx_more_errors")).arg(result.errors.size() - SHOWN_ERRORS);
        }
    }
    return text;
}

const QStringList& current_stock_export_columns()
{
    static const QStringList columns = {
        QStringLiteral("item_id"),      QStringLiteral("item_code"), QStringLiteral("item_name"),
        QStringLiteral("wh_id"),        QStringLiteral("wh_name"),   QStringLiteral("loc_id"),
        QStringLiteral("loc_code"),     QStringLiteral("lot"),       QStringLiteral("qty"),
        QStringLiteral("avg_cost"),     QStringLiteral("currency"),  QStringLiteral("first_date_in"),
        QStringLiteral("last_date_in"),
    };
    return columns;
}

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
            const bool number = value.type() == QVariant::Double || value.type() == QVariant::LongLong;
            if (column == QLatin1String("qty") && number) {
                values << xlsx_number(value.toDouble(), XLSX_QUANTITY_FORMAT);
            } else if (column == QLatin1String("avg_cost") && number) {
                values << xlsx_number(value.toDouble(), XLSX_MONEY_FORMAT);
            } else if (column.endsWith(QLatin1String("date_in"))) {
                values << stored_date_cell(value);
            } else {
                values << value;
            }
        }
        writer.add_row(values);
        if (progress && ++done % PROGRESS_EVERY == 0) {
            progress(done, total);
        }
    }
    writer.finish();
    return static_cast<int>(rows.size());
}

}  // namespace tarvo
