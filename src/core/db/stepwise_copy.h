#pragma once
// A consistent copy of a live database file taken through SQLite's backup interface a few pages
// at a time: the live file is locked only inside each step (a few milliseconds), so another
// connection waits at most for one step, and a write between steps makes the copy start again.

#include <QString>
#include <atomic>

namespace tarvo {

// Copies the database at live_path into copy_path (an absent or empty file, or a database whose
// content is replaced). Returns an empty text when the copy is complete, the engine's message
// otherwise; also empty when `cancel` was set (the copy is then incomplete). Never throws; safe
// in a thread of its own (it opens its own connections).
QString copy_database_in_steps(const QString& live_path, const QString& copy_path,
                               const std::atomic<bool>* cancel = nullptr);

}  // namespace tarvo
