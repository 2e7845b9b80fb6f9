#pragma once
// Database files with the faults the start-up checks look for.

#include <QString>

class TempDatabase;

// Removes the item of a stock layer while foreign keys are off; returns the layer's id.
qint64 make_orphan_stock_layer(TempDatabase& t);

// Makes an index disagree with its table, so that SQLite's integrity check fails. Call on a
// file that no connection has open, or reopen afterwards.
void break_an_index(const QString& path);
