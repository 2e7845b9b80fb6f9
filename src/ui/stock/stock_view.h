#pragma once
// The stock view: filters, the key-figure cards, the details box with the selected item's
// stock by location, the stock table and its quick actions; a welcome panel on an empty file.

#include "ui/documents/posting_form.h"

#include <QString>
#include <QWidget>
#include <optional>

class QCheckBox;
class StockDayFilter;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QTableView;
class QTableWidget;
class QTimer;
class StockDetailsBox;
class StockFilterBar;
class StockKpiStrip;
class StockTableModel;
class StockTablePanel;
class StockWelcomePanel;

namespace tarvo {
class Database;
class Localization;
}  // namespace tarvo

// What the label button hands to the label dialog: the texts of the selected stock row.
struct StockLabelChoice {
    QString code;
    QString name;
    QString warehouse;
    QString location;
    QString lot;
    double quantity = 0;
    QString expiry;  // empty when none
};

class SearchPacer;

class StockView : public QWidget {
    Q_OBJECT
public:
    StockView(tarvo::Database& db, tarvo::Localization& l10n, QWidget* parent = nullptr);

    void load_stock_data();
    // The search text changed: reloads at once while the table reads quickly, else once the
    // typing pauses (see SearchPacer).
    void schedule_search();
    void load_stock_kpis();
    void on_stock_row_selected();
    void load_stock_details(qint64 item_id, qint64 wh_id);
    // Empties the warehouse filter, puts back "Sva skladišta" and the warehouses (no reload).
    void reset_warehouse_filter();

    void quick_entry_from_stock();
    void quick_exit_from_stock();
    void quick_transfer_from_stock();
    void quick_label_from_stock();
    // The texts of the selected row as the label dialog takes them; none without a selection
    // or with an empty item text.
    std::optional<StockLabelChoice> label_choice_for_selection() const;
    // What the quick entry, exit and transfer start with: the selected row's place, item, lot
    // and quantity; none without a selection.
    std::optional<posting_form::Preset> preset_for_selection() const;
    void export_stock_table_to_excel();
    // The reorder list (a click on the below-minimum card opens it).
    void open_reorder_list();
    void export_locations_to_excel();

    // Texts built from text keys, in the current language.
    void retranslate_ui();
    // The stock table's column headers in the current language.
    void retranslate_table_headers();

    QLineEdit* search_field() const;
    // Runs while a search waits for the typing to pause; the table reloads when it fires, with
    // the text as it is then.
    QTimer* search_timer() const;
    SearchPacer* search_pacer() const;
    QComboBox* warehouse_filter() const;
    QComboBox* type_filter() const;
    QCheckBox* pallet_check() const;
    QCheckBox* bulk_check() const;
    QComboBox* age_filter() const;
    QPushButton* refresh_button() const;
    QWidget* total_value_card() const;
    QWidget* dead_stock_card() const;
    QWidget* below_min_card() const;
    // The value of the stock that expires within 30 days, per currency.
    QWidget* expiring_card() const;
    // Expired, within 30 days, within 90 days.
    QComboBox* expiry_filter() const;
    QGroupBox* details_box() const;
    // What unchecking the details box hides.
    QWidget* details_content() const;
    QLabel* details_age_label() const;
    QTableWidget* locations_table() const;
    QTableView* stock_table() const;
    StockTableModel* stock_model() const;
    QPushButton* entry_button() const;
    QPushButton* exit_button() const;
    QPushButton* transfer_button() const;
    QPushButton* label_button() const;
    QPushButton* export_button() const;
    // "Stanje na dan": the table (and its export) shows the stock at the end of that day.
    StockDayFilter* day_filter() const;
    QPushButton* locations_export_button() const;
    // Shown instead of the details while the database holds nothing at all.
    QWidget* welcome_panel() const;

signals:
    // The welcome panel's first steps; the shell opens the forms.
    void create_warehouse_requested();
    void add_items_requested();
    void import_items_requested();
    void first_entry_requested();
    void load_demo_requested();

signals:
    // A quick action asks for the posting form of this document type ("ENTRY", "EXIT" or
    // "TRANSFER"), filled from the selected stock row when there is one; whoever opens it
    // reloads the stock once it has posted.
    void posting_form_requested(const QString& doc_type, const std::optional<posting_form::Preset>& preset);
    // The label button asks for the label dialog of the selected row.
    void labels_requested(const StockLabelChoice& choice);
    // Enter or a double click on a row asks for the stock card of its item, warehouse,
    // location (0: none) and lot ("" : none).
    void stock_card_requested(qint64 item_id, qint64 wh_id, const QVariant& loc_id, const QVariant& lot);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void connect_parts();
    void update_welcome_panel();
    void on_details_toggled(bool checked);

    tarvo::Database& db_;
    tarvo::Localization& l10n_;

    StockFilterBar* filters_ = nullptr;
    StockKpiStrip* kpis_ = nullptr;
    StockWelcomePanel* welcome_ = nullptr;
    QSplitter* stock_splitter_ = nullptr;
    int expanded_details_height_ = 0;  // the details' height before it was collapsed
    StockDetailsBox* details_ = nullptr;
    StockTablePanel* table_ = nullptr;
};
