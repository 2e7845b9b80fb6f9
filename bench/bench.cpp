// Times the program's own loads and postings on a database (a generated one or any file the
// program wrote), each read beside the same SQL run straight through SQLite (prepare, step
// every row, finalize), and reports the median, the ratio and the peak memory as a table and
// as JSON. Writes are undone: what a scenario posts or adds, it deletes again.
//
// Views are the real widgets under the offscreen platform, shown and painted. Start-up and the
// memory of the program after visiting every view are measured in fresh processes (this
// program started again with --probe-startup), so that the other scenarios' memory does not
// count.

#include "bench_scenarios.h"
#include "core/storage/storage_connection.h"
#include "bench_support.h"

#include "core/counts/count_closing.h"
#include "core/counts/count_correction.h"
#include "core/db/database.h"
#include "core/printing/document_pdf.h"
#include "core/exchange/excel_import_export.h"
#include "core/counts/inventory_count.h"
#include "core/base/localization.h"
#include "core/ledger/master_data.h"
#include "core/ledger/posting.h"
#include "core/ledger/reversal.h"
#include "core/history/stock_card.h"
#include "core/reports/stock_table.h"
#include "core/formats/xlsx_writer.h"
#include "ui/reports/aging_analysis_widget.h"
#include "ui/documents/documents_view.h"
#include "ui/documents/documents_model.h"
#include "ui/history/stock_card_dialog.h"
#include "ui/history/stock_card_model.h"
#include "ui/history/stock_day_filter.h"
#include "ui/shell/main_window.h"
#include "ui/shell/startup.h"
#include "ui/shell/startup_check.h"
#include "ui/stock/stock_table_model.h"
#include "ui/stock/stock_view.h"
#include "ui/widgets/view_state.h"
#include "core/db/settings.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <cstdlib>
#include <cstring>

using bench::probe_lists;
using bench::probe_startup;
using bench::process_events_for;
using bench::Result;
using bench::time_ms;

namespace {

// main fills this once from the command line, and Runner keeps only a reference to it, so the
// object has to outlive the Runner. The goals named in the results are plain text; no option turns
// them into a pass or fail.
struct Options {
    QString db_path;
    QString doubled_path;  // the same database with its consumed history doubled
    QString json_path = QStringLiteral("bench-results.json");
    int runs = 7;
    bool probe_startup = false;
    bool probe_lists = false;
    bool show_sql = false;  // each read's statements with their bare time
    QString only;           // run only the groups whose name contains this (startup, stock, lists, ...)

    // The test asks whether the group's name contains the given text, case-sensitively, and not
    // the other way round: "st" picks startup, stock, history and lists, while "stock view" picks
    // nothing. With no text given, all the groups run.
    bool wanted(const char* group) const { return only.isEmpty() || QLatin1String(group).contains(only); }
};

// The plus sign is added by hand because number formatting writes only the minus: 40 ms before and
// 42 ms after give "+5.0 %", 40 and 38 give "-5.0 %". A zero before would mean dividing by zero,
// so it is reported as a change of 0.0.
QString change_text(double before, double after)
{
    return QStringLiteral("%1%2 % against the generated history")
        .arg(after >= before ? QStringLiteral("+") : QString())
        .arg(before > 0 ? (after - before) / before * 100.0 : 0.0, 0, 'f', 1);
}

// Runs the scenarios on one open database and gathers their rows in results_, in the order in
// which the scenarios are called. Some scenarios go back to rows just added and find them by
// counting from the end of results_, so nothing may be appended between a measurement and the edit
// of its note.
class Runner {
public:
    Runner(const Options& options, tarvo::Database& db, sqlite3* raw)
        : options_(options), db_(db), raw_(raw), l10n_(QStringLiteral("sr"))
    {
    }

    std::vector<Result>& results() { return results_; }

    // One timed read. db and raw must stand for the same data, since the statements captured on db
    // are replayed on raw; the stock view mixes cases on two databases in one list. work is run
    // many times over, so whatever it captures must live until read_cases returns.
    struct ReadCase {
        QString name;
        tarvo::Database* db;
        sqlite3* raw;
        std::function<void()> work;
        QString note;
    };

    // Reads: the program's work and the statements it ran, replayed bare. The cases take turns
    // run by run, so that a change in the machine's load touches them alike.
    std::vector<Result> read_cases(const std::vector<ReadCase>& cases)
    {
        // Kept by the case's index, like ours and bare below: statements[i] belongs to cases[i].
        std::vector<std::vector<std::string>> statements;
        for (const ReadCase& c : cases) {
            c.work();  // warm the page cache and the statement cache alike
            statements.push_back(bench::capture(*c.db, c.work));
            // A single extra replay per statement, printed for reading along; these times do not
            // enter the medians below.
            if (options_.show_sql) {
                for (const std::string& sql : statements.back()) {
                    std::printf("[%s] %.3f ms: %s\n", c.name.toUtf8().constData(),
                                time_ms([&] { bench::run_bare(c.raw, {sql}); }), sql.c_str());
                }
            }
        }
        std::vector<bench::Timings> ours(cases.size());
        std::vector<std::vector<double>> bare(cases.size());
        // The rounds go outside and the cases inside: round 0 times case 0, its bare replay, case
        // 1, its bare replay and so on, then round 1 starts over. With the loops swapped, a slow
        // spell of the machine could fall on one case alone and distort its comparison with the
        // others.
        for (int r = 0; r < options_.runs; ++r) {
            for (size_t i = 0; i < cases.size(); ++i) {
                ours[i].time(cases[i].work);
                // The statements are the ones captured once before the timing, with the values
                // they had then; a case that changes its question from run to run is still
                // compared with that one capture.
                bare[i].push_back(time_ms([&] { bench::run_bare(cases[i].raw, statements[i]); }));
            }
        }
        std::vector<Result> done;
        for (size_t i = 0; i < cases.size(); ++i) {
            // The note is put together as statement count, goal, processor note. A case without a
            // goal leaves out the middle part, so that no empty "; " remains.
            const QString& goal = cases[i].note;
            const QString counted = QStringLiteral("%1 statements; ").arg(statements[i].size());
            done.push_back(
                {cases[i].name, bench::median(ours[i].wall), bench::median(bare[i]), bench::peak_rss_kb(),
                 counted + (goal.isEmpty() ? ours[i].cpu_note() : goal + QStringLiteral("; ") + ours[i].cpu_note())});
            // The row goes into results_ and into the returned copy, in the order of the cases.
            // After the call the last done.size() rows of results_ are therefore these cases,
            // which is how stock_view and documents_and_aging find them to extend their notes.
            results_.push_back(done.back());
        }
        return done;
    }

