#pragma once
// Who is at this computer: the login name the change log and new documents are signed with.

#include <QString>

namespace tarvo {

// The login name of the user running the program (USER, else USERNAME, else the account of the
// process); "SYSTEM" only when none of them can be read.
QString current_user_name();

}  // namespace tarvo
