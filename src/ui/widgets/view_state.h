#pragma once
// Remembers how the user arranged the window: its size and place, every named splitter and
// every named table's column widths and order. Kept in the database's settings table, so that
// each database file opens the way it was left.

#include <QString>

class QWidget;

namespace tarvo {
class Database;
}

namespace view_state {

// Stores the geometry of window and the state of each splitter and table header under it that
// has an object name. Failures are written to the console; nothing is shown.
void save(tarvo::Database& db, QWidget* window);

// Puts back what save() stored; a missing or unreadable value leaves that widget as built.
// Returns true when the window's own geometry was restored.
bool restore(tarvo::Database& db, QWidget* window);

// Settings keys, for tests.
QString window_key();
QString splitter_key(const QString& object_name);
QString columns_key(const QString& object_name);

}  // namespace view_state
