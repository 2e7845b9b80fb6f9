#pragma once
// Where the program keeps its database by default. Beside the executable when that folder can
// be written and the program is not installed (a build run from its folder, a copy on a USB
// stick); otherwise in the user's data folder (~/.local/share/tarvo-ims/). DB_PATH() follows
// this rule.

#include <QString>

namespace tarvo {

// The desktop entry an installation puts beside the programs (share/applications/...).
inline const QString APP_ID = QStringLiteral("rs.tarvo.ims");

// The rule for a given executable folder and user data folder (made when chosen).
QString default_db_path(const QString& app_dir, const QString& user_data_dir);
// The user data folder of both programs.
QString user_data_dir();

}  // namespace tarvo
