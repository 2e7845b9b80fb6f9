#pragma once
// Opens a saved PDF in the system's viewer, from which the user prints. Tests install a handler
// that records the paths instead of starting a viewer.

#include <QString>
#include <functional>

namespace tarvo {
class Database;
}

namespace pdf_viewer {

// Replaces the real viewer (an empty function restores it).
void set_handler(std::function<void(const QString& path)> handler);

void open(const QString& path);

// Whether the user chose to have saved PDFs opened (a setting; off when missing or unreadable).
bool open_after_saving(tarvo::Database& db);
void set_open_after_saving(tarvo::Database& db, bool open);

// Opens the file when the user chose so.
void open_if_chosen(tarvo::Database& db, const QString& path);

}  // namespace pdf_viewer