    // A list of one case, so it gets the same warm-up, capture and replay as the others, without a
    // goal in its note. The name, the database and the work are used up before the call returns,
    // so a lambda over local variables is fine here.
    Result read(const QString& name, tarvo::Database& db, sqlite3* raw, const std::function<void()>& work)
    {
        return read_cases({{name, &db, raw, work, QString()}}).front();
    }

    // For work without a bare counterpart, such as postings, deletions and files: the baseline
    // stays empty, so there is no ratio. The memory figure is taken when the row is added, not
    // around the runs.
    void add(const QString& name, const std::vector<double>& times, const QString& note = QString())
    {
        results_.push_back({name, bench::median(times), std::nullopt, bench::peak_rss_kb(), note});
    }
    // Joins the note and the processor note with "; " without checking for an empty note, so
    // callers hand over a real one.
    void add(const QString& name, const bench::Timings& times, const QString& note)
    {
        add(name, times.wall, note + QStringLiteral("; ") + times.cpu_note());
    }

    // The stock view: its first load (cards computed), reloads without filter and with a
    // two-letter search as a keystroke runs them (the cards kept), and a reload after a change
    // of the data (cards computed again); on the database and, when given, on the one with
    // the doubled history.
    void stock_view(tarvo::Database& db, sqlite3* raw, tarvo::Database* doubled, sqlite3* doubled_raw)
    {
        // Owns the widgets while the cases hold bare pointers to them, so it has to live past
        // read_cases. The widgets are held by pointer, so their addresses stay the same when the
        // vector grows. views and cases are filled together and share their indexes.
        std::vector<std::unique_ptr<StockView>> views;
        std::vector<ReadCase> cases;
        const auto add_view = [&](const QString& name, tarvo::Database& on, sqlite3* on_raw, const QString& search,
                                  bool fresh_cards, const QString& goal) {
            auto view = std::make_unique<StockView>(on, l10n_);
            view->resize(1400, 900);
            view->show();
            process_events_for(200);  // its own first load
            // The text is set before the timing, and the search timer is stopped so that a delayed
            // reload cannot start by itself in the middle of another case. The case then calls the
            // load directly, which keeps the typing delay out of the measured time.
            view->search_field()->setText(search);
            view->search_timer()->stop();
            // The pointer is taken before the view is moved into views; the lambda cannot capture
            // the unique_ptr itself, because std::function needs something it can copy.
            StockView* shown = view.get();
            cases.push_back({name, &on, on_raw,
                             [shown, fresh_cards] {
                                 if (fresh_cards) {
                                     shown->refresh_button()->click();  // as after a change
                                 } else {
                                     shown->load_stock_data();
                                 }
                                 QCoreApplication::processEvents();  // laid out and painted
                             },
                             goal});
            views.push_back(std::move(view));
        };
        const QString reload_goal = QStringLiteral("goal <= 100 ms, ratio <= 1.3");
        const QString key_goal = QStringLiteral("goal <= 60 ms, ratio <= 1.3");
        const QString search = QStringLiteral("bo");
        // The order of these calls is used further down: index 1 is the keystroke whose note gets
        // the row counts, and each of the indexes 0 to 2 has its doubled twin three places later.
        // A new case belongs after the sorted ones, or the indexes must be changed along with it.
        add_view(QStringLiteral("stock view reload, no filter"), db, raw, QString(), false, reload_goal);
        add_view(QStringLiteral("stock view keystroke, search \"bo\""), db, raw, search, false, key_goal);
        add_view(QStringLiteral("stock view load with the cards computed"), db, raw, QString(), true, reload_goal);
        if (doubled != nullptr) {
            add_view(QStringLiteral("stock view reload, no filter, history doubled"), *doubled, doubled_raw, QString(),
                     false, QString());
            add_view(QStringLiteral("stock view keystroke, search \"bo\", history doubled"), *doubled, doubled_raw,
                     search, false, QString());
            add_view(QStringLiteral("stock view load with the cards computed, history doubled"), *doubled, doubled_raw,
                     QString(), true, QString());
        }
        // Sorted by quantity: a header click (the order turned each time), then a keystroke and a
        // reload of the sorted table.
        const auto add_sorted = [&](const QString& name, const QString& search, bool click, const QString& goal) {
            // A view of its own for each sorted case, so that the sort order of one does not reach
            // the unsorted cases measured in the same rounds.
            auto view = std::make_unique<StockView>(db, l10n_);
            view->resize(1400, 900);
            view->show();
            process_events_for(200);
            view->search_field()->setText(search);
            view->search_timer()->stop();
            // Sorted before the timing starts, so the reload and keystroke cases measure loading
            // into a table that is already sorted, not the first sort.
            view->stock_table()->sortByColumn(StockTableModel::Quantity, Qt::DescendingOrder);
            StockView* shown = view.get();
            // Shared, because the lambda is copied into the std::function and into the list of
            // cases, and the copies must go on turning the same flag. It starts as true to match
            // the sort just set, so the first click asks for ascending order; asking for the order
            // already in place might cost nothing and time nothing.
            auto descending = std::make_shared<bool>(true);
            cases.push_back({name, &db, raw,
                             [shown, click, descending] {
                                 if (click) {
                                     *descending = !*descending;
                                     shown->stock_table()->sortByColumn(StockTableModel::Quantity,
                                                                        *descending ? Qt::DescendingOrder
                                                                                    : Qt::AscendingOrder);
                                 } else {
                                     // Both the reload and the keystroke case come here; they
                                     // differ only in the search text set beforehand.
                                     shown->load_stock_data();
                                 }
                                 QCoreApplication::processEvents();
                             },
                             goal});
            views.push_back(std::move(view));
        };
        add_sorted(QStringLiteral("stock view sorted by quantity (header click)"), QString(), true,
                   QStringLiteral("goal <= 300 ms"));
        add_sorted(QStringLiteral("stock view reload, sorted by quantity"), QString(), false, reload_goal);
        add_sorted(QStringLiteral("stock view keystroke \"bo\", sorted by quantity"), search, false, key_goal);
        const std::vector<Result> done = read_cases(cases);
        // The table shows a first page; the search matches more places than that.
        tarvo::StockFilter searched;
        // The same text as in the keystroke case, loaded once outside the timing, to count the
        // matches behind the page that is shown.
        searched.search = search;
        const std::size_t matching = tarvo::load_stock_rows(db, searched).size();
        // Counts back from the end because other groups may have added rows earlier. With 3 rows
        // from before and 6 cases here, results_ holds 9, and 9 - 6 + 1 = 4 is the second case,
        // the keystroke. views[1] is the widget of that same case.
        results_[results_.size() - done.size() + 1].note += QStringLiteral("; first %1 of %2 matching rows shown")
                                                                .arg(views[1]->stock_model()->rowCount())
                                                                .arg(matching);
        if (doubled != nullptr) {
            // Pairs each plain case with its doubled twin: done[0] with done[3], done[1] with
            // done[4], done[2] with done[5]. The sorted cases follow at 6 to 8 and have no twin.
            // The change is put in front of the note already built, so the statement count and
            // processor note stay.
            for (size_t i = 0; i < 3; ++i) {
                QString& note = results_[results_.size() - done.size() + 3 + i].note;
                note = change_text(done[i].median_ms, done[i + 3].median_ms) + QStringLiteral("; goal < 10 %; ") + note;
            }
        }

        // The item and warehouse with the most places holding stock.
        const tarvo::Rows busiest =
            db.execute_query(QStringLiteral("SELECT item_id, wh_id FROM stock_layers WHERE qty_out < qty_in "
                                            "GROUP BY item_id, wh_id ORDER BY COUNT(*) DESC, item_id LIMIT 1"));
        // A database where no layer has stock left gives no row, and the details are then left out
        // of the report.
        if (!busiest.empty()) {
            const qint64 item = busiest.front().integer(QStringLiteral("item_id"));
            const qint64 wh = busiest.front().integer(QStringLiteral("wh_id"));
            StockView* view = views.front().get();
            // Measured after the notes above are finished, because read adds a row to results_ and
            // would shift the positions counted from its end. It uses the first view, the one
            // without a search, which is still open.
            read(QStringLiteral("stock details of one item"), db, raw, [&] { view->load_stock_details(item, wh); });
        }
    }

