#pragma once
// What the program shows and keeps of a server's location (a libpq URI): never its password,
// which belongs in the user's .pgpass file, and the database's name for the names of files.

#include <QString>

namespace tarvo {

// The URI without a password, in its user part (user:secret@) or as a parameter (password=…);
// a file path as it is.
QString location_without_password(const QString& location);

// True when the URI carries a password.
bool location_has_password(const QString& location);

// The server database's name as a file name may carry it ("tarvo" for postgresql://host/tarvo);
// "server" when the URI names none.
QString server_database_name(const QString& location);

// How a location is shown to the user: a file with the system's separators, a server without
// its password.
QString shown_location(const QString& location);

}  // namespace tarvo
