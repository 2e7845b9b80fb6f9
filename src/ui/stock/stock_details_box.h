#pragma once
// The details above the stock table: how long the selected item has been in its warehouse and
// its stock there by location, with an export of that list. Unchecking the box hides them.

#include <QGroupBox>

class QLabel;
class QPushButton;
class QTableWidget;
namespace tarvo {
class Database;
class Localization;
}  // namespace tarvo

class StockDetailsBox : public QGroupBox {
    Q_OBJECT
public:
    StockDetailsBox(tarvo::Database& db, const tarvo::Localization& l10n, QWidget* parent = nullptr);

    void retranslate();
    // The item's age and stock by location in that warehouse.
    void show_place(qint64 item_id, qint64 wh_id);
    // Nothing selected: no age, no locations.
    void show_nothing();
    // The locations list into a workbook the user chooses.
    void export_locations();

    // What unchecking the box hides.
    QWidget* content() const { return content_; }
    QLabel* age_label() const { return age_label_; }
    QTableWidget* locations_table() const { return locations_table_; }
    QPushButton* export_button() const { return export_button_; }

private:
    tarvo::Database& db_;
    const tarvo::Localization& l10n_;
    QWidget* content_ = nullptr;
    QLabel* age_label_ = nullptr;
    QLabel* by_location_label_ = nullptr;
    QPushButton* export_button_ = nullptr;
    QTableWidget* locations_table_ = nullptr;
};