    // The stock view at a past day (ten years back, and a year back, which reads the other way,
    // from the stock now) and the stock card of the busiest item, each to its first page shown.
    // Each run asks for another day (or the card again), so no run finds the last one's read.
    void history()
    {
        // The view, the counter and the card dialog are captured by reference in the cases below,
        // so they are declared here and live until the method ends.
        StockView view(db_, l10n_);
        view.resize(1400, 900);
        view.show();
        process_events_for(200);
        const QDate today = QDate::currentDate();
        int turn = 0;
        // Both day cases work on this one view and share the counter. Warm-up and capture use
        // turns 0 and 1 for the ten-year case and 2 and 3 for the one-year case. From then on the
        // ten-year case gets 4, 6, 8 (offset 0) and the other 5, 7, 9 (offset 1). The day still
        // changes at each call, because the two cases take turns on the view.
        const auto at_day = [&](int years) {
            return [&view, &turn, today, years] {
                view.day_filter()->set_day(today.addYears(-years).addDays(turn++ % 2).toString(Qt::ISODate));
                QCoreApplication::processEvents();
            };
        };
        // Counts used-up layers too, unlike the query in stock_view: here the length of the item's
        // history matters, not what is left of it.
        const tarvo::Rows busiest = db_.execute_query(
            QStringLiteral("SELECT item_id FROM stock_layers GROUP BY item_id ORDER BY COUNT(*) DESC LIMIT 1"));
        tarvo::StockCardFilter filter;
        // Without a single layer the card is opened for item id 0 instead of the group being
        // skipped, so the day cases are timed all the same.
        filter.item_id = busiest.empty() ? 0 : busiest.front().integer(QStringLiteral("item_id"));
        StockCardDialog card(db_, l10n_, filter);
        card.show();
        process_events_for(100);
        const QString goal = QStringLiteral("goal <= 300 ms");
        // The list is built in full before the first run, so the row count in the card's note is
        // the page the dialog loaded while opening, in the 100 ms given to it above.
        read_cases({{QStringLiteral("stock at a day ten years back, first page shown"), &db_, raw_, at_day(10), goal},
                    {QStringLiteral("stock at a day a year back, first page shown"), &db_, raw_, at_day(1), QString()},
                    {QStringLiteral("stock card of the busiest item, first page shown"), &db_, raw_,
                     [&card] {
                         card.apply_range();
                         QCoreApplication::processEvents();
                     },
                     goal + QStringLiteral("; %1 movements on the first page").arg(card.model()->rowCount())}});
    }

    // The documents list from nothing to its first rows on screen, and the aging view loaded,
    // both shown and painted.
    void documents_and_aging()
    {
        DocumentsView documents(db_, l10n_);
        documents.resize(1200, 800);
        documents.show();
        process_events_for(200);
        read_cases({{QStringLiteral("documents list, first rows shown"), &db_, raw_,
                     [&] {
                         documents.load_all_documents();
                         QCoreApplication::processEvents();
                     },
                     QStringLiteral("goal <= 50 ms")}});
        // results_.back() is the documents row only until the next measurement, so this has to
        // stay ahead of the aging case. The count is what the model holds after the last run.
        results_.back().note += QStringLiteral("; %1 rows read").arg(documents.model()->rowCount());
        // Created after the documents list has been timed, so that its own first load does not
        // fall into those runs.
        AgingAnalysisWidget aging(db_);
        aging.resize(1200, 800);
        aging.show();
        process_events_for(200);
        read_cases({{QStringLiteral("aging view load"), &db_, raw_,
                     [&] {
                         aging.load_data();
                         QCoreApplication::processEvents();
                     },
                     QStringLiteral("goal <= 200 ms")}});
    }

