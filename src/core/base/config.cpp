#include "core/base/config.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace tarvo {

const std::array<CodeName, 5> LANGUAGES{{
    {"sr", "Srpski"},
    {"en", "English"},
    {"es", "Español"},
    {"de", "Deutsch"},
    {"zh", "中文"},
}};

const std::array<CodeName, 11> CURRENCIES{{
    {"USD", "US Dollar"},
    {"EUR", "Euro"},
    {"GBP", "British Pound"},
    {"JPY", "Japanese Yen"},
    {"CNY", "Chinese Yuan"},
    {"AUD", "Australian Dollar"},
    {"CAD", "Canadian Dollar"},
    {"CHF", "Swiss Franc"},
    {"INR", "Indian Rupee"},
    {"BRL", "Brazilian Real"},
    {"RSD", "Serbian Dinar"},
}};

const std::array<CodeName, 6> ITEM_TYPES{{
    {"MAT", "Materijal"},
    {"OS", "Osnovno sredstvo"},
    {"FG", "Gotov proizvod"},
    {"TOOL", "Alat i sitan inventar"},
    {"PP", "Poluproizvod"},
    {"TR", "Trgovačka roba"},
}};

const std::array<CodeName, 5> DOC_TYPES{{
    {"ENTRY", "Ulaz"},
    {"EXIT", "Izlaz"},
    {"TRANSFER", "Transfer"},
    {"CORRECTION", "Korekcija"},
    {"COUNT", "Popisna korekcija"},
}};

QString get_app_dir()
{
    if (QCoreApplication::instance() != nullptr) {
        return QCoreApplication::applicationDirPath();
    }
    // Before the application object exists: ask the kernel where the executable lies.
    const QFileInfo exe(QStringLiteral("/proc/self/exe"));
    const QString target = exe.symLinkTarget();
    if (!target.isEmpty()) {
        return QFileInfo(target).absolutePath();
    }
    return QDir::currentPath();
}

const QString& DB_PATH()
{
    static const QString path = QDir(get_app_dir()).filePath(DB_NAME);
    return path;
}

}  // namespace tarvo
