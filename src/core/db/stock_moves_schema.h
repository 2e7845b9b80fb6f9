#pragma once
// When each item last moved in each warehouse, kept by the database itself: the latest receipt
// and the latest issue of every pair of item and warehouse, as moments (Julian days), in the
// table stock_pair_moves. Triggers on the layers and their consumption records keep it, so every
// way of posting, reversing or deleting keeps it true without code of its own:
//   - a new layer raises its pair's receipt, a new consumption record its pair's issue (the date
//     of the consuming line's document);
//   - a deleted layer or consumption record, or a layer whose date or pair changes, only marks its
//     pair stale (cheap, also for deletions of whole lists); readers reckon a stale pair from its
//     layers and consumption records, and each document posted settles a few of them.

namespace tarvo {

class Database;

// Creates the table and its triggers, filling it from the layers and consumption records when it
// is new. Best effort: a file that refuses keeps working without.
void create_stock_moves(Database& db);

// Empties the table: a bulk delete does this first, so that its triggers find nothing to mark,
// and refills it afterwards from what is left. Both run in the caller's transaction.
void clear_stock_moves(Database& db);
void refill_stock_moves(Database& db);

}  // namespace tarvo
