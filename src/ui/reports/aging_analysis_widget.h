#pragma once
// The reports view: stock totals by age bucket, every open layer with its age, and the
// dead-stock list, for all warehouses or one; exported as a three-sheet workbook.
// Its captions are fixed Serbian texts and do not follow the language choice.

#include <QWidget>
#include <memory>

class QComboBox;
class QPushButton;
class QTableView;
class QTableWidget;
class AgingDetailModel;
class DeadStockModel;

namespace tarvo {
class Database;
}

class AgingAnalysisWidget : public QWidget {
    Q_OBJECT
public:
    // Without a database the view opens its own on the default path.
    explicit AgingAnalysisWidget(tarvo::Database* db = nullptr, QWidget* parent = nullptr);
    ~AgingAnalysisWidget() override;

    void load_warehouses();
    void load_data();
    void refresh_data();
    void load_dead_stock(qint64 wh_id);
    void export_to_excel();

    bool is_loading() const { return loading_; }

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

    std::unique_ptr<tarvo::Database> own_db_;
    tarvo::Database& db_;
    bool loading_ = false;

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