    // Adding and deleting an item, a warehouse and a location that nothing refers to: the
    // deletion looks for referring rows in every table that could hold them.
    void master_data_deletion()
    {
        // Only the deletions are timed; the savings that prepare them are left out.
        bench::Timings item_ms;
        bench::Timings warehouse_ms;
        bench::Timings location_ms;
        for (int r = 0; r < options_.runs; ++r) {
            tarvo::ItemRecord item;
            // The run's number keeps the codes of different runs apart.
            item.code = QStringLiteral("BENCH-ITEM-%1").arg(r);
            item.name = QStringLiteral("Bench");
            item.uom = QStringLiteral("kom");
            const qint64 item_id = tarvo::save_item(db_, item);
            item_ms.time([&] { tarvo::delete_item(db_, item_id); });
            tarvo::WarehouseRecord warehouse;
            warehouse.code = QStringLiteral("BENCH-WH-%1").arg(r);
            warehouse.name = QStringLiteral("Bench");
            const qint64 wh_id = tarvo::save_warehouse(db_, warehouse);
            tarvo::LocationRecord location;
            location.wh_id = wh_id;
            location.code = QStringLiteral("BENCH-LOC");
            const qint64 loc_id = tarvo::save_location(db_, location);
            // The location goes first because it refers to the warehouse through wh_id. In the
            // other order the warehouse would still have a referring row when its deletion is
            // timed, which is not the case this scenario is about.
            location_ms.time([&] { tarvo::delete_location(db_, loc_id); });
            warehouse_ms.time([&] { tarvo::delete_warehouse(db_, wh_id); });
        }
        add(QStringLiteral("delete an item"), item_ms, QStringLiteral("goal <= 20 ms"));
        add(QStringLiteral("delete a warehouse"), warehouse_ms, QStringLiteral("goal <= 20 ms"));
        add(QStringLiteral("delete a location"), location_ms, QStringLiteral("goal <= 20 ms"));
    }

    // Posting an exit of 50 lines from places without location or lot, and deleting it.
    bool exit_posting()
    {
        // Built once and posted again in each run with only the document number changed, so the
        // runs post the same lines.
        tarvo::ExitRequest exit;
        // The warehouse with the most items held without location or lot.
        const tarvo::Rows busiest = db_.execute_query(
            QStringLiteral("SELECT sl.wh_id FROM stock_layers sl WHERE sl.loc_id IS NULL AND sl.lot IS NULL "
                           "AND sl.qty_out < sl.qty_in GROUP BY sl.wh_id ORDER BY COUNT(DISTINCT sl.item_id) DESC "
                           "LIMIT 1"));
        // Having nothing to post is not a failure: true lets main go on to the other groups, while
        // false makes it end with code 1.
        if (busiest.empty()) {
            std::printf("no stock without location and lot: the exit is not timed\n");
            return true;
        }
        exit.wh_from = busiest.front().integer(QStringLiteral("wh_id"));
        exit.head.date = QDate::currentDate().toString(Qt::ISODate) + QStringLiteral("T00:00:00");
        // Grouping by item gives one line per item, and the HAVING clause keeps those with at
        // least 1 left at this place over all their layers, so the quantity of 1 on each line is
        // covered. Layers of 0.4 and 0.7 are enough together, 0.4 alone is not. Fewer than 50
        // items may qualify, which is why the reported names carry the real number of lines.
        for (const tarvo::Row& row : db_.execute_query(
                 QStringLiteral("SELECT sl.item_id FROM stock_layers sl WHERE sl.wh_id = ? AND sl.loc_id IS NULL "
                                "AND sl.lot IS NULL AND sl.qty_out < sl.qty_in GROUP BY sl.item_id "
                                "HAVING SUM(sl.qty_in - sl.qty_out) >= 1 ORDER BY sl.item_id LIMIT 50"),
                 {exit.wh_from})) {
            tarvo::IssueLine line;
            line.item_id = row.integer(QStringLiteral("item_id"));
            line.qty = 1;
            exit.lines.push_back(line);
        }
        bench::Timings post_ms;
        bench::Timings delete_ms;
        quint64 post_statements = 0;
        quint64 delete_statements = 0;
        for (int r = 0; r < options_.runs; ++r) {
            exit.head.doc_no = QStringLiteral("BENCH-%1").arg(r + 1);
            tarvo::PostedDocument posted;
            // The counter runs on for the whole connection, so the posting's share is a
            // difference: 120 before and 148 after make 28 statements. The value is overwritten in
            // each run, so the note shows the last run's count beside the median time.
            const quint64 before_post = db_.statements_run();
            post_ms.time([&] { posted = tarvo::post_exit(db_, exit); });
            post_statements = db_.statements_run() - before_post;
            tarvo::DocumentDeletion deletion;
            const quint64 before_delete = db_.statements_run();
            delete_ms.time([&] { deletion = tarvo::delete_document(db_, posted.doc_id, QStringLiteral("EXIT")); });
            delete_statements = db_.statements_run() - before_delete;
            // An exit that stayed would take its stock from the next run, and the runs would no
            // longer measure the same thing, so the scenario stops here and main ends without a
            // report.
            if (deletion.status != tarvo::DocumentDeletion::Status::Deleted) {
                std::fprintf(stderr, "deleting the exit failed: %s\n", deletion.message.toLocal8Bit().constData());
                return false;
            }
        }
        const QString lines = QString::number(exit.lines.size());
        add(QStringLiteral("post exit, %1 lines").arg(lines), post_ms,
            QStringLiteral("%1 statements; goal <= 20 ms, <= 30 statements").arg(post_statements));
        add(QStringLiteral("delete exit, %1 lines").arg(lines), delete_ms,
            QStringLiteral("%1 statements; goal <= 20 ms, <= 30 statements").arg(delete_statements));
        return true;
    }

