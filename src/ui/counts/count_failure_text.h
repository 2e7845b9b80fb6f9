#pragma once
// What the count view and its dialogs say when the database refuses a change: the engine's own
// words ("FOREIGN KEY constraint failed") mean nothing to a stock-taker.

#include <QString>

namespace tarvo {
class DatabaseError;
}

QString count_failure_text(const tarvo::DatabaseError& error);
