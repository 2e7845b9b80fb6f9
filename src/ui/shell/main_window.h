#pragma once
// The frame every view lives in: navigation sidebar, top bar (global search, language), the
// stack of six views, and the details pane. Operations of the views live on the views, which
// know nothing of this class: it connects their requests to the dialogs and operations that
// belong to no single view (spreadsheet, labels, stock card, backup, bulk changes). The views
// follow the data by the database's change events; nothing here reloads them after a change.

#include "core/base/config.h"
#include "core/base/localization.h"

#include <QMainWindow>
#include <QVariant>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTextEdit;
class QTimer;
class DocumentsView;
class StockView;
class AgingAnalysisWidget;
class SettingsView;
class MasterDataView;
struct StockLabelChoice;
class InventoryCountWidget;
class StartupCheck;
class AutoBackupScheduler;
class BulkChanges;
class Sidebar;
namespace posting_form {
struct Preset;
}

namespace tarvo {
class Database;
}

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // Opens (or creates) the database at db_path; throws tarvo::DatabaseError when it cannot.
    explicit MainWindow(const QString& db_path = tarvo::DB_PATH(), QWidget* parent = nullptr);
    ~MainWindow() override;

    tarvo::Database& database() { return *database_; }
    tarvo::Localization& localization() { return localization_; }
    const QString& current_language() const { return current_language_; }

    void show_view(const QString& view_key);
    void on_global_search_changed(const QString& text);

    // The views' own reads, for a caller that changed the data behind the database's back.
    void load_stock_data();
    void load_stock_kpis();
    void load_all_documents();
    void load_items();
    void load_warehouses();
    void load_locations();

    // Empties "items", "warehouses" or "locations" after a question (see BulkChanges).
    void delete_all_data(const QString& table);
    // Empties every data table after two questions, keeping the settings.
    void reset_all_data();

    // The posting forms, opened modally; true when the form posted its document.
    // A preset fills the form from a stock row.
    bool open_entry_dialog(const posting_form::Preset* preset = nullptr);
    bool open_exit_dialog(const posting_form::Preset* preset = nullptr);
    bool open_transfer_dialog(const posting_form::Preset* preset = nullptr);
    // The form of a document type ("ENTRY", "EXIT", "TRANSFER"); false for any other type.
    bool open_posting_form(const QString& doc_type, const posting_form::Preset* preset = nullptr);

    // Dialogs the views open through the window.
    void open_label_dialog(const StockLabelChoice& choice);
    // The spreadsheet dialog of one table ("items", "warehouses", "locations", ...).
    void open_excel_dialog(const QString& table_name);
    // The stock card of an item, narrowed to what is given: wh_id 0 is every warehouse; loc_id
    // invalid is every location, 0 stock without a location, else that location; lot invalid
    // is every lot, an empty text stock without a lot, else that lot. A slot, so that any view's
    // row (stock, dead stock, a document line) can ask for it.
public slots:
    void open_stock_card(qint64 item_id, qint64 wh_id = 0, const QVariant& loc_id = QVariant(),
                         const QVariant& lot = QVariant());
    // The change log with its filters.
    void open_change_log();