    // Deleting a receipt that 1,000 later issues of its item follow at the same place: each of
    // them is given back and takes its stock again, first in, first out.
    bool deletion_with_later_issues()
    {
        // The single place (item, warehouse, location, lot) with the largest quantity left. GROUP
        // BY puts null locations or lots into one group, so stock without them counts as a place
        // like any other.
        const tarvo::Rows busiest = db_.execute_query(
            QStringLiteral("SELECT item_id, wh_id, loc_id, lot, SUM(qty_in - qty_out) AS held FROM stock_layers "
                           "WHERE qty_out < qty_in GROUP BY item_id, wh_id, loc_id, lot ORDER BY held DESC LIMIT 1"));
        if (busiest.empty()) {
            std::printf("no stock: the deletion with later issues is not timed\n");
            return true;
        }
        const tarvo::Row& place = busiest.front();
        // A null location has to stay "no location" in the requests below; reading it as an
        // integer would turn it into an id.
        const std::optional<qint64> loc = place.is_null(QStringLiteral("loc_id"))
                                              ? std::nullopt
                                              : std::optional<qint64>(place.integer(QStringLiteral("loc_id")));
        const int issues = 1000;
        // Keeps the 1,000 issues together within half of what the place holds: with 500 held, each
        // takes 500 / 2000 = 0.25, which is 250 in all; with 5,000 held, the limit of 1 applies.
        // The stock that is there without the receipt can therefore still cover them once the
        // receipt is deleted.
        const double each = std::min(1.0, place.real(QStringLiteral("held")) / (2.0 * issues));
        std::vector<double> delete_ms;
        std::size_t recosted = 0;
        // At most three runs, whatever --runs says, since each one posts and deletes over a
        // thousand documents.
        const int runs = std::max(1, std::min(options_.runs, 3));
        for (int r = 0; r < runs; ++r) {
            tarvo::EntryRequest entry;
            entry.head.doc_no = QStringLiteral("BENCH-UL-%1").arg(r + 1);
            entry.head.date = QStringLiteral("2000-01-01T00:00:00");  // the oldest stock: every issue takes it first
            entry.wh_to = place.integer(QStringLiteral("wh_id"));
            entry.loc_to = loc;
            tarvo::EntryLine line;
            line.item_id = place.integer(QStringLiteral("item_id"));
            // Half of what the issues take together: at 0.25 each the receipt brings 125, enough
            // for 500 of the 1,000 issues, and the others draw on stock already there. Deleting it
            // thus meets issues that used the receipt and issues that only come after it.
            line.qty = each * issues / 2;
            line.unit_price = 0.5;
            // Handed on as read from the row, so a null lot stays null and the issues below ask
            // for the same place as the receipt.
            line.lot = place.value(QStringLiteral("lot"));
            entry.lines = {line};
            const qint64 receipt = tarvo::post_entry(db_, entry).doc_id;
            std::vector<qint64> exits;
            {
                // One transaction around all the issues saves a commit for each of them. The block
                // ends the guard before the deletion is timed, so the deletion does not run inside
                // this transaction.
                tarvo::TransactionGuard guard(db_);
                for (int i = 0; i < issues; ++i) {
                    tarvo::ExitRequest exit;
                    exit.head.doc_no = QStringLiteral("BENCH-IZ-%1-%2").arg(r + 1).arg(i);
                    exit.head.date = QStringLiteral("2030-01-01T00:00:00");
                    exit.wh_from = entry.wh_to;
                    exit.loc_from = loc;
                    tarvo::IssueLine issue;
                    issue.item_id = *line.item_id;
                    issue.qty = each;
                    issue.lot = line.lot;
                    exit.lines = {issue};
                    exits.push_back(tarvo::post_exit(db_, exit).doc_id);
                }
                guard.commit();
            }
            tarvo::DocumentDeletion deletion;
            // The only timed step of the run; posting the receipt and the issues and the cleanup
            // afterwards stay outside.
            delete_ms.push_back(
                time_ms([&] { deletion = tarvo::delete_document(db_, receipt, QStringLiteral("ENTRY")); }));
            if (deletion.status != tarvo::DocumentDeletion::Status::Deleted) {
                std::fprintf(stderr, "deleting the receipt failed: %s\n", deletion.message.toLocal8Bit().constData());
                return false;
            }
            // The number of cost changes that the deletion reports; the last run's value goes into
            // the note.
            recosted = deletion.cost_changes.size();
            // Newest first, so that none of them takes the others' stock again.
            tarvo::TransactionGuard cleanup(db_);
            // Takes the run's issues away again, in one transaction like their posting, so that
            // the next run starts from the stock this one found.
            for (auto it = exits.rbegin(); it != exits.rend(); ++it) {
                tarvo::delete_document(db_, *it, QStringLiteral("EXIT"));
            }
            cleanup.commit();
        }
        add(QStringLiteral("delete a receipt followed by 1,000 issues of its item"), delete_ms,
            QStringLiteral("%1 issues costed again; goal <= 200 ms").arg(recosted));
        return true;
    }

    // Takes in rows measured outside this class (the counts and labels scenarios) as they are, so
    // they stand in the report where their group ran.
    void add_all(const std::vector<Result>& results)
    {
        results_.insert(results_.end(), results.begin(), results.end());
    }

