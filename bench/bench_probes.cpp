// The probes run in fresh processes (this program started again with --probe-startup or
// --probe-lists), so that the other scenarios' memory does not count.

#include "bench_scenarios.h"

#include "ui/documents/documents_model.h"
#include "ui/documents/documents_view.h"
#include "ui/shell/main_window.h"
#include "ui/shell/startup.h"
#include "ui/shell/startup_check.h"
#include "ui/stock/stock_table_model.h"
#include "ui/stock/stock_view.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <algorithm>
#include <cstdio>

namespace bench {

// Each pass may handle events for up to 20 ms and returns early when none are waiting, so the loop
// spins instead of sleeping. The last pass can run somewhat past `ms`.
void process_events_for(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

// Times count from process_start, which the caller took, so they include what ran before this
// call. When no window opens, it returns 1 and prints nothing.
int probe_startup(const QString& path, bench::Clock::time_point process_start)
{
    std::unique_ptr<MainWindow> window = open_main_window(path);
    if (!window) {
        return 1;
    }
    window->show();
    QCoreApplication::processEvents();
    const double shown_ms = bench::elapsed_ms(process_start);
    // The stock view and the reports load 100 ms after they are built.
    QElapsedTimer waited;
    waited.start();
    // Rows in the model are the sign that the load is done. A database without stock never shows
    // any, so the wait ends after 5 seconds and loaded_ms then includes that time.
    while (window->stock_view()->stock_model()->rowCount() == 0 && waited.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    const double loaded_ms = bench::elapsed_ms(process_start);
    // Both times are already taken; what follows adds to the peak memory alone. The pauses give
    // each view time to load and paint.
    process_events_for(300);
    for (const auto& view : MainWindow::view_indices()) {
        window->show_view(view.first);
        process_events_for(300);
    }
    window->show_view(QStringLiteral("stock"));
    // The timer has been running since before the stock wait, so the limit of ten minutes covers
    // everything from there on.
    while (window->startup_check()->running() && waited.elapsed() < 600000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    std::printf("%.3f %.3f %ld\n", shown_ms, loaded_ms, bench::peak_rss_kb());
    return 0;
}

int probe_lists(const QString& path)
{
    std::unique_ptr<MainWindow> window = open_main_window(path);
    if (!window) {
        return 1;
    }
    window->resize(1366, 768);
    window->show();
    process_events_for(300);
    QStringList figures;
    // `first` loads the list and is not timed. Each further page is timed together with the events
    // it sets off, until the model has no more to fetch. Adds three figures: median page, slowest
    // page and row count.
    const auto scroll_to_end = [&figures](QAbstractItemModel* model, const std::function<void()>& first) {
        first();
        QCoreApplication::processEvents();
        std::vector<double> pages;
        while (model->canFetchMore(QModelIndex())) {
            pages.push_back(time_ms([&] {
                model->fetchMore(QModelIndex());
                QCoreApplication::processEvents();  // the new rows painted
            }));
        }
        // A list that fits in its first load has no timed pages; max_element would then return the
        // end iterator, which must not be read.
        const double slowest = pages.empty() ? 0 : *std::max_element(pages.begin(), pages.end());
        figures << QString::number(bench::median(pages), 'f', 3) << QString::number(slowest, 'f', 3)
                << QString::number(model->rowCount());
    };
    window->show_view(QStringLiteral("documents"));
    DocumentsView* documents = window->documents_view();
    scroll_to_end(documents->model(), [documents] { documents->load_all_documents(); });
    window->show_view(QStringLiteral("stock"));
    StockView* stock = window->stock_view();
    scroll_to_end(stock->stock_model(), [stock] { stock->load_stock_data(); });
    figures << QString::number(bench::peak_rss_kb());
    // Seven figures on one line: three for the documents, three for the stock, then the peak
    // memory. Whoever reads the line depends on this order.
    std::printf("%s\n", figures.join(QLatin1Char(' ')).toUtf8().constData());
    return 0;
}

}  // namespace bench
