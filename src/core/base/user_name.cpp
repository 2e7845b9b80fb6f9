/*
 * Finds a login name from the environment, else on Unix from the account of the effective user id,
 * else falls back to a fixed word.
 */
#include "core/base/user_name.h"

#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <unistd.h>
#endif

namespace tarvo {

QString current_user_name()
{
    for (const char* variable : {"USER", "USERNAME", "LOGNAME"}) {
        // Trimmed, so a variable holding only blanks counts as unset and the next one is tried.
        const QString name = qEnvironmentVariable(variable).trimmed();
        if (!name.isEmpty()) {
            return name;
        }
    }
#ifdef Q_OS_UNIX
    // getpwuid gives null for a user id without an account entry; such a process ends up as
    // SYSTEM.
    if (const passwd* account = getpwuid(geteuid()); account != nullptr && account->pw_name != nullptr) {
        return QString::fromLocal8Bit(account->pw_name);
    }
#endif
    return QStringLiteral("SYSTEM");
}

}  // namespace tarvo
