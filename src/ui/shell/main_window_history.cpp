// The window's part in the history: the stock card any view's row asks for, and the change log.

#include "core/history/stock_card.h"
#include "ui/documents/documents_view.h"
#include "ui/history/change_log_dialog.h"
#include "ui/history/stock_card_dialog.h"
#include "ui/shell/main_window.h"
#include "ui/stock/stock_view.h"

// An invalid or null loc_id leaves any_location and filter.loc_id at their defaults. A loc_id of 0
// clears any_location but sets no loc_id, so it asks something else than null does, and 7 clears
// any_location and sets loc_id to 7.
void MainWindow::open_stock_card(qint64 item_id, qint64 wh_id, const QVariant& loc_id, const QVariant& lot)
{
    tarvo::StockCardFilter filter;
    filter.item_id = item_id;
    filter.wh_id = wh_id;
    if (loc_id.isValid() && !loc_id.isNull()) {
        filter.any_location = false;
        if (loc_id.toLongLong() != 0) {
            filter.loc_id = loc_id.toLongLong();
        }
    }
    if (lot.isValid() && !lot.isNull()) {
        filter.lot = lot.toString();
    }
    StockCardDialog card(*database_, localization_, filter, this);
    run_dialog(card);
}

void MainWindow::open_change_log()
{
    ChangeLogDialog log(*database_, localization_, this);
    // Set before the log runs, so that dialogs it hands to the runner go through the window's
    // run_dialog too.
    log.set_dialog_runner([this](QDialog& dialog) { return run_dialog(dialog); });
    run_dialog(log);
}

void MainWindow::connect_history()
{
    // Both views must exist by now, because connect needs live senders.
    connect(stock_view_, &StockView::stock_card_requested, this, &MainWindow::open_stock_card);
    connect(documents_view_, &DocumentsView::change_log_requested, this, &MainWindow::open_change_log);
}
