#include "core/base/config.h"
#include "core/base/app_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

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

namespace {

// Write permission as the folder shows it. The permission bits count as well as access(): the
// administrator may write anywhere, and a folder nobody may write is still not meant for data.
bool writable_folder(const QString& path)
{
    const QFileInfo info(path);
    const QFile::Permissions write = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    return info.isDir() && info.isWritable() && (info.permissions() & write) != 0;
}

// An installation puts the desktop entry into <prefix>/share/applications beside <prefix>/bin.
bool installed(const QString& app_dir)
{
    return QFileInfo::exists(
        QDir(app_dir).filePath(QStringLiteral("../share/applications/") + APP_ID + QStringLiteral(".desktop")));
}

}  // namespace

QString user_data_dir()
{
    // One folder for both programs, whatever their application names.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("tarvo-ims"));
}

QString default_db_path(const QString& app_dir, const QString& user_data)
{
    const QString beside = QDir(app_dir).filePath(DB_NAME);
    if (!installed(app_dir)) {
        const QFileInfo existing(beside);
        if (existing.exists() ? existing.isWritable() && writable_folder(app_dir) : writable_folder(app_dir)) {
            return beside;
        }
    }
    QDir().mkpath(user_data);
    return QDir(user_data).filePath(DB_NAME);
}

const QString& DB_PATH()
{
    static const QString path = default_db_path(get_app_dir(), user_data_dir());
    return path;
}

}  // namespace tarvo
