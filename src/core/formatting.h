#pragma once
// How numbers look on screen and in exported sheets. These formats do not follow the language.

#include <QString>

namespace tarvo {

// Quantities: two decimals, no grouping (1234.50).
QString format_quantity(double value);
// Money: two decimals, commas between thousands (1,234.50).
QString format_money(double value);
// Money in the key figures: no decimals, commas between thousands (1,235).
QString format_money_whole(double value);
// Percentages: one decimal and a percent sign (12.5%).
QString format_percent(double value);

}  // namespace tarvo
