// tarvo-ims-cli: the command-line companion of TARVO IMS. It works on the same database file
// as the window and calls the same core functions; see "tarvo-ims-cli --help".

#include "cli_app.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList words = QCoreApplication::arguments();
    words.removeFirst();
    return run_cli(words);
}
