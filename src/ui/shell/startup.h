#pragma once
// Opening the main window at start, with the one failure the user must hear about: a database
// file that cannot be opened or created.

#include <QString>
#include <memory>

class MainWindow;

// The main window on the database at db_path, or nullptr after one critical box that names the
// file and ends with SQLite's reason. The file is left as it was.
// A remembered server that does not open is named in a box, and `fallback` (the own file) opens
// instead, when given.
std::unique_ptr<MainWindow> open_main_window(const QString& db_path, const QString& fallback = QString());