public:
    // The About box: version, database file, backup folder.
    void open_about_dialog();
    // F5: the current view reads what it shows again.
    void refresh_current_view();
    // Ctrl+N: a new entry in the stock and documents views, a new count, or a new record of
    // the master data tab shown; nothing elsewhere.
    void new_record_of_current_view();
    // F6, F7, F8: a new entry, exit or transfer from any view; the stock follows a posting.
    void new_document(const QString& doc_type);
    // Fills an empty database with the sample data.
    void load_demo_data();

    // The backup dialog of the settings view. After a restore every view is built again from
    // the restored file, as at start.
    void open_backup_dialog();
    // The dialog of the settings view that connects to a server, or back to the own file; the
    // window then works on the chosen database.
    void open_server_dialog();
    // Opens the database at `location` and builds every view on it, as at start. When it cannot
    // be opened, says why and keeps the open one; returns whether it switched.
    bool switch_database(const QString& location);
    // The file opened without a server, and where the choice of a server is remembered (tests
    // give their own; the program's are DB_PATH() and remembered_database_store()).
    void set_database_choice(const QString& own_file, const QString& store);
    // Names the open database at the right of the status bar.
    QLabel* database_status() const { return database_status_; }

    // The check of the automatic backup (at start and hourly): a backup in the background when
    // one is due.
    void check_auto_backup();

    // Runs the modal dialogs the window opens; tests replace it to drive them without a nested
    // event loop. The default is QDialog::exec().
    using DialogRunner = std::function<int(QDialog&)>;
    void set_dialog_runner(DialogRunner runner) { dialog_runner_ = std::move(runner); }
    int run_dialog(QDialog& dialog);

    // Entry points of the shell for the views and for tests.
    QStackedWidget* view_stack() const { return view_stack_; }
    QLineEdit* global_search_field() const { return search_input_; }
    QComboBox* language_combo() const { return language_combo_; }
    QPushButton* navigation_button(const QString& view_key) const;
    QWidget* details_pane() const { return details_pane_; }
    StockView* stock_view() const { return stock_view_; }
    AgingAnalysisWidget* reports_view() const { return reports_view_; }
    SettingsView* settings_view() const { return settings_view_; }
    DocumentsView* documents_view() const { return documents_view_; }
    MasterDataView* master_data_view() const { return master_data_view_; }
    InventoryCountWidget* inventory_view() const { return inventory_view_; }
    QTimer* auto_backup_timer() const;
    AutoBackupScheduler* auto_backup() const { return auto_backup_; }
    // The integrity and orphan checks, running in the background after the start.
    StartupCheck* startup_check() const { return startup_check_; }

    // View keys and their stack indices, in sidebar order.
    static const std::vector<std::pair<QString, int>>& view_indices();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void check_database_on_startup();
    void init_ui();
    void set_first_geometry();
    void create_shortcuts();
    void connect_welcome_panel();
    QWidget* create_top_bar();
    void retranslate_top_bar();
    void show_status(const QString& key);
    QWidget* create_details_pane();
    void create_views();
    // The views' signals to the operations of the window.
    void connect_views();
    // The stock card and change log requests of the views.
    void connect_history();
    SettingsView* create_settings_view();
    void load_settings();
    void setup_auto_backup();
    // After a restore every view is built again from the restored file, as at start.
    void rebuild_after_restore();
    // The title and the status bar name the open database.
    void show_open_database();
    void on_language_changed(int index);
    void retranslate_ui();

    std::unique_ptr<tarvo::Database> database_;
    tarvo::Localization localization_;
    QString current_language_ = QStringLiteral("sr");

    Sidebar* sidebar_ = nullptr;
    QStackedWidget* view_stack_ = nullptr;
    QLabel* search_label_ = nullptr;
    QLineEdit* search_input_ = nullptr;
    QLabel* language_label_ = nullptr;
    QComboBox* language_combo_ = nullptr;
    QWidget* details_pane_ = nullptr;
    QLabel* details_title_ = nullptr;
    QTextEdit* details_text_ = nullptr;
    StockView* stock_view_ = nullptr;
    AgingAnalysisWidget* reports_view_ = nullptr;
    SettingsView* settings_view_ = nullptr;
    DocumentsView* documents_view_ = nullptr;
    MasterDataView* master_data_view_ = nullptr;
    InventoryCountWidget* inventory_view_ = nullptr;
    AutoBackupScheduler* auto_backup_ = nullptr;
    StartupCheck* startup_check_ = nullptr;
    BulkChanges* bulk_changes_ = nullptr;
    DialogRunner dialog_runner_;
    QString own_file_;
    QString choice_store_;
    QLabel* database_status_ = nullptr;
};
