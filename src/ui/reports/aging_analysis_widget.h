#pragma once
// The reports view: stock totals by age bucket, every open layer with its age, and the
// dead-stock list, for all warehouses or one; exported as a three-sheet workbook.
// Its captions follow the language; the workbook keeps its fixed column names.

#include "ui/documents/posting_form.h"

#include <QWidget>
#include <memory>
#include <optional>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTableView;
class QTableWidget;
class AgingDetailModel;
class DeadStockModel;
class RowButtonsDelegate;

namespace tarvo {
class Database;
class Localization;
}  // namespace tarvo

class AgingAnalysisWidget : public QWidget {
    Q_OBJECT
public:
    // Without a localization the view keeps a Serbian one of its own; a given one must outlive
    // the view. The view follows the database's changes to stock, documents and master data.
    explicit AgingAnalysisWidget(tarvo::Database& db, const tarvo::Localization* l10n = nullptr,
                                 QWidget* parent = nullptr);
    ~AgingAnalysisWidget() override;

    // Sets every caption, header and filter entry again in the current language; the chosen
    // filters and the loaded rows stay.
    void retranslate_ui();

    void load_warehouses();
    void load_data();
    void refresh_data();
    void load_dead_stock(qint64 wh_id);
    void export_to_excel();

    bool is_loading() const { return loading_; }

    // What the exit of a dead-stock row starts with: its place, item, lot and quantity.
    std::optional<posting_form::Preset> preset_for_dead_stock_row(int row) const;
    // The buttons of a dead-stock row: "Otvori izlaz", and "Istorija artikla" once whoever
    // shows an item's history says so.
    void set_item_history_available(bool available);
    bool item_history_available() const { return history_available_; }
    RowButtonsDelegate* dead_stock_buttons() const { return dead_stock_buttons_; }

signals:
    // A dead-stock row asks for an exit of its place; whoever opens it reloads afterwards.
    void exit_requested(const posting_form::Preset& preset);
    // A dead-stock row asks for the history of its item in its warehouse.
    void item_history_requested(qint64 item_id, qint64 wh_id);

public:
    QComboBox* warehouse_filter() const { return warehouse_combo_; }
    QComboBox* group_filter() const { return group_combo_; }
    QTableWidget* summary_table() const { return summary_table_; }
    QTableView* detail_table() const { return detail_table_; }
    QTableView* dead_stock_table() const { return dead_stock_table_; }
    AgingDetailModel* detail_model() const { return detail_model_; }
    DeadStockModel* dead_stock_model() const { return dead_stock_model_; }
    QPushButton* refresh_button() const { return refresh_button_; }
    QPushButton* export_button() const { return export_button_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void init_ui();
    qint64 selected_warehouse_id() const;
    void clear_tables();
    // "0-30 dana": the name of an age bucket in the current language.
    QString bucket_label(int bucket_index) const;
    // The first cell of each summary row names its bucket.
    void relabel_summary_buckets();
    void set_up_dead_stock_buttons();
    void run_dead_stock_action(int row, int button);

    tarvo::Database& db_;
    const tarvo::Localization& l10n_;
    bool loading_ = false;
    bool history_available_ = false;
    RowButtonsDelegate* dead_stock_buttons_ = nullptr;

    QLabel* title_label_ = nullptr;
    QLabel* warehouse_caption_ = nullptr;
    QGroupBox* summary_group_ = nullptr;
    QLabel* detail_caption_ = nullptr;
    QGroupBox* dead_group_ = nullptr;
    QLabel* group_caption_ = nullptr;
    QComboBox* warehouse_combo_ = nullptr;
    QComboBox* group_combo_ = nullptr;
    QPushButton* refresh_button_ = nullptr;
    QPushButton* export_button_ = nullptr;
    QTableWidget* summary_table_ = nullptr;
    QTableView* detail_table_ = nullptr;
    QTableView* dead_stock_table_ = nullptr;
    AgingDetailModel* detail_model_ = nullptr;
    DeadStockModel* dead_stock_model_ = nullptr;
};