    // 100,000 item rows from a workbook into the items table, then the table out again.
    void spreadsheets(const QString& dir)
    {
        const QString in_path = dir + QStringLiteral("/items-in.xlsx");
        const QString out_path = dir + QStringLiteral("/items-out.xlsx");
        // The header is built from the columns the table has in this database, so the workbook
        // follows the table when a column is added or dropped.
        QStringList columns;
        for (const tarvo::Row& row : db_.execute_query(QStringLiteral("PRAGMA table_info(items)"))) {
            columns << row.text(QStringLiteral("name"));
        }
        const QStringList header = tarvo::ExcelImportExport::required_columns(columns);
        {
            tarvo::XlsxWriter writer(in_path);
            writer.add_sheet(tarvo::DEFAULT_SHEET_NAME, header);
            // The codes are padded to six digits, so row 42 becomes UVOZ000042 and the last one
            // UVOZ100000; they all have the same length and no two are alike.
            for (int n = 1; n <= 100000; ++n) {
                QVariantList values;
                // Walks the header and adds exactly one value per column, an empty one where
                // nothing fits, because cells are matched to columns by position. Leaving a column
                // out would move all the later values one place to the left.
                for (const QString& column : header) {
                    if (column == QLatin1String("code")) {
                        values << QStringLiteral("UVOZ%1").arg(n, 6, 10, QLatin1Char('0'));
                    } else if (column == QLatin1String("name")) {
                        values << QStringLiteral("Uvezeni artikal %1").arg(n);
                    } else if (column == QLatin1String("type")) {
                        values << QStringLiteral("MAT");
                    } else if (column == QLatin1String("uom")) {
                        // Flags and quantities are recognised by the end of their name and get 0,
                        // so new columns of these kinds need no change here.
                        values << QStringLiteral("kom");
                    } else if (column.endsWith(QLatin1String("_flag")) || column.endsWith(QLatin1String("_qty"))) {
                        values << 0;
                    } else {
                        values << QVariant();
                    }
                }
                writer.add_row(values);
            }
            // Finished inside the block, so the file is complete and the writer gone before the
            // import opens it.
            writer.finish();
        }
        // The line between the table's own items and the imported ones: the cleanup deletes what
        // lies above this id. COALESCE turns the NULL of an empty table into 0, so there the
        // cleanup takes all rows.
        const qint64 before = db_.execute_query(QStringLiteral("SELECT COALESCE(MAX(id), 0) AS id FROM items"))
                                  .front()
                                  .integer(QStringLiteral("id"));
        const int runs = std::max(1, std::min(options_.runs, 3));
        std::vector<double> import_ms;
        std::vector<double> export_ms;
        tarvo::ExcelImportExport exchange(db_);
        int added = 0;
        for (int r = 0; r < runs; ++r) {
            import_ms.push_back(
                time_ms([&] { added = exchange.import_from_excel(QStringLiteral("items"), in_path, false).added; }));
            // Runs before the cleanup, so the imported rows are in the table and are written out
            // as well.
            export_ms.push_back(time_ms([&] { exchange.export_to_excel(QStringLiteral("items"), out_path); }));
            // Nothing refers to the new items; without the key checks the deletion does not
            // scan the document lines once per item.
            db_.execute_script(QStringLiteral("PRAGMA foreign_keys = OFF"));
            // Done after each run, so that the next import adds its codes anew instead of meeting
            // them in the table, and the export does not grow from run to run.
            db_.execute_query(QStringLiteral("DELETE FROM items WHERE id > ?"), {before});
            db_.execute_script(QStringLiteral("PRAGMA foreign_keys = ON"));
        }
        add(QStringLiteral("import 100,000 item rows from XLSX"), import_ms,
            QStringLiteral("%1 added; goal <= 3000 ms").arg(added));
        add(QStringLiteral("export the items table to XLSX"), export_ms, QStringLiteral("goal <= 2000 ms"));
    }

    // The delivery note of an exit of 1,000 lines.
    void delivery_note(const QString& dir)
    {
        // Two scalar subqueries without a FROM give exactly one row even when both tables are
        // empty, so front() is there to read; a missing warehouse shows as NULL and missing items
        // as a count of 0.
        const tarvo::Rows first = db_.execute_query(
            QStringLiteral("SELECT (SELECT MIN(id) FROM warehouses) AS wh, (SELECT COUNT(*) FROM items) AS items"));
        if (first.front().is_null(QStringLiteral("wh")) || first.front().integer(QStringLiteral("items")) == 0) {
            std::printf("no warehouse or no items: the delivery note is not timed\n");
            return;
        }
        const qint64 wh = first.front().integer(QStringLiteral("wh"));
        // The document is written with plain SQL instead of post_exit, so its items need no stock.
        // The guard makes the head and its 1,000 lines appear together or not at all.
        tarvo::TransactionGuard guard(db_);
        const qint64 doc = db_.execute_insert(
            QStringLiteral("INSERT INTO documents (doc_type, doc_no, date, wh_from, note, created_by) "
                           "VALUES ('EXIT', 'BENCH-PDF', datetime('now'), ?, 'Otpremnica', 'SYSTEM')"),
            {wh});
        // Items by their place in the list, whatever their ids.
        db_.execute_query(
            QStringLiteral("WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < 1000), "
                           "ranked AS (SELECT id, ROW_NUMBER() OVER (ORDER BY id) AS r FROM items) "
                           "INSERT INTO doc_lines (doc_id, item_id, loc_from, qty, unit_price, currency) "
                           "SELECT ?, ranked.id, (SELECT MIN(id) FROM locations WHERE wh_id = ?), 1 + s.n % 9, 2.5, "
                           "'USD' FROM s JOIN ranked ON ranked.r = 1 + (s.n - 1) % (SELECT COUNT(*) FROM items)"),
            {doc, wh});
        guard.commit();
        const QString path = dir + QStringLiteral("/otpremnica.pdf");
        std::vector<double> times;
        // Each run writes the same path again, so the size in the note is that of the last file.
        for (int r = 0; r < options_.runs; ++r) {
            times.push_back(time_ms([&] { tarvo::write_document_pdf(db_, doc, QStringLiteral("EXIT"), path); }));
        }
        // The lines go before the document they refer to, and both in one transaction, so no
        // half-deleted note is left behind.
        tarvo::TransactionGuard cleanup(db_);
        db_.execute_query(QStringLiteral("DELETE FROM doc_lines WHERE doc_id = ?"), {doc});
        db_.execute_query(QStringLiteral("DELETE FROM documents WHERE id = ?"), {doc});
        cleanup.commit();
        // A division of whole numbers, so the size is rounded down to full kilobytes.
        add(QStringLiteral("delivery-note PDF, 1,000 lines"), times,
            QStringLiteral("%1 kB; goal <= 300 ms").arg(QFileInfo(path).size() / 1024));
    }

