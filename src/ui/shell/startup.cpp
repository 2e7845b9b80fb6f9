#include "ui/shell/startup.h"

#include "core/db/database.h"
#include "ui/shell/main_window.h"
#include "ui/widgets/prompts.h"

#include <QDir>
#include <cstdio>

std::unique_ptr<MainWindow> open_main_window(const QString& db_path)
{
    try {
        return std::make_unique<MainWindow>(db_path);
    } catch (const tarvo::DatabaseError& error) {
        const QString shown_path = QDir::toNativeSeparators(db_path);
        std::fprintf(stderr, "Cannot open database %s: %s\n", qPrintable(shown_path), qPrintable(error.message()));
        std::fflush(stderr);
        prompts::critical(
            nullptr, QStringLiteral("Greška"),
            QStringLiteral("Baza podataka se ne može otvoriti:\n%1\n\n%2").arg(shown_path, error.message()));
        return nullptr;
    }
}
