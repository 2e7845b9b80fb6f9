#pragma once
// How numbers look on screen and in exported sheets. These formats do not follow the language.

#include <QDate>
#include <QString>
#include <QTime>

namespace tarvo {

// Rounds half away from zero on the value's decimal digits, not on its binary approximation:
// 1.5 × 0.15 is stored as 0.22499999999999998 but is 0.225, which rounds to 0.23. The decimal
// value is the nearest one of 15 significant digits, the most a double always holds exactly.
double round_decimal(double value, int decimals);
// The same value written with exactly `decimals` decimals, no grouping ("0.23", "-1.50").
QString decimal_text(double value, int decimals);

// Quantities: two decimals, no grouping (1234.50).
QString format_quantity(double value);
// Money: two decimals, commas between thousands (1,234.50).
QString format_money(double value);
// Money in the key figures: no decimals, commas between thousands (1,235).
QString format_money_whole(double value);
// Percentages: one decimal and a percent sign (12.5%).
QString format_percent(double value);
// Signed differences: two decimals, no grouping, always with a sign (+1.50, -2.00).
QString format_signed(double value);

// Whole days (rounded down) from an ISO 8601 date-time text to the current local date-time;
// 0 when the text is empty or cannot be read. A stored "YYYY-MM-DD HH:MM:SS" is read as it
// stands, without a time zone.
int whole_days_since(const QString& iso_date_time);

// A date or time written exactly in a fixed layout of yyyy, MM, dd, HH, mm, ss and literal
// characters ("yyyy-MM-dd", "dd.MM.yyyy", "HH:mm:ss"), ASCII digits only; invalid otherwise.
// Unlike Qt's format parser, these never consult the time-zone files, which made reading
// many cells slow.
QDate fixed_layout_date(const QString& text, const char* layout);
QTime fixed_layout_time(const QString& text, const char* layout);

}  // namespace tarvo