    // Fresh processes: start-up to the first shown window beside SQLite's own integrity check
    // (which no longer runs on that path), and the peak memory after every view was visited.
    // Fresh processes opening the main window; false when a probe failed.
    bool probe_startups(int runs, std::vector<double>& shown, std::vector<double>& loaded, long& peak)
    {
        // Appends one figure per run to both vectors and raises peak to the highest value seen, so
        // the caller passes empty vectors and a peak of 0.
        for (int r = 0; r < runs; ++r) {
            QProcess probe;
            // The "1" after --probe-startup means nothing by itself, but main reads its arguments
            // in pairs; without it, --db would be taken as the value and the path would be lost.
            probe.start(
                QCoreApplication::applicationFilePath(),
                {QStringLiteral("--probe-startup"), QStringLiteral("1"), QStringLiteral("--db"), options_.db_path});
            // Waits up to ten minutes. A probe that does not finish in that time or ends with
            // another code than 0 stops the whole series.
            if (!probe.waitForFinished(600000) || probe.exitCode() != 0) {
                std::fprintf(stderr, "start-up probe failed: %s\n", probe.readAllStandardError().constData());
                return false;
            }
            // The probe prints three numbers separated by single spaces: the time to the first
            // window, the time until loaded, and the peak memory. Output with another number of
            // parts adds nothing for that run. A change to what the probe prints must be made here
            // too.
            const QList<QByteArray> figures = probe.readAllStandardOutput().trimmed().split(' ');
            if (figures.size() == 3) {
                shown.push_back(figures[0].toDouble());
                loaded.push_back(figures[1].toDouble());
                peak = std::max(peak, figures[2].toLong());
            }
        }
        return true;
    }

    // A fresh process scrolling the documents list and the stock table to their ends.
    void lists_to_the_end()
    {
        // Both lists are scrolled in one and the same process, so the three rows below share its
        // peak memory.
        QProcess probe;
        probe.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--probe-lists"), QStringLiteral("1"), QStringLiteral("--db"), options_.db_path});
        if (!probe.waitForFinished(600000) || probe.exitCode() != 0) {
            std::fprintf(stderr, "list probe failed: %s\n", probe.readAllStandardError().constData());
            return;
        }
        const QList<QByteArray> f = probe.readAllStandardOutput().trimmed().split(' ');
        // Seven figures are expected: page time, slowest page and row count for the documents, the
        // same three for the stock table, then the peak memory. With any other number the rows are
        // left out, and the remaining groups still run.
        if (f.size() != 7) {
            return;
        }
        const long peak = f[6].toLong();
        results_.push_back({QStringLiteral("documents list scrolled to its end, each page"), f[0].toDouble(),
                            std::nullopt, peak,
                            QStringLiteral("%1 rows; slowest page %2 ms; goal <= 50 ms a page")
                                .arg(QString::fromLatin1(f[2]), QString::fromLatin1(f[1]))});
        results_.push_back({QStringLiteral("stock table scrolled to its end, each page"), f[3].toDouble(), std::nullopt,
                            peak,
                            QStringLiteral("%1 rows; slowest page %2 ms; goal <= 50 ms a page")
                                .arg(QString::fromLatin1(f[5]), QString::fromLatin1(f[4]))});
        // This row is about memory alone, so its time is set to 0.
        results_.push_back({QStringLiteral("program with both lists scrolled to their ends (peak memory)"), 0,
                            std::nullopt, peak, QStringLiteral("goal <= 200 MB for the whole program")});
    }

    void startup()
    {
        std::vector<double> shown;
        std::vector<double> loaded;
        long peak = 0;
        const int runs = std::max(1, std::min(options_.runs, 5));
        // Gives up before the stored layout is touched, so there is nothing to put back on this
        // path.
        if (!probe_startups(runs, shown, loaded, peak)) {
            return;
        }
        // The same with the stock table's sort remembered (by quantity, largest first): the
        // layout of a window sorted and closed, the probes, then the layout as it was.
        const QString key = view_state::columns_key(QStringLiteral("stock_table"));
        // Empty when the database has no layout stored for this table; that case is kept apart so
        // that the restore below can delete the setting rather than store an empty one.
        const std::optional<QString> layout_before = tarvo::get_setting(db_, key);
        {
            // The layout has to be in the database before the probes start, because they are
            // processes of their own and see only what is stored. The block also closes this
            // window before they run.
            std::unique_ptr<MainWindow> window = open_main_window(options_.db_path);
            window->stock_view()->stock_table()->sortByColumn(StockTableModel::Quantity, Qt::DescendingOrder);
            view_state::save(db_, window.get());
        }
        std::vector<double> sorted_shown;
        std::vector<double> sorted_loaded;
        long sorted_peak = 0;
        // The result is kept instead of returning at once: the layout must be put back first,
        // whether or not the probes succeeded. Only the row for the remembered sort depends on it.
        const bool sorted_ok = probe_startups(runs, sorted_shown, sorted_loaded, sorted_peak);
        if (layout_before) {
            tarvo::set_setting(db_, key, *layout_before);
        } else {
            db_.execute_query(QStringLiteral("DELETE FROM settings WHERE key = ?"), {key});
        }
        std::vector<double> check;
        for (int r = 0; r < runs; ++r) {
            check.push_back(time_ms([&] { bench::run_bare(raw_, {"PRAGMA integrity_check"}); }));
        }
        // The integrity check stands in the column for bare SQL, so the ratio says how start-up
        // compares with the check alone: 600 ms beside a check of 1,200 ms gives 0.5. The peak
        // belongs to the probe's whole life, not just to the first window, and is the same in the
        // next row.
        results_.push_back({QStringLiteral("start-up to the first shown window"), bench::median(shown),
                            bench::median(check), peak,
                            QStringLiteral("baseline: SQLite's integrity check alone (now run in the background); "
                                           "goal <= 1500 ms")});
        results_.push_back({QStringLiteral("program after visiting every view (peak memory)"), bench::median(loaded),
                            std::nullopt, peak, QStringLiteral("goal <= 200 MB")});
        if (sorted_ok) {
            results_.push_back({QStringLiteral("start-up with the stock table's sort remembered"),
                                bench::median(sorted_shown), std::nullopt, sorted_peak,
                                QStringLiteral("first window %1 ms, stock table loaded and sorted at %2 ms; "
                                               "goal <= 1500 ms")
                                    .arg(bench::median(sorted_shown), 0, 'f', 0)
                                    .arg(bench::median(sorted_loaded), 0, 'f', 0)});
        }
    }

private:
    // A reference, not a copy; main declares the options before the Runner, so they go away after
    // it.
    const Options& options_;
    tarvo::Database& db_;
    // Not owned: main opens and closes it. It is null for a server database.
    sqlite3* raw_;
    tarvo::Localization l10n_;
    // Rows in the order they were measured; the report is written from this list at the end.
    std::vector<Result> results_;
};

// None for a server database: its scenarios are timed without the bare-SQLite comparison.
sqlite3* open_raw(const QString& path)
{
    if (tarvo::is_server_location(path)) {
        return nullptr;
    }
    sqlite3* raw = nullptr;
    // Opened without SQLITE_OPEN_CREATE, so a mistyped path ends the program with a message
    // instead of leaving a new empty file to be timed. SQLite expects the path in UTF-8; the
    // message uses the terminal's local encoding.
    if (sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "cannot open %s\n", path.toLocal8Bit().constData());
        std::exit(1);
    }
    // The program's own page cache size, so that the ratio shows our code and not the cache.
    sqlite3_exec(raw, "PRAGMA cache_size = -16384", nullptr, nullptr, nullptr);
    return raw;
}

}  // namespace

