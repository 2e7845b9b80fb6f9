#pragma once
// The filters above the stock table: search, warehouse, type, pallet and bulk, age, expiry, the
// day the stock is shown at, and the refresh button. In a narrow window each group wraps.

#include "core/reports/stock_table.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class SearchPacer;
class StockDayFilter;
namespace tarvo {
class Database;
class Localization;
}  // namespace tarvo

class StockFilterBar : public QWidget {
    Q_OBJECT
public:
    StockFilterBar(tarvo::Database& db, const tarvo::Localization& l10n, QWidget* parent = nullptr);

    void retranslate();
    // What the filters choose now (the search as typed so far).
    tarvo::StockFilter filter() const;
    // The chosen day as YYYY-MM-DD, or empty for today's stock.
    QString day() const;
    // Empties the warehouse filter, puts back "every warehouse" and the warehouses; tells nobody.
    void reset_warehouses();

    QLineEdit* search_field() const { return search_input_; }
    SearchPacer* search_pacer() const { return search_pacer_; }
    QComboBox* warehouse_filter() const { return warehouse_filter_; }
    QComboBox* type_filter() const { return type_filter_; }
    QCheckBox* pallet_check() const { return pallet_check_; }
    QCheckBox* bulk_check() const { return bulk_check_; }
    QComboBox* age_filter() const { return age_filter_; }
    QComboBox* expiry_filter() const { return expiry_filter_; }
    QPushButton* refresh_button() const { return refresh_button_; }
    StockDayFilter* day_filter() const { return day_filter_; }

signals:
    // A filter changed: the search at each keystroke while the table reads quickly, else once
    // the typing pauses; the others at once.
    void changed();
    void refresh_clicked();

private:
    void add_warehouses();

    tarvo::Database& db_;
    const tarvo::Localization& l10n_;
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
    QLabel* expiry_label_ = nullptr;
    QComboBox* expiry_filter_ = nullptr;
    QPushButton* refresh_button_ = nullptr;
    StockDayFilter* day_filter_ = nullptr;
};
