#pragma once
// What the count view and its dialogs say when the database refuses a change: the engine's own
// words ("FOREIGN KEY constraint failed") mean nothing to a stock-taker.

#include <QString>

namespace tarvo {
class DatabaseError;
class Localization;
enum class Right;
}  // namespace tarvo

// In the language of `l10n`, chosen by the failure's kind; the program's own refusals keep
// their words, and a refusal of the server says that the user lacks `right`.
QString count_failure_text(const tarvo::DatabaseError& error, tarvo::Right right, const tarvo::Localization& l10n);
