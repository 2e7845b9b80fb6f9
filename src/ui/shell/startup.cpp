/*
 * Opens the main window and turns a DatabaseError into a message box, followed by one try with the
 * fallback file or a null result.
 */
#include "ui/shell/startup.h"

#include "core/base/localization.h"
#include "core/db/database.h"
#include "core/storage/server_location.h"
#include "ui/shell/main_window.h"
#include "ui/widgets/prompts.h"

#include <QDir>
#include <cstdio>

std::unique_ptr<MainWindow> open_main_window(const QString& db_path, const QString& fallback)
{
    try {
        return std::make_unique<MainWindow>(db_path);
    } catch (const tarvo::DatabaseError& error) {
        const QString shown_path = tarvo::shown_location(db_path);
        std::fprintf(stderr, "Cannot open database %s: %s\n", qPrintable(shown_path), qPrintable(error.message()));
        std::fflush(stderr);
        // The chosen language is stored in the file that would not open: the default language speaks.
        const tarvo::Localization l10n;
        if (!fallback.isEmpty()) {
            // The two-argument arg fills both places in one pass, so a percent sign and digit in
            // the path are not taken for a marker.
            prompts::warning(nullptr, l10n.get(QStringLiteral("warning")),
                             l10n.get(QStringLiteral("server_remembered_failed")).arg(shown_path, error.message()));
            // No fallback is passed on, so a second failure ends in the critical box and the
            // recursion stops there.
            return open_main_window(fallback);
        }
        prompts::critical(nullptr, l10n.get(QStringLiteral("error")),
                          l10n.get(QStringLiteral("shell_database_open_failed")).arg(shown_path, error.message()));
        return nullptr;
    }
}
