#include "core/reports/aging_export.h"

#include "core/reports/aging_table_texts.h"
#include "core/formats/xlsx_cells.h"
#include "core/formats/xlsx_writer.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace tarvo {

namespace {

const QString VALUE_HEADER = QStringLiteral("Vrednost");
const QString PERCENT_HEADER = QStringLiteral("Procenat");
const QString CURRENCY_HEADER = QStringLiteral("Valuta");
// How the view lists the currencies of one cell ("1,000.00 RSD · 100.00 EUR").
const QString CURRENCY_SEPARATOR = QStringLiteral(" · ");

// Figures go out as numbers and days as dates, formatted as the view shows them, so that the
// workbook can be summed and sorted.
ColumnKind column_kind(const QString& header)
{
    static const QStringList numbers{QStringLiteral("Količina"),
                                     QStringLiteral("Cena"),
                                     VALUE_HEADER,
                                     PERCENT_HEADER,
                                     QStringLiteral("Dana staro"),
                                     QStringLiteral("Dana bez kretanja")};
    static const QStringList dates{QStringLiteral("Datum ulaza"), QStringLiteral("Poslednji ulaz"),
                                   QStringLiteral("Poslednji izlaz"), QStringLiteral("Rok trajanja")};
    if (numbers.contains(header)) {
        return ColumnKind::Number;
    }
    return dates.contains(header) ? ColumnKind::Date : ColumnKind::Text;
}

// A value or share column; the summary's share column is headed "Procenat (po valuti)".
bool is_money_column(const QString& header)
{
    return header == VALUE_HEADER || header.startsWith(PERCENT_HEADER);
}

// The parts of a money cell by currency. A part without a currency belongs to `bare_currency`
// (the row's "Valuta", or the one currency of the row's value); empty when that is unknown too.
QHash<QString, QString> parts_by_currency(const QString& text, const QString& bare_currency)
{
    static const QRegularExpression with_currency(QStringLiteral("^(.*\\S) ([A-Z]{3})$"));
    QHash<QString, QString> parts;
    for (const QString& part : text.split(CURRENCY_SEPARATOR, Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch m = with_currency.match(part.trimmed());
        if (m.hasMatch()) {
            parts.insert(m.captured(2), m.captured(1));
        } else {
            parts.insert(bare_currency, part.trimmed());
        }
    }
    return parts;
}

// A shown table with its money laid out for summing: one value column (and, in the summary, one
// share column) per currency, headed "Vrednost RSD", the system currency first and the others
// in alphabetical order, so that a column sums to one currency's total and no two currencies are
// ever added. A table whose money names no currency keeps its columns.
class CurrencyColumns {
public:
    CurrencyColumns(const ShownTable& table, const QString& system_currency, bool zero_when_absent)
        : table_(table), zero_when_absent_(zero_when_absent)
    {
        currency_column_ = table.header.indexOf(CURRENCY_HEADER);
        value_column_ = table.header.indexOf(VALUE_HEADER);
        QSet<QString> seen;
        for (int r = 0; r < table.row_count; ++r) {
            for (int c = 0; c < table.header.size(); ++c) {
                if (is_money_column(table.header.at(c))) {
                    const auto parts = split(r, c);
                    for (auto it = parts.cbegin(); it != parts.cend(); ++it) {
                        if (!it.key().isEmpty()) {
                            seen.insert(it.key());
                        }
                    }
                }
            }
        }
        currencies_ = seen.values();
        std::sort(currencies_.begin(), currencies_.end(), [&system_currency](const QString& a, const QString& b) {
            return std::make_pair(a != system_currency, a) < std::make_pair(b != system_currency, b);
        });
        for (int c = 0; c < table.header.size(); ++c) {
            const QString& name = table.header.at(c);
            if (!is_money_column(name) || currencies_.isEmpty()) {
                columns_.push_back({c, QString()});
                header_ << name;
                continue;
            }
            for (const QString& currency : currencies_) {
                columns_.push_back({c, currency});
                header_ << (name == VALUE_HEADER ? VALUE_HEADER : PERCENT_HEADER) + QLatin1Char(' ') + currency;
            }
        }
    }

    const QStringList& header() const { return header_; }

    QVariantList row(int r) const
    {
        QVariantList values;
        for (const Column& column : columns_) {
            const QString& name = table_.header.at(column.source);
            const ColumnKind kind =
                column_kind(is_money_column(name) ? (name == VALUE_HEADER ? name : PERCENT_HEADER) : name);
            if (column.currency.isEmpty()) {
                values << shown_cell(table_.cell(r, column.source), kind);
                continue;
            }
            const auto parts = split(r, column.source);
            QString text = parts.value(column.currency);
            if (text.isEmpty()) {
                // A bucket without stock in a currency holds 0 of it; a list row holds another currency.
                const QString bare = parts.value(QString());
                const QString zero = name == VALUE_HEADER ? QStringLiteral("0.00") : QStringLiteral("0.0%");
                text = zero_when_absent_ ? (bare.isEmpty() ? zero : bare) : QString();
            }
            values << shown_cell(text, kind);
        }
        return values;
    }

private:
    struct Column {
        int source = 0;
        QString currency;  // empty: the column as shown
    };

    QHash<QString, QString> split(int r, int c) const
    {
        QString bare;
        if (currency_column_ >= 0) {
            bare = table_.cell(r, currency_column_).trimmed();
        } else if (c != value_column_ && value_column_ >= 0) {
            const auto values = parts_by_currency(table_.cell(r, value_column_), QString());
            if (values.size() == 1) {
                bare = values.cbegin().key();
            }
        }
        return parts_by_currency(table_.cell(r, c), bare);
    }

    const ShownTable& table_;
    bool zero_when_absent_;
    int currency_column_ = -1;
    int value_column_ = -1;
    QStringList currencies_;
    std::vector<Column> columns_;
    QStringList header_;
};

}  // namespace

void write_aging_workbook(const QString& path, const ShownTable& summary, const ShownTable& detail,
                          const ShownTable& dead_stock, const QString& system_currency,
                          const std::function<void(int, int)>& progress)
{
    const std::pair<const QString*, const ShownTable*> sheets[] = {
        {&AGING_SUMMARY_SHEET, &summary}, {&AGING_DETAIL_SHEET, &detail}, {&AGING_DEAD_STOCK_SHEET, &dead_stock}};
    int total = 0;
    for (const auto& sheet : sheets) {
        total += sheet.second->row_count;
    }

    XlsxWriter writer(path);
    int done = 0;
    for (const auto& [name, table] : sheets) {
        if (table->row_count <= 0) {
            continue;
        }
        const CurrencyColumns columns(*table, system_currency, table == &summary);
        writer.add_sheet(*name, columns.header());
        for (int r = 0; r < table->row_count; ++r) {
            writer.add_row(columns.row(r));
            if (progress && (++done % 1000 == 0)) {
                progress(done, total);
            }
        }
    }
    writer.finish();
    if (progress) {
        progress(total, total);
    }
}

void write_aging_report(Database& db, qint64 wh_id, const QString& path)
{
    const AgingReport report = compute_aging_report(db, wh_id);
    const std::vector<AgingSummaryRow> summary_rows = report.summary();
    const std::vector<DeadStockRow> dead_rows = get_dead_stock(db, wh_id);
    const auto count = [](const auto& rows) { return static_cast<int>(rows.size()); };
    const ShownTable summary{aging_summary_headers(), count(summary_rows), [&summary_rows](int row, int column) {
                                 return aging_summary_cells(summary_rows[static_cast<size_t>(row)]).value(column);
                             }};
    const ShownTable detail{aging_detail_headers(), count(report.details), [&report](int row, int column) {
                                return aging_detail_cell(report.details[static_cast<size_t>(row)], column);
                            }};
    const ShownTable dead{dead_stock_headers(), count(dead_rows), [&dead_rows](int row, int column) {
                              return dead_stock_cell(dead_rows[static_cast<size_t>(row)], column);
                          }};
    write_aging_workbook(path, summary, detail, dead, report.system_currency);
}

}  // namespace tarvo
