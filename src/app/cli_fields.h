#pragma once
// Fields of the tab-separated outputs: plain numbers, and texts kept on one line.

#include <QString>
#include <QVariant>

// Plain decimals without exponent or grouping, at most six decimals, no trailing zeros, so that
// the sums of two-decimal quantities read as typed (3, not 2.9999999999999996).
QString plain_number(double value);

// One field: NULL is empty, a real a plain number; tabs and line breaks inside a text become
// blanks so that every row stays one line of fields.
QString field_text(const QVariant& value);
