#pragma once
// The stock view: filters, the three key-figure cards, the details box with the selected
// item's stock by location, the stock table and the action panel.

#include "core/reports/stock_kpi_cache.h"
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
class StockTableModel;

namespace tarvo {
class Database;
class Localization;
class MoneyByCurrency;
}  // namespace tarvo

// What the label button hands to the label dialog: the texts of the selected stock row.
struct StockLabelChoice {
    QString code;
    QString name;
    QString warehouse;
    QString location;
    QString lot;
    double quantity = 0;
};

class SearchPacer;

class StockView : public QWidget {
    Q_OBJECT
public:
    StockView(tarvo::Database& db, tarvo::Localization& l10n, QWidget* parent = nullptr);

    // A card: a frame "kpiCard" with the labels "kpiTitle", "kpiValue", "kpiUnit" and, shown
    // only for money in more than one currency, "kpiOther".
    static QWidget* create_kpi_card(const QString& title, const QString& value, const QString& unit,
                                    QWidget* parent = nullptr);
    // Sets a card's value, and its unit when one is given.
    static void set_kpi_card(QWidget* card, const QString& value, const QString& unit = QString());
    // A money card: the system currency (or the first held) as the figure, "+ 12,300 EUR · 450 USD" below.
    void set_money_card(QWidget* card, const tarvo::MoneyByCurrency& money);

    void load_stock_data();
    // The search text changed: reloads at once while the table reads quickly, else once the
    // typing pauses (see SearchPacer).
    void schedule_search();
    void load_stock_kpis();
    void on_stock_row_selected();
    void load_stock_details(qint64 item_id, qint64 wh_id);
    void load_warehouses_to_stock_filter();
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
    void export_locations_to_excel();

    // Texts built from text keys, in the current language.
    void retranslate_ui();
    // The stock table's column headers in the current language.
    void retranslate_table_headers();

    QLineEdit* search_field() const { return search_input_; }
    // Runs while a search waits for the typing to pause; the table reloads when it fires, with
    // the text as it is then.
    QTimer* search_timer() const;
    SearchPacer* search_pacer() const { return search_pacer_; }
    QComboBox* warehouse_filter() const { return warehouse_filter_; }
    QComboBox* type_filter() const { return type_filter_; }
    QCheckBox* pallet_check() const { return pallet_check_; }
    QCheckBox* bulk_check() const { return bulk_check_; }
    QComboBox* age_filter() const { return age_filter_; }
    QPushButton* refresh_button() const { return refresh_button_; }
    QWidget* total_value_card() const { return total_value_card_; }
    QWidget* dead_stock_card() const { return dead_stock_card_; }
    QWidget* below_min_card() const { return below_min_card_; }
    QGroupBox* details_box() const { return details_box_; }
    // What unchecking the details box hides.
    QWidget* details_content() const { return details_content_; }
    QLabel* details_age_label() const { return details_age_label_; }
    QTableWidget* locations_table() const { return locations_table_; }
    QTableView* stock_table() const { return stock_table_; }
    StockTableModel* stock_model() const { return stock_model_; }
    QPushButton* entry_button() const { return entry_button_; }
    QPushButton* exit_button() const { return exit_button_; }
    QPushButton* transfer_button() const { return transfer_button_; }
    QPushButton* label_button() const { return label_button_; }
    QPushButton* export_button() const { return export_button_; }
    // "Stanje na dan": the table (and its export) shows the stock at the end of that day.
    StockDayFilter* day_filter() const { return day_filter_; }
    QPushButton* locations_export_button() const { return locations_export_button_; }
    // Shown instead of the details while the database holds nothing at all.
    QWidget* welcome_panel() const { return welcome_panel_; }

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
    QWidget* create_filter_row();
    void fit_columns_once();
    void make_room_for_item_column();
    void fit_header_height();
    QWidget* create_card_row();
    QGroupBox* create_details_box();
    QWidget* create_table_area();
    QWidget* create_action_panel();
    QWidget* create_welcome_panel();
    void update_welcome_panel();
    void on_details_toggled(bool checked);
    QString currency_name(const QString& code) const;

    tarvo::Database& db_;
    tarvo::Localization& l10n_;
    tarvo::StockKpiCache kpi_cache_;

    QLabel* search_label_ = nullptr;
    QLineEdit* search_input_ = nullptr;
    SearchPacer* search_pacer_ = nullptr;
    QLabel* warehouse_label_ = nullptr;
    QComboBox* warehouse_filter_ = nullptr;
    QLabel* type_label_ = nullptr;
    QComboBox* type_filter_ = nullptr;
    QCheckBox* pallet_check_ = nullptr;
    QCheckBox* bulk_check_ = nullptr;
    QLabel* aging_label_ = nullptr;
    QComboBox* age_filter_ = nullptr;
    QPushButton* refresh_button_ = nullptr;
    StockDayFilter* day_filter_ = nullptr;

    QWidget* total_value_card_ = nullptr;
    QWidget* dead_stock_card_ = nullptr;
    QWidget* below_min_card_ = nullptr;

    QWidget* welcome_panel_ = nullptr;
    QLabel* welcome_title_ = nullptr;
    QLabel* welcome_text_ = nullptr;
    QPushButton* welcome_buttons_[5] = {};
    QSplitter* stock_splitter_ = nullptr;
    int expanded_details_height_ = 0;  // the details' height before it was collapsed
    QGroupBox* details_box_ = nullptr;
    QWidget* details_content_ = nullptr;
    QLabel* details_age_label_ = nullptr;
    QLabel* stock_by_location_label_ = nullptr;
    QPushButton* locations_export_button_ = nullptr;
    QTableWidget* locations_table_ = nullptr;

    QLabel* items_label_ = nullptr;
    QTableView* stock_table_ = nullptr;
    bool columns_fitted_ = false;
    StockTableModel* stock_model_ = nullptr;
    QPushButton* export_button_ = nullptr;

    QLabel* actions_label_ = nullptr;
    QPushButton* entry_button_ = nullptr;
    QPushButton* exit_button_ = nullptr;
    QPushButton* transfer_button_ = nullptr;
    QPushButton* label_button_ = nullptr;
};
