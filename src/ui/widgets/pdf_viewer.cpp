/*
 * Hands a file path to an installed handler or, without one, to the desktop's own application for
 * it. The choice to do so after saving is kept in the database as "1" or "0". open_if_chosen reads
 * that setting and then goes through open, so an installed handler receives those paths too.
 */
#include "ui/widgets/pdf_viewer.h"

#include "core/base/console.h"
#include "core/db/database.h"
#include "core/db/settings.h"

#include <QDesktopServices>
#include <QUrl>

namespace pdf_viewer {

namespace {
std::function<void(const QString&)>& handler()
{
    static std::function<void(const QString&)> h;
    return h;
}
}  // namespace

void set_handler(std::function<void(const QString& path)> h)
{
    handler() = std::move(h);
}

void open(const QString& path)
{
    if (handler()) {
        handler()(path);
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path))) {
        tarvo::console_line(QStringLiteral("No viewer could open ") + path);
    }
}

bool open_after_saving(tarvo::Database& db)
{
    // Only a DatabaseError is logged and read as "off"; other exceptions pass on to the caller.
    try {
        return tarvo::get_setting(db, tarvo::SETTING_OPEN_PDF_AFTER_SAVING).value_or(QString()) == QLatin1String("1");
    } catch (const tarvo::DatabaseError& error) {
        tarvo::console_line(QStringLiteral("Error reading the PDF setting: ") + error.message());
        return false;
    }
}

void set_open_after_saving(tarvo::Database& db, bool open)
{
    tarvo::set_setting(db, tarvo::SETTING_OPEN_PDF_AFTER_SAVING, open ? QStringLiteral("1") : QStringLiteral("0"));
}

void open_if_chosen(tarvo::Database& db, const QString& path)
{
    if (open_after_saving(db)) {
        open(path);
    }
}

}  // namespace pdf_viewer
