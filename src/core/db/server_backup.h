#pragma once
// A server database's backups: its content written into a new file of the program's own format,
// so that a backup opens on any desktop and restores into a file or a server alike.

#include "core/storage/content_copy.h"

#include <QString>

namespace tarvo {

class StorageConnection;

// Writes the content of `from` (one consistent state of it) into a new database file at `path`:
// the file is made with the program's schema in a temporary file beside `path`, filled, flushed
// and renamed over `path` in one step, so `path` is the complete copy or as it was. Throws
// DatabaseError; cancelled (ErrorKind::Interrupted), nothing is left behind.
void write_content_file(StorageConnection& from, const QString& path, const RowProgress& progress = {},
                        const CopyCancelled& cancelled = {});

// The same from the database at `location`, on a connection of its own.
void write_content_file(const QString& location, const QString& path, const RowProgress& progress = {},
                        const CopyCancelled& cancelled = {});

}  // namespace tarvo
