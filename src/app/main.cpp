// The tarvo-ims executable: the application object, the main window, the event loop.

#include "core/base/config.h"
#include "core/db/remembered_database.h"
#include "ui/shell/main_window.h"
#include "ui/shell/startup.h"

#include <QApplication>
#include <QStyleFactory>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Without a display Qt would abort with a platform-plugin error; say what to do instead.
bool display_available(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0) {
            return true;
        }
    }
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform != nullptr && *platform != '\0') {
        return true;
    }
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (display != nullptr && *display != '\0') || (wayland != nullptr && *wayland != '\0');
}

}  // namespace

int main(int argc, char** argv)
{
    if (!display_available(argc, argv)) {
        std::fprintf(stderr,
                     "TARVO IMS needs a graphical display, and none was found (DISPLAY is not set).\n"
                     "Start it from a desktop session, or under a virtual display:\n"
                     "  xvfb-run -a %s\n",
                     argv[0]);
        return 1;
    }

    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setApplicationName(tarvo::APP_NAME);
    QApplication::setApplicationVersion(tarvo::APP_VERSION);

    // --db PATH opens another database file, or a server database (postgresql://…), than the
    // default one: the server the user connected to from the settings, else the own file.
    QString db_path;
    const QStringList arguments = QApplication::arguments();
    const int db_option = arguments.indexOf(QStringLiteral("--db"));
    if (db_option >= 0) {
        if (db_option + 1 >= arguments.size()) {
            std::fprintf(stderr, "usage: %s [--db PATH|postgresql://USER@HOST/DATABASE]\n", argv[0]);
            return 2;
        }
        db_path = arguments.at(db_option + 1);
    }

    const QString location = tarvo::database_to_open(db_path, tarvo::DB_PATH());
    // A remembered server that is out of reach leaves the own file to work on.
    const QString fallback = db_path.isEmpty() && location != tarvo::DB_PATH() ? tarvo::DB_PATH() : QString();

    // A database that cannot be opened has been reported by now; end with a failure status.
    const std::unique_ptr<MainWindow> window = open_main_window(location, fallback);
    if (!window) {
        return 1;
    }
    window->show();
    return app.exec();
}
