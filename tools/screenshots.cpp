// Draws the main views into PNG files, for the README and for checking that everything fits:
//   tarvo-screenshots --db FILE --out DIR [--lang sr|en|es|de|zh] [--size 1366x768] [--prefix NAME]
//                     [--views stock,documents,...] [--small]
// Message boxes are not shown; their texts go to standard error.

#include "ui/counts/inventory_count_widget.h"
#include "ui/shell/main_window.h"
#include "ui/stock/stock_view.h"
#include "ui/widgets/prompts.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QStackedWidget>
#include <QStyleFactory>
#include <QTableView>
#include <cstdio>

namespace {

class SilentPrompts final : public prompts::Handler {
public:
    bool ask(QWidget*, const prompts::Request& request) override
    {
        std::fprintf(stderr, "box: %s: %s\n", qPrintable(request.title), qPrintable(request.text));
        return false;
    }
    QString choose_file(QWidget*, const prompts::Request&) override { return QString(); }
};

void settle(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

QString argument(const QStringList& args, const QString& name, const QString& fallback)
{
    const int at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : fallback;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    const QStringList args = QApplication::arguments();
    const QString db_path = argument(args, QStringLiteral("--db"), QString());
    const QString out = argument(args, QStringLiteral("--out"), QStringLiteral("."));
    const QString language = argument(args, QStringLiteral("--lang"), QStringLiteral("sr"));
    const QString prefix = argument(args, QStringLiteral("--prefix"), QString());
    // Only these views (comma separated keys), and pictures with at most 256 colours.
    const QStringList only =
        argument(args, QStringLiteral("--views"), QString()).split(QLatin1Char(','), Qt::SkipEmptyParts);
    const bool small = args.contains(QStringLiteral("--small"));
    const QStringList size =
        argument(args, QStringLiteral("--size"), QStringLiteral("1366x768")).split(QLatin1Char('x'));
    if (db_path.isEmpty() || size.size() != 2) {
        std::fprintf(stderr, "usage: %s --db FILE --out DIR [--lang CODE] [--size WxH] [--prefix NAME]\n", argv[0]);
        return 2;
    }
    SilentPrompts silent;
    prompts::set_handler(&silent);
    QDir().mkpath(out);

    MainWindow window(db_path);
    window.resize(size.at(0).toInt(), size.at(1).toInt());
    window.show();
    const int language_index = window.language_combo()->findData(language);
    if (language_index >= 0) {
        window.language_combo()->setCurrentIndex(language_index);
    }
    settle(300);
    // A selected row fills the stock view's details.
    if (window.stock_view()->stock_table()->model()->rowCount() > 0) {
        window.stock_view()->stock_table()->selectRow(0);
    }
    // The count view shows the first count with its lines.
    QComboBox* counts = window.inventory_view()->count_list();
    if (counts->count() > 1) {
        counts->setCurrentIndex(1);
    }
    // What the layout needs at least: the window must fit a 1024 x 700 screen.
    const QSize minimum = window.minimumSizeHint().expandedTo(window.minimumSize());
    std::fprintf(stderr, "window %dx%d, minimum %dx%d\n", window.width(), window.height(), minimum.width(),
                 minimum.height());
    const auto& views = MainWindow::view_indices();
    int failures = 0;
    for (const auto& view : views) {
        if (!only.isEmpty() && !only.contains(view.first)) {
            continue;
        }
        window.show_view(view.first);
        settle(300);
        const QSize view_minimum = window.view_stack()->currentWidget()->minimumSizeHint();
        std::fprintf(stderr, "%s: minimum %dx%d\n", qPrintable(view.first), view_minimum.width(),
                     view_minimum.height());
        const QString file = QDir(out).filePath(prefix + view.first + QStringLiteral(".png"));
        QImage picture = window.grab().toImage();
        if (small) {
            picture = picture.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
        }
        if (!picture.save(file)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            ++failures;
        }
    }
    // The pictures come from the data as loaded; the window's layout is not kept.
    window.hide();
    prompts::set_handler(nullptr);
    return failures == 0 ? 0 : 1;
}