int main(int argc, char** argv)
{
    // Taken before anything else, so that the start-up probe also counts the construction of
    // QApplication.
    const auto process_start = bench::Clock::now();
    // Qt picks its platform while QApplication is constructed, so the variable must be set before
    // that. A value given from outside is left alone, which allows a run on a real screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    Options options;
    // Reads the arguments as name and value pairs, so a switch such as --show-sql needs a value
    // too. A last name without a value is ignored, and an unknown name is skipped together with
    // its value.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--db") == 0) {
            options.db_path = QString::fromLocal8Bit(argv[i + 1]);
        } else if (std::strcmp(argv[i], "--doubled-db") == 0) {
            options.doubled_path = QString::fromLocal8Bit(argv[i + 1]);
        } else if (std::strcmp(argv[i], "--json") == 0) {
            options.json_path = QString::fromLocal8Bit(argv[i + 1]);
        } else if (std::strcmp(argv[i], "--runs") == 0) {
            // atoi gives 0 for text that is not a number; the lower bound of 1 turns that, and any
            // negative number, into one run, so the timing loops have at least one value for their
            // medians.
            options.runs = std::max(1, std::atoi(argv[i + 1]));
        } else if (std::strcmp(argv[i], "--only") == 0) {
            options.only = QString::fromLocal8Bit(argv[i + 1]);
        } else if (std::strcmp(argv[i], "--show-sql") == 0) {
            options.show_sql = true;
        } else if (std::strcmp(argv[i], "--probe-startup") == 0) {
            options.probe_startup = true;
        } else if (std::strcmp(argv[i], "--probe-lists") == 0) {
            options.probe_lists = true;
        }
    }
    if (options.db_path.isEmpty()) {
        std::fprintf(stderr, "usage: tarvo-bench --db FILE [--doubled-db FILE] [--json FILE] [--runs N] [--only GROUP] "
                             "[--show-sql 1]\n");
        return 2;
    }
    // The probes branch off before this process opens the database or builds a Runner, so that
    // their time and memory contain nothing of the benchmark itself.
    if (options.probe_startup) {
        return probe_startup(options.db_path, process_start);
    }
    if (options.probe_lists) {
        return probe_lists(options.db_path);
    }

    try {
        // Holds the workbooks and the PDF; the folder and its files are removed when it goes out
        // of scope at the end of the try block.
        QTemporaryDir dir;
        tarvo::Database db(options.db_path);
        db.connect();
        // A second connection to the same file, next to the program's own, with its own page
        // cache; the bare replays run on it.
        sqlite3* raw = open_raw(options.db_path);
        Runner runner(options, db, raw);

        // Stays null without --doubled-db. The scenarios take it as a pointer and leave out the
        // comparison with the doubled history when it is null.
        std::unique_ptr<tarvo::Database> doubled;
        sqlite3* doubled_raw = nullptr;
        if (!options.doubled_path.isEmpty()) {
            doubled = std::make_unique<tarvo::Database>(options.doubled_path);
            doubled->connect();
            doubled_raw = open_raw(options.doubled_path);
        }
        if (options.wanted("startup")) {
            runner.startup();
        }
        if (options.wanted("stock")) {
            runner.stock_view(db, raw, doubled.get(), doubled_raw);
        }
        if (options.wanted("history")) {
            runner.history();
        }
        if (options.wanted("lists")) {
            runner.documents_and_aging();
            runner.lists_to_the_end();
        }
        if (options.wanted("delete")) {
            runner.master_data_deletion();
        }
        // wanted comes first in the condition, so the scenario runs only when its group was
        // chosen. A failure returns at once, and neither the table nor the JSON file is written.
        if (options.wanted("exit") && !runner.exit_posting()) {
            return 1;
        }
        if (options.wanted("later-issues") && !runner.deletion_with_later_issues()) {
            return 1;
        }
        if (options.wanted("counts")) {
            runner.add_all(bench::counts(db, doubled.get(), options.runs, options.show_sql));
        }
        if (options.wanted("labels")) {
            runner.add_all(bench::labels(db, options.runs));
        }
        if (options.wanted("pdf")) {
            runner.delivery_note(dir.path());
        }
        if (options.wanted("spreadsheets")) {
            runner.spreadsheets(dir.path());
        }
        if (doubled_raw != nullptr) {
            sqlite3_close(doubled_raw);
        }
        // May be null for a server database; sqlite3_close does nothing in that case.
        sqlite3_close(raw);
        // Written once, after all the chosen groups. An error thrown earlier skips it, so the JSON
        // file comes from a run that got through to the end.
        if (!bench::write_report(runner.results(), options.db_path, options.runs, options.json_path)) {
            return 1;
        }
    } catch (const tarvo::DatabaseError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
