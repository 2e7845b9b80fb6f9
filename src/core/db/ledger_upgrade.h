#pragma once
// The one-time mending of files written by earlier versions, so that their ledger reads as the
// current one writes it: no lot stored as NULL (not '' or 'None'), dates in one text form, and
// moved stock carrying the receipt date of the stock it came from. A copy of the file is taken
// before anything is changed.

#include <QString>

namespace tarvo {

class Database;

// The form of the ledger this version writes (PRAGMA user_version).
constexpr int LEDGER_FORM_VERSION = 2;

// True when the file holds a ledger of an earlier form. Reads only.
bool ledger_needs_mending(Database& db);

// Writes a consistent copy of the whole file beside it, named after it with ".pre-upgrade"
// (and a time stamp when that name is taken), and returns its path. Outside any transaction.
QString copy_before_upgrade(Database& db);

// Mends the ledger inside the caller's transaction (see above) and marks the file current.
void mend_ledger(Database& db);

// Marks a file as holding the current form (a new file, or one just mended).
void mark_ledger_current(Database& db);

// The one text form of the dates the program writes: "YYYY-MM-DDTHH:MM:SS". A date stored as
// "YYYY-MM-DD HH:MM:SS" (SQLite's clock) comes back in that form; any other text unchanged.
QString canonical_date_text(const QString& stored);

}  // namespace tarvo
