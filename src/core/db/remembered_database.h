#pragma once
// The database the window opens when it is started without --db: a server the user connected to
// from the settings, else the program's own file. Kept in a small file beside that database
// file (so a copy of the program on a USB stick keeps its own), never with a password.

#include <QString>

namespace tarvo {

// Where the choice is kept: "tarvo_ims_connection.ini" beside DB_PATH().
QString remembered_database_store();

// The remembered server location; empty when the program's own file is to be opened (also when
// nothing was remembered or the store cannot be read).
QString remembered_database(const QString& store = remembered_database_store());

// Remembers a server location without its password; an empty text (or a file path) forgets it,
// so the program's own file opens again. Returns what was remembered. Throws DatabaseError when
// the store cannot be written.
QString remember_database(const QString& location, const QString& store = remembered_database_store());

// What the window opens: `given` (from --db) when not empty, else the remembered server, else
// `own_file`.
QString database_to_open(const QString& given, const QString& own_file,
                         const QString& store = remembered_database_store());

}  // namespace tarvo
