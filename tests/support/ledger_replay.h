#pragma once
// The oracle of the ledger: posting a file's documents afresh, in their order, into an empty
// file with the same master data, and a canonical text of what a ledger holds (layers,
// consumption records and lines, without ids) to compare two files by.

#include "core/db/database.h"

#include <QStringList>

// Copies items, warehouses and locations (same ids) from `from` into the empty `to`, then posts
// every ENTRY, EXIT and TRANSFER of `from` in id order, with its number, date, note, lines and
// cost method, through the program's posting functions. Throws what posting throws.
void replay_documents(tarvo::Database& from, tarvo::Database& to);

// Sorted lines of text: every layer (its creating document's number, place, quantities, cost,
// currency, receipt date), every consumption record (the consuming document and row, the layer
// as above, the quantity) and every document line (number, row, item, places, lot, quantity,
// price, currency). Numbers to 6 decimals.
QStringList ledger_snapshot(tarvo::Database& db);
