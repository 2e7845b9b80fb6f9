#pragma once
// The start-up checks run on a copy of the file, so that a long check never holds a lock on
// the live file: the copy is taken through SQLite's backup interface a few pages at a time
// (another connection waits at most for one such step), and both checks then read the copy. A
// server database's content is written into a new file of the program's format instead.

#include <QString>
#include <QStringList>
#include <atomic>
#include <optional>
#include <utility>

namespace tarvo {

struct IntegrityReport {
    std::pair<bool, QString> file;      // as check_database_integrity returns it
    std::pair<bool, QStringList> keys;  // as check_foreign_keys returns it
    // The change log's chain of hashes: true when whole, else the entries that break it.
    std::pair<bool, QStringList> log{true, {}};

    bool passed() const { return file.first && keys.first && log.first; }
};

// Copies the database at live_path to copy_path (replaced if it exists) and checks the copy.
// A copy that cannot be made is reported as both checks failing with the engine's message.
// Returns nothing when `cancel` was set before the end. Never throws; safe to run in a thread
// of its own (it opens its own connections).
std::optional<IntegrityReport> check_copy_of(const QString& live_path, const QString& copy_path,
                                             const std::atomic<bool>* cancel = nullptr);

}  // namespace tarvo
