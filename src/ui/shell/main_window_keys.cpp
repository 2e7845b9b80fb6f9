// The window's own keys: searching, refreshing, the views, new records and documents, printing.

#include "ui/shell/main_window.h"

#include "ui/counts/inventory_count_widget.h"
#include "ui/documents/documents_view.h"
#include "ui/master_data/items_tab.h"
#include "ui/master_data/locations_tab.h"
#include "ui/master_data/master_data_view.h"
#include "ui/master_data/warehouses_tab.h"
#include "ui/reports/aging_analysis_widget.h"
#include "ui/stock/stock_view.h"

#include <QLineEdit>
#include <QShortcut>
#include <QStackedWidget>
#include <QTabWidget>

// Needs view_indices() filled, because the number keys are read from it once, here. The other
// actions look up the current view when the key is pressed.
void MainWindow::create_shortcuts()
{
    // The window is the parent of the shortcut and deletes it. By Qt's default context the keys
    // work while the window is active, whichever field in it has the focus.
    const auto shortcut = [this](const QKeySequence& keys, const std::function<void()>& action) {
        auto* item = new QShortcut(keys, this);
        connect(item, &QShortcut::activated, this, action);
    };
    shortcut(QKeySequence::Find, [this] {
        search_input_->setFocus(Qt::ShortcutFocusReason);
        // With the old text selected, typing starts a new search instead of adding to the last
        // one.
        search_input_->selectAll();
    });
    shortcut(QKeySequence::Refresh, [this] { refresh_current_view(); });
    shortcut(QKeySequence::HelpContents, [this] { open_about_dialog(); });
    for (const auto& view : view_indices()) {
        const QString key = view.first;
        // Index 0 gives Ctrl+1 and index 4 gives Ctrl+5. Index 8 is the last that lands on a
        // digit, Ctrl+9. The lambda keeps its own copy of the key, as it outlives the loop.
        shortcut(QKeySequence(Qt::CTRL + Qt::Key_1 + view.second), [this, key] { show_view(key); });
    }
    shortcut(QKeySequence::New, [this] { new_record_of_current_view(); });
    shortcut(QKeySequence(Qt::Key_F6), [this] { new_document(QStringLiteral("ENTRY")); });
    shortcut(QKeySequence(Qt::Key_F7), [this] { new_document(QStringLiteral("EXIT")); });
    shortcut(QKeySequence(Qt::Key_F8), [this] { new_document(QStringLiteral("TRANSFER")); });
    shortcut(QKeySequence::Print, [this] {
        // On another view the print keys do nothing.
        if (view_stack_->currentWidget() == documents_view_) {
            documents_view_->print_selected();
        }
    });
}

void MainWindow::new_document(const QString& doc_type)
{
    open_posting_form(doc_type);
}

// The view is recognised by its pointer in the stack, so a new view needs a branch of its own
// here, or the refresh key does nothing on it.
void MainWindow::refresh_current_view()
{
    // The user asked: the view reads everything it shows again, whatever the change events said.
    QWidget* current = view_stack_->currentWidget();
    if (current == stock_view_) {
        stock_view_->load_stock_data();
    } else if (current == documents_view_) {
        documents_view_->load_all_documents();
    } else if (current == inventory_view_) {
        inventory_view_->reload_keeping_count();
    } else if (current == reports_view_) {
        reports_view_->load_data();
    } else if (current == master_data_view_) {
        // All three tabs are read again, not just the one in front.
        master_data_view_->items_tab()->load_items();
        master_data_view_->warehouses_tab()->load_warehouses();
        master_data_view_->locations_tab()->load_locations();
    }
}

// Stock and documents have no record of their own to add, so there the key opens an entry, as F6
// does. A view or tab without a branch ignores the key.
void MainWindow::new_record_of_current_view()
{
    QWidget* current = view_stack_->currentWidget();
    if (current == stock_view_ || current == documents_view_) {
        new_document(QStringLiteral("ENTRY"));
    } else if (current == inventory_view_) {
        inventory_view_->create_new_count();
    } else if (current == master_data_view_) {
        QWidget* tab = master_data_view_->tabs()->currentWidget();
        if (tab == master_data_view_->items_tab()) {
            master_data_view_->items_tab()->add_new_item();
        } else if (tab == master_data_view_->warehouses_tab()) {
            master_data_view_->warehouses_tab()->add_new_warehouse();
        } else if (tab == master_data_view_->locations_tab()) {
            master_data_view_->locations_tab()->add_new_location();
        }
    }
}
